/*
 * Main aircraft window. A header panel shows the current tblAircraft record with its navigator,
 * lookups and VOR check, above a locked totals strip and three pages whose grids and navigators
 * work on the detail sources of the shared TdmOps. The constructor opens the aircraft table group;
 * the destructor closes it and saves the last aircraft, page and maintenance tab to the ini file.
 * TdmOps signals drive aircraftChanged, updateControls and showEngineColumns, and postPending
 * stores edits in the four tables on page change, before copying and on close. Record commands
 * check a right, call the subsystem rules and open the matching dialog.
 */
#include "frmaircraft.h"

#include "acftinsprules.h"
#include "acftlogsums.h"
#include "acftlogtotals.h"
#include "aircraftrules.h"
#include "aircraftsubsystem.h"
#include "dlgacftlog.h"
#include "dlgactime.h"
#include "dlgcopymaint.h"
#include "dlginsp.h"
#include "dlgsquawk.h"
#include "squawkrules.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/lookuptable.h"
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

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

using namespace tbl;

namespace {
constexpr int kHelpContext = 1001;
// Ini section holding the Record, Page and MaintenanceTab keys that the destructor writes and the
// constructor reads back.
const QString kSection = QStringLiteral("frmAircraft");

// White on red, used for maintenance cells that RemainingDueSoon marks.
ui::CellColours Warned()
{
    ui::CellColours colours;
    colours.background = QColor(Qt::red);
    colours.foreground = QColor(Qt::white);
    return colours;
}
} // namespace

// m_editing runs edit, post and cancel for the shared aircraft table on behalf of the header
// navigator.
TfrmAircraft::TfrmAircraft(TdmOps& ops, const AircraftSubsystem& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
    , m_editing(ops, ops.table(QStringLiteral("tblAircraft")))
{
    setObjectName(QStringLiteral("frmAircraft"));
    setWindowTitle(tr("Aircraft Record"));
    setMinimumSize(600, 370);
    // The group is counted open even when a table failed: it is released unless the window is made.
    const bool opened = ops.OpenAircraftGroup(true);
    // Releases the group if the constructor throws or leaves early; it is dismissed at the end,
    // after which the destructor closes the group.
    auto release = qScopeGuard([&ops] { ops.OpenAircraftGroup(false); });
    // The guard already exists here, so this throw still releases the group.
    if (!opened)
        throw db::RuleError(tr("The aircraft tables cannot be opened."));
    // The busy cursor lasts until the constructor returns.
    BusyCursor busy;
    m_settings = new ui::TIniOut(this);
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildAircraftPanel());
    layout->addWidget(buildTotals());
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcAircraft"));
    m_pages->addTab(buildLogPage(), tr("Airframe/Engine Log"));
    m_pages->addTab(buildMaintenancePage(), tr("Maintenance"));
    m_pages->addTab(buildSquawksPage(), tr("Squawks"));
    // These names are what the destructor saves as Page and what the constructor finds again with
    // findChild.
    m_pages->widget(0)->setObjectName(QStringLiteral("tsAcftLog"));
    m_pages->widget(1)->setObjectName(QStringLiteral("tsMaintenance"));
    m_pages->widget(2)->setObjectName(QStringLiteral("tsSquawks"));
    // Pending edits are posted before the other page shows; a failed post is reported by guarded,
    // and the controls are updated either way.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        guarded([this] { postPending(); });
        updateControls();
    });
    layout->addWidget(m_pages, 1);

    connect(&ops, &TdmOps::AircraftOnDataChange, this, &TfrmAircraft::aircraftChanged);
    connect(&ops, &TdmOps::AircraftOnStateChange, this, &TfrmAircraft::updateControls);
    connect(&ops, &TdmOps::AircraftEngineColumns, this, &TfrmAircraft::showEngineColumns);
    // Must follow the build* calls, which create the three grids this loop dereferences.
    for (ui::DBGrid* grid : {m_logGrid, m_maintenanceGrid, m_squawkGrid}) {
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, ui::browseColour());
        grid->setPalette(palette);
    }
    // After the field's own painting, which would take the due colour away.
    db::DataSource& aircraftSource = ops.source(QStringLiteral("dtsAircraft"));
    // Both data and state changes repaint, so leaving or entering edit restores the due colour
    // too.
    connect(&aircraftSource, &db::DataSource::dataChanged, this, &TfrmAircraft::paintVorDue);
    connect(&aircraftSource, &db::DataSource::stateChanged, this, &TfrmAircraft::paintVorDue);

    // Back on the aircraft and the page shown last.
    db::Table& aircraft = ops.table(QStringLiteral("tblAircraft"));
    // Record holds an Acft_No. With nothing stored, the table stays on its current record.
    const QString remembered = m_settings->readText(kSection, QStringLiteral("Record"), QString());
    if (!remembered.isEmpty())
        aircraft.locate(AIRCRAFT::Acft_No, remembered);
    // indexOf gives -1 when no child carries the stored name, and std::max turns that into the
    // first page.
    m_pages->setCurrentIndex(std::max(0, m_pages->indexOf(findChild<QWidget*>(
                                             m_settings->readText(kSection, QStringLiteral("Page"), QStringLiteral("tsAcftLog"))))));
    // With no stored value, 0 opens the Components tab.
    showMaintenanceTab(m_settings->readInteger(kSection, QStringLiteral("MaintenanceTab"), 0));
    resize(1000, 700);
    // Called directly because the TdmOps signals only report later changes, not the state at
    // opening.
    aircraftChanged();
    updateControls();
    release.dismiss();
}

