/*
 * Runs the standard reports: the user picks a report from the list read from the program folder,
 * picks pilots or aircraft in a grid, and sets that report's parameters on one page of a stack.
 * When the combo box changes, reportChanged() shows the report's description and switches both
 * stacks to match its row. run() checks rights, selection and parameters, gathers every control
 * into a StandardReportChoices, and calls StandardReports::Run, which calls pageReady() as pages
 * are laid out. pageReady() opens a modal preview on the first page and refreshes it after that,
 * throwing PreviewClosed to abandon the run if the user closed the preview. m_preview and
 * m_previewShown carry that state between run(), pageReady() and openPreview(). Settings are
 * loaded in the constructor and written in done().
 */
#include "dlgstdreports.h"

#include "daterangepanel.h"
#include "reportparameters.h"
#include "reportrows.h"
#include "standardreports.h"
#include "currency/dmcurrency.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/rightchecks.h"
#include "platform/db/datasource.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"
#include "schema/tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace wg {

namespace {
// Help context opened by the Help button.
constexpr int kHelpContext = 1062;
// Settings section for the values that readSettings() and writeSettings() read and write by hand;
// it matches the section named in the items strings.
const QString kSection = QStringLiteral("dlgStdReports");
// Name of the calculated pilot field, used both by the calc handler and as the first pilot grid
// column.
const QString kLastFirstInitial = QStringLiteral("Last_FI");
// Object names of the parameter pages in stack order. reportChanged() looks up a row's paramPage
// here and uses the position as the stack index, so the order must match the order pages are added
// in buildParameterPages(); index 0 is the fallback page.
const QStringList kParameterPages{QStringLiteral("Empty"), QStringLiteral("ppCurrency"), QStringLiteral("ppFltDuty"),
                                  QStringLiteral("ppAcftMaint"), QStringLiteral("ppPerDiem")};

// Thrown from the layout when the user closed the preview before the last page.
struct PreviewClosed {};

// Builds a drop-down with one entry per standard colour and a swatch icon for each. The item index
// is the colour number that is saved in settings and handed to the report.
QComboBox* colourBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    const QStringList names = StandardColourNames();
    for (int i = 0; i < names.size(); ++i) {
        QPixmap swatch(14, 14);
        swatch.fill(StandardColour(i));
        // With the default one-pixel pen, a 13×13 rectangle outlines the whole 14×14 swatch. The
        // temporary painter ends at the semicolon, so painting is finished before the pixmap
        // becomes an icon.
        QPainter(&swatch).drawRect(0, 0, 13, 13);
        box->addItem(QIcon(swatch), names[i]);
    }
    box->setMaxVisibleItems(16);
    return box;
}

// Spin box with a fixed range. The object name lets settings and lookups find it.
QSpinBox* numberBox(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    return box;
}

QGroupBox* pageBox(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setFlat(false);
    return box;
}
} // namespace

