/*
 * Main pilot window: it holds the pilot table group open for its lifetime and shows a pilot panel
 * above four pages: general with medical expiries and check rides, logbook, time sheet and
 * ratings. Each navigator is paired with a RecordEditing kept in m_editing and gated by
 * CanModifyPilot. TdmOps data and state signals drive pilotChanged and updateControls, so detail
 * navigators and pilot buttons work only while a pilot is browsed. Edits in progress are posted on
 * page switches and on close. The last pilot and page are saved to the settings file and restored
 * on opening, and a requested clock-in or clock-out runs after the window shows.
 */
#include "frmpilot.h"

#include "chkriderules.h"
#include "dlgcopypilot.h"
#include "dlgpltleg.h"
#include "dlgshift.h"
#include "pilotrules.h"
#include "pilotssubsystem.h"
#include "ratingrules.h"
#include "shiftclock.h"
#include "currency/warninglevels.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/lookuptable.h"
#include "datacore/options.h"
#include "datacore/pilotlogrules.h"
#include "datacore/recordediting.h"
#include "datacore/rightchecks.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"
#include "platform/ui/searchdialog.h"
#include "schema/tables.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

using namespace tbl;

namespace {
constexpr int kHelpContext = 1044;
// Settings section holding the remembered pilot number ("Record") and page object name ("Page").
const QString kSection = QStringLiteral("frmPilot");

// The records of a list as pick-list choices: shown by code and description, storing the code.
QList<std::pair<QString, QVariant>> ListChoices(TdmOps& ops, QLatin1StringView table, QLatin1StringView index,
                                                QLatin1StringView key, const QStringList& shown, bool optional = false)
{
    // With optional set, a blank choice storing null comes first, so a rating's Type can be left
    // empty; Category and Class get no blank.
    QList<std::pair<QString, QVariant>> choices;
    if (optional)
        choices.append({QString(), QVariant()});
    // The lookup table comes back in the order of the given index, and each row's label is read
    // from its kLookupShown field; unique_ptr closes it when the function returns.
    std::unique_ptr<db::Table> list(OpenLookupTable(ops.adcOps(), table, index, shown, nullptr));
    for (list->first(); !list->eof(); list->next())
        choices.append({list->field(kLookupShown)->asString(), list->field(key)->value()});
    return choices;
}

// The unit of a validity period.
const QList<std::pair<QString, QVariant>>& UnitChoices()
{
    // Built once on first use; "n/a" stores null, so a period with no unit is saved as empty.
    static const QList<std::pair<QString, QVariant>> units{{QObject::tr("n/a"), QVariant()},
                                                           {QObject::tr("Days"), QStringLiteral("D")},
                                                           {QObject::tr("Months"), QStringLiteral("M")}};
    return units;
}

// The colours of a due date: aqua when empty or not yet due, yellow in its month of grace,
// red past it.
ui::CellColours DueColours(const QDate& due)
{
    ui::CellColours colours;
    colours.foreground = QColor(Qt::black);
    // Compared with today's local date; an overdue date also switches its text to white so it
    // stays readable on red.
    switch (DueDateState(due, os::Clock::nowLocal().date())) {
    case DueState::Grace:
        colours.background = QColor(Qt::yellow);
        break;
    case DueState::Overdue:
        colours.background = QColor(Qt::red);
        colours.foreground = QColor(Qt::white);
        break;
    default:
        colours.background = ui::readOnlyColour();
        break;
    }
    return colours;
}
} // namespace