TfrmAircraft::~TfrmAircraft()
{
    // The record is saved only when there is a current aircraft, so an empty table leaves the
    // stored value alone.
    const db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    if (aircraft.isActive() && !aircraft.isEmpty())
        m_settings->writeText(kSection, QStringLiteral("Record"), aircraft.findField(AIRCRAFT::Acft_No)->asString());
    m_settings->writeText(kSection, QStringLiteral("Page"), m_pages->currentWidget()->objectName());
    m_settings->writeInteger(kSection, QStringLiteral("MaintenanceTab"), m_maintenanceTabs->currentIndex());
    // The lookup tables opened by the header combos are closed here before the group is released,
    // balancing the constructor's open.
    for (db::Table* t : std::as_const(m_lookups))
        t->close();
    m_ops.OpenAircraftGroup(false);
}

// Builds the header: navigator and buttons, two rows of bound fields, and the VOR group.
QWidget* TfrmAircraft::buildAircraftPanel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsAircraft"));
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));

    auto* bar = new QHBoxLayout;
    m_navigator = new ui::DBNavigator(panel);
    m_navigator->setObjectName(QStringLiteral("navAircraft"));
    m_navigator->setSource(source);
    m_navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                    ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                    ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                                    ui::DBNavigator::Refresh, ui::DBNavigator::SetBookmark,
                                    ui::DBNavigator::GotoBookmark, ui::DBNavigator::Who});
    // The header's Edit, Post and Cancel go through m_editing, and Edit is allowed only when
    // mayEditAircraft agrees.
    m_editing.wire(*m_navigator, [this] { return mayEditAircraft(); });
    m_navigator->onInsert = [this] { newAircraft(); };
    m_navigator->onDelete = [this] { deleteAircraft(); };
    m_navigator->addRecordKeys(this);
    bar->addWidget(m_navigator);
    bar->addStretch(1);
    m_locate = new QPushButton(tr("Locate"), panel);
    m_locate->setObjectName(QStringLiteral("btnLocate"));
    m_locate->setToolTip(tr("Locate aircraft"));
    connect(m_locate, &QPushButton::clicked, this, [this] { guarded([this] { locateAircraft(); }); });
    bar->addWidget(m_locate);
    auto* help = new QPushButton(tr("Help"), panel);
    connect(help, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    bar->addWidget(help);
    auto* close = new QPushButton(tr("Close"), panel);
    // Close accepts, which runs through done and posts pending edits first.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(close);
    layout->addLayout(bar);

    // Every header field is named "edt" plus its field name, which is how edit() finds it later;
    // step keys go through IncDecField.
    const auto field = [this, source](QWidget* parent, QLatin1StringView name, int width = 70) {
        ui::DBEdit* e = name == AIRCRAFT::VC_Date ? new ui::DBDateEdit(parent) : new ui::DBEdit(parent);
        e->setObjectName(QStringLiteral("edt") + QString(name));
        e->bind(source, name);
        e->setMinimumWidth(width);
        e->onStep = [this, e](int sign) {
            if (db::Field* f = e->link().field())
                m_ops.IncDecField(*f, sign, StepControl::DataEdit);
        };
        return e;
    };
    const auto list = [this, source](QWidget* parent, QLatin1StringView name, QLatin1StringView table, QLatin1StringView index,
                                     QLatin1StringView key, const QStringList& shown) {
        // Each lookup table is kept in m_lookups so the destructor can close it.
        db::Table* lookup = OpenLookupTable(m_ops.adcOps(), table, index, shown, this);
        m_lookups << lookup;
        auto* combo = new ui::DBLookupCombo(parent);
        combo->setObjectName(QStringLiteral("cbx") + QString(name));
        combo->bind(source, name);
        // The combo stores the key column and lists the kLookupShown columns, and it works only
        // while the record is in edit.
        combo->setLookup(lookup, key, kLookupShown);
        combo->setEditingOnly(true);
        combo->setMinimumWidth(120);
        // Returning the table as well lets the Type combo read engine counts from it.
        return std::pair{combo, lookup};
    };

    auto* data = new QGridLayout;
    int column = 0;
    // Labels go in row 0 and controls in row 1; column grows by span, so Type, with span 2, sends
    // Max GW two columns further on.
    const auto place = [data, &column, panel](const QString& label, QWidget* control, int span = 1) {
        data->addWidget(new QLabel(label, panel), 0, column, 1, span);
        data->addWidget(control, 1, column, 1, span);
        column += span;
    };
    ui::DBEdit* tail = field(panel, AIRCRAFT::Acft_ID, 90);
    tail->setUpperCase(true);
    place(tr("Tail Number"), tail);
    place(tr("Category"), list(panel, AIRCRAFT::Category, CATEGORY::TableName, CATEGORY::Tag_PRIMARY, CATEGORY::Category,
                               {CATEGORY::Category, CATEGORY::Description}).first);
    place(tr("Class"), list(panel, AIRCRAFT::Class, CLASS::TableName, CLASS::Tag_PRIMARY, CLASS::Class,
                            {CLASS::Class, CLASS::Description}).first);
    const auto [type, types] = list(panel, AIRCRAFT::Acft_Type, TYPES::TableName, TYPES::Tag_BYACFT_TYPE, TYPES::Acft_Type,
                                    {TYPES::Acft_Type, TYPES::Manufacturer, TYPES::Model, TYPES::No_Engines});
    // A type chosen brings its engine count.
    connect(type, &QComboBox::activated, this, [this, types = types, type = type](int index) {
        guarded([&] {
            db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
            if (!aircraft.isEditing())
                return;
            const QVariant engines = types->lookup({TYPES::Acft_Type}, {type->itemData(index)}, TYPES::No_Engines);
            if (!engines.isNull())
                aircraft.field(AIRCRAFT::No_Engines)->setValue(engines);
        });
    });
    place(tr("Type"), type, 2);
    place(tr("Max GW"), field(panel, AIRCRAFT::MATOGW));
    auto* status = new ui::DBComboBox(panel);
    status->setObjectName(QStringLiteral("cbxStatus"));
    status->setItems({tr("Airworthy"), tr("MEL"), tr("Grounded")}, {0, 1, 2});
    status->bind(source, AIRCRAFT::Status);
    place(tr("Aircraft Status"), status);
    layout->addLayout(data);

    auto* more = new QGridLayout;
    column = 0;
    // One column per field, and column continues where the check box below is placed.
    const auto placeMore = [more, &column, panel](const QString& label, QWidget* control) {
        more->addWidget(new QLabel(label, panel), 0, column);
        more->addWidget(control, 1, column++);
    };
    placeMore(tr("Eng."), field(panel, AIRCRAFT::No_Engines, 40));
    placeMore(tr("Crew"), field(panel, AIRCRAFT::Req_Crew, 40));
    placeMore(tr("Cruise"), field(panel, AIRCRAFT::Cruise_Speed, 50));
    placeMore(tr("Max. PAX"), field(panel, AIRCRAFT::MaxPAX, 50));
    placeMore(tr("Cost/Hr."), field(panel, AIRCRAFT::Oper_Cost));
    placeMore(tr("Tags"), field(panel, AIRCRAFT::Tags));
    placeMore(tr("Hobbs Hrs."), field(panel, AIRCRAFT::Hobbs_Hrs));
    // The number is the key: opened by a double click, and saved (renamed everywhere) on leaving.
    ui::DBEdit* number = field(panel, AIRCRAFT::Acft_No, 110);
    number->link().lock(true);
    // Leaving the number field ends the sticky edit and posts at once, instead of waiting for the
    // page change or close.
    connect(number, &QLineEdit::editingFinished, this, [this, &aircraft] {
        guarded([&] {
            if (aircraft.isEditing()) {
                m_ops.SetStickyEdit(aircraft, false);
                aircraft.post();
            }
        });
    });
    placeMore(tr("Acft #/Serial #"), number);
    auto* rating = new ui::DBCheckBox(tr("293 Check Req."), panel);
    rating->setObjectName(QStringLiteral("chkRating_Req"));
    rating->bind(source, AIRCRAFT::Rating_Req);
    more->addWidget(rating, 1, column++);
    layout->addLayout(more);

    auto* vor = new QGroupBox(tr("VOR:"), panel);
    auto* vorGrid = new QGridLayout(vor);
    column = 0;
    // QT_TR_NOOP only marks the labels for translation; tr translates them when the labels are
    // made.
    const std::pair<const char*, QLatin1StringView> vorFields[] = {
        {QT_TR_NOOP("Last Checked"), AIRCRAFT::VC_Date}, {QT_TR_NOOP("Facility"), AIRCRAFT::VC_Facility},
        {QT_TR_NOOP("Nav1"), AIRCRAFT::VC_Nav1},         {QT_TR_NOOP("Nav2"), AIRCRAFT::VC_Nav2},
        {QT_TR_NOOP("Brng Err"), AIRCRAFT::VC_Brng_Err}};
    for (const auto& [label, name] : vorFields) {
        vorGrid->addWidget(new QLabel(tr(label), vor), 0, column);
        vorGrid->addWidget(field(vor, name), 1, column++);
    }
    // VC_Due is locked and skipped by focus; paintVorDue alone changes its colours.
    m_vorDue = field(vor, QLatin1StringView("VC_Due"), 90);
    m_vorDue->link().lock();
    m_vorDue->setFocusPolicy(Qt::NoFocus);
    vorGrid->addWidget(new QLabel(tr("Next Due On"), vor), 0, column);
    vorGrid->addWidget(m_vorDue, 1, column);
    layout->addWidget(vor);
    return panel;
}

