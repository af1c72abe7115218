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
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
constexpr int kHelpContext = 1054;

QString lines(std::initializer_list<const char*> parts)
{
    QStringList text;
    for (const char* p : parts)
        text << QString::fromLatin1(p);
    return text.join(QLatin1Char('\n'));
}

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

QString unitOf(const QComboBox* list) { return list->currentIndex() == 0 ? QStringLiteral("D") : QStringLiteral("M"); }
int indexOfUnit(const QString& unit) { return unit == QLatin1String("D") ? 0 : 1; }
} // namespace

TfrmOptions::TfrmOptions(TdmOps& ops, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Program Options"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcOptions"));
    m_pages->addTab(generalPage(), QStringLiteral("General"));
    m_pages->addTab(farPage(), QStringLiteral("FAR Settings"));
    m_pages->addTab(warningsPage(), QStringLiteral("Warnings"));
    m_pages->addTab(otherPage(), QStringLiteral("Other"));
    layout->addWidget(m_pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        storeOptions();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOptions::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this,
            [this] { ui::HelpViewer::show(kHelpContext, this); });
    layout->addWidget(buttons);
    showOptions();
}

QLineEdit* TfrmOptions::text(const char* name, int width)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(width);
    m_controls.insert(edit->objectName(), edit);
    return edit;
}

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

QDoubleSpinBox* TfrmOptions::money(const char* name)
{
    QDoubleSpinBox* spin = number(name, 2);
    spin->setPrefix(QStringLiteral("$"));
    spin->setGroupSeparatorShown(true);
    spin->setMinimumWidth(100);
    return spin;
}

QComboBox* TfrmOptions::unitList(const char* name)
{
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->addItems({QStringLiteral("Days"), QStringLiteral("Months")});
    m_controls.insert(list->objectName(), list);
    return list;
}

QWidget* TfrmOptions::generalPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* company = new QGroupBox(QStringLiteral("Company Information"));
    auto* form = new QFormLayout(company);
    form->addRow(QStringLiteral("Name"), text("edtCompanyName", 30));
    form->addRow(QStringLiteral("Address"), text("edtAddress1", 30));
    form->addRow(QString(), text("edtAddress2", 30));
    form->addRow(QString(), text("edtAddress3", 30));
    form->addRow(QStringLiteral("Telephone"), text("edtPhone", 20));
    grid->addWidget(company, 0, 0, 2, 1);

    auto* display = new QGroupBox(QStringLiteral("Display"));
    auto* displayForm = new QFormLayout(display);
    auto* dateFormat = new QComboBox;
    dateFormat->setObjectName(QStringLiteral("cbxDateFmt"));
    dateFormat->addItems({QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("yyyy/mm/dd")});
    dateFormat->setToolTip(QStringLiteral("Select desired date format."));
    m_controls.insert(dateFormat->objectName(), dateFormat);
    displayForm->addRow(QStringLiteral("Date Format"), dateFormat);
    auto* units = new QComboBox;
    units->setObjectName(QStringLiteral("cbxDistUnits"));
    units->addItems({QStringLiteral("Nautical Miles"), QStringLiteral("Statute Miles"), QStringLiteral("Kilometers")});
    units->setToolTip(lines({"Select units to be used when", "calculating flight distances."}));
    m_controls.insert(units->objectName(), units);
    displayForm->addRow(QStringLiteral("Distance Units"), units);
    grid->addWidget(display, 0, 1);

    auto* zones = new QGroupBox(QStringLiteral("Default time zones..."));
    auto* zoneForm = new QFormLayout(zones);
    QSpinBox* zone = integer("edtZone", -23, 23);
    zone->setToolTip(lines({"Time zone most often used when", "logging flights and duty shifts."}));
    QSpinBox* zoneR = integer("edtZoneR", -23, 23);
    zoneR->setToolTip(lines({"Time zone in which the Flight Duty", "Records report will be based."}));
    QSpinBox* zoneL = integer("edtZoneL", -23, 23);
    zoneL->setToolTip(lines({"Time zone to which the", "computer clock is set."}));
    zoneForm->addRow(QStringLiteral("Flight/Duty Times"), zone);
    zoneForm->addRow(QStringLiteral("Duty Record Report"), zoneR);
    zoneForm->addRow(QStringLiteral("Computer Clock"), zoneL);
    zoneForm->addRow(new QLabel(QStringLiteral("(0= GMT)")));
    grid->addWidget(zones, 1, 1);

    auto* idle = new QGroupBox(QStringLiteral("Inactivity Timeouts:"));
    auto* idleForm = new QFormLayout(idle);
    idleForm->addRow(QStringLiteral("Post open records after"), withUnit(integer("edtDBIdleMins"), QStringLiteral("min(s).")));
    idleForm->addRow(QStringLiteral("Close windows/exit after"), withUnit(integer("edtAPIdleMins"), QStringLiteral("min(s).")));
    grid->addWidget(idle, 2, 0);

    auto* preset = new QCheckBox(QStringLiteral("Preset Fuel Purchased fields to 0"));
    preset->setObjectName(QStringLiteral("chkPresetFuelPurchasedToZero"));
    m_controls.insert(preset->objectName(), preset);
    grid->addWidget(preset, 2, 1);
    return page;
}