TfrmPilot::TfrmPilot(TdmOps& ops, const PilotWindowRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("frmPilot"));
    setMinimumSize(639, 400);
    // The group is counted open even when a table failed: it is released unless the window is made.
    const bool opened = ops.OpenPilotGroup(true);
    // The guard releases the group if the open failed, if the throw below fires, or if anything
    // while building the window throws; it is dismissed only at the very end, after which the
    // destructor does the release.
    auto release = qScopeGuard([&ops] { ops.OpenPilotGroup(false); });
    if (!opened)
        throw db::RuleError(tr("The pilot tables cannot be opened."));
    // The busy cursor stays on for the whole build, including the lookup reads of the ratings
    // page.
    BusyCursor busy;
    m_settings = new ui::TIniOut(this);
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildPilotPanel());
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcPilot"));
    m_pages->addTab(buildGeneralPage(), tr("General"));
    m_pages->addTab(buildLogbookPage(), tr("Logbook"));
    m_pages->addTab(buildTimeSheetPage(), tr("Time Sheet"));
    m_pages->addTab(buildRatingsPage(), tr("Ratings"));
    // The names line up with the addTab order above; they are the values saved under "Page" and
    // looked up with findChild on restore and by runPendingClock.
    const char* const names[] = {"tsGeneral", "tsLogbook", "tsTimeSheet", "tsRatings"};
    for (int page = 0; page < 4; ++page)
        m_pages->widget(page)->setObjectName(QString::fromLatin1(names[page]));
    // Leaving a page posts any detail or pilot edit first; guarded keeps a failed post inside the
    // slot, and the controls are refreshed either way.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        guarded([this] { postPending(); });
        updateControls();
    });
    layout->addWidget(m_pages, 1);

    connect(&ops, &TdmOps::PilotsOnDataChange, this, &TfrmPilot::pilotChanged);
    connect(&ops, &TdmOps::PilotsOnStateChange, this, &TfrmPilot::updateControls);
    // These two grids are not typed into (their rows open in dialogs), so they always keep the
    // browse colour.
    for (ui::DBGrid* grid : {m_logbookGrid, m_shiftGrid}) {
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, ui::browseColour());
        grid->setPalette(palette);
    }
    // The grids typed into show whether their record is being edited.
    const auto paintEditing = [](ui::DBGrid* grid, const db::Table& table) {
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, table.isEditing() ? QApplication::palette().color(QPalette::Base) : ui::browseColour());
        grid->setPalette(palette);
    };
    // Ratings and check rides are edited in the grid itself, so their base colour follows their
    // table's state and is set once now for the current state.
    const std::pair<ui::DBGrid*, const char*> typedGrids[] = {{m_ratingsGrid, "tblRatings"}, {m_checkRideGrid, "tblChkRides"}};
    for (const auto& [grid, name] : typedGrids) {
        const db::Table& table = ops.table(QString::fromLatin1(name));
        connect(&table, &db::Table::stateChanged, grid, [paintEditing, grid = grid, &table] { paintEditing(grid, table); });
        paintEditing(grid, table);
    }
    // After the fields' own painting, which would take the due colours away.
    db::DataSource& pilotSource = ops.source(QStringLiteral("dtsPilots"));
    // Both data and state changes repaint, since either can restore the default field colours.
    connect(&pilotSource, &db::DataSource::dataChanged, this, &TfrmPilot::paintMedicals);
    connect(&pilotSource, &db::DataSource::stateChanged, this, &TfrmPilot::paintMedicals);

    // Sets the logbook columns and the Recent tag before any pilot's entries are shown.
    showLogbookTab(0);
    db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    const QString remembered = m_settings->readText(kSection, QStringLiteral("Record"), QString());
    // An empty saved number leaves the table on whatever record it opened on.
    if (!remembered.isEmpty())
        pilots.locate(PILOTS::Pilot_No, remembered);
    // indexOf gives -1 when the saved name matches no page (findChild returns null), and std::max
    // turns that into page 0.
    m_pages->setCurrentIndex(std::max(0, m_pages->indexOf(findChild<QWidget*>(
                                             m_settings->readText(kSection, QStringLiteral("Page"), QStringLiteral("tsGeneral"))))));
    resize(1000, 640);
    // Run once by hand for the pilot just located, since no data change has been signalled yet.
    pilotChanged();
    release.dismiss();
}

TfrmPilot::~TfrmPilot()
{
    const db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // The number is saved only when there is a pilot to save; the page name is saved every time.
    if (pilots.isActive() && !pilots.isEmpty())
        m_settings->writeText(kSection, QStringLiteral("Record"), pilots.findField(PILOTS::Pilot_No)->asString());
    m_settings->writeText(kSection, QStringLiteral("Page"), m_pages->currentWidget()->objectName());
    // The logbook filter goes back to all entries, and the group opened in the constructor is
    // released, before the window goes away.
    m_ops.SetLogbookTag(TLogbookTag::ltAll);
    m_ops.OpenPilotGroup(false);
}