// Ten locked, right-aligned totals from the aircraft record: hours and cycles for the airframe and
// engines 1 to 4.
QWidget* TfrmAircraft::buildTotals()
{
    auto* totals = new QGroupBox(tr("Totals"), this);
    auto* grid = new QGridLayout(totals);
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsAircraft"));
    const std::pair<const char*, QLatin1StringView> fields[] = {
        {QT_TR_NOOP("AF Hrs"), AIRCRAFT::AF_Hrs}, {QT_TR_NOOP("AF Cyc"), AIRCRAFT::AF_Ldgs},
        {QT_TR_NOOP("E1 Hrs"), AIRCRAFT::E1_Hrs}, {QT_TR_NOOP("E1 Cyc"), AIRCRAFT::E1_Cycles},
        {QT_TR_NOOP("E2 Hrs"), AIRCRAFT::E2_Hrs}, {QT_TR_NOOP("E2 Cyc"), AIRCRAFT::E2_Cycles},
        {QT_TR_NOOP("E3 Hrs"), AIRCRAFT::E3_Hrs}, {QT_TR_NOOP("E3 Cyc"), AIRCRAFT::E3_Cycles},
        {QT_TR_NOOP("E4 Hrs"), AIRCRAFT::E4_Hrs}, {QT_TR_NOOP("E4 Cyc"), AIRCRAFT::E4_Cycles}};
    int column = 0;
    for (const auto& [label, name] : fields) {
        auto* e = new ui::DBEdit(totals);
        e->setObjectName(QStringLiteral("edtTotal") + QString(name));
        e->bind(source, name);
        e->link().lock();
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(tr(label), totals), 0, column);
        grid->addWidget(e, 1, column++);
    }
    return totals;
}