// The report rows are read before any widget is built, because the combo box is filled from them
// further down.
TdlgStdReports::TdlgStdReports(TdmOps& ops, TdmCurrency& currency, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_currency(currency)
    , m_reportRows(StandardReports::ReadList(os::Folders::programFolder()))
    , m_settings(new ui::TIniOut(this))
    , m_reports(new QComboBox(this))
    , m_description(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("dlgStdReports"));
    setWindowTitle(tr("Standard Reports"));
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    // Must run before buildListPages(), because the grids are bound to the pilot and aircraft
    // tables created here.
    openTables();
    // Figures of an earlier run are not trusted: the data may have changed since.
    m_currency.ResetCurrencyCache();

    // Grid rows: 0 prompt, 1 report list, 2 description, 3 the pilot/aircraft list beside the
    // parameter stack, 4 buttons.
    auto* layout = new QGridLayout(this);
    auto* pick = new QLabel(tr("1. Select the report you want to run."), this);
    pick->setBuddy(m_reports);
    layout->addWidget(pick, 0, 0, 1, 2);
    m_reports->setObjectName(QStringLiteral("cbxReports"));
    m_reports->setMinimumContentsLength(40);
    for (const StandardReportRow& row : m_reportRows)
        m_reports->addItem(row.name);
    layout->addWidget(m_reports, 1, 0);
    m_description->setObjectName(QStringLiteral("DBMemo1"));
    m_description->setReadOnly(true);
    // Three text lines plus 12 pixels of frame and margin.
    m_description->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    QPalette memo = m_description->palette();
    // The read-only description is painted in the window colour so that it does not look like an
    // input.
    memo.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_description->setPalette(memo);
    layout->addWidget(m_description, 2, 0, 1, 2);
    layout->addWidget(buildListPages(), 3, 0);
    layout->addWidget(buildParameterPages(), 3, 1);

    auto* buttons = new QHBoxLayout;
    m_useColor = new QCheckBox(tr("Use color highlighting."), this);
    m_useColor->setObjectName(QStringLiteral("chkUseColor"));
    buttons->addWidget(m_useColor);
    buttons->addStretch(1);
    auto* runButton = new QPushButton(tr("Run"), this);
    runButton->setObjectName(QStringLiteral("btnRun"));
    runButton->setToolTip(tr("Preview and optionally\nprint the report."));
    runButton->setDefault(true);
    connect(runButton, &QPushButton::clicked, this, &TdlgStdReports::run);
    auto* closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    connect(closeButton, &QPushButton::clicked, this, &TdlgStdReports::reject);
    auto* helpButton = new QPushButton(tr("Help"), this);
    helpButton->setObjectName(QStringLiteral("btnHelp"));
    connect(helpButton, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    // Auto-default is off on every button, so focus moving between buttons does not take Enter
    // away from Run, which is made the default again below.
    for (QPushButton* b : {runButton, closeButton, helpButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    runButton->setDefault(true);
    layout->addLayout(buttons, 4, 0, 1, 2);
    // Row 3 (the list and the parameter stack) takes spare height, and column 1 (the parameters)
    // takes spare width.
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);

    // Each string ties a control, by its object name, to a property, a default value, a section
    // and a key. These controls are created while the pages are built above, which is why this
    // list comes after them.
    m_settings->items = QStringList{
        QStringLiteral("chkUseColor;Checked;True;dlgStdReports;UseColor;1;0"),
        QStringLiteral("chkFltDutyMinutes;Checked;false;dlgStdReports;ShowMinutes;1;0"),
        QStringLiteral("chkDaysMin;Checked;false;dlgStdReports;DaysMin;1;0"),
        QStringLiteral("chkHrsMin;Checked;false;dlgStdReports;HrsMin;1;0"),
        QStringLiteral("chkCycMin;Checked;false;dlgStdReports;CycMin;1;0"),
        QStringLiteral("chkAction;Checked;false;dlgStdReports;Action;1;0"),
        QStringLiteral("edtFDRTitle;Text;Flight Duty Record;dlgStdReports;FDRTitle;1;0"),
    };
    // load() restores the items above, then readSettings() restores the indexes and numbers that
    // the items do not cover.
    m_settings->load();
    readSettings();

    // Connected before the remembered index is set. Setting index 0 when 0 is already current
    // emits nothing, so reportChanged() is also called directly below.
    connect(m_reports, &QComboBox::currentIndexChanged, this, &TdlgStdReports::reportChanged);
    // "~" means no report was remembered; writeSettings() stores it for an empty name. A name that
    // is not found gives -1, which std::max turns into the first report.
    const int remembered = m_reports->findText(m_settings->readText(kSection, QStringLiteral("Report"), QStringLiteral("~")));
    m_reports->setCurrentIndex(std::max(0, remembered));
    reportChanged();
    // The dialog opens at no less than 720×520.
    resize(sizeHint().expandedTo(QSize(720, 520)));
}

TdlgStdReports::~TdlgStdReports() = default;

// Returns null once the preview has been closed, even if its object still exists.
report::ReportPreview* TdlgStdReports::preview() const
{
    return previewOpen() ? m_preview.data() : nullptr;
}

void TdlgStdReports::openTables()
{
    using namespace tbl;
    // Active pilots only (Inactive false or null), in last-name order and read-only; the
    // 40-character calculated field gives the name column.
    m_pilots = new db::Table(m_ops.adcOps(), PILOTS::TableName, this);
    m_pilots->setIndexName(PILOTS::Tag_BYLAST_NAME);
    m_pilots->setFilter(QStringLiteral("(Inactive=False) or (Inactive=Null)"));
    m_pilots->setFiltered(true);
    m_pilots->setReadOnly(true);
    m_pilots->addCalculatedField(kLastFirstInitial, db::FieldType::Character, 40);
    // For example, Last_Name "Smith  " with First_Name "John" gives "Smith, J."; an empty first
    // name gives "Smith, .".
    m_pilots->events.onCalcFields.add(db::EventPhase::Window, [](db::Table& t) {
        t.field(kLastFirstInitial)->setValue(t.field(PILOTS::Last_Name)->asString().trimmed() + QStringLiteral(", ")
                                             + t.field(PILOTS::First_Name)->asString().left(1) + QLatin1Char('.'));
    }, this);
    // The table is opened only after the calculated field and its handler are in place.
    m_pilots->open();

    m_aircraft = new db::Table(m_ops.adcOps(), AIRCRAFT::TableName, this);
    m_aircraft->setIndexName(AIRCRAFT::Tag_BYACFT_ID);
    m_aircraft->setReadOnly(true);
    m_aircraft->open();
}

// Stack page 0 is the pilot list and page 1 the aircraft list; reportChanged(), shownGrid(),
// choices() and run() all rely on this order.
QWidget* TdlgStdReports::buildListPages()
{
    using namespace tbl;
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lists = new QStackedWidget(panel);
    m_lists->setObjectName(QStringLiteral("nbkList"));
    // Adds one stacked page holding a caption and a multi-select grid over the given table, and
    // returns the grid.
    const auto listPage = [this](const char* name, const QString& caption, const char* gridName, db::Table* table,
                                 const QList<ui::GridColumn>& columns) {
        auto* page = new QWidget(m_lists);
        page->setObjectName(QString::fromLatin1(name));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new ui::DBGrid(page);
        grid->setObjectName(QString::fromLatin1(gridName));
        grid->setSource(new db::DataSource(table, page));
        grid->setColumns(columns);
        grid->setMultiSelect(true);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setToolTip(tr("Ctrl-Click for multiple selections."));
        auto* label = new QLabel(caption, page);
        label->setBuddy(grid);
        pageLayout->addWidget(label);
        pageLayout->addWidget(grid, 1);
        m_lists->addWidget(page);
        return grid;
    };
    m_pilotGrid = listPage("lpPilots", tr("2. Select the pilot(s) to be included."), "grdPilots", m_pilots,
                           {{kLastFirstInitial, tr("Name"), 180}, {QString(PILOTS::Pilot_No), tr("Employee No."), 100}});
    m_aircraftGrid = listPage("lpAircraft", tr("2. Select the aircraft to be included."), "grdAircraftList", m_aircraft,
                              {{QString(AIRCRAFT::Acft_ID), tr("Tail #"), 110}, {QString(AIRCRAFT::Acft_No), tr("Acft#/Serial #"), 120}});
    layout->addWidget(m_lists, 1);

    auto* buttons = new QHBoxLayout;
    auto* selectAllButton = new QPushButton(tr("Select All"), panel);
    selectAllButton->setObjectName(QStringLiteral("btnSelAll"));
    // Both buttons act on whichever grid is showing, through shownGrid().
    connect(selectAllButton, &QPushButton::clicked, this, &TdlgStdReports::selectAll);
    auto* clearButton = new QPushButton(tr("Unselect All"), panel);
    clearButton->setObjectName(QStringLiteral("btnClearSel"));
    connect(clearButton, &QPushButton::clicked, this, &TdlgStdReports::clearSelection);
    for (QPushButton* b : {selectAllButton, clearButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return panel;
}

QWidget* TdlgStdReports::buildParameterPages()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("3. Set the report parameters."), panel));
    m_parameters = new QStackedWidget(panel);
    m_parameters->setObjectName(QStringLiteral("nbkParameters"));
    auto* empty = pageBox(QString(), m_parameters);
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* none = new QLabel(tr("No special parameters required."), empty);
    none->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(none);
    // Each page is named from kParameterPages before it is added, so page i gets name i. Five
    // pages against five names keeps the indexes used by reportChanged() in line.
    for (QWidget* page : {static_cast<QWidget*>(empty), buildCurrencyPage(), buildFlightDutyPage(), buildMaintenancePage(),
                          buildPerDiemPage()}) {
        page->setObjectName(kParameterPages[m_parameters->count()]);
        m_parameters->addWidget(page);
    }
    layout->addWidget(m_parameters, 1);
    return panel;
}

QWidget* TdlgStdReports::buildCurrencyPage()
{
    auto* page = pageBox(tr("Calculate for...."), this);
    auto* layout = new QGridLayout(page);
    const QString hint = tr("Block time and take-off and landing counts\nare scanned backward from this date.");
    m_currencyDate = new QDateEdit(page);
    m_currencyDate->setObjectName(QStringLiteral("edtCurrencyDate"));
    m_currencyDate->setDisplayFormat(db::Session::displayDateFormat());
    m_currencyDate->setCalendarPopup(true);
    m_currencyDate->setToolTip(hint);
    m_currencyTime = new QTimeEdit(page);
    m_currencyTime->setObjectName(QStringLiteral("edtCurrencyTime"));
    m_currencyTime->setDisplayFormat(QStringLiteral("HH:mm"));
    m_currencyTime->setToolTip(hint);
    // Currency starts from the local date and time now, cut to the minute.
    const QDateTime now = os::Clock::nowLocal();
    m_currencyDate->setDate(now.date());
    m_currencyTime->setTime(QTime(now.time().hour(), now.time().minute()));
    // Whole-hour offsets from -23 to 23.
    m_currencyZone = numberBox("edtCurrencyZone", -23, 23, page);
    m_currencyZone->setToolTip(tr("The zone the date and time are in, whole hours (zulu = local + zone)."));
    m_graceColor = colourBox("cbxGraceColor", page);
    m_expiredColor = colourBox("cbxExpiredColor", page);
    const std::pair<QString, QWidget*> rows[] = {{tr("Date"), m_currencyDate},      {tr("Time"), m_currencyTime},
                                                 {tr("Zone"), m_currencyZone},      {tr("Grace Month Color"), m_graceColor},
                                                 {tr("Expired Color"), m_expiredColor}};
    int row = 0;
    for (const auto& [caption, control] : rows) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row++, 1);
    }
    // The empty row and column below and to the right take the slack, so the controls stay at the
    // top left.
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TdlgStdReports::buildFlightDutyPage()
{
    auto* page = pageBox(tr("Run report for..."), this);
    auto* layout = new QGridLayout(page);
    m_dutyMonth = new QComboBox(page);
    m_dutyMonth->setObjectName(QStringLiteral("cbxFltDutyMonth"));
    for (int month = 1; month <= 12; ++month)
        m_dutyMonth->addItem(QLocale::c().standaloneMonthName(month, QLocale::LongFormat));
    m_dutyMonth->setMaxVisibleItems(12);
    // Years from 1900 to 2999; readSettings() relies on this range to bound a stored year.
    m_dutyYear = numberBox("edtFltDutyYear", 1900, 2999, page);
    m_dutyZone = numberBox("edtFltDutyZone", -23, 23, page);
    m_dutyZone->setToolTip(tr("The zone the chart is drawn in, whole hours (zulu = local + zone)."));
    int row = 0;
    for (const auto& [caption, control] : {std::pair<QString, QWidget*>{tr("Month"), m_dutyMonth},
                                           {tr("Year"), m_dutyYear}, {tr("Zone"), m_dutyZone}}) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row++, 1, 1, 3);
    }
    m_showMinutes = new QCheckBox(tr("Show Hours:Minutes"), page);
    m_showMinutes->setObjectName(QStringLiteral("chkFltDutyMinutes"));
    layout->addWidget(m_showMinutes, row++, 0, 1, 4);

    m_p91Color = colourBox("cbxP91Color", page);
    m_ocColor = colourBox("cbxOCColor", page);
    m_p135Color = colourBox("cbxP135Color", page);
    m_dutyColor = colourBox("cbxDutyColor", page);
    m_trainingColor = colourBox("cbxTrainingColor", page);
    m_nonFlightColor = colourBox("cbxNonFlightColor", page);
    // Flights in the left pair of columns, duty shifts in the right.
    const std::pair<QString, QComboBox*> colours[] = {
        {tr("Non-Com"), m_p91Color}, {tr("Flight"), m_dutyColor},   {tr("Oth Com"), m_ocColor},
        {tr("Training"), m_trainingColor}, {tr("Part 135"), m_p135Color}, {tr("Non-Flt."), m_nonFlightColor}};
    // Entry i goes to row row + i/2, in column pair i%2. For example, i = 3 (Training) lands one
    // row down in columns 2 and 3. Even entries fill the left pair and odd entries the right pair.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(colours[i].first, page);
        label->setBuddy(colours[i].second);
        layout->addWidget(label, row + i / 2, 2 * (i % 2));
        layout->addWidget(colours[i].second, row + i / 2, 2 * (i % 2) + 1);
    }
    // The six colours take three rows.
    row += 3;
    m_fdrTitle = new QLineEdit(page);
    m_fdrTitle->setObjectName(QStringLiteral("edtFDRTitle"));
    m_fdrTitle->setMaxLength(60);
    m_fdrFormat = new QComboBox(page);
    m_fdrFormat->setObjectName(QStringLiteral("cbxFDRFormat"));
    m_fdrFormat->addItems({tr("Standard"), tr("Custom 1"), tr("Custom 2")});
    for (const auto& [caption, control] : {std::pair<QString, QWidget*>{tr("Title"), m_fdrTitle}, {tr("Format"), m_fdrFormat}}) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(control);
        layout->addWidget(label, row, 0);
        layout->addWidget(control, row++, 1, 1, 3);
    }
    layout->setRowStretch(row, 1);
    return page;
}

