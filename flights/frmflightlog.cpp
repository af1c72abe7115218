/*
 * Provides the flight log window over the data module's shared flight tables. A header holds the
 * flight navigator and buttons, and four tabs show the manifest with customer, itinerary and
 * passengers, then legs, then squawks with the aircraft's history, then the VOR check and per
 * diem. The constructor opens the flight and aircraft groups, and the destructor releases them.
 * Pending edits are posted through postChanges before a page change, a locate, a close or reopen,
 * and closing the window. updateDisplay recolours the flight fields and relabels the close button
 * on every data or state signal. Rule-bearing actions go through the objects in FlightWindowRules.
 */
#include "frmflightlog.h"

#include "dlgflitleg.h"
#include "dlglogform.h"
#include "dlgmemo.h"
#include "dlgnewlog.h"
#include "aircraft/dlgsquawk.h"
#include "flightclose.h"
#include "flightrules.h"
#include "flightsquawkrules.h"
#include "flightssubsystem.h"
#include "flightwindowrules.h"
#include "legrules.h"
#include "perdiemsummary.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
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
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wg {

using namespace tbl;

namespace {
constexpr int kHelpContext = 1025;
// Marks a closed flight and every computed or view-only cell.
const QColor kClosedColour(0x00, 0xff, 0xff); // aqua

// Creates an edit bound to one field, with an object name that the settings and findChild lookups
// can use.
ui::DBEdit* edit(QWidget* parent, db::DataSource* source, QLatin1StringView field, const char* name, bool readOnly = false)
{
    auto* e = new ui::DBEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->bind(source, field);
    e->setReadOnly(readOnly);
    return e;
}
} // namespace

TfrmFlightLog::TfrmFlightLog(TdmOps& ops, const FlightWindowRules& rules, QWidget* parent)
    : QDialog(parent)
    , m_ops(ops)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("frmFlightLog"));
    setWindowTitle(tr("Flight Log"));
    setMinimumSize(605, 370);
    // The groups are counted open even when a table failed: they are released unless the window is made.
    const bool opened = ops.OpenFlightGroup(true) & ops.OpenAircraftGroup(true);
    // The guard also runs if building the widgets throws, so a failed window never leaves the
    // groups open.
    auto release = qScopeGuard([&ops] {
        ops.OpenAircraftGroup(false);
        ops.OpenFlightGroup(false);
    });
    if (!opened)
        throw db::RuleError(tr("The flight tables cannot be opened."));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pgcFlightLog"));
    m_tabs->addTab(buildManifest(), tr("Manifest"));
    m_tabs->addTab(buildLegs(), tr("Legs"));
    m_tabs->addTab(buildSquawks(), tr("Squawks"));
    m_tabs->addTab(buildVorAndPerDiem(), tr("VOT/Per Diem"));
    m_tabs->widget(0)->setObjectName(QStringLiteral("tsManifest"));
    m_tabs->widget(1)->setObjectName(QStringLiteral("tsLegs"));
    m_tabs->widget(2)->setObjectName(QStringLiteral("tsSquawks"));
    m_tabs->widget(3)->setObjectName(QStringLiteral("tsVOT"));
    // Switching pages posts any pending edit first, so the edit does not stay pending while
    // another page is shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { guarded([this] { postChanges(); }); });
    layout->addWidget(m_tabs, 1);

    connect(&ops, &TdmOps::FltLogOnDataChange, this, [this] { updateDisplay(); });
    connect(&ops, &TdmOps::FltLogOnStateChange, this, [this] { updateDisplay(); });

    // The flight shown last, from the settings file.
    m_settings = new ui::TIniOut(this);
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    // With no remembered number, or when that flight is gone, the window starts on the last
    // flight.
    const QString remembered = m_settings->readText(QStringLiteral("frmFlightLog"), QStringLiteral("Record"), QString());
    db::Table& flights = ops.table(QStringLiteral("tblFltLog"));
    if (remembered.isEmpty() || !flights.locate(FLIGHT::Log_No, remembered))
        flights.last();
    // The saved page name is looked up among the child widgets. An unknown name gives indexOf -1,
    // which max turns into 0, the Manifest page.
    m_tabs->setCurrentIndex(std::max(0, m_tabs->indexOf(findChild<QWidget*>(
                                            m_settings->readText(QStringLiteral("frmFlightLog"), QStringLiteral("Page"),
                                                                 QStringLiteral("tsManifest"))))));
    resize(980, 680);
    updateDisplay();
    // From here on the destructor releases the groups.
    release.dismiss();
}

TfrmFlightLog::~TfrmFlightLog()
{
    const db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    // With no current flight the saved record is left as it was.
    if (flights.isActive() && !flights.isEmpty())
        m_settings->writeText(QStringLiteral("frmFlightLog"), QStringLiteral("Record"),
                              flights.findField(FLIGHT::Log_No)->asString());
    m_settings->writeText(QStringLiteral("frmFlightLog"), QStringLiteral("Page"), m_tabs->currentWidget()->objectName());
    // The groups are released in the reverse order of their opening in the constructor.
    m_ops.OpenAircraftGroup(false);
    m_ops.OpenFlightGroup(false);
}

