/*
 * Builds a four-tab options dialog whose controls mirror the fields of the record returned by
 * Options(). Each control is made by a small factory helper that gives it an object name and
 * registers it in m_controls. showOptions and storeOptions then reach the controls through
 * control<T>() with those same names. Every time the dialog is shown, showOptions copies the
 * record into the controls and snapshots their values. OK copies the controls back into the record
 * and calls SaveOptions on the data module. Cancel compares the current values with the snapshot
 * and asks for confirmation before throwing changes away.
 */
#include "optionsdialog.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "platform/ui/helpviewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
// Help context passed to HelpViewer::show when the Help button is pressed.
constexpr int kHelpContext = 1054;

// Puts a control and its unit caption in one row with no margins. The trailing stretch keeps both
// pressed to the left instead of spreading across the form column.
QWidget* withUnit(QWidget* control, const QString& unit)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addWidget(new QLabel(unit));
    layout->addStretch();
    return box;
}

// The two unit lists hold Days at index 0 and Months at index 1. Days is stored as "D" and Months
// as "M". indexOfUnit maps "D" to Days and every other string, including an empty one, to Months.
QString unitOf(const QComboBox* list) { return list->currentIndex() == 0 ? QStringLiteral("D") : QStringLiteral("M"); }
int indexOfUnit(const QString& unit) { return unit == QLatin1String("D") ? 0 : 1; }
} // namespace

// The pages must be built before showOptions runs, because showOptions looks up controls that only
// exist once generalPage through otherPage have registered them, and m_rounding is created in
// otherPage.
TfrmOptions::TfrmOptions(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("Program Options"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcOptions"));
    m_pages->addTab(generalPage(), tr("General"));
    m_pages->addTab(farPage(), tr("FAR Settings"));
    m_pages->addTab(warningsPage(), tr("Warnings"));
    m_pages->addTab(otherPage(), tr("Other"));
    layout->addWidget(m_pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // The options are stored before accept() closes the dialog, so they are saved while the
    // controls still hold the edited values.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        storeOptions();
        accept();
    });
    // Cancel goes through the overridden reject, as does the Escape key since QDialog::reject is
    // virtual, so both ask before discarding edits.
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOptions::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons);
    showOptions();
}

// Line-edit factory; the width limits typing. storeOptions cuts the text to the same lengths (30
// and 20).
QLineEdit* TfrmOptions::text(const char* name, int width)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(width);
    m_controls.insert(edit->objectName(), edit);
    return edit;
}

// Integer field with typed entry only, since the step buttons are hidden. The range limits what
// the user can type, and values outside it are clamped when showOptions sets them.
QSpinBox* TfrmOptions::integer(const char* name, int minimum, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(70);
    m_controls.insert(spin->objectName(), spin);
    return spin;
}

// Decimal field fixed to 0 through 99999 whatever it holds, so negative values from the record
// show as 0 and would be saved as 0 on OK.
QDoubleSpinBox* TfrmOptions::number(const char* name, int decimals)
{
    auto* spin = new QDoubleSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, 99999);
    spin->setDecimals(decimals);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(70);
    m_controls.insert(spin->objectName(), spin);
    return spin;
}

// A two-decimal number field with a dollar prefix and thousands separators, widened to fit them.
QDoubleSpinBox* TfrmOptions::money(const char* name)
{
    QDoubleSpinBox* spin = number(name, 2);
    spin->setPrefix(tr("$"));
    spin->setGroupSeparatorShown(true);
    spin->setMinimumWidth(100);
    return spin;
}

// Days/Months chooser; the item order must stay Days then Months to match unitOf and indexOfUnit.
QComboBox* TfrmOptions::unitList(const char* name)
{
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->addItems({tr("Days"), tr("Months")});
    m_controls.insert(list->objectName(), list);
    return list;
}