QWidget* TdlgStdReports::buildMaintenancePage()
{
    auto* page = pageBox(tr("Show records where..."), this);
    auto* layout = new QGridLayout(page);
    m_daysOn = new QCheckBox(tr("Days Remaining    <="), page);
    m_daysOn->setObjectName(QStringLiteral("chkDaysMin"));
    m_days = numberBox("edtDaysMin", 0, 999999, page);
    m_hoursOn = new QCheckBox(tr("Hours Remaining   <="), page);
    m_hoursOn->setObjectName(QStringLiteral("chkHrsMin"));
    m_hours = new QDoubleSpinBox(page);
    m_hours->setObjectName(QStringLiteral("edtHrsMin"));
    m_hours->setRange(0, 99999.9);
    m_hours->setDecimals(1);
    m_cyclesOn = new QCheckBox(tr("Cycles Remaining  <="), page);
    m_cyclesOn->setObjectName(QStringLiteral("chkCycMin"));
    m_cycles = numberBox("edtCycMin", 0, 999999, page);
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{m_days, m_hours, m_cycles})
        box->setWrapping(true);
    m_actionOn = new QCheckBox(tr("Maintenance Action is"), page);
    m_actionOn->setObjectName(QStringLiteral("chkAction"));
    m_action = new QComboBox(page);
    m_action->setObjectName(QStringLiteral("cbxAction"));
    // The actions with their descriptions beside them in the drop-down.
    auto* model = new QStandardItemModel(0, 2, m_action);
    model->setHorizontalHeaderLabels({tr("Action"), tr("Description")});
    // The action list is read once, when the dialog is built. With no rows the drop-down is empty,
    // and run() refuses a maintenance report with "Maintenance Action is" ticked.
    const auto actions = QueryRows(*m_ops.adcOps(), QStringLiteral("SELECT Action, Description FROM ACTION ORDER BY Action"));
    for (qsizetype i = 0; i < actions->size(); ++i)
        model->appendRow({new QStandardItem(actions->value(i, QStringLiteral("Action")).toString().trimmed()),
                          new QStandardItem(actions->value(i, QStringLiteral("Description")).toString().trimmed())});
    auto* view = new QTreeView(m_action);
    view->setRootIsDecorated(false);
    view->header()->setStretchLastSection(true);
    m_action->setModel(model);
    m_action->setView(view);
    // The section is resized after setView(), once the header has the model's columns.
    view->header()->resizeSection(0, 90);
    view->setMinimumWidth(320);

    const std::pair<QCheckBox*, QWidget*> rows[] = {{m_daysOn, m_days}, {m_hoursOn, m_hours}, {m_cyclesOn, m_cycles},
                                                    {m_actionOn, m_action}};
    int row = 0;
    for (const auto& [check, control] : rows) {
        layout->addWidget(check, row, 0);
        layout->addWidget(control, row++, 1);
    }
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TdlgStdReports::buildPerDiemPage()
{
    auto* page = pageBox(tr("Trip Date"), this);
    auto* layout = new QVBoxLayout(page);
    // The range is not remembered: each opening starts at every date.
    m_tripDateFilter.count = 0;
    // choices() calls recompute() on this panel before copying m_tripDateFilter, so the copy holds
    // the panel's current range.
    m_tripDatePanel = new DateRangePanel(m_tripDateFilter, false, page);
    layout->addWidget(m_tripDatePanel);
    layout->addStretch(1);
    return page;
}