QWidget* TfrmFlightLog::buildHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    db::DataSource* flight = &m_ops.source(QStringLiteral("dtsFltLog"));

    auto* bar = new QHBoxLayout;
    m_flightNavigator = new ui::DBNavigator(header);
    m_flightNavigator->setObjectName(QStringLiteral("navFlightLog"));
    m_flightNavigator->setSource(flight);
    m_flightNavigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                          ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                          ui::DBNavigator::Edit, ui::DBNavigator::Post, ui::DBNavigator::Cancel,
                                          ui::DBNavigator::Refresh, ui::DBNavigator::Who});
    // These hooks replace the navigator's own actions, so inserts, edits and deletes pass the
    // window's rights and closed checks.
    m_flightNavigator->onInsert = [this] { NewFltLog(); };
    m_flightNavigator->onEdit = [this] { editFlight(); };
    m_flightNavigator->onDelete = [this] { deleteFlight(); };
    m_flightNavigator->onCancel = [this] {
        if (ConfirmCancelChanges())
            m_ops.table(QStringLiteral("tblFltLog")).cancel();
    };
    m_flightNavigator->onWho = [this] { ShowModifiedBy(&m_ops.table(QStringLiteral("tblFltLog"))); };
    bar->addWidget(m_flightNavigator);
    bar->addStretch(1);
    auto* find = new QPushButton(tr("Locate"), header);
    find->setObjectName(QStringLiteral("btnSearch"));
    find->setToolTip(tr("Locate flight log"));
    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { locateFlight(); }); });
    bar->addWidget(find);
    auto* print = new QPushButton(tr("Print"), header);
    print->setObjectName(QStringLiteral("btnPrintLogForm"));
    print->setToolTip(tr("Print flight log form"));
    connect(print, &QPushButton::clicked, this, [this] { guarded([this] { printLogForm(); }); });
    bar->addWidget(print);
    auto* remarks = new QPushButton(tr("Remarks"), header);
    remarks->setObjectName(QStringLiteral("btnRemarks"));
    connect(remarks, &QPushButton::clicked, this, [this, flight] {
        guarded([this, flight] {
            TdlgMemo memo(tr("Flight Remarks"), flight, FLIGHT::Remarks,
                          closed() ? kClosedColour : ui::browseColour(), [this] { guarded([this] { editFlight(); }); }, this);
            memo.exec();
        });
    });
    bar->addWidget(remarks);
    m_closeButton = new QPushButton(tr("Close Flight"), header);
    m_closeButton->setObjectName(QStringLiteral("btnCloseFlight"));
    connect(m_closeButton, &QPushButton::clicked, this, [this] { guarded([this] { closeOrOpenFlight(); }); });
    bar->addWidget(m_closeButton);
    auto* help = new QPushButton(tr("Help"), header);
    connect(help, &QPushButton::clicked, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    bar->addWidget(help);
    layout->addLayout(bar);

    auto* fields = new QGridLayout;
    // Each entry holds the label, the flight field, the object name and whether it is read-only.
    // The Acft_ fields are the lookup fields that FlightRules adds.
    const std::tuple<const char*, QLatin1StringView, const char*, bool> header_[] = {
        {QT_TR_NOOP("Flight Number"), FLIGHT::Log_No, "edtLog_No", true},
        {QT_TR_NOOP("Category"), QLatin1StringView("Acft_Category"), "edtCategory", true},
        {QT_TR_NOOP("Class"), QLatin1StringView("Acft_Class"), "edtClass", true},
        {QT_TR_NOOP("Type"), QLatin1StringView("Acft_Type"), "edtType", true},
        {QT_TR_NOOP("Route ID"), FLIGHT::Route_No, "edtRoute_No", true},
    };
    int column = 0;
    for (const auto& [label, field, name, readOnly] : header_) {
        fields->addWidget(new QLabel(tr(label), header), 0, column);
        auto* e = edit(header, flight, field, name, readOnly);
        fields->addWidget(e, 1, column++);
        m_flightEdits << e;
        // The aircraft combo is placed right after the flight number. Flight Number takes column
        // 0, Aircraft column 1 and Category column 2, and each following field shifts one column
        // to the right.
        if (column == 1) {
            // The aircraft is chosen by its registration while the flight is edited.
            m_aircraftLookup = new db::Table(m_ops.adcOps(), AIRCRAFT::TableName, this);
            m_aircraftLookup->setIndexName(AIRCRAFT::Tag_BYACFT_ID);
            m_aircraftLookup->setReadOnly(true);
            m_aircraftLookup->open();
            m_aircraft = new ui::DBLookupCombo(header);
            m_aircraft->setObjectName(QStringLiteral("cbxAcft_No"));
            m_aircraft->bind(flight, FLIGHT::Acft_No);
            m_aircraft->setLookup(m_aircraftLookup, AIRCRAFT::Acft_No, AIRCRAFT::Acft_ID);
            m_aircraft->setEditingOnly(true);
            m_aircraft->setMinimumWidth(110);
            fields->addWidget(new QLabel(tr("Aircraft"), header), 0, column);
            fields->addWidget(m_aircraft, 1, column++);
        }
    }
    layout->addLayout(fields);
    return header;
}