// The company group spans two grid rows in column 0. Display and the time zones sit beside it in
// column 1, and inactivity and the fuel check box share row 2.
QWidget* TfrmOptions::generalPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* company = new QGroupBox(tr("Company Information"));
    auto* form = new QFormLayout(company);
    form->addRow(tr("Name"), text("edtCompanyName", 30));
    form->addRow(tr("Address"), text("edtAddress1", 30));
    form->addRow(QString(), text("edtAddress2", 30));
    form->addRow(QString(), text("edtAddress3", 30));
    form->addRow(tr("Telephone"), text("edtPhone", 20));
    grid->addWidget(company, 0, 0, 2, 1);

    auto* display = new QGroupBox(tr("Display"));
    auto* displayForm = new QFormLayout(display);
    auto* dateFormat = new QComboBox;
    dateFormat->setObjectName(QStringLiteral("cbxDateFmt"));
    // These texts are the values stored in DateFmt: storeOptions saves the current text, and
    // showOptions finds it again by text.
    dateFormat->addItems({QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("yyyy/mm/dd")});
    dateFormat->setToolTip(tr("Select desired date format."));
    m_controls.insert(dateFormat->objectName(), dateFormat);
    displayForm->addRow(tr("Date Format"), dateFormat);
    auto* units = new QComboBox;
    units->setObjectName(QStringLiteral("cbxDistUnits"));
    // The selected index is cast straight to DistanceUnit and back, so the order of these items
    // has to follow that enum.
    units->addItems({tr("Nautical Miles"), tr("Statute Miles"), tr("Kilometers")});
    units->setToolTip(tr("Select units to be used when\ncalculating flight distances."));
    m_controls.insert(units->objectName(), units);
    displayForm->addRow(tr("Distance Units"), units);
    grid->addWidget(display, 0, 1);

    auto* zones = new QGroupBox(tr("Default time zones..."));
    auto* zoneForm = new QFormLayout(zones);
    // Zone offsets are whole hours from -23 to 23, with 0 meaning GMT as the label below says.
    QSpinBox* zone = integer("edtZone", -23, 23);
    zone->setToolTip(tr("Time zone most often used when\nlogging flights and duty shifts."));
    QSpinBox* zoneR = integer("edtZoneR", -23, 23);
    zoneR->setToolTip(tr("Time zone in which the Flight Duty\nRecords report will be based."));
    QSpinBox* zoneL = integer("edtZoneL", -23, 23);
    zoneL->setToolTip(tr("Time zone to which the\ncomputer clock is set."));
    zoneForm->addRow(tr("Flight/Duty Times"), zone);
    zoneForm->addRow(tr("Duty Record Report"), zoneR);
    zoneForm->addRow(tr("Computer Clock"), zoneL);
    zoneForm->addRow(new QLabel(tr("(0= GMT)")));
    grid->addWidget(zones, 1, 1);

    auto* idle = new QGroupBox(tr("Inactivity Timeouts:"));
    auto* idleForm = new QFormLayout(idle);
    idleForm->addRow(tr("Post open records after"), withUnit(integer("edtDBIdleMins"), tr("min(s).")));
    idleForm->addRow(tr("Close windows/exit after"), withUnit(integer("edtAPIdleMins"), tr("min(s).")));
    grid->addWidget(idle, 2, 0);

    auto* preset = new QCheckBox(tr("Preset Fuel Purchased fields to 0"));
    preset->setObjectName(QStringLiteral("chkPresetFuelPurchasedToZero"));
    m_controls.insert(preset->objectName(), preset);
    grid->addWidget(preset, 2, 1);
    return page;
}