QWidget* TfrmPilot::buildPilotPanel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsPilots"));
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));

    auto* bar = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(panel);
    m_navigator->setObjectName(QStringLiteral("navPilots"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                    ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                    ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                                    ui::DBNavigator::Refresh, ui::DBNavigator::SetBookmark,
                                    ui::DBNavigator::GotoBookmark, ui::DBNavigator::Who});
    // The pilot navigator's RecordEditing comes first in m_editing; detailNavigator appends one
    // per detail table.
    m_editing.emplace_back(std::make_unique<RecordEditing>(m_ops, pilots));
    m_editing.back()->wire(*m_navigator, [this] { return CanModifyPilot(m_ops); });
    m_navigator->onInsert = [this] { newPilot(); };
    m_navigator->onDelete = [this] { deletePilot(); };
    m_navigator->addRecordKeys(this);
    bar->addWidget(m_navigator);
    bar->addStretch(1);
    // QT_TR_NOOP only marks the texts for translation; tr translates them when each button is
    // made.
    const std::tuple<const char*, const char*, const char*, std::function<void()>> buttons[] = {
        {"btnLocate", QT_TR_NOOP("Locate"), QT_TR_NOOP("Locate pilot"), [this] { locatePilot(); }},
        {"btnCopyPilot", QT_TR_NOOP("Copy Another Pilot"),
         QT_TR_NOOP("Copy checkrides and/or Ratings from another pilot and assign to displayed pilot."), [this] { copyChecks(); }}};
    for (const auto& [name, text, hint, command] : buttons) {
        auto* button = new QPushButton(tr(text), panel);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tr(hint));
        // Each command runs inside guarded, so an error raised by it does not leave the slot.
        connect(button, &QPushButton::clicked, this, [command = command] { guarded(command); });
        bar->addWidget(button);
        // Kept with the clock buttons so updateControls can enable them only while a pilot is
        // browsed.
        m_pilotButtons << button;
    }
    auto* help = new QPushButton(tr("Help"), panel);
    connect(help, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    bar->addWidget(help);
    auto* close = new QPushButton(tr("Close"), panel);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(close);
    layout->addLayout(bar);

    auto* fields = new QGridLayout;
    const std::tuple<const char*, QLatin1StringView, int> pilotFields[] = {
        {QT_TR_NOOP("Last Name"), PILOTS::Last_Name, 150}, {QT_TR_NOOP("First Name"), PILOTS::First_Name, 130},
        {QT_TR_NOOP("Emp No/SSN"), PILOTS::Pilot_No, 110}, {QT_TR_NOOP("Block Time Limit"), PILOTS::Max24H, 50}};
    int column = 0;
    for (const auto& [label, name, width] : pilotFields) {
        auto* e = new ui::DBEdit(panel);
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        e->setMinimumWidth(width);
        fields->addWidget(new QLabel(tr(label), panel), 0, column);
        fields->addWidget(e, 1, column++);
        // Max24H gets +/- stepping and a trailing "in 24-hrs" label in its own column, so column
        // moves on twice for it.
        if (name == PILOTS::Max24H) {
            e->onStep = [this, e](int sign) { m_ops.IncDecField(*e->link().field(), sign, StepControl::DataEdit); };
            fields->addWidget(new QLabel(tr("in 24-hrs"), panel), 1, column++);
        }
        if (name == PILOTS::Pilot_No) {
            // The number is the key: opened by a double click, and saved (renamed everywhere) on leaving.
            e->setUpperCase(true);
            e->link().lock(true);
            // Leaving the number editor posts the pilot at once, clearing sticky edit first, but
            // only while the pilot is being edited.
            connect(e, &QLineEdit::editingFinished, this, [this, &pilots] {
                guarded([&] {
                    if (pilots.isEditing()) {
                        m_ops.SetStickyEdit(pilots, false);
                        pilots.post();
                    }
                });
            });
        }
    }
    auto* inactive = new ui::DBCheckBox(tr("Inactive"), panel);
    inactive->setObjectName(QStringLiteral("chkInactive"));
    inactive->bind(source, PILOTS::Inactive);
    fields->addWidget(inactive, 1, column++);
    // The stretch goes after the last column used, so the fields stay packed to the left.
    fields->setColumnStretch(column, 1);
    layout->addLayout(fields);
    return panel;
}

ui::DBNavigator* TfrmPilot::detailNavigator(QWidget* parent, const QString& table, std::function<void()> insert,
                                            const QString& erased)
{
    // One name builds all three: "ChkRides" gives tblChkRides, dtsChkRides and navChkRides.
    db::Table& t = m_ops.table(QStringLiteral("tbl") + table);
    auto* navigator = new ui::DBNavigator(parent);
    navigator->setObjectName(QStringLiteral("nav") + table);
    navigator->setSource(&m_ops.source(QStringLiteral("dts") + table));
    navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                  ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                  ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                                  ui::DBNavigator::Who});
    // Every detail table gets its own RecordEditing, wired to this navigator with the same
    // pilot-modify right.
    m_editing.emplace_back(std::make_unique<RecordEditing>(m_ops, t));
    m_editing.back()->wire(*navigator, [this] { return CanModifyPilot(m_ops); });
    navigator->onInsert = std::move(insert);
    navigator->onDelete = [this, &t, erased] {
        // An empty table skips the rights check and the prompt; the prompt text is the erased
        // description given by the caller.
        if (!t.isEmpty() && CanModifyPilot(m_ops) && ConfirmErase(erased, false))
            DeleteWithRetry(t, 2, true);
    };
    // Collected so updateControls can disable every detail navigator while the pilot is not being
    // browsed.
    m_detailNavigators << navigator;
    return navigator;
}