QWidget* TfrmFlightLog::buildManifest()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    db::DataSource* flight = &m_ops.source(QStringLiteral("dtsFltLog"));
    auto* customer = new QGroupBox(tr("Customer"), page);
    auto* form = new QFormLayout(customer);
    // The customer edits join m_flightEdits, so updateDisplay colours them with the flight's
    // state.
    m_flightEdits << addFormFields(form, customer, flight,
                                   {{QT_TR_NOOP("Customer ID"), FLIGHT::Customer_No, "edtCustomer_No"},
                                    {QT_TR_NOOP("Customer Name"), FLIGHT::Customer_Name, "edtCustomer_Name"},
                                    {QT_TR_NOOP("Contact"), FLIGHT::Contact, "edtContact"},
                                    {QT_TR_NOOP("Office"), FLIGHT::Phone_1, "edtPhone_1"},
                                    {QT_TR_NOOP("Home"), FLIGHT::Phone_2, "edtPhone_2"},
                                    {QT_TR_NOOP("Billing"), FLIGHT::Billing, "edtBilling"}});
    auto* save = new QPushButton(tr("Save Customer"), customer);
    save->setObjectName(QStringLiteral("btnSaveCustomer"));
    connect(save, &QPushButton::clicked, this, [this] { guarded([this] { saveCustomer(); }); });
    form->addRow(save);
    auto* left = new QVBoxLayout;
    left->addWidget(customer);
    left->addWidget(buildItinerary(page), 1);
    layout->addLayout(left);

    auto* passengers = new QGroupBox(tr("Passengers"), page);
    auto* list = new QVBoxLayout(passengers);
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsPassenger"));
    auto* navigator = new ui::DBNavigator(passengers);
    navigator->setObjectName(QStringLiteral("navPassengers"));
    navigator->setSource(source);
    navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Insert,
                                  ui::DBNavigator::Delete, ui::DBNavigator::Edit, ui::DBNavigator::Post,
                                  ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    db::Table& table = m_ops.table(QStringLiteral("tblPassenger"));
    // Only the right is checked here. A passenger of a closed flight is refused when it posts, by
    // the stored-flight check on the detail table.
    navigator->onInsert = [this, &table] {
        if (CheckRight(m_ops, Right::FLMod))
            table.append();
    };
    navigator->onDelete = [this, &table] {
        if (!CheckRight(m_ops, Right::FLMod))
            return;
        // The closed refusal comes before the confirmation, so the user is never asked to confirm
        // an erase that would be refused.
        tblFltLogCloseCheck(m_ops);
        if (ConfirmErase(tr("selected passenger"), false))
            table.deleteRecord();
    };
    navigator->onEdit = [this, &table] {
        if (!CheckRight(m_ops, Right::FLMod))
            return;
        tblFltLogCloseCheck(m_ops);
        // The edit is marked sticky only when EditWithRetry actually began it.
        if (EditWithRetry(table, 2, true))
            m_ops.SetStickyEdit(table, true);
    };
    list->addWidget(navigator);
    auto* grid = new ui::DBGrid(passengers);
    grid->setObjectName(QStringLiteral("grdPassengers"));
    grid->setSource(source);
    grid->setColumns({{PASSENGER::Name, tr("Name"), 220}, {PASSENGER::Weight, tr("Lbs"), 60},
                      {PASSENGER::Legs_Flown, tr("Legs~Flown"), 90}, {PASSENGER::Lead_Passenger, tr("Lead"), 50}});
    // The grid gets a copy of the navigator's edit handler, so editing in the grid passes the same
    // checks.
    grid->onEdit = navigator->onEdit;
    grid->setEditing(true);
    list->addWidget(grid, 1);
    layout->addWidget(passengers, 1);
    return page;
}

QWidget* TfrmFlightLog::buildItinerary(QWidget* parent)
{
    auto* box = new QGroupBox(tr("Crew Itinerary"), parent);
    auto* form = new QFormLayout(box);
    db::DataSource* legs = &m_ops.source(QStringLiteral("dtsFltLeg"));
    db::Table& table = m_ops.table(QStringLiteral("tblFltLeg"));
    auto* navigator = new ui::DBNavigator(box);
    navigator->setObjectName(QStringLiteral("navItinerary"));
    navigator->setSource(legs);
    navigator->setVisibleButtons({ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Edit,
                                  ui::DBNavigator::Post, ui::DBNavigator::Cancel, ui::DBNavigator::Who});
    // The itinerary edits existing legs only; legs are added and erased on the Legs page.
    navigator->onEdit = [this, &table] {
        if (!CheckRight(m_ops, Right::FLMod))
            return;
        tblFltLogCloseCheck(m_ops);
        if (EditWithRetry(table, 2, true))
            m_ops.SetStickyEdit(table, true);
    };
    // NewFltLogFromLaunch uses this navigator to start editing the first leg.
    m_itineraryNavigator = navigator;
    // The sticky mark is cleared before posting or cancelling; otherwise the edit would still be
    // marked as kept.
    navigator->onPost = [this, &table] {
        m_ops.SetStickyEdit(table, false);
        table.post();
    };
    navigator->onCancel = [this, &table] {
        if (!ConfirmCancelChanges())
            return;
        m_ops.SetStickyEdit(table, false);
        table.cancel();
    };
    form->addRow(navigator);
    const QList<ui::DBEdit*> itinerary =
        addFormFields(form, box, legs,
                      {{QT_TR_NOOP("Leg -"), FLTLEG::Leg, "edtItinLeg"},
                       {QT_TR_NOOP("From"), FLTLEG::From, "edtItinFrom"},
                       {QT_TR_NOOP("To"), FLTLEG::To, "edtItinTo"},
                       {QT_TR_NOOP("ETD"), FLTLEG::Est_Departure_Time, "edtEst_Departure_Time", true},
                       {QT_TR_NOOP("Scheduled Block"), FLTLEG::Sched_Time, "edtSched_Time", true},
                       {QT_TR_NOOP("Scheduled Flight"), FLTLEG::Sched_FTime, "edtSched_FTime", true}});
    // The first edit is the Leg field, which the leg rules number.
    itinerary.first()->setReadOnly(true); // the leg number is the rules'
    auto* remarks = new ui::DBMemo(box);
    remarks->setObjectName(QStringLiteral("memCrew_Instructions"));
    remarks->bind(legs, FLTLEG::Crew_Instructions);
    remarks->setMinimumHeight(48);
    remarks->setMaximumHeight(80);
    form->addRow(new QLabel(tr("Remarks (services, catering, transportation, etc.)"), box));
    form->addRow(remarks);
    return box;
}