// Detail navigators have no Edit, Post or Cancel, because records are changed in the dialogs
// opened by double click. Each one is collected for updateControls, and Who shows who changed the
// dataset the source held when it was built.
ui::DBNavigator* TfrmAircraft::detailNavigator(QWidget* parent, const QString& source, std::function<void()> insert,
                                               std::function<void()> erase)
{
    auto* navigator = new ui::DBNavigator(parent);
    navigator->setSource(&m_ops.source(source));
    navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                  ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                  ui::DBNavigator::SetBookmark, ui::DBNavigator::GotoBookmark, ui::DBNavigator::Who});
    navigator->onInsert = std::move(insert);
    navigator->onDelete = std::move(erase);
    db::Table* table = m_ops.source(source).dataSet();
    navigator->onWho = [table] { ShowModifiedBy(table); };
    m_detailNavigators << navigator;
    return navigator;
}

QWidget* TfrmAircraft::buildLogPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    ui::DBNavigator* navigator = detailNavigator(page, QStringLiteral("dtsAcftLog"), [this] { newLogEntry(); },
                                                 [this] { deleteLogEntry(); });
    navigator->setObjectName(QStringLiteral("navAcftLog"));
    bar->addWidget(navigator);
    auto* recalc = new QPushButton(tr("Recalc. Totals"), page);
    recalc->setObjectName(QStringLiteral("btnRecalc"));
    connect(recalc, &QPushButton::clicked, this, [this] { guarded([this] { recalcTotals(); }); });
    bar->addWidget(recalc);
    bar->addWidget(new QLabel(tr("(double-click in table to edit or update log entries)"), page));
    bar->addStretch(1);
    layout->addLayout(bar);
    m_logGrid = new ui::DBGrid(page);
    m_logGrid->setObjectName(QStringLiteral("grdAcftLog"));
    m_logGrid->setSource(&m_ops.source(QStringLiteral("dtsAcftLog")));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    using namespace ACFTLOG;
    // Column order matters: showEngineColumns hides columns by index, with E1 at 4 and 5, E2 at 6
    // and 7, and so on.
    m_logGrid->setColumns({{QStringLiteral("LogStr"), tr("Flight #"), 90},
                           {Date, tr("Date"), 80},
                           {AF_Hrs, tr("AF Hrs"), 60, right},
                           {AF_Ldgs, tr("AF Cyc"), 55, right},
                           {E1_Hrs, tr("E1 Hrs"), 60, right},
                           {E1_Cycles, tr("E1 Cyc"), 55, right},
                           {E2_Hrs, tr("E2 Hrs"), 60, right},
                           {E2_Cycles, tr("E2 Cyc"), 55, right},
                           {E3_Hrs, tr("E3 Hrs"), 60, right},
                           {E3_Cycles, tr("E3 Cyc"), 55, right},
                           {E4_Hrs, tr("E4 Hrs"), 60, right},
                           {E4_Cycles, tr("E4 Cyc"), 55, right},
                           {QStringLiteral("GCDist"), tr("GC Dist"), 80},
                           {Fuel_Burn, tr("Fuel Burn"), 60, right}});
    m_logGrid->setToolTip(tr(" Double click to edit or view individual records. Right-click for \"to-date\" times."));
    m_logGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_logGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row, and such clicks are ignored.
        const int row = m_logGrid->rowAt(at.y());
        if (row >= 0)
            guarded([this, row] { showTimesToDate(row); });
    });
    connect(m_logGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openLogEntry(); }); });
    layout->addWidget(m_logGrid, 1);
    return page;
}