QWidget* TfrmOptions::farPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* checks = new QGroupBox(tr("Check / Valid Period"));
    auto* checkGrid = new QGridLayout(checks);
    struct Row {
        const char* caption;
        const char* count;
        const char* unit;
        QString hint;
    };
    // Captions are marked with QT_TR_NOOP so they can live in a plain char array; they are
    // translated later by tr(row.caption). The hints are QStrings and translated here.
    const Row rows[] = {
        {QT_TR_NOOP("297"), "edtF135297_Cnt", "cbxF135297_DM", tr("Number of days/months\n135.297 checks are valid.")},
        {QT_TR_NOOP("297-G"), "edtF135297G_Cnt", "cbxF135297G_DM",
         tr("Number of days/months\n135.297 checks are valid.")},
        {QT_TR_NOOP("299"), "edtF135299_Cnt", "cbxF135299_DM", tr("Number of days/months\n135.299 checks are valid.")},
        {QT_TR_NOOP("293 (typ)"), "edtF135293_Cnt", "cbxF135293_DM",
         tr("Typical number of days/months\n135.293 checks are valid. Note\nthat this can be changed for\n"
            "individual type ratings.")},
    };
    int r = 0;
    // Each row adds a caption, a count field and its own Days/Months list in grid columns 0, 1 and
    // 2.
    for (const Row& row : rows) {
        QSpinBox* count = integer(row.count);
        count->setToolTip(row.hint);
        checkGrid->addWidget(new QLabel(tr(row.caption)), r, 0);
        checkGrid->addWidget(count, r, 1);
        checkGrid->addWidget(unitList(row.unit), r, 2);
        ++r;
    }
    grid->addWidget(checks, 0, 0);

    auto* medical = new QGroupBox(tr("Medical"));
    auto* medicalForm = new QFormLayout(medical);
    struct Med {
        const char* caption;
        const char* name;
        const char* kind;
    };
    // The three medical counts share the single unit list added after the loop.
    for (const Med& m : {Med{QT_TR_NOOP("Pri."), "edtMed_P", QT_TR_NOOP("Private")},
                          Med{QT_TR_NOOP("Com."), "edtMed_C", QT_TR_NOOP("Commercial")},
                          Med{QT_TR_NOOP("ATP"), "edtMed_A", QT_TR_NOOP("ATP")}}) {
        QSpinBox* count = integer(m.name);
        count->setToolTip(tr("Number of days/months medical\nis valid for %1 certificates.").arg(tr(m.kind)));
        medicalForm->addRow(tr(m.caption), count);
    }
    medicalForm->addRow(QString(), unitList("cbxMed_DM"));
    grid->addWidget(medical, 0, 1);

    auto* tl = new QGroupBox(tr("Takeoffs/Landings"));
    auto* tlForm = new QFormLayout(tl);
    QSpinBox* required = integer("edtTL_Req");
    required->setToolTip(tr("Number of T&L required\nfor currency in type."));
    QSpinBox* within = integer("edtTL_Cnt");
    within->setToolTip(tr("Number of days/months within which\nrequired T&L must be made."));
    tlForm->addRow(tr("Required"), required);
    auto* withinRow = new QWidget;
    auto* withinLayout = new QHBoxLayout(withinRow);
    withinLayout->setContentsMargins(0, 0, 0, 0);
    withinLayout->addWidget(within);
    withinLayout->addWidget(unitList("cbxTL_DM"));
    tlForm->addRow(tr("Within past..."), withinRow);
    grid->addWidget(tl, 1, 1);

    auto* limits = new QGroupBox(tr("Block Time Limitations"));
    auto* limitForm = new QFormLayout(limits);
    // Block-time limits are decimal hours in number fields, so each is capped at 0 to 99999 with
    // the default decimals.
    const std::pair<const char*, const char*> limitRows[] = {
        {QT_TR_NOOP("7 Days"), "edtMax7D"},
        {QT_TR_NOOP("30 Days"), "edtMax30D"},
        {QT_TR_NOOP("90 Days"), "edtMax90D"},
        {QT_TR_NOOP("365 Days"), "edtMax365D"},
        {QT_TR_NOOP("This Month"), "edtMaxM"},
        {QT_TR_NOOP("This Quarter"), "edtMaxCQ"},
        {QT_TR_NOOP("Past 2 Quarters"), "edtMax2Q"},
        {QT_TR_NOOP("This Year"), "edtMaxYR"},
    };
    for (const auto& [caption, name] : limitRows)
        limitForm->addRow(tr(caption), number(name));
    grid->addWidget(limits, 1, 0, 2, 1);

    auto* rest = new QGroupBox(tr("Rest"));
    auto* restForm = new QFormLayout(rest);
    restForm->addRow(tr("Rest Periods per Quarter"), integer("edtMinRest"));
    restForm->addRow(new QLabel(tr("(set to 0 if not applicable)")));
    restForm->addRow(tr("Min. Rest Hrs Between Shifts"), integer("edtMinRestHrs"));
    grid->addWidget(rest, 2, 1);
    return page;
}