QList<ui::DBEdit*> TfrmFlightLog::addFormFields(QFormLayout* form, QWidget* parent, db::DataSource* source,
                                                std::initializer_list<FormField> fields)
{
    QList<ui::DBEdit*> edits;
    for (const FormField& f : fields) {
        auto* e = edit(parent, source, f.field, f.name);
        if (f.steps)
            steps(e);
        form->addRow(tr(f.label), e);
        edits << e;
    }
    return edits;
}

void TfrmFlightLog::steps(ui::DBEdit* edit)
{
    // The step keys change the field through IncDecField, and they do nothing while the flight is
    // closed.
    edit->onStep = [this, edit](int sign) {
        if (!closed())
            m_ops.IncDecField(*edit->link().field(), sign, StepControl::DataEdit);
    };
}

void TfrmFlightLog::printLogForm()
{
    const QString number = m_ops.table(QStringLiteral("tblFltLog")).field(FLIGHT::Log_No)->asString();
    // An empty flight number prints nothing.
    if (number.isEmpty())
        return;
    // The first print creates the form dialog. Later prints reuse it after reloading its template,
    // and they stop if the reload fails.
    if (!m_logForm)
        m_logForm = new TdlgLogForm(m_ops, this);
    else if (!m_logForm->loadTemplate())
        return;
    if (m_logForm->ready())
        m_logForm->printFlight(number, TdlgLogForm::Destination::Screen);
}

void TfrmFlightLog::locateFlight()
{
    if (m_ops.table(QStringLiteral("tblFltLog")).isEmpty())
        return;
    postChanges();
    // Searched by the flight number as typed, then shown in the window's order again.
    db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    // The window's order is remembered so the guard can restore it after the search.
    const QString order = flights.indexName();
    flights.setIndexName(FLIGHT::Tag_PRIMARY);
    const auto restore = qScopeGuard([&flights, order] {
        // The restore runs in a destructor, where an escaping exception would end the program, so
        // a failed restore is ignored.
        try {
            flights.setIndexName(order);
        } catch (const std::exception&) {
        }
    });
    ui::SearchDialog search(tr("Find Flight"), &m_ops.source(QStringLiteral("dtsFltLog")),
                            {{FLIGHT::Log_No, tr("Flight No"), 120}, {QStringLiteral("Acft_ID"), tr("Acft ID"), 100},
                             {FLIGHT::Closed, tr("Closed"), 60}},
                            true, this);
    search.exec();
}

void TfrmFlightLog::saveCustomer()
{
    const db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    const QString number = flights.findField(FLIGHT::Customer_No)->asString().trimmed();
    // A blank customer number has nothing to save, so it only beeps.
    if (number.isEmpty()) {
        dialogs().beep();
        return;
    }
    db::Table customers(m_ops.adcOps(), CUSTOMERS::TableName);
    m_ops.wireStamps(customers);
    customers.open();
    // An existing customer is updated only after a Yes and a successful edit; otherwise nothing is
    // written. An unknown number is appended as a new customer.
    if (customers.locate(CUSTOMERS::Customer_No, number)) {
        if (!dialogs().askYesNo(MessageTone::Question, tr("Customer already saved. Do you want to update the information?"))
            || !EditWithRetry(customers, 2, true))
            return;
    } else {
        customers.append();
    }
    // Customer_No is copied too, so an appended customer gets the flight's number as its key.
    for (QLatin1StringView name : {CUSTOMERS::Customer_No, CUSTOMERS::Customer_Name, CUSTOMERS::Phone_1, CUSTOMERS::Phone_2,
                                   CUSTOMERS::Billing, CUSTOMERS::Contact})
        customers.field(name)->setValue(flights.findField(name)->value());
    customers.post();
}