QWidget* TfrmAircraft::buildMaintenancePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    ui::DBNavigator* navigator = detailNavigator(page, QStringLiteral("dtsAcftInsp"), [this] { newMaintItem(); },
                                                 [this] { deleteMaintItem(); });
    navigator->setObjectName(QStringLiteral("navAcftInsp"));
    bar->addWidget(navigator);
    m_copy = new QPushButton(tr("Copy Another Aircraft"), page);
    m_copy->setObjectName(QStringLiteral("btnCopyMaint"));
    m_copy->setToolTip(tr("Copy maintenance items from another aircraft and assign to displayed aircraft."));
    connect(m_copy, &QPushButton::clicked, this, [this] { guarded([this] { copyMaintenance(); }); });
    bar->addWidget(m_copy);
    bar->addWidget(new QLabel(tr("(double-click in table to edit records)"), page));
    bar->addStretch(1);
    layout->addLayout(bar);
    m_maintenanceGrid = new ui::DBGrid(page);
    m_maintenanceGrid->setObjectName(QStringLiteral("grdAcftInsp"));
    m_maintenanceGrid->setSource(&m_ops.source(QStringLiteral("dtsAcftInsp")));
    // Every cell is tested on its own, so only the remaining values that RemainingDueSoon flags
    // turn red.
    m_maintenanceGrid->setCellColours([](db::Table&, const db::Field& field) {
        return RemainingDueSoon(field) ? Warned() : ui::CellColours();
    });
    connect(m_maintenanceGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openMaintItem(); }); });
    layout->addWidget(m_maintenanceGrid, 1);
    // Tab 0 is Components and tab 1 Inspections, which is what showMaintenanceTab expects.
    m_maintenanceTabs = new QTabBar(page);
    m_maintenanceTabs->setObjectName(QStringLiteral("tabMaintenance"));
    m_maintenanceTabs->addTab(tr("Components"));
    m_maintenanceTabs->addTab(tr("Inspections"));
    m_maintenanceTabs->setShape(QTabBar::RoundedSouth);
    connect(m_maintenanceTabs, &QTabBar::currentChanged, this, [this](int tab) { guarded([this, tab] { showMaintenanceTab(tab); }); });
    layout->addWidget(m_maintenanceTabs);
    return page;
}

QWidget* TfrmAircraft::buildSquawksPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    ui::DBNavigator* navigator = detailNavigator(page, QStringLiteral("dtsSquawk"), [this] { newSquawk(); },
                                                 [this] { deleteSquawk(); });
    navigator->setObjectName(QStringLiteral("navSquawk"));
    bar->addWidget(navigator);
    bar->addWidget(new QLabel(tr("(double-click in table to edit a squawk)"), page));
    bar->addStretch(1);
    layout->addLayout(bar);
    m_squawkGrid = new ui::DBGrid(page);
    m_squawkGrid->setObjectName(QStringLiteral("grdSquawk"));
    m_squawkGrid->setSource(&m_ops.source(QStringLiteral("dtsSquawk")));
    using namespace SQUAWK;
    m_squawkGrid->setColumns({{QStringLiteral("Squawk_No"), tr("Squawk #"), 110},
                              {Leg, tr("Leg"), 40},
                              {Date_Noted, tr("Reported"), 80},
                              {Description, tr("Problem Description"), 300},
                              {Action, tr("Corrective Action"), 250},
                              {Date_Corrected, tr("Ret. To Svc."), 85}});
    // Squawk # and Leg are the two fixed columns.
    m_squawkGrid->setFixedColumns(2);
    connect(m_squawkGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openSquawk(); }); });
    layout->addWidget(m_squawkGrid, 1);
    return page;
}