QWidget* TfrmOptions::warningsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* maintenance = new QGroupBox(tr("Aircraft Maintenance Warnings..."));
    auto* mForm = new QFormLayout(maintenance);
    mForm->addRow(tr("... when cycles remaining drop below"), integer("edtIsCycMin"));
    mForm->addRow(tr("... when days remaining drop below"), integer("edtIsDaysMin"));
    mForm->addRow(tr("... when hours remaining drop below"), number("edtIsHrsMin"));
    layout->addWidget(maintenance);
    auto* close = new QGroupBox(tr("Warn on Close Flight when..."));
    auto* cForm = new QFormLayout(close);
    cForm->addRow(tr("... block time exceeds"), number("edtMaxBlock"));
    cForm->addRow(tr("... duty time exceeds"), number("edtMaxDuty"));
    layout->addWidget(close);
    auto* far = new QGroupBox(tr("FAR Limitation Warnings..."));
    auto* fForm = new QFormLayout(far);
    // Percentage of the FAR limit, bounded to 0 through 100.
    fForm->addRow(tr("... when block time exceeds"), withUnit(integer("edtBlockPct", 0, 100), tr("% of limit.")));
    layout->addWidget(far);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::otherPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* rates = new QGroupBox(tr("Per Diem Pay Rates"));
    auto* rForm = new QFormLayout(rates);
    rForm->addRow(tr("Domestic"), withUnit(money("edtPD_HRate_Dom"), tr("/hour")));
    rForm->addRow(tr("International"), withUnit(money("edtPD_HRate_Intl"), tr("/hour")));
    grid->addWidget(rates, 0, 0);
    auto* overnight = new QGroupBox(tr("Overnight Allowances"));
    auto* oForm = new QFormLayout(overnight);
    oForm->addRow(tr("Standard"), withUnit(money("edtPD_Ov_Std"), tr("/night")));
    oForm->addRow(tr("High-Cost"), withUnit(money("edtPD_Ov_High"), tr("/night")));
    grid->addWidget(overnight, 1, 0);
    auto* flat = new QGroupBox(tr("Flat Rate Trip Pay"));
    (new QFormLayout(flat))->addRow(withUnit(money("edtPD_Day_Rate"), tr("/trip")));
    grid->addWidget(flat, 2, 0);

    auto* rounding = new QGroupBox(tr("Minutes to Tenths Rounding"));
    auto* roundingLayout = new QHBoxLayout(rounding);
    // Inverted appearance puts 1 at the top of the vertical slider. The range 1 to 5 is the
    // rounding factor stored in the record.
    m_rounding = new QSlider(Qt::Vertical);
    m_rounding->setObjectName(QStringLiteral("tbRoundingFactor"));
    m_rounding->setRange(1, 5);
    m_rounding->setTickPosition(QSlider::TicksRight);
    m_rounding->setInvertedAppearance(true);
    roundingLayout->addWidget(m_rounding);
    // Ten rows, one per tenth of an hour from 0.1 to 1.0. The table is for display only, so
    // editing and selection are both off.
    m_roundingTable = new QTableWidget(10, 2);
    m_roundingTable->setObjectName(QStringLiteral("grdRounding"));
    m_roundingTable->setHorizontalHeaderLabels({tr("Minutes"), tr("Hours")});
    m_roundingTable->verticalHeader()->hide();
    m_roundingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_roundingTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_roundingTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_roundingTable->verticalHeader()->setDefaultSectionSize(m_roundingTable->fontMetrics().height() + 4);
    roundingLayout->addWidget(m_roundingTable);
    // Moving the slider rebuilds the table at once, so the user sees which minutes round to each
    // tenth.
    connect(m_rounding, &QSlider::valueChanged, this, &TfrmOptions::fillRoundingTable);
    grid->addWidget(rounding, 0, 1, 3, 1);
    return page;
}