QWidget* TfrmFlightLog::buildLegs()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsFltLeg"));
    auto* navigator = new ui::DBNavigator(page);
    navigator->setObjectName(QStringLiteral("navFltLeg"));
    navigator->setSource(source);
    navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                  ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                  ui::DBNavigator::SetBookmark, ui::DBNavigator::GotoBookmark, ui::DBNavigator::Who});
    navigator->onInsert = [this] {
        if (!CheckRight(m_ops, Right::FLMod))
            return;
        // The new leg is inserted and then opened in the leg editor. The 0 and the null date are
        // the same arguments the table entry uses.
        m_rules.flights.legs->tblFltLegInsert(0, QDate());
        openLeg();
    };
    navigator->onDelete = [this] { deleteLeg(); };
    navigator->onWho = [this] { ShowModifiedBy(&m_ops.table(QStringLiteral("tblFltLeg"))); };
    layout->addWidget(navigator);
    m_legsGrid = new ui::DBGrid(page);
    m_legsGrid->setObjectName(QStringLiteral("grdFltLeg"));
    m_legsGrid->setSource(source);
    using namespace FLTLEG;
    m_legsGrid->setColumns({{Leg, tr("Leg"), 40},
                            {Dep_Date, tr("Date"), 80},
                            {Type_Of_Time, tr("Time~Type"), 45},
                            {Ops_Code, tr("Op"), 30},
                            {Release_No, tr("Release"), 60},
                            {From, tr("From"), 50},
                            {To, tr("To"), 50},
                            {Zone, tr("TZ"), 35},
                            {Delay, tr("Delay"), 45},
                            {On_Time, tr("On~Duty"), 50},
                            {Time_Out, tr("Time~Out"), 50},
                            {Time_Off, tr("Time~Off"), 50},
                            {Time_On, tr("Time~On"), 50},
                            {Time_In, tr("Time~In"), 50},
                            {Off_Time, tr("Off~Duty"), 50},
                            {Pax, tr("Pax"), 35},
                            {CG, tr("CG"), 45},
                            {TotGW, tr("T/O GW"), 60},
                            {Fuel_Burn, tr("Fuel~Burn"), 50},
                            {Fuel_Purchased, tr("Fuel~Bought"), 55},
                            {Fuel_Cost, tr("Fuel~Cost"), 60},
                            {Block_Time, tr("Block"), 45, Qt::AlignRight | Qt::AlignVCenter, true},
                            {Flit_Time, tr("Flight"), 45, Qt::AlignRight | Qt::AlignVCenter, true},
                            {QStringLiteral("GCDist"), tr("GC~Dist"), 80, Qt::AlignLeft | Qt::AlignVCenter, true},
                            {Out_TS, tr("Out (zulu)"), 120, Qt::AlignLeft | Qt::AlignVCenter, true},
                            {In_TS, tr("In (zulu)"), 120, Qt::AlignLeft | Qt::AlignVCenter, true}});
    m_legsGrid->setFixedColumns(1);
    // Computed columns in the closed colour; the whole grid so on a closed flight.
    m_legsGrid->setCellColours([this](db::Table&, const db::Field& field) {
        static const QStringList derived{Out_TS, In_TS, Block_Time, Flit_Time, QStringLiteral("GCDist"), PD_Ov_Rate,
                                         PD_Intl_Leg};
        ui::CellColours colours;
        if (closed() || derived.contains(field.name(), Qt::CaseInsensitive))
            colours.background = kClosedColour;
        return colours;
    });
    connect(m_legsGrid, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openLeg(); }); });
    layout->addWidget(m_legsGrid, 1);
    layout->addWidget(new QLabel(tr("(double-click a leg to edit or view it)"), page));
    return page;
}

QWidget* TfrmFlightLog::buildSquawks()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Squawks reported during this flight. (double click in table to edit)"), page));
    db::DataSource* source = &m_ops.source(QStringLiteral("dtsFltSqk"));
    db::Table& squawks = m_ops.table(QStringLiteral("tblFltSqk"));
    auto* navigator = new ui::DBNavigator(page);
    navigator->setObjectName(QStringLiteral("navFltSqk"));
    navigator->setSource(source);
    navigator->setVisibleButtons({ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next,
                                  ui::DBNavigator::Last, ui::DBNavigator::Insert, ui::DBNavigator::Delete,
                                  ui::DBNavigator::SetBookmark, ui::DBNavigator::GotoBookmark, ui::DBNavigator::Who});
    navigator->onInsert = [this] {
        if (!CheckRight(m_ops, Right::FLMod))
            return;
        m_rules.flights.squawks->tblFltSqkInsert();
        // A squawk of a closed flight opens read-only.
        openSquawk(m_ops.table(QStringLiteral("tblFltSqk")), closed());
    };
    navigator->onDelete = [this, &squawks] {
        if (!CheckRight(m_ops, Right::FLMod) || squawks.isEmpty())
            return;
        // A squawk already posted to the aircraft is never erased here.
        if (squawks.field(FLTSQK::Posted)->asBoolean()) {
            ShowError(tr("Erasure of posted Squawks is prohibited!"));
            return;
        }
        if (ConfirmErase(tr("the selected squawk record"), false))
            DeleteWithRetry(squawks, 2, true);
    };
    layout->addWidget(navigator);
    auto* grid = new ui::DBGrid(page);
    grid->setObjectName(QStringLiteral("grdFltSqk"));
    grid->setSource(source);
    grid->setColumns({{QStringLiteral("Squawk_No"), tr("Squawk #"), 110},
                      {FLTSQK::Leg, tr("Leg"), 40},
                      {FLTSQK::Date_Noted, tr("Reported"), 80},
                      {FLTSQK::Posted, tr("Posted"), 55},
                      {FLTSQK::Description, tr("Problem Description"), 400}});
    connect(grid, &ui::DBGrid::recordDoubleClicked, this,
            [this, &squawks] { guarded([&] { openSquawk(squawks, closed()); }); });
    layout->addWidget(grid, 1);

    layout->addWidget(new QLabel(tr("Previous squawks against the selected aircraft. (double click to view details)"), page));
    // The history table follows the flight's aircraft through the master link. Moving to another
    // flight changes the list, and the private table leaves the shared squawk table untouched.
    m_history = new db::Table(m_ops.adcOps(), SQUAWK::TableName, this);
    m_history->setIndexName(SQUAWK::Tag_ByAcft_No);
    m_history->setMaster(&m_ops.table(QStringLiteral("tblFltLog")), FLIGHT::Acft_No, SQUAWK::Acft_No);
    m_history->setReadOnly(true);
    m_history->addCalculatedField(QStringLiteral("Squawk_No"), db::FieldType::Character, 27);
    m_history->events.onCalcFields.add(db::EventPhase::Window, [](db::Table& t) {
        // History numbers come from SquawkNumber on the aircraft squawk's log and sequence
        // numbers.
        t.field(QStringLiteral("Squawk_No"))
            ->setValue(SquawkNumber(t.field(SQUAWK::Log_No)->asString(), t.field(SQUAWK::Seq_No)->asString()));
    }, this);
    m_history->open();
    auto* historySource = new db::DataSource(m_history, this);
    auto* history = new ui::DBGrid(page);
    history->setObjectName(QStringLiteral("grdSquawkHistory"));
    history->setSource(historySource);
    history->setColumns({{QStringLiteral("Squawk_No"), tr("Squawk #"), 110},
                         {SQUAWK::Leg, tr("Leg"), 40},
                         {SQUAWK::Date_Noted, tr("Reported"), 80},
                         {SQUAWK::Description, tr("Problem Description"), 260},
                         {SQUAWK::Action, tr("Corrective Action"), 220},
                         {SQUAWK::Date_Corrected, tr("Ret. To Svc."), 80}});
    // The history is read-only, so every cell takes the closed colour.
    history->setCellColours([](db::Table&, const db::Field&) {
        ui::CellColours colours;
        colours.background = kClosedColour;
        return colours;
    });
    connect(history, &ui::DBGrid::recordDoubleClicked, this, [this] { guarded([this] { openSquawk(*m_history, true); }); });
    layout->addWidget(history, 1);
    return page;
}