void TdlgStdReports::readSettings()
{
    const QDate today = os::Clock::nowLocal().date();
    const auto number = [this](const char* key, int defaultValue) {
        return m_settings->readInteger(kSection, QString::fromLatin1(key), defaultValue);
    };
    // A stored month outside 1–12 is clamped. For example, 13 gives December (index 11), and 0
    // gives January.
    m_dutyMonth->setCurrentIndex(std::clamp(number("Month", today.month()), 1, 12) - 1);
    // No check is done here; the spin box's 1900–2999 range bounds whatever year was stored.
    m_dutyYear->setValue(number("Year", today.year()));
    m_dutyZone->setValue(number("DutyZone", 0));
    m_currencyZone->setValue(number("CurrencyZone", 0));
    // Each combo box with its settings key and default index; the format box is restored the same
    // way as the colours.
    const std::pair<QComboBox*, std::pair<const char*, int>> colours[] = {
        {m_dutyColor, {"DutyColor", 0}},          {m_p91Color, {"P91Color", 15}},
        {m_ocColor, {"OCColor", 8}},              {m_p135Color, {"P135Color", 0}},
        {m_trainingColor, {"TrainingColor", 8}},  {m_nonFlightColor, {"NonFlightColor", 15}},
        {m_graceColor, {"GraceColor", 10}},       {m_expiredColor, {"ExpiredColor", 9}},
        {m_fdrFormat, {"FDRFormat", 0}}};
    for (const auto& [box, setting] : colours) {
        const int index = number(setting.first, setting.second);
        // A stored index outside the box falls back to the default. For example, a stored 5 for
        // the three-entry format box gives "Standard".
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : setting.second);
    }
    // The limits start from the maintenance warnings each time, not from the settings.
    m_days->setValue(Options().IsDaysMin);
    m_hours->setValue(Options().IsHrsMin);
    m_cycles->setValue(Options().IsCycMin);
}