QWidget* TfrmPilot::buildGeneralPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsPilots"));
    const auto field = [this, source](QWidget* parent, QLatin1StringView name, bool steps = false) {
        // Only the certificate and medical issue dates get date editors, and steps adds +/-
        // stepping to a field.
        ui::DBEdit* e = name == PILOTS::Cert_Date || name == PILOTS::Med_Date ? new ui::DBDateEdit(parent) : new ui::DBEdit(parent);
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        if (steps)
            e->onStep = [this, e](int sign) { m_ops.IncDecField(*e->link().field(), sign, StepControl::DataEdit); };
        return e;
    };

    auto* top = new QHBoxLayout;
    auto* certificate = new QGroupBox(tr("Pilot Certificate"), page);
    auto* certGrid = new QGridLayout(certificate);
    certGrid->addWidget(new QLabel(tr("Number"), certificate), 0, 0);
    certGrid->addWidget(field(certificate, PILOTS::Cert_No), 0, 1);
    certGrid->addWidget(new QLabel(tr("Type"), certificate), 1, 0);
    auto* kind = new ui::DBComboBox(certificate);
    kind->setObjectName(QStringLiteral("cbxCert_Name"));
    kind->setItems({tr("Private"), tr("Commercial"), tr("ATP")},
                   {QStringLiteral("Private"), QStringLiteral("Commercial"), QStringLiteral("ATP")});
    kind->bind(source, PILOTS::Cert_Name);
    certGrid->addWidget(kind, 1, 1);
    certGrid->addWidget(new QLabel(tr("Issued"), certificate), 2, 0);
    certGrid->addWidget(field(certificate, PILOTS::Cert_Date, true), 2, 1);
    top->addWidget(certificate);

    auto* medical = new QGroupBox(tr("Medical Certificate"), page);
    auto* medGrid = new QGridLayout(medical);
    auto* medClass = new ui::DBRadioGroup(tr("Class"), {tr("1"), tr("2"), tr("3")}, {1, 2, 3}, medical);
    medClass->setObjectName(QStringLiteral("rgMed_Class"));
    medClass->bind(source, PILOTS::Med_Class);
    medGrid->addWidget(medClass, 0, 0, 3, 1);
    medGrid->addWidget(new QLabel(tr("Issued"), medical), 0, 1);
    ui::DBEdit* issued = field(medical, PILOTS::Med_Date, true);
    // Leaving the issue date repaints the expiry colours without waiting for a data change.
    connect(issued, &QLineEdit::editingFinished, this, &TfrmPilot::paintMedicals);
    medGrid->addWidget(issued, 0, 2);
    medGrid->addWidget(new QLabel(tr("Expires"), medical), 1, 1);
    const std::pair<const char*, QLatin1StringView> expiries[] = {
        {QT_TR_NOOP("ATP"), PILOTS::Med_Due_A}, {QT_TR_NOOP("Com."), PILOTS::Med_Due_C}, {QT_TR_NOOP("Pri."), PILOTS::Med_Due_P}};
    int column = 2;
    for (const auto& [label, name] : expiries) {
        ui::DBEdit* due = field(medical, name);
        // The three expiries are locked and kept out of the tab order; paintMedicals colours them
        // by due state.
        due->link().lock();
        due->setFocusPolicy(Qt::NoFocus);
        medGrid->addWidget(new QLabel(tr(label), medical), 2, column);
        // Each expiry sits in row 1, starting at column 2 beside "Issued", with its label under it
        // in row 2.
        medGrid->addWidget(due, 1, column++);
    }
    top->addWidget(medical, 1);
    layout->addLayout(top);

    auto* rides = new QGroupBox(tr("Checkrides (except 293)"), page);
    auto* ridesLayout = new QVBoxLayout(rides);
    ui::DBNavigator* ridesNavigator =
        detailNavigator(rides, QStringLiteral("ChkRides"), [this] { newCheckRide(); }, tr("the selected check ride record"));
    ridesLayout->addWidget(ridesNavigator);
    m_checkRideGrid = new ui::DBGrid(rides);
    m_checkRideGrid->setObjectName(QStringLiteral("grdChkRides"));
    m_checkRideGrid->setToolTip(tr("Enter general checkrides here."));
    m_checkRideGrid->setSource(&m_ops.source(QStringLiteral("dtsChkRides")));
    // Only Check_Due cells get due colours, matched by name case-insensitively; every other cell
    // keeps the defaults.
    m_checkRideGrid->setCellColours([](db::Table&, const db::Field& field) {
        return field.name().compare(CHKRIDES::Check_Due, Qt::CaseInsensitive) == 0 ? DueColours(field.asDate())
                                                                                    : ui::CellColours();
    });
    using namespace CHKRIDES;
    m_checkRideGrid->setColumns({{SeqNo, tr("#"), 35},
                                 {Description, tr("Description"), 260},
                                 {Check_Date, tr("Last Check"), 85},
                                 {Check_Due, tr("Next Due"), 85, Qt::AlignLeft | Qt::AlignVCenter, true},
                                 {Valid_Count, tr("Valid for"), 60},
                                 {Valid_DM, tr("Days/Months"), 80, Qt::AlignLeft | Qt::AlignVCenter, false, UnitChoices()}});
    m_checkRideGrid->setEditing(true);
    // onEdit is copied, not shared, so it must already have been set by detailNavigator's wiring
    // above; starting an edit in the grid then takes the same path as the navigator's Edit button.
    m_checkRideGrid->onEdit = ridesNavigator->onEdit;
    ridesLayout->addWidget(m_checkRideGrid, 1);
    layout->addWidget(rides, 1);
    return page;
}

QWidget* TfrmPilot::buildLogbookPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    bar->addWidget(detailNavigator(page, QStringLiteral("PilotLog"), [this] { newLogbookEntry(); },
                                   tr("the selected logbook record")));
    bar->addWidget(new QLabel(tr(" (double click in table to edit or view logbook records)"), page));
    bar->addStretch(1);
    layout->addLayout(bar);
    m_logbookGrid = new ui::DBGrid(page);
    m_logbookGrid->setObjectName(QStringLiteral("grdPilotLog"));
    m_logbookGrid->setSource(&m_ops.source(QStringLiteral("dtsPilotLog")));
    // Built once; cells of these fields are painted read-only in every logbook view.
    static const QStringList computed{PILOTLOG::Out_TS, PILOTLOG::In_TS, PILOTLOG::Dep_SR, PILOTLOG::Dep_SS,
                                      PILOTLOG::Arr_SR, PILOTLOG::Arr_SS};
    m_logbookGrid->setCellColours([](db::Table&, const db::Field& field) {
        ui::CellColours colours;
        if (computed.contains(field.name(), Qt::CaseInsensitive))
            colours.background = ui::readOnlyColour();
        return colours;
    });
    // A double click opens the current entry in the logbook dialog; errors stay inside guarded.
    connect(m_logbookGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openLogbookEntry(); }); });
    layout->addWidget(m_logbookGrid, 1);
    m_logbookTabs = new QTabBar(page);
    m_logbookTabs->setObjectName(QStringLiteral("tabLogbook"));
    m_logbookTabs->addTab(tr("Recent"));
    m_logbookTabs->addTab(tr("Initialization"));
    m_logbookTabs->setShape(QTabBar::RoundedSouth);
    // Switching between Recent and Initialization changes both the tag and the visible columns.
    connect(m_logbookTabs, &QTabBar::currentChanged, this, [this](int tab) { guarded([this, tab] { showLogbookTab(tab); }); });
    layout->addWidget(m_logbookTabs);
    return page;
}