void TfrmFlightLog::openSquawk(db::Table& squawks, bool readOnly)
{
    // An empty list opens no dialog.
    if (squawks.isEmpty())
        return;
    std::unique_ptr<TdlgSquawk> dialog;
    {
        BusyCursor busy;
        dialog = std::make_unique<TdlgSquawk>(m_ops, this);
        // The dialog gets the flight's aircraft registration and a way to add a further squawk
        // through the squawk rules.
        dialog->Initialize(squawks, readOnly, m_ops.table(QStringLiteral("tblFltLog")).field(QStringLiteral("Acft_ID"))->asString(),
                           [this] { m_rules.flights.squawks->tblFltSqkInsert(); });
    }
    dialog->exec();
}

QWidget* TfrmFlightLog::buildVorAndPerDiem()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    db::DataSource* flight = &m_ops.source(QStringLiteral("dtsFltLog"));
    auto* vor = new QGroupBox(tr("VOR Check"), page);
    auto* vorForm = new QFormLayout(vor);
    auto* performed = new ui::DBCheckBox(tr("VOT Performed"), vor);
    performed->setObjectName(QStringLiteral("chkVC_Flag"));
    performed->bind(flight, FLIGHT::VC_Flag);
    vorForm->addRow(performed);
    m_flightEdits << addFormFields(vorForm, vor, flight,
                                   {{QT_TR_NOOP("Facility"), FLIGHT::VC_Facility, "edtVC_Facility"},
                                    {QT_TR_NOOP("Freq."), FLIGHT::VC_Frequency, "edtVC_Frequency"},
                                    {QT_TR_NOOP("Date of Test"), FLIGHT::VC_Date, "edtVC_Date", true},
                                    {QT_TR_NOOP("Nav1"), FLIGHT::VC_Nav1, "edtVC_Nav1", true},
                                    {QT_TR_NOOP("Nav2"), FLIGHT::VC_Nav2, "edtVC_Nav2", true},
                                    {QT_TR_NOOP("Brng Err"), FLIGHT::VC_Brng_Err, "edtVC_Brng_Err", true}});
    layout->addWidget(vor);

    auto* perDiem = new QGroupBox(tr("Per Diem Summary"), page);
    auto* grid = new QGridLayout(perDiem);
    grid->addWidget(new QLabel(tr("Hours"), perDiem), 0, 1);
    grid->addWidget(new QLabel(tr("Rate"), perDiem), 0, 2);
    grid->addWidget(new QLabel(tr("Pay"), perDiem), 0, 3);
    const std::tuple<const char*, const char*, const char*, const char*> rows[] = {
        {QT_TR_NOOP("Domestic"), "PD_Dom_Hrs", "PD_Dom_Rate", "PD_Dom_Pay"},
        {QT_TR_NOOP("International"), "PD_Intl_Hrs", "PD_Intl_Rate", "PD_Intl_Pay"}};
    int row = 1;
    // Each row gets three read-only edits, and each field name doubles as the edit's object name.
    for (const auto& [label, hours, rate, pay] : rows) {
        grid->addWidget(new QLabel(tr(label), perDiem), row, 0);
        int column = 1;
        for (const char* field : {hours, rate, pay})
            grid->addWidget(edit(perDiem, flight, QLatin1StringView(field), field, true), row, column++);
        ++row;
    }
    const std::tuple<const char*, const char*> totals[] = {{QT_TR_NOOP("Total Hourly Pay"), "PD_Tot_Pay"},
                                                           {QT_TR_NOOP("Flat Rate Trip Pay"), "PD_Day_Pay"},
                                                           {QT_TR_NOOP("Total Overnight Allowances"), "PD_Tot_Ov"},
                                                           {QT_TR_NOOP("Total"), "PD_Total"}};
    for (const auto& [label, field] : totals) {
        // Each total's label spans the first three columns, so its value lines up under Pay in
        // column 3.
        grid->addWidget(new QLabel(tr(label), perDiem), row, 0, 1, 3);
        grid->addWidget(edit(perDiem, flight, QLatin1StringView(field), field, true), row++, 3);
    }
    auto* calculate = new QPushButton(tr("Calculate Per Diem"), perDiem);
    calculate->setObjectName(QStringLiteral("btnPerDiem"));
    connect(calculate, &QPushButton::clicked, this, [this] { guarded([this] { CalcPerDiemSummary(m_ops); }); });
    grid->addWidget(calculate, row, 0, 1, 4);
    layout->addWidget(perDiem, 1);
    return page;
}