// Stores the report name, the month as 1–12, the year and zones, and every colour and format as an
// index; save() comes after all the writes.
void TdlgStdReports::writeSettings()
{
    m_settings->writeText(kSection, QStringLiteral("Report"), m_reports->currentText().isEmpty() ? QStringLiteral("~")
                                                                                                 : m_reports->currentText());
    const std::pair<const char*, int> numbers[] = {
        {"Month", m_dutyMonth->currentIndex() + 1}, {"Year", m_dutyYear->value()},
        {"DutyZone", m_dutyZone->value()},          {"CurrencyZone", m_currencyZone->value()},
        {"DutyColor", m_dutyColor->currentIndex()}, {"P91Color", m_p91Color->currentIndex()},
        {"OCColor", m_ocColor->currentIndex()},     {"P135Color", m_p135Color->currentIndex()},
        {"TrainingColor", m_trainingColor->currentIndex()}, {"NonFlightColor", m_nonFlightColor->currentIndex()},
        {"GraceColor", m_graceColor->currentIndex()}, {"ExpiredColor", m_expiredColor->currentIndex()},
        {"FDRFormat", m_fdrFormat->currentIndex()}};
    for (const auto& [key, value] : numbers)
        m_settings->writeInteger(kSection, QString::fromLatin1(key), value);
    m_settings->save();
}