QWidget* TfrmPilot::buildTimeSheetPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    // Member pointers let one loop create both clock buttons; each runs on this window inside
    // guarded.
    const std::tuple<const char*, const char*, const char*, void (TfrmPilot::*)()> clocks[] = {
        {"btnClockIn", QT_TR_NOOP("Clock-In"), QT_TR_NOOP("Add a new duty shift and clock in."), &TfrmPilot::clockIn},
        {"btnClockOut", QT_TR_NOOP("Clock-Out"), QT_TR_NOOP("Clock-out for the current duty shift."), &TfrmPilot::clockOut}};
    for (const auto& [name, text, hint, command] : clocks) {
        auto* button = new QPushButton(tr(text), page);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tr(hint));
        connect(button, &QPushButton::clicked, this, [this, command = command] { guarded([this, command] { (this->*command)(); }); });
        bar->addWidget(button);
        m_pilotButtons << button;
    }
    // Inserting on the time-sheet navigator clocks in, the same as the Clock-In button.
    bar->addWidget(detailNavigator(page, QStringLiteral("ShiftLog"), [this] { clockIn(); }, tr("the selected duty shift record")));
    bar->addWidget(new QLabel(tr("(double-click in table to edit a duty shift)"), page));
    bar->addStretch(1);
    layout->addLayout(bar);
    m_shiftGrid = new ui::DBGrid(page);
    m_shiftGrid->setObjectName(QStringLiteral("grdShiftLog"));
    m_shiftGrid->setSource(&m_ops.source(QStringLiteral("dtsShiftLog")));
    using namespace SHIFTLOG;
    m_shiftGrid->setColumns({{On_Time, tr("On-Duty Time"), 80},
                             {On_Date, tr("On-Duty Date"), 85},
                             {Off_Time, tr("Off-Duty Time"), 80},
                             {Off_Date, tr("Off-Duty Date"), 85},
                             {Zone, tr("Time Zone"), 60},
                             {Flight_No, tr("Flight No."), 80},
                             {Notes, tr("Remarks"), 200},
                             {On_Duty, tr("On Duty (Z)"), 120},
                             {Off_Duty, tr("Off Duty (Z)"), 120}});
    connect(m_shiftGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openShift(); }); });
    layout->addWidget(m_shiftGrid, 1);
    return page;
}

QWidget* TfrmPilot::buildRatingsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(tr("Category && Type Ratings"), page);
    auto* boxLayout = new QVBoxLayout(box);
    ui::DBNavigator* ratingsNavigator =
        detailNavigator(box, QStringLiteral("Ratings"), [this] { newRating(); }, tr("the selected rating record"));
    boxLayout->addWidget(ratingsNavigator);
    m_ratingsGrid = new ui::DBGrid(box);
    m_ratingsGrid->setObjectName(QStringLiteral("grdRatings"));
    m_ratingsGrid->setToolTip(tr("Enter type ratings and 293 checkrides here."));
    m_ratingsGrid->setSource(&m_ops.source(QStringLiteral("dtsRatings")));
    m_ratingsGrid->setCellColours([](db::Table&, const db::Field& field) {
        return field.name().compare(RATINGS::Check_Due, Qt::CaseInsensitive) == 0 ? DueColours(field.asDate())
                                                                                   : ui::CellColours();
    });
    using namespace RATINGS;
    // Category, class and type are picked from their lists; nothing else is taken.
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    // The pick lists are read once, while the page is built, so list rows added later appear only
    // in a window opened afterwards.
    m_ratingsGrid->setColumns({{Category, tr("Cat"), 40, left, false,
                                ListChoices(m_ops, CATEGORY::TableName, CATEGORY::Tag_PRIMARY, CATEGORY::Category,
                                            {CATEGORY::Category, CATEGORY::Description})},
                               {Class, tr("Class"), 45, left, false,
                                ListChoices(m_ops, CLASS::TableName, CLASS::Tag_PRIMARY, CLASS::Class, {CLASS::Class, CLASS::Description})},
                               {Type, tr("Type"), 80, left, false,
                                ListChoices(m_ops, TYPES::TableName, TYPES::Tag_BYACFT_TYPE, TYPES::Acft_Type,
                                            {TYPES::Acft_Type, TYPES::Manufacturer, TYPES::Model}, true)},
                               {Issue_Date, tr("Date~Issued"), 80},
                               {Check_Date_B, tr("Last 293~Chk Ride"), 80},
                               {Check_Date_A1, tr("Last 293~Test (1)"), 80},
                               {Check_Date_A23, tr("Last 293~Test (2-3)"), 80},
                               {Check_Date_A48, tr("Last 293~Test (4-8)"), 80},
                               {Check_Due, tr("Next 293~Check Due"), 85, Qt::AlignLeft | Qt::AlignVCenter, true},
                               {Valid_Count, tr("Valid~For"), 50},
                               {Valid_DM, tr("Days/~Months"), 60, left, false, UnitChoices()}});
    m_ratingsGrid->setEditing(true);
    // Shares the ratings navigator's edit handler, just as the check-ride grid does.
    m_ratingsGrid->onEdit = ratingsNavigator->onEdit;
    boxLayout->addWidget(m_ratingsGrid, 1);
    layout->addWidget(box, 1);
    return page;
}