// Relies on the "edt" naming of the field lambda; returns null when no such edit exists.
ui::DBEdit* TfrmAircraft::edit(const QString& field) const { return findChild<ui::DBEdit*>(QStringLiteral("edt") + field); }

bool TfrmAircraft::hasAircraft() const { return !m_ops.AircraftIsEmpty(); }

void TfrmAircraft::aircraftChanged()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // A closed aircraft table leaves everything as it is, including colours and columns.
    if (!aircraft.isActive())
        return;
    // The latest entry and squawk of the aircraft are the ones shown.
    for (const char* detail : {"tblAcftLog", "tblSquawk"}) {
        db::Table& t = m_ops.table(QString::fromLatin1(detail));
        // Log and squawk tables are moved to their last record unless in edit, so a pending detail
        // edit is never moved away from.
        if (t.isActive() && !t.isEditing())
            t.last();
    }
    paintVorDue();
    showEngineColumns();
    updateControls();
}

void TfrmAircraft::paintVorDue()
{
    // The VOR check that is due shows white on red.
    const db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    const db::Field* checked = aircraft.isActive() ? aircraft.findField(AIRCRAFT::VC_Date) : nullptr;
    const db::Field* due = aircraft.isActive() ? aircraft.findField(QStringLiteral("VC_Due")) : nullptr;
    // Due only with an aircraft and both dates present; for example, with VC_Due on the 10th, the
    // field turns red from the 10th on, and before that it shows black on the read-only colour.
    const bool vorDue = hasAircraft() && checked && !checked->isNull() && due && !due->isNull()
                        && os::Clock::nowLocal().date() >= due->asDate();
    QPalette palette = m_vorDue->palette();
    palette.setColor(QPalette::Base, vorDue ? QColor(Qt::red) : ui::readOnlyColour());
    palette.setColor(QPalette::Text, vorDue ? QColor(Qt::white) : QColor(Qt::black));
    m_vorDue->setPalette(palette);
}

void TfrmAircraft::showEngineColumns()
{
    const db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // The count is capped at 4; with no aircraft, one engine is assumed.
    const int engines = aircraft.isActive() && hasAircraft()
                            ? std::min(4, aircraft.findField(AIRCRAFT::No_Engines)->asInteger())
                            : 1;
    // Engine 1 columns always stay; for engine 3, columns 8 and 9 follow EngineColumnVisible(3,
    // engines).
    for (int engine = 2; engine <= 4; ++engine)
        for (int column : {2 + 2 * engine, 3 + 2 * engine})
            m_logGrid->setColumnHidden(column, !EngineColumnVisible(engine, engines));
}

void TfrmAircraft::updateControls()
{
    const db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // Browsing means an open, non-empty table not in edit; while the aircraft is edited, the
    // detail navigators, Locate and Copy are all off.
    const bool browsing = aircraft.isActive() && !aircraft.isEditing() && hasAircraft();
    m_locate->setEnabled(browsing);
    m_copy->setEnabled(browsing);
    for (ui::DBNavigator::Button button : {ui::DBNavigator::Edit, ui::DBNavigator::SetBookmark,
                                           ui::DBNavigator::GotoBookmark, ui::DBNavigator::Refresh})
        if (QWidget* b = m_navigator->button(button))
            b->setEnabled(browsing);
    for (ui::DBNavigator* navigator : std::as_const(m_detailNavigators))
        navigator->setEnabled(browsing);
}

void TfrmAircraft::postPending()
{
    // Detail tables are posted before the aircraft record, and each one's sticky edit is cleared
    // before its post.
    for (const char* name : {"tblSquawk", "tblAcftLog", "tblAcftInsp", "tblAircraft"}) {
        db::Table& t = m_ops.table(QString::fromLatin1(name));
        if (t.isActive() && t.isEditing()) {
            m_ops.SetStickyEdit(t, false);
            t.post();
        }
    }
}

void TfrmAircraft::newAircraft()
{
    if (!CheckRight(m_ops, Right::AIIns))
        return;
    const std::optional<QString> answer =
        dialogs().inputText(tr("New Aircraft"), tr("Enter unique Acft # or Serial # (NOT Tail #)"), QString(), false);
    // The answer is trimmed and uppercased, so " ab12 " becomes "AB12"; a cancelled or blank
    // answer adds nothing.
    const QString number = answer ? answer->trimmed().toUpper() : QString();
    if (number.isEmpty())
        return;
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // The rules insert the record; the defaults below are set and posted, and the header is then
    // put straight into edit through the same gate as the navigator.
    m_rules.aircraft->tblAircraftInsert();
    aircraft.field(AIRCRAFT::Acft_No)->setValue(number);
    aircraft.field(AIRCRAFT::Acft_ID)->setValue(QStringLiteral("N"));
    aircraft.field(AIRCRAFT::Category)->setValue(QStringLiteral("AIR"));
    aircraft.field(AIRCRAFT::Class)->setValue(QStringLiteral("MEL"));
    aircraft.field(AIRCRAFT::Status)->setValue(0);
    aircraft.field(AIRCRAFT::Rating_Req)->setValue(true);
    aircraft.post();
    m_editing.edit([this] { return mayEditAircraft(); });
}