// Shows the chosen report's description, its parameter page and its pilot or aircraft list.
void TdlgStdReports::reportChanged()
{
    const int index = m_reports->currentIndex();
    if (index < 0 || index >= m_reportRows.size())
        return;
    const StandardReportRow& row = m_reportRows[index];
    m_description->setPlainText(row.description);
    const qsizetype page = kParameterPages.indexOf(row.paramPage.trimmed());
    // A trimmed name that is not found (-1), or "Empty" (0), shows the no-parameters page. For
    // example, "ppPerDiem " trims to index 4.
    m_parameters->setCurrentIndex(page > 0 ? int(page) : 0);
    m_lists->setCurrentIndex(row.usesAircraftList() ? 1 : 0);
}

// Picks the grid by the list stack's current page, so it always follows the current report.
ui::DBGrid* TdlgStdReports::shownGrid() const
{
    return m_lists->currentIndex() == 1 ? m_aircraftGrid : m_pilotGrid;
}

void TdlgStdReports::selectAll()
{
    shownGrid()->selectAllRows();
}

void TdlgStdReports::clearSelection()
{
    shownGrid()->clearSelection();
}

QStringList TdlgStdReports::selectedKeys() const
{
    // The key is the grid's second column: Employee No. or Acft#/Serial #.
    const ui::DBGrid* grid = shownGrid();
    QStringList keys;
    for (const QModelIndex& selected : grid->selectionModel()->selectedRows(1))
        keys << grid->model()->data(selected).toString().trimmed();
    return keys;
}