ui::DBEdit* TfrmPilot::edit(const QString& field) const { return findChild<ui::DBEdit*>(QStringLiteral("edt") + field); }

bool TfrmPilot::hasPilot() const { return !m_ops.PilotsIsEmpty(); }

void TfrmPilot::pilotChanged()
{
    // The latest logbook entry and shift of the pilot are the ones shown.
    for (const char* detail : {"tblPilotLog", "tblShiftLog"}) {
        db::Table& t = m_ops.table(QString::fromLatin1(detail));
        if (t.isActive() && !t.isEditing())
            t.last();
    }
    const db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // With no pilot the title has no name, because the Name field is read only when hasPilot
    // holds.
    setWindowTitle(hasPilot() ? tr("Pilot Logbook: ") + pilots.findField(QStringLiteral("Name"))->asString() : tr("Pilot Logbook"));
    paintMedicals();
    updateControls();
}

void TfrmPilot::paintMedicals()
{
    for (QLatin1StringView name : {PILOTS::Med_Due_A, PILOTS::Med_Due_C, PILOTS::Med_Due_P}) {
        ui::DBEdit* e = edit(name);
        const db::Field* due = e ? e->link().field() : nullptr;
        if (!due)
            continue;
        // DueColours always sets both foreground and background, so the two dereferences below
        // always have a value.
        const ui::CellColours colours = DueColours(due->asDate());
        QPalette palette = e->palette();
        palette.setColor(QPalette::Base, *colours.background);
        palette.setColor(QPalette::Text, *colours.foreground);
        e->setPalette(palette);
    }
}

void TfrmPilot::updateControls()
{
    const db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // Browsing requires an active, non-empty pilot table that is not in edit; while the pilot
    // record is unposted, its edit and bookmark buttons, the detail navigators and the panel
    // buttons are all off.
    const bool browsing = pilots.isActive() && !pilots.isEditing() && hasPilot();
    for (ui::DBNavigator::Button button : {ui::DBNavigator::Edit, ui::DBNavigator::SetBookmark,
                                           ui::DBNavigator::GotoBookmark, ui::DBNavigator::Refresh})
        if (QWidget* b = m_navigator->button(button))
            b->setEnabled(browsing);
    for (ui::DBNavigator* navigator : std::as_const(m_detailNavigators))
        navigator->setEnabled(browsing);
    for (QPushButton* button : std::as_const(m_pilotButtons))
        button->setEnabled(browsing);
}

void TfrmPilot::postPending()
{
    // Detail tables are posted before the pilot; each has sticky edit cleared first so the post
    // can end the edit.
    for (const char* name : {"tblChkRides", "tblRatings", "tblPilotLog", "tblShiftLog", "tblPilots"}) {
        db::Table& t = m_ops.table(QString::fromLatin1(name));
        if (t.isActive() && t.isEditing()) {
            m_ops.SetStickyEdit(t, false);
            t.post();
        }
    }
}

void TfrmPilot::newPilot()
{
    if (!CheckRight(m_ops, Right::PLIns))
        return;
    // Typed numbers are trimmed and upper-cased: " abc12 " becomes "ABC12", while a cancelled or
    // blank answer adds nothing.
    const std::optional<QString> answer = dialogs().inputText(tr("New Pilot"), tr("Enter ID # (Emp No/SSN)"), QString(), false);
    const QString number = answer ? answer->trimmed().toUpper() : QString();
    if (number.isEmpty())
        return;
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // The pilot is posted with its number and a Max24H of 10.0 before any detail is added.
    pilots.append();
    pilots.field(PILOTS::Pilot_No)->setValue(number);
    pilots.field(PILOTS::Max24H)->setValue(10.0);
    pilots.post();
    db::Table& ratings = m_ops.table(QStringLiteral("tblRatings"));
    // Two ratings, category AIR with classes SEL and MEL, are each inserted through the rating
    // rules, filled in and posted.
    for (const char* cls : {"SEL", "MEL"}) {
        m_rules.pilots.ratings->tblRatingsInsert();
        ratings.field(RATINGS::Category)->setValue(QStringLiteral("AIR"));
        ratings.field(RATINGS::Class)->setValue(QString::fromLatin1(cls));
        ratings.post();
    }
    db::Table& rides = m_ops.table(QStringLiteral("tblChkRides"));
    const TOptionsRec& options = Options();
    // The two default check rides take their period counts and units from the options.
    const std::tuple<const char*, int, QString> checks[] = {
        {QT_TR_NOOP("Instrument Check (297)"), options.F135297_Cnt, options.F135297_DM},
        {QT_TR_NOOP("Route Check (299)"), options.F135299_Cnt, options.F135299_DM}};
    for (const auto& [description, count, unit] : checks) {
        m_rules.pilots.chkRides->tblChkRidesInsert();
        rides.field(CHKRIDES::Description)->setValue(tr(description));
        rides.field(CHKRIDES::Valid_Count)->setValue(count);
        rides.field(CHKRIDES::Valid_DM)->setValue(unit);
        rides.post();
    }
    // After switching to General, the new pilot is put back into edit, with sticky edit set if the
    // edit succeeds.
    m_pages->setCurrentIndex(0);
    // The pilot just added may be completed by whoever added him.
    if (EditWithRetry(pilots, 2, true))
        m_ops.SetStickyEdit(pilots, true);
}