// Row r covers minutes 6r+p through 6r+p+5, except row 0, which starts at 0 and shows 0.1 hours.
// With p=1, row 0 is 0:00 - 0:06 and row 1 is 0:07 - 0:12, shown as 0.2 hours. New items replace
// those from an earlier call through setItem.
void TfrmOptions::fillRoundingTable(int p)
{
    for (int r = 0; r < 10; ++r) {
        const int start = r == 0 ? 0 : r * 6 + p;
        const int end = r * 6 + p + 5;
        auto* minutes = new QTableWidgetItem(QStringLiteral("0:%1 - 0:%2").arg(start, 2, 10, QLatin1Char('0')).arg(end, 2, 10, QLatin1Char('0')));
        auto* hours = new QTableWidgetItem(QString::number((r + 1) / 10.0, 'f', 1));
        hours->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_roundingTable->setItem(r, 0, minutes);
        m_roundingTable->setItem(r, 1, hours);
    }
}

// Reloading on every show means a dialog that is kept and shown again starts from the current
// record, with a fresh snapshot and not the edits left from last time.
void TfrmOptions::showEvent(QShowEvent* event)
{
    showOptions();
    QDialog::showEvent(event);
}

void TfrmOptions::showOptions()
{
    // Copies each record field into the control of the same name. The *_DM unit strings go through
    // indexOfUnit.
    const TOptionsRec& o = Options();
    auto setText = [this](const char* name, const QString& value) { control<QLineEdit>(name)->setText(value); };
    auto setInt = [this](const char* name, int value) { control<QSpinBox>(name)->setValue(value); };
    auto setNumber = [this](const char* name, double value) { control<QDoubleSpinBox>(name)->setValue(value); };
    auto setUnit = [this](const char* name, const QString& unit) { control<QComboBox>(name)->setCurrentIndex(indexOfUnit(unit)); };
    setText("edtCompanyName", o.CompanyName);
    setText("edtAddress1", o.Address1);
    setText("edtAddress2", o.Address2);
    setText("edtAddress3", o.Address3);
    setText("edtPhone", o.Phone);
    auto* dateFormat = control<QComboBox>("cbxDateFmt");
    // findText returns -1 for a format not in the list, so an unknown or empty DateFmt falls back
    // to the first format.
    dateFormat->setCurrentIndex(std::max(0, dateFormat->findText(o.DateFmt)));
    control<QComboBox>("cbxDistUnits")->setCurrentIndex(int(o.DistUnits));
    setInt("edtZone", o.Zone);
    setInt("edtZoneR", o.ZoneR);
    setInt("edtZoneL", o.ZoneL);
    setInt("edtDBIdleMins", o.DBIdleMins);
    setInt("edtAPIdleMins", o.APIdleMins);
    control<QCheckBox>("chkPresetFuelPurchasedToZero")->setChecked(o.PresetFuelPurchasedToZero);
    setInt("edtF135297_Cnt", o.F135297_Cnt);
    setUnit("cbxF135297_DM", o.F135297_DM);
    setInt("edtF135297G_Cnt", o.F135297G_Cnt);
    setUnit("cbxF135297G_DM", o.F135297G_DM);
    setInt("edtF135299_Cnt", o.F135299_Cnt);
    setUnit("cbxF135299_DM", o.F135299_DM);
    setInt("edtF135293_Cnt", o.F135293_Cnt);
    setUnit("cbxF135293_DM", o.F135293_DM);
    // Only column 1 of each medical row is shown. storeOptions spreads that one value over the
    // other columns on save.
    setInt("edtMed_P", o.Medical[TOptionsRec::Private][1]);
    setInt("edtMed_C", o.Medical[TOptionsRec::Commercial][1]);
    setInt("edtMed_A", o.Medical[TOptionsRec::ATP][1]);
    setUnit("cbxMed_DM", o.Med_DM);
    setInt("edtTL_Req", o.TL_Req);
    setInt("edtTL_Cnt", o.TL_Cnt);
    setUnit("cbxTL_DM", o.TL_DM);
    setNumber("edtMax7D", o.Max7D);
    setNumber("edtMax30D", o.Max30D);
    setNumber("edtMax90D", o.Max90D);
    setNumber("edtMax365D", o.Max365D);
    setNumber("edtMaxM", o.MaxM);
    setNumber("edtMaxCQ", o.MaxCQ);
    setNumber("edtMax2Q", o.Max2Q);
    setNumber("edtMaxYR", o.MaxYR);
    setInt("edtMinRest", o.MinRest);
    setInt("edtMinRestHrs", o.MinRestHrs);
    setInt("edtIsCycMin", o.IsCycMin);
    setInt("edtIsDaysMin", o.IsDaysMin);
    setNumber("edtIsHrsMin", o.IsHrsMin);
    setNumber("edtMaxBlock", o.MaxBlock);
    setNumber("edtMaxDuty", o.MaxDuty);
    setInt("edtBlockPct", o.BlockPct);
    setNumber("edtPD_HRate_Dom", o.PD_HRate_Dom);
    setNumber("edtPD_HRate_Intl", o.PD_HRate_Intl);
    setNumber("edtPD_Ov_Std", o.PD_Ov_Std);
    setNumber("edtPD_Ov_High", o.PD_Ov_High);
    setNumber("edtPD_Day_Rate", o.PD_Day_Rate);
    m_rounding->setValue(o.RoundingFactor);
    // Called directly because setValue emits valueChanged only when the value changes. With the
    // slider already at 1 and a stored factor of 1 there is no signal, and the table would stay
    // empty.
    fillRoundingTable(m_rounding->value());
    // Taken last, after every control is set, so the snapshot holds exactly what the user was
    // shown.
    m_shownValues = controlValues();
}