StandardReportChoices TdlgStdReports::choices()
{
    StandardReportChoices c;
    c.selected = selectedKeys();
    db::Table* table = m_lists->currentIndex() == 1 ? m_aircraft : m_pilots;
    // True when as many keys were picked as the shown table has records.
    c.allSelected = c.selected.size() == table->recordCount();
    // The typed date and time get a UTC label with no conversion; the zone offset travels beside
    // them in currencyZone.
    c.currencyAsOf = QDateTime(m_currencyDate->date(), m_currencyTime->time(), Qt::UTC);
    c.currencyZone = m_currencyZone->value();
    c.graceColor = m_graceColor->currentIndex();
    c.expiredColor = m_expiredColor->currentIndex();
    c.dutyMonth = m_dutyMonth->currentIndex() + 1;
    c.dutyYear = m_dutyYear->value();
    c.dutyZone = m_dutyZone->value();
    c.showMinutes = m_showMinutes->isChecked();
    c.p91Color = m_p91Color->currentIndex();
    c.ocColor = m_ocColor->currentIndex();
    c.p135Color = m_p135Color->currentIndex();
    c.dutyColor = m_dutyColor->currentIndex();
    c.trainingColor = m_trainingColor->currentIndex();
    c.nonFlightColor = m_nonFlightColor->currentIndex();
    c.fdrTitle = m_fdrTitle->text();
    c.fdrFormat = m_fdrFormat->currentIndex();
    c.daysLimitOn = m_daysOn->isChecked();
    c.daysLimit = m_days->value();
    c.hoursLimitOn = m_hoursOn->isChecked();
    c.hoursLimit = m_hours->value();
    c.cyclesLimitOn = m_cyclesOn->isChecked();
    c.cyclesLimit = m_cycles->value();
    c.actionOn = m_actionOn->isChecked();
    c.action = m_action->currentText();
    // Brings the filter up to date with the panel before it is copied.
    m_tripDatePanel->recompute();
    c.tripDates = m_tripDateFilter;
    c.useColor = m_useColor->isChecked();
    return c;
}