bool TfrmAircraft::mayEditAircraft()
{
    if (!CheckRight(m_ops, Right::AIMod))
        return false;
    // With no aircraft, this throws instead of returning false, so the user sees the reason.
    if (!hasAircraft())
        throw db::RuleError(tr("Please add an aircraft record."));
    return true;
}

void TfrmAircraft::deleteAircraft()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    if (!hasAircraft() || !CheckRight(m_ops, Right::AIDel))
        return;
    // After confirmation, the rules delete the aircraft together with its dependent records.
    if (ConfirmErase(tr("aircraft # %1").arg(aircraft.field(AIRCRAFT::Acft_No)->asString().trimmed()), true))
        m_rules.aircraft->tblAircraftCascadeDelete();
}

void TfrmAircraft::locateAircraft()
{
    ui::SearchDialog search(tr("Find Aircraft"), &m_ops.source(QStringLiteral("dtsAircraft")),
                            {{AIRCRAFT::Acft_ID, tr("Tail Number"), 100},
                             {AIRCRAFT::Acft_Type, tr("Type"), 90},
                             {AIRCRAFT::Category, tr("Category"), 70},
                             {AIRCRAFT::Class, tr("Class"), 60}},
                            true, this);
    search.exec();
}

void TfrmAircraft::newLogEntry()
{
    // After the rules insert the entry, the log dialog opens on it.
    if (!CheckRight(m_ops, Right::ALIns))
        return;
    m_rules.log->tblAcftLogInsert();
    openLogEntry();
}

void TfrmAircraft::openLogEntry()
{
    if (m_ops.table(QStringLiteral("tblAcftLog")).isEmpty())
        return;
    // The busy cursor covers only building the dialog, not the time it is open.
    std::unique_ptr<TdlgAcftLog> dialog;
    {
        BusyCursor busy;
        dialog = std::make_unique<TdlgAcftLog>(m_ops, *m_rules.log, this);
    }
    dialog->exec();
}

void TfrmAircraft::deleteLogEntry()
{
    db::Table& log = m_ops.table(QStringLiteral("tblAcftLog"));
    if (!log.isEmpty() && CheckRight(m_ops, Right::ALDel)
        && ConfirmErase(tr("the selected airframe/engine log record"), false))
        DeleteWithRetry(log, 2, true);
}

void TfrmAircraft::recalcTotals()
{
    if (CheckRight(m_ops, Right::AIMod))
        RecalcAcftTotals(m_ops);
}

void TfrmAircraft::showTimesToDate(int row)
{
    db::Table& log = m_ops.table(QStringLiteral("tblAcftLog"));
    // The row's bookmark is checked against the log table before moving there; an invalid one
    // stops quietly.
    const db::Bookmark entry = m_logGrid->datasetModel()->bookmarkAt(row);
    if (!entry.isValid() || !log.bookmarkValid(entry))
        return;
    log.gotoBookmark(entry);
    // Times are summed through this entry's date for the aircraft's Acft_No; an entry without a
    // valid date shows nothing.
    const QDate date = log.field(ACFTLOG::Date)->asDate();
    if (!date.isValid())
        return;
    const db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    const QString tail = aircraft.findField(AIRCRAFT::Acft_ID)->asString();
    const AcftLogSums sums = SumAcftLog(*m_ops.adcOps(), aircraft.findField(AIRCRAFT::Acft_No)->asString(), date);
    TdlgACTime times(tr("Airframe/Engine Times for %1 thru %2").arg(tail, log.field(ACFTLOG::Date)->displayText()), sums, this);
    times.exec();
}