// Reads each registered control's user property, the value the user edits, and then the slider,
// which is not in m_controls. Two calls line up entry by entry because no control is added between
// them.
QVariantList TfrmOptions::controlValues() const
{
    QVariantList values;
    for (const QWidget* control : m_controls)
        values << control->metaObject()->userProperty().read(control);
    values << m_rounding->value();
    return values;
}

// Writes into the record returned by Options() by reference and then saves it through the data
// module. Nothing here validates the values beyond the ranges the controls enforce.
void TfrmOptions::storeOptions()
{
    TOptionsRec& o = Options();
    auto textOf = [this](const char* name) { return control<QLineEdit>(name)->text(); };
    auto intOf = [this](const char* name) { return control<QSpinBox>(name)->value(); };
    auto numberOf = [this](const char* name) { return control<QDoubleSpinBox>(name)->value(); };
    auto unit = [this](const char* name) { return unitOf(control<QComboBox>(name)); };
    // Truncates to the same widths as the line edits' maximum lengths.
    o.CompanyName = textOf("edtCompanyName").left(30);
    o.Address1 = textOf("edtAddress1").left(30);
    o.Address2 = textOf("edtAddress2").left(30);
    o.Address3 = textOf("edtAddress3").left(30);
    o.Phone = textOf("edtPhone").left(20);
    o.DateFmt = control<QComboBox>("cbxDateFmt")->currentText();
    o.DistUnits = DistanceUnit(control<QComboBox>("cbxDistUnits")->currentIndex());
    o.Zone = intOf("edtZone");
    o.ZoneR = intOf("edtZoneR");
    o.ZoneL = intOf("edtZoneL");
    o.DBIdleMins = intOf("edtDBIdleMins");
    o.APIdleMins = intOf("edtAPIdleMins");
    o.PresetFuelPurchasedToZero = control<QCheckBox>("chkPresetFuelPurchasedToZero")->isChecked();
    o.F135297_Cnt = intOf("edtF135297_Cnt");
    o.F135297_DM = unit("cbxF135297_DM");
    o.F135297G_Cnt = intOf("edtF135297G_Cnt");
    o.F135297G_DM = unit("cbxF135297G_DM");
    o.F135299_Cnt = intOf("edtF135299_Cnt");
    o.F135299_DM = unit("cbxF135299_DM");
    o.F135293_Cnt = intOf("edtF135293_Cnt");
    o.F135293_DM = unit("cbxF135293_DM");
    // The private count goes to all three classes, the commercial to the first two,
    // the ATP only to the first.
    for (int c = 1; c <= 3; ++c)
        o.Medical[TOptionsRec::Private][c] = intOf("edtMed_P");
    // Commercial fills columns 1 and 2 only, leaving column 3 as it was.
    for (int c = 1; c <= 2; ++c)
        o.Medical[TOptionsRec::Commercial][c] = intOf("edtMed_C");
    o.Medical[TOptionsRec::ATP][1] = intOf("edtMed_A");
    o.Med_DM = unit("cbxMed_DM");
    o.TL_Req = intOf("edtTL_Req");
    o.TL_Cnt = intOf("edtTL_Cnt");
    o.TL_DM = unit("cbxTL_DM");
    o.Max7D = numberOf("edtMax7D");
    o.Max30D = numberOf("edtMax30D");
    o.Max90D = numberOf("edtMax90D");
    o.Max365D = numberOf("edtMax365D");
    o.MaxM = numberOf("edtMaxM");
    o.MaxCQ = numberOf("edtMaxCQ");
    o.Max2Q = numberOf("edtMax2Q");
    o.MaxYR = numberOf("edtMaxYR");
    o.MinRest = intOf("edtMinRest");
    o.MinRestHrs = intOf("edtMinRestHrs");
    o.IsCycMin = intOf("edtIsCycMin");
    o.IsDaysMin = intOf("edtIsDaysMin");
    o.IsHrsMin = numberOf("edtIsHrsMin");
    o.MaxBlock = numberOf("edtMaxBlock");
    o.MaxDuty = numberOf("edtMaxDuty");
    o.BlockPct = intOf("edtBlockPct");
    o.PD_HRate_Dom = numberOf("edtPD_HRate_Dom");
    o.PD_HRate_Intl = numberOf("edtPD_HRate_Intl");
    o.PD_Ov_Std = numberOf("edtPD_Ov_Std");
    o.PD_Ov_High = numberOf("edtPD_Ov_High");
    o.PD_Day_Rate = numberOf("edtPD_Day_Rate");
    // The slider value is saved directly; it stays between 1 and 5 because of the slider's range.
    o.RoundingFactor = m_rounding->value();
    SaveOptions(m_ops);
}

// The dialog closes without asking when nothing differs from the snapshot taken in showOptions.
// Otherwise it closes only if the user confirms, and answering No leaves it open with the edits
// intact.
void TfrmOptions::reject()
{
    if (controlValues() == m_shownValues || AskYesNo(tr("Cancel ALL changes to Program Options?")))
        QDialog::reject();
}

} // namespace wg