QWidget* TfrmOptions::farPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* checks = new QGroupBox(QStringLiteral("Check / Valid Period"));
    auto* checkGrid = new QGridLayout(checks);
    struct Row {
        const char* caption;
        const char* count;
        const char* unit;
        QString hint;
    };
    const Row rows[] = {
        {"297", "edtF135297_Cnt", "cbxF135297_DM", lines({"Number of days/months", "135.297 checks are valid."})},
        {"297-G", "edtF135297G_Cnt", "cbxF135297G_DM", lines({"Number of days/months", "135.297 checks are valid."})},
        {"299", "edtF135299_Cnt", "cbxF135299_DM", lines({"Number of days/months", "135.299 checks are valid."})},
        {"293 (typ)", "edtF135293_Cnt", "cbxF135293_DM",
         lines({"Typical number of days/months", "135.293 checks are valid. Note", "that this can be changed for",
                "individual type ratings."})},
    };
    int r = 0;
    for (const Row& row : rows) {
        QSpinBox* count = integer(row.count);
        count->setToolTip(row.hint);
        checkGrid->addWidget(new QLabel(QString::fromLatin1(row.caption)), r, 0);
        checkGrid->addWidget(count, r, 1);
        checkGrid->addWidget(unitList(row.unit), r, 2);
        ++r;
    }
    grid->addWidget(checks, 0, 0);

    auto* medical = new QGroupBox(QStringLiteral("Medical"));
    auto* medicalForm = new QFormLayout(medical);
    struct Med {
        const char* caption;
        const char* name;
        const char* kind;
    };
    for (const Med& m : {Med{"Pri.", "edtMed_P", "Private"}, Med{"Com.", "edtMed_C", "Commercial"}, Med{"ATP", "edtMed_A", "ATP"}}) {
        QSpinBox* count = integer(m.name);
        count->setToolTip(QStringLiteral("Number of days/months medical\nis valid for %1 certificates.").arg(QLatin1String(m.kind)));
        medicalForm->addRow(QString::fromLatin1(m.caption), count);
    }
    medicalForm->addRow(QString(), unitList("cbxMed_DM"));
    grid->addWidget(medical, 0, 1);

    auto* tl = new QGroupBox(QStringLiteral("Takeoffs/Landings"));
    auto* tlForm = new QFormLayout(tl);
    QSpinBox* required = integer("edtTL_Req");
    required->setToolTip(lines({"Number of T&L required", "for currency in type."}));
    QSpinBox* within = integer("edtTL_Cnt");
    within->setToolTip(lines({"Number of days/months within which", "required T&L must be made."}));
    tlForm->addRow(QStringLiteral("Required"), required);
    auto* withinRow = new QWidget;
    auto* withinLayout = new QHBoxLayout(withinRow);
    withinLayout->setContentsMargins(0, 0, 0, 0);
    withinLayout->addWidget(within);
    withinLayout->addWidget(unitList("cbxTL_DM"));
    tlForm->addRow(QStringLiteral("Within past..."), withinRow);
    grid->addWidget(tl, 1, 1);

    auto* limits = new QGroupBox(QStringLiteral("Block Time Limitations"));
    auto* limitForm = new QFormLayout(limits);
    const std::pair<const char*, const char*> limitRows[] = {
        {"7 Days", "edtMax7D"},          {"30 Days", "edtMax30D"},        {"90 Days", "edtMax90D"},
        {"365 Days", "edtMax365D"},      {"This Month", "edtMaxM"},       {"This Quarter", "edtMaxCQ"},
        {"Past 2 Quarters", "edtMax2Q"}, {"This Year", "edtMaxYR"},
    };
    for (const auto& [caption, name] : limitRows)
        limitForm->addRow(QString::fromLatin1(caption), number(name));
    grid->addWidget(limits, 1, 0, 2, 1);

    auto* rest = new QGroupBox(QStringLiteral("Rest"));
    auto* restForm = new QFormLayout(rest);
    restForm->addRow(QStringLiteral("Rest Periods per Quarter"), integer("edtMinRest"));
    restForm->addRow(new QLabel(QStringLiteral("(set to 0 if not applicable)")));
    restForm->addRow(QStringLiteral("Min. Rest Hrs Between Shifts"), integer("edtMinRestHrs"));
    grid->addWidget(rest, 2, 1);
    return page;
}