void TfrmAircraft::showMaintenanceTab(int tab)
{
    // Any tab other than 0 means Inspections, so a stored value of 5 selects tab 1.
    const bool components = tab == 0;
    m_maintenanceTabs->setCurrentIndex(components ? 0 : 1);
    db::Table& items = m_ops.table(QStringLiteral("tblAcftInsp"));
    // A pending item edit is posted before the tag switch changes which items the table holds.
    if (items.isEditing()) {
        m_ops.SetStickyEdit(items, false);
        items.post();
    }
    m_ops.SetAcftInspTag(components ? TInspTag::itComp : TInspTag::itInsp);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    using namespace ACFTINSP;
    m_maintenanceGrid->setColumns({{QStringLiteral("System_Name"), tr("System"), 70},
                                   {GAMA_Index, tr("ATA/~GAMMA"), 60},
                                   {Comp_Name, components ? tr("Component~Name") : tr("Inspection~Name"), 180},
                                   {Comp_ID, tr("Component~ID"), 90},
                                   {Action, tr("Action"), 50},
                                   {QStringLiteral("Days_Rem"), tr("Days~Rem"), 50, right},
                                   {Hrs_Rem, tr("Hours~Rem"), 55, right},
                                   {Cyc_Rem, tr("Cycles~Rem"), 55, right},
                                   {Insp_Date, components ? tr("Last Action~Date") : tr("Last Insp~Date"), 80},
                                   {Insp_Hrs, components ? tr("Last Action~Hrs") : tr("Last Insp~Hrs"), 65, right},
                                   {Insp_Cyc, components ? tr("Last Action~Cyc") : tr("Last Insp~Cyc"), 60, right},
                                   {Comp_Hrs, components ? tr("Comp~Hrs") : tr("System~Hrs"), 65, right},
                                   {Comp_Cyc, components ? tr("Comp~Cyc") : tr("System~Cyc"), 60, right},
                                   {Insp_Due_Date, tr("Due~Date"), 80},
                                   {Insp_Due_Hrs, tr("Due~Hrs"), 65, right},
                                   {Insp_Due_Cyc, tr("Due~Cyc"), 60, right}});
    // Component ID and Action, columns 3 and 4, show only for components.
    m_maintenanceGrid->setColumnHidden(3, !components);
    m_maintenanceGrid->setColumnHidden(4, !components);
}

void TfrmAircraft::newMaintItem()
{
    if (!CheckRight(m_ops, Right::AMIns))
        return;
    m_rules.inspections->NewMaintItem(false);
    openMaintItem();
}

void TfrmAircraft::openMaintItem()
{
    if (m_ops.table(QStringLiteral("tblAcftInsp")).isEmpty())
        return;
    std::unique_ptr<TdlgInsp> dialog;
    {
        BusyCursor busy;
        dialog = std::make_unique<TdlgInsp>(m_ops, *m_rules.inspections, this);
    }
    dialog->exec();
}

void TfrmAircraft::deleteMaintItem()
{
    db::Table& items = m_ops.table(QStringLiteral("tblAcftInsp"));
    if (!items.isEmpty() && CheckRight(m_ops, Right::AMDel)
        && ConfirmErase(tr("the selected component/inspection record"), false))
        DeleteWithRetry(items, 2, true);
}

void TfrmAircraft::copyMaintenance()
{
    if (!CheckRight(m_ops, Right::AMMod))
        return;
    // Pending edits are posted first; after the copy dialog closes, the refresh makes copied items
    // appear in the grid.
    postPending();
    TdlgCopyMaint copy(m_ops, this);
    copy.exec();
    m_ops.table(QStringLiteral("tblAcftInsp")).refresh();
}

void TfrmAircraft::newSquawk()
{
    if (!CheckRight(m_ops, Right::ASIns))
        return;
    m_rules.squawks->tblSquawkInsert();
    openSquawk();
}

void TfrmAircraft::openSquawk()
{
    db::Table& squawks = m_ops.table(QStringLiteral("tblSquawk"));
    if (squawks.isEmpty())
        return;
    std::unique_ptr<TdlgSquawk> dialog;
    {
        BusyCursor busy;
        dialog = std::make_unique<TdlgSquawk>(m_ops, this);
        // The squawk log is opened writable; the dialog's own Insert calls back into the rules
        // after its right check.
        dialog->Initialize(squawks, false,
                           m_ops.table(QStringLiteral("tblAircraft")).findField(AIRCRAFT::Acft_ID)->asString(),
                           [this] { m_rules.squawks->tblSquawkInsert(); });
    }
    dialog->exec();
}

void TfrmAircraft::deleteSquawk()
{
    db::Table& squawks = m_ops.table(QStringLiteral("tblSquawk"));
    if (!squawks.isEmpty() && CheckRight(m_ops, Right::ASDel) && ConfirmErase(tr("the selected squawk record"), false))
        DeleteWithRetry(squawks, 2, true);
}

void TfrmAircraft::done(int result)
{
    // The tail number takes the focus first, so that a field being typed is stored.
    if (ui::DBEdit* tail = edit(AIRCRAFT::Acft_ID))
        tail->setFocus();
    for (ui::DBEdit* typed : findChildren<ui::DBEdit*>())
        typed->commit();
    // If posting fails, the window stays open with the edits still pending.
    if (!guarded([this] { postPending(); }))
        return;
    QDialog::done(result);
}

} // namespace wg