bool TfrmFlightLog::closed() const
{
    const db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    // There is no current flight when the table is inactive or empty, and then the flight counts
    // as open.
    return flights.isActive() && !flights.isEmpty() && flights.findField(FLIGHT::Closed)->asBoolean();
}

void TfrmFlightLog::updateDisplay()
{
    const db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    const bool isClosed = closed();
    setWindowTitle(isClosed ? tr("Flight Log") + tr(" [Closed]") : tr("Flight Log"));
    m_closeButton->setText(isClosed ? tr("Open Flight") : tr("Close Flight"));
    m_closeButton->setToolTip(isClosed ? tr("Delete displayed flight's information from pilot and aircraft logs.")
                                       : tr("Post displayed flight's information to pilot and aircraft logs."));
    // The close button is disabled while the flight is being edited, and enabled only when there
    // is a current flight.
    m_closeButton->setEnabled(flights.isActive() && !flights.isEmpty() && !flights.isEditing());
    for (ui::DBEdit* e : std::as_const(m_flightEdits)) {
        QPalette palette = e->palette();
        // A closed flight takes the closed colour. A flight being edited takes the application's
        // normal base colour, and otherwise the fields take the browse colour.
        palette.setColor(QPalette::Base, isClosed            ? kClosedColour
                                         : flights.isEditing() ? QApplication::palette().color(QPalette::Base)
                                                               : ui::browseColour());
        e->setPalette(palette);
    }
    // The legs grid's colours depend on closed(), so it is repainted whenever the state may have
    // changed.
    m_legsGrid->viewport()->update();
}

void TfrmFlightLog::postChanges()
{
    // The details are posted before the flight. Each table's sticky mark is cleared before its
    // post, as the navigators' Post does.
    for (const char* name : {"tblPassenger", "tblFltLeg", "tblFltSqk", "tblFltLog"}) {
        db::Table& t = m_ops.table(QString::fromLatin1(name));
        if (t.isActive() && t.isEditing()) {
            m_ops.SetStickyEdit(t, false);
            t.post();
        }
    }
}

void TfrmFlightLog::editFlight()
{
    if (!CheckRight(m_ops, Right::FLMod))
        return;
    // A closed flight is refused before any lock is tried. The edit then gets two tries at the
    // record lock.
    tblFltLogCloseCheck(m_ops);
    EditWithRetry(m_ops.table(QStringLiteral("tblFltLog")), 2, true);
}

void TfrmFlightLog::deleteFlight()
{
    db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    if (!CheckRight(m_ops, Right::FLDel) || flights.isEmpty())
        return;
    tblFltLogCloseCheck(m_ops);
    // The prompt names the flight by its trimmed number. The erase then goes through the cascade,
    // which takes the passengers, legs and squawks with it.
    if (ConfirmErase(tr("flight # %1").arg(flights.field(FLIGHT::Log_No)->asString().trimmed()), true))
        m_rules.flights.flights->tblFltLogCascadeDelete();
}

void TfrmFlightLog::deleteLeg()
{
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    if (!CheckRight(m_ops, Right::FLMod) || legs.isEmpty())
        return;
    tblFltLogCloseCheck(m_ops);
    if (ConfirmErase(tr("the selected flight leg"), false))
        DeleteWithRetry(legs, 2, true);
}

void TfrmFlightLog::openLeg()
{
    const db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // A leg row without a flight number has nothing to edit, so no editor opens.
    if (legs.isEmpty() || legs.findField(FLTLEG::Log_No)->asString().trimmed().isEmpty())
        return;
    {
        TdlgFlitLeg editor(m_ops, m_rules, this);
        // m_legEditor points at the editor only while it runs, so CloseForIdle can close it first.
        m_legEditor = &editor;
        editor.exec();
    }
    // Every visit to a leg recomputes the flight's per diem.
    CalcPerDiemSummary(m_ops);
}

void TfrmFlightLog::closeOrOpenFlight()
{
    // Pending edits are posted first, so the close or reopen works from the flight as stored.
    postChanges();
    if (closed())
        m_rules.flights.close->ReopenFlight();
    else
        m_rules.flights.close->CloseFlight();
    updateDisplay();
}