void TfrmPilot::deletePilot()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // Needs a pilot on screen and the PLDel right before asking; the trimmed pilot number is shown
    // in the prompt.
    if (!hasPilot() || !CheckRight(m_ops, Right::PLDel))
        return;
    if (ConfirmErase(tr("pilot # %1").arg(pilots.field(PILOTS::Pilot_No)->asString().trimmed()), true))
        m_rules.pilots.pilots->tblPilotsCascadeDelete();
}

bool TfrmPilot::locatePilot()
{
    // Searches the pilot source by last and first name; the result is true only when the search
    // dialog is accepted, and runPendingClock stops on false.
    ui::SearchDialog search(tr("Find Pilot"), &m_ops.source(QStringLiteral("dtsPilots")),
                            {{PILOTS::Last_Name, tr("Last Name"), 160}, {PILOTS::First_Name, tr("First Name"), 140}}, true, this);
    return search.exec() == QDialog::Accepted;
}

void TfrmPilot::copyChecks()
{
    if (!CanModifyPilot(m_ops))
        return;
    // Unposted check-ride or rating edits are posted before the copy dialog runs, and both tables
    // are refreshed afterwards whatever it returns, so copied rows show.
    for (const char* name : {"tblChkRides", "tblRatings"}) {
        db::Table& t = m_ops.table(QString::fromLatin1(name));
        if (t.isEditing()) {
            m_ops.SetStickyEdit(t, false);
            t.post();
        }
    }
    TdlgCopyPilot copy(m_ops, m_rules.pilots, this);
    copy.exec();
    for (const char* name : {"tblChkRides", "tblRatings"})
        m_ops.table(QString::fromLatin1(name)).refresh();
}

void TfrmPilot::newCheckRide()
{
    if (CanModifyPilot(m_ops))
        m_rules.pilots.chkRides->tblChkRidesInsert();
}

void TfrmPilot::newRating()
{
    if (CanModifyPilot(m_ops))
        m_rules.pilots.ratings->tblRatingsInsert();
}

void TfrmPilot::showLogbookTab(int tab)
{
    // Any tab other than 1 counts as Recent; setting the bar from code keeps it in step, and Qt
    // emits currentChanged only when the index actually changes.
    const bool initial = tab == 1;
    m_logbookTabs->setCurrentIndex(initial ? 1 : 0);
    db::Table& log = m_ops.table(QStringLiteral("tblPilotLog"));
    // A logbook edit in progress is posted before the tag changes.
    if (log.isEditing()) {
        m_ops.SetStickyEdit(log, false);
        log.post();
    }
    m_ops.SetLogbookTag(initial ? TLogbookTag::ltInitial : TLogbookTag::ltRecent);
    using namespace PILOTLOG;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    QList<ui::GridColumn> columns{{Flight_No, tr("Flight #"), 80},
                                  {Dep_Date, tr("Date"), 80},
                                  {QStringLiteral("Acft_ID"), tr("Aircraft"), 75},
                                  {QStringLiteral("Acft_Type"), tr("Type"), 70},
                                  {Seat, tr("Seat"), 40},
                                  {From, tr("From"), 50},
                                  {To, tr("To"), 50},
                                  {Zone, tr("TZ"), 35},
                                  {Time_Out, tr("Out"), 50},
                                  {Time_Off, tr("Off"), 50},
                                  {Time_On, tr("On"), 50},
                                  {Time_In, tr("In"), 50},
                                  {Block_Time, tr("Block"), 45, right},
                                  {Flit_Time, tr("Flight"), 45, right},
                                  {QStringLiteral("GCDist"), tr("GC Dist"), 80},
                                  {Day_Hrs, tr("Day"), 45, right},
                                  {Day_TO, tr("Day~T/O"), 40, right},
                                  {Day_Ldg, tr("Day~Ldg"), 40, right},
                                  {Nit_Hrs, tr("Night"), 45, right},
                                  {Nit_TO, tr("Nit~T/O"), 40, right},
                                  {Nit_Ldg, tr("Nit~Ldg"), 40, right},
                                  {IFR_Hrs, tr("IFR"), 45, right},
                                  {Apch, tr("Apch"), 40, right},
                                  {Hold, tr("Hold"), 40, right},
                                  {Type_Of_Time, tr("Time~Type"), 45},
                                  {Delay, tr("Delay"), 45},
                                  {Notes, tr("Remarks"), 200},
                                  {Out_TS, tr("Out (zulu)"), 120},
                                  {In_TS, tr("In (zulu)"), 120}};
    // Totals brought forward have no flight of their own: no aircraft, places or times.
    static const QStringList perFlight{Flight_No, QStringLiteral("Acft_ID"), From, To, Zone, Time_Out, Time_Off,
                                       Time_On, Time_In, QStringLiteral("GCDist"), Delay, Out_TS, In_TS};
    m_logbookGrid->setColumns(columns);
    for (int column = 0; column < columns.size(); ++column) {
        const QString& name = columns[column].field;
        // Initialization hides every per-flight column; Recent hides only Acft_Type, so the
        // aircraft type column appears only among totals brought forward.
        m_logbookGrid->setColumnHidden(column, initial ? perFlight.contains(name) : name == QLatin1String("Acft_Type"));
    }
}