QWidget* TfrmOptions::warningsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* maintenance = new QGroupBox(QStringLiteral("Aircraft Maintenance Warnings..."));
    auto* mForm = new QFormLayout(maintenance);
    mForm->addRow(QStringLiteral("... when cycles remaining drop below"), integer("edtIsCycMin"));
    mForm->addRow(QStringLiteral("... when days remaining drop below"), integer("edtIsDaysMin"));
    mForm->addRow(QStringLiteral("... when hours remaining drop below"), number("edtIsHrsMin"));
    layout->addWidget(maintenance);
    auto* close = new QGroupBox(QStringLiteral("Warn on Close Flight when..."));
    auto* cForm = new QFormLayout(close);
    cForm->addRow(QStringLiteral("... block time exceeds"), number("edtMaxBlock"));
    cForm->addRow(QStringLiteral("... duty time exceeds"), number("edtMaxDuty"));
    layout->addWidget(close);
    auto* far = new QGroupBox(QStringLiteral("FAR Limitation Warnings..."));
    auto* fForm = new QFormLayout(far);
    fForm->addRow(QStringLiteral("... when block time exceeds"), withUnit(integer("edtBlockPct", 0, 100), QStringLiteral("% of limit.")));
    layout->addWidget(far);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptions::otherPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* rates = new QGroupBox(QStringLiteral("Per Diem Pay Rates"));
    auto* rForm = new QFormLayout(rates);
    rForm->addRow(QStringLiteral("Domestic"), withUnit(money("edtPD_HRate_Dom"), QStringLiteral("/hour")));
    rForm->addRow(QStringLiteral("International"), withUnit(money("edtPD_HRate_Intl"), QStringLiteral("/hour")));
    grid->addWidget(rates, 0, 0);
    auto* overnight = new QGroupBox(QStringLiteral("Overnight Allowances"));
    auto* oForm = new QFormLayout(overnight);
    oForm->addRow(QStringLiteral("Standard"), withUnit(money("edtPD_Ov_Std"), QStringLiteral("/night")));
    oForm->addRow(QStringLiteral("High-Cost"), withUnit(money("edtPD_Ov_High"), QStringLiteral("/night")));
    grid->addWidget(overnight, 1, 0);
    auto* flat = new QGroupBox(QStringLiteral("Flat Rate Trip Pay"));
    (new QFormLayout(flat))->addRow(withUnit(money("edtPD_Day_Rate"), QStringLiteral("/trip")));
    grid->addWidget(flat, 2, 0);

    auto* rounding = new QGroupBox(QStringLiteral("Minutes to Tenths Rounding"));
    auto* roundingLayout = new QHBoxLayout(rounding);
    m_rounding = new QSlider(Qt::Vertical);
    m_rounding->setObjectName(QStringLiteral("tbRoundingFactor"));
    m_rounding->setRange(1, 5);
    m_rounding->setTickPosition(QSlider::TicksRight);
    m_rounding->setInvertedAppearance(true);
    roundingLayout->addWidget(m_rounding);
    m_roundingTable = new QTableWidget(10, 2);
    m_roundingTable->setObjectName(QStringLiteral("grdRounding"));
    m_roundingTable->setHorizontalHeaderLabels({QStringLiteral("Minutes"), QStringLiteral("Hours")});
    m_roundingTable->verticalHeader()->hide();
    m_roundingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_roundingTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_roundingTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_roundingTable->verticalHeader()->setDefaultSectionSize(m_roundingTable->fontMetrics().height() + 4);
    roundingLayout->addWidget(m_roundingTable);
    connect(m_rounding, &QSlider::valueChanged, this, &TfrmOptions::fillRoundingTable);
    grid->addWidget(rounding, 0, 1, 3, 1);
    return page;
}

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

void TfrmOptions::showEvent(QShowEvent* event)
{
    showOptions();
    QDialog::showEvent(event);
}

void TfrmOptions::showOptions()
{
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
    fillRoundingTable(m_rounding->value());
}

void TfrmOptions::storeOptions()
{
    TOptionsRec& o = Options();
    auto textOf = [this](const char* name) { return control<QLineEdit>(name)->text(); };
    auto intOf = [this](const char* name) { return control<QSpinBox>(name)->value(); };
    auto numberOf = [this](const char* name) { return control<QDoubleSpinBox>(name)->value(); };
    auto unit = [this](const char* name) { return unitOf(control<QComboBox>(name)); };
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
    o.RoundingFactor = m_rounding->value();
    SaveOptions(m_ops);
}

void TfrmOptions::reject()
{
    if (AskYesNo(QStringLiteral("Cancel ALL changes to Program Options?")))
        QDialog::reject();
}

} // namespace wg