void TfrmFlightLog::NewFltLog()
{
    if (!CheckRight(m_ops, Right::FLIns))
        return;
    // A new flight starts on the Manifest page.
    m_tabs->setCurrentIndex(0);
    {
        TdlgNewLog wizard(m_ops, m_rules, this);
        // The wizard's scope ends before the launch is read, so the wizard is closed by then. A
        // cancelled wizard creates nothing.
        if (wizard.exec() != QDialog::Accepted)
            return;
    }
    NewFltLogFromLaunch();
}

bool TfrmFlightLog::NewFltLogFromLaunch()
{
    if (!CheckRight(m_ops, Right::FLIns))
        return false;
    m_tabs->setCurrentIndex(0);
    BusyCursor busy;
    db::Table& launch = m_ops.table(QStringLiteral("tblNewLog"));
    // The launch table holds one row per leg. It is closed by the guard on every exit, and an
    // empty launch returns false with nothing created.
    launch.open();
    const auto closeLaunch = qScopeGuard([&launch] { launch.close(); });
    launch.first();
    if (launch.isEmpty())
        return false;
    db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    flights.append();
    flights.field(FLIGHT::Log_No)->setValue(launch.field(QStringLiteral("Log_No"))->value());
    flights.field(FLIGHT::Acft_No)->setValue(launch.field(QStringLiteral("Acft_No"))->value());
    // Blank route and customer entries are skipped, so the flight keeps whatever its insert
    // defaults put there.
    for (const char* name : {"Route_No", "Customer_No"})
        if (!launch.field(QString::fromLatin1(name))->asString().trimmed().isEmpty())
            flights.field(QString::fromLatin1(name))->setValue(launch.field(QString::fromLatin1(name))->value());
    flights.post();

    // The first launch row's date is used for every leg of the launch.
    const QDate departure = launch.field(QStringLiteral("Dep_Date"))->asDate();
    bool first = true;
    for (launch.first(); !launch.eof(); launch.next()) {
        m_rules.flights.legs->tblFltLegInsert(launch.field(QStringLiteral("Leg"))->asInteger(), departure);
        // The off, on and in dates all start as the departure date.
        for (QLatin1StringView name : {FLTLEG::Date_Off, FLTLEG::Date_On, FLTLEG::Date_In})
            legs.field(name)->setValue(departure);
        // Each pair names a leg field and the launch column it is copied from.
        const std::pair<QLatin1StringView, const char*> copies[] = {
            {FLTLEG::From, "From"}, {FLTLEG::To, "To"}, {FLTLEG::Captain, "FO"}, {FLTLEG::FirstOfficer, "SO"},
            {FLTLEG::ACM1, "CM1"}, {FLTLEG::ACM2, "CM2"}, {FLTLEG::Customer_No, "Customer_No"}};
        for (const auto& [to, from] : copies)
            legs.field(to)->setValue(launch.field(QString::fromLatin1(from))->value());
        // Each leg's maximum takeoff weight comes from the aircraft lookup on the flight that was
        // just posted.
        legs.field(FLTLEG::TotGW_Max)->setValue(flights.field(QStringLiteral("Acft_MaxTOGW"))->value());
        // The exchange returns true only once, so the Hobbs start goes on the first leg alone.
        if (std::exchange(first, false))
            legs.field(FLTLEG::Hobbs_Out)->setValue(launch.field(QStringLiteral("Hobbs_Start"))->value());
        // Each leg posts with CodeUpdate set, and the guard restores the flag at the end of every
        // pass through the loop.
        const bool wasUpdating = std::exchange(m_ops.CodeUpdate, true);
        const auto restore = qScopeGuard([this, wasUpdating] { m_ops.CodeUpdate = wasUpdating; });
        legs.post();
    }
    // Editing is meant to start on the first leg, so it is made current.
    legs.first();
    // The dispatcher goes on with the customer and the first leg's itinerary.
    if (auto* customer = findChild<QWidget*>(QStringLiteral("edtCustomer_Name")))
        customer->setFocus();
    // The flight, and then the first leg's itinerary, are left in edit.
    editFlight();
    m_itineraryNavigator->onEdit();
    updateDisplay();
    return true;
}

void TfrmFlightLog::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+F5 closes every flight and Ctrl+F4 reopens every flight, after posting pending edits.
    // The display is refreshed even when the operation failed.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_F5) {
        guarded([this] {
            postChanges();
            m_rules.flights.close->CloseAllFlights();
        });
        updateDisplay();
        return;
    }
    if (ctrl && event->key() == Qt::Key_F4) {
        guarded([this] {
            postChanges();
            m_rules.flights.close->ReopenAllFlights();
        });
        updateDisplay();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmFlightLog::CloseForIdle()
{
    // The innermost open dialog is closed first: the leg editor, then a log form preview. When
    // neither is open, the window itself is rejected.
    if (m_legEditor)
        m_legEditor->CloseForIdle();
    else if (m_logForm && m_logForm->preview())
        m_logForm->CloseForIdle();
    else
        reject();
}

void TfrmFlightLog::done(int result)
{
    // If posting the pending edits fails, the window stays open so the edit is not lost.
    if (!guarded([this] { postChanges(); }))
        return;
    QDialog::done(result);
}

} // namespace wg