void TfrmPilot::newLogbookEntry()
{
    if (!CanModifyPilot(m_ops))
        return;
    db::Table& log = m_ops.table(QStringLiteral("tblPilotLog"));
    // The new entry's date defaults to the latest entry's Dep_Date, or to today when the log is
    // empty, and is set after the pilot-log rules have inserted the row.
    log.checkBrowseMode();
    log.last();
    const QVariant date = log.isEmpty() ? QVariant(os::Clock::nowLocal().date()) : log.field(PILOTLOG::Dep_Date)->value();
    m_ops.pilotLog().tblPilotLogInsert();
    log.field(PILOTLOG::Dep_Date)->setValue(date);
    openLogbookEntry();
}

void TfrmPilot::openLogbookEntry()
{
    // With no entry there is nothing for the dialog to show.
    if (m_ops.table(QStringLiteral("tblPilotLog")).isEmpty())
        return;
    std::unique_ptr<TdlgPltLeg> dialog;
    {
        // The busy cursor covers only the dialog's construction and is gone before exec starts.
        BusyCursor busy;
        dialog = std::make_unique<TdlgPltLeg>(m_ops, m_rules.airports, m_rules.aircraft, this);
    }
    dialog->exec();
}

void TfrmPilot::clockIn()
{
    // The dialog opens in ClockIn mode only if ShiftClock's clock-in succeeds.
    ShiftClock clock(m_ops, *m_rules.pilots.shifts);
    if (!clock.clockIn())
        return;
    Tdlgshift shift(m_ops, *m_rules.pilots.shifts, this);
    shift.Execute(Tdlgshift::ClockIn);
}

void TfrmPilot::clockOut()
{
    // The same for clock-out: the dialog opens only after ShiftClock's clockOut succeeds.
    ShiftClock clock(m_ops, *m_rules.pilots.shifts);
    if (!clock.clockOut())
        return;
    Tdlgshift shift(m_ops, *m_rules.pilots.shifts, this);
    shift.Execute(Tdlgshift::ClockOut);
}

void TfrmPilot::openShift()
{
    // An empty shift log opens nothing.
    if (m_ops.table(QStringLiteral("tblShiftLog")).isEmpty())
        return;
    Tdlgshift shift(m_ops, *m_rules.pilots.shifts, this);
    shift.Execute(Tdlgshift::Edit);
}

void TfrmPilot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A pending clock runs from a zero-time timer, after the show has finished, rather than inside
    // showEvent.
    if (m_clockMode != ClockMode::None)
        QTimer::singleShot(0, this, [this] { guarded([this] { runPendingClock(); }); });
    edit(PILOTS::Last_Name)->setFocus();
}

void TfrmPilot::setClockMode(ClockMode mode)
{
    m_clockMode = mode;
    // A window shown already clocks at once; one about to show does when it shows.
    if (isVisible() && mode != ClockMode::None)
        QTimer::singleShot(0, this, [this] { guarded([this] { runPendingClock(); }); });
}

void TfrmPilot::runPendingClock()
{
    // The request is cleared before anything else, so it runs at most once even when a check below
    // returns early.
    const ClockMode mode = std::exchange(m_clockMode, ClockMode::None);
    if (!hasPilot())
        return;
    // The time sheet is brought up before the pilot is confirmed through the search; cancelling
    // the search clocks nothing.
    m_pages->setCurrentWidget(findChild<QWidget*>(QStringLiteral("tsTimeSheet")));
    if (!locatePilot())
        return;
    // Any mode other than ClockIn runs clockOut.
    mode == ClockMode::ClockIn ? clockIn() : clockOut();
}

void TfrmPilot::done(int result)
{
    // Focus leaves the editor being typed in first, then every editor commits its text, so the
    // final post includes it.
    if (ui::DBEdit* last = edit(PILOTS::Last_Name))
        last->setFocus();
    for (ui::DBEdit* typed : findChildren<ui::DBEdit*>())
        typed->commit();
    // When the post fails, the window stays open with the edit intact.
    if (!guarded([this] { postPending(); }))
        return;
    QDialog::done(result);
}

} // namespace wg