// Checks come in order: right to open the chosen kind of list, a non-empty selection, then checks
// specific to the report. The report runs only if all of them pass.
void TdlgStdReports::run()
{
    const int index = m_reports->currentIndex();
    if (index < 0 || index >= m_reportRows.size())
        return;
    const StandardReportRow& row = m_reportRows[index];
    const bool aircraftList = m_lists->currentIndex() == 1;
    if (!CheckRight(m_ops, aircraftList ? Right::AROpn : Right::PROpn))
        return;
    if (!shownGrid()->selectionModel()->hasSelection()) {
        ShowWarning(aircraftList ? tr("Please select one or more aircraft from the list.")
                                 : tr("Please select one or more pilots from the list."));
        return;
    }
    const StandardReportChoices picked = choices();
    // A per-diem run with a range needs two valid dates in order. For example, from 10 March to 1
    // March is refused; no range at all is accepted.
    if (row.paramPage == QLatin1String("ppPerDiem") && !picked.tripDates.NoRange()
        && (!picked.tripDates.from.isValid() || !picked.tripDates.to.isValid() || picked.tripDates.from > picked.tripDates.to)) {
        ShowWarning(tr("The trip dates do not make a range: the first date must be a date on or before the last."));
        return;
    }
    if (row.paramPage == QLatin1String("ppAcftMaint") && picked.actionOn && picked.action.isEmpty()) {
        ShowWarning(tr("Choose the maintenance action, or untick \"Maintenance Action is\"."));
        return;
    }

    // Cleared so that pageReady() treats only a preview opened by this run as one the user could
    // have closed.
    m_previewShown = false;
    std::shared_ptr<report::Document> document;
    try {
        // The busy cursor lives inside the try, so it is restored when PreviewClosed unwinds out
        // of the run.
        BusyCursor busy;
        // The callback fires as pages are ready; the page count argument is ignored.
        document = StandardReports::Run(m_ops, m_currency, row, picked, os::Clock::nowLocal().date(),
                                        [this](const report::Document& doc, qsizetype) { pageReady(doc); });
    } catch (const PreviewClosed&) {
        return;
    }
    if (!document)
        return;
    // Preview still open: show the final pages. Never opened, because no page callback came: open
    // it now. Opened and then closed by the user after the last page: leave it closed.
    if (previewOpen())
        m_preview->pagesAdded();
    else if (!m_previewShown)
        openPreview(document);
}

bool TdlgStdReports::previewOpen() const
{
    // A closed preview lingers until its deletion comes round.
    return m_preview && m_preview->isVisible();
}

// The first page opens the preview and later pages refresh it. A preview this run opened that is
// no longer open stops the layout by throwing, and run() catches it.
void TdlgStdReports::pageReady(const report::Document& document)
{
    if (m_previewShown && !previewOpen())
        throw PreviewClosed{};
    if (m_preview)
        m_preview->pagesAdded();
    else
        openPreview(document.shared_from_this());
    // The preview pages and paints while the rest is laid out.
    QCoreApplication::processEvents();
}

// The preview is a maximized top-level window, still owned by the dialog. Application modality
// blocks the dialog, and so Run, while it is open. It deletes itself on close, which is why
// previewOpen() checks visibility.
void TdlgStdReports::openPreview(std::shared_ptr<const report::Document> document)
{
    m_previewShown = true;
    m_preview = new report::ReportPreview(std::move(document), this);
    m_preview->setWindowFlag(Qt::Window);
    m_preview->setWindowModality(Qt::ApplicationModal);
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    m_preview->showMaximized();
}

// Accept and reject both pass through here, so an open preview is closed and settings are written
// on every way out.
void TdlgStdReports::done(int result)
{
    if (previewOpen())
        m_preview->close();
    writeSettings();
    QDialog::done(result);
}

// With a preview open, the first idle close only closes the preview; the dialog itself closes on a
// later one.
void TdlgStdReports::CloseForIdle()
{
    if (previewOpen())
        m_preview->close();
    else
        reject();
}

} // namespace wg
