/*
 * Builds and runs the operations data module. The constructor creates one table object per kTables
 * row, links details to their masters, wires post stamping, sticky-edit checks and data-source
 * callbacks, then opens the connection on the session folder. setOpsConnection binds the Ops
 * tables to the shared connection and, for folder or server data, starts a ChangeFollower;
 * DisconnectData undoes this before the connection is dropped. Table groups open by reference
 * count on local data only. Sticky marks, idle counters and insert gates are kept per table
 * object, shared by the editing, idle-posting and guarded-insert paths.
 */
#include "dmops.h"

#include "changefollower.h"
#include "commonroutines.h"
#include "lockretry.h"
#include "options.h"
#include "pilotlogrules.h"
#include "recordkey.h"
#include "rightchecks.h"
#include "sessiontables.h"
#include "stamps.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/folders.h"
#include "schema/tables.h"

#include <QDir>
#include <QFile>

namespace wg {

namespace {
// Which connection a row is bound to: the shared operations data or the module's private session
// folder.
enum class Home { Ops, Session };

// One table object's setup; when both an index tag and fields are given, createTables uses the
// fields.
struct TableSpecRow {
    const char* object;
    QLatin1StringView table;
    QLatin1StringView index;  // a tag,
    QLatin1StringView fields; // or the fields to order by
    const char* master;       // table object of the master, if any
    QLatin1StringView link;   // master field
    Home home;
};

using namespace tbl;

// Every shared table object: its table, its order and its master link.
const TableSpecRow kTables[] = {
    {"tblPilots", PILOTS::TableName, PILOTS::Tag_BYLAST_NAME, {}, nullptr, {}, Home::Ops},
    {"tblRatings", RATINGS::TableName, RATINGS::Tag_BYPILOT_NO, {}, "tblPilots", PILOTS::Pilot_No, Home::Ops},
    {"tblChkRides", CHKRIDES::TableName, CHKRIDES::Tag_BYPILOT_NO, {}, "tblPilots", PILOTS::Pilot_No, Home::Ops},
    {"tblShiftLog", SHIFTLOG::TableName, SHIFTLOG::Tag_ByPilot_Date, {}, "tblPilots", PILOTS::Pilot_No, Home::Ops},
    {"tblPilotLog", PILOTLOG::TableName, PILOTLOG::Tag_ByPilot_Date, {}, "tblPilots", PILOTS::Pilot_No, Home::Ops},
    {"tblPDLog", PDLOG::TableName, PDLOG::Tag_BYPILOTDATE, {}, "tblPilots", PILOTS::Pilot_No, Home::Ops},
    {"tblCurSync", CURSYNC::TableName, {}, {}, nullptr, {}, Home::Ops},
    {"tblAircraft", AIRCRAFT::TableName, AIRCRAFT::Tag_BYACFT_ID, {}, nullptr, {}, Home::Ops},
    {"tblAcftLog", ACFTLOG::TableName, ACFTLOG::Tag_BYACFTDATE, {}, "tblAircraft", AIRCRAFT::Acft_No, Home::Ops},
    {"tblAcftInsp", ACFTINSP::TableName, ACFTINSP::Tag_BYGAMA, {}, "tblAircraft", AIRCRAFT::Acft_No, Home::Ops},
    {"tblSquawk", SQUAWK::TableName, SQUAWK::Tag_ByAcft_No, {}, "tblAircraft", AIRCRAFT::Acft_No, Home::Ops},
    {"tblFltLog", FLIGHT::TableName, FLIGHT::Tag_BYVALLOGNO, {}, nullptr, {}, Home::Ops},
    {"tblFltLeg", FLTLEG::TableName, FLTLEG::Tag_BYLOGLEG, {}, "tblFltLog", FLIGHT::Log_No, Home::Ops},
    {"tblFltSqk", FLTSQK::TableName, FLTSQK::Tag_BYLOG_NO, {}, "tblFltLog", FLIGHT::Log_No, Home::Ops},
    {"tblPassenger", PASSENGER::TableName, PASSENGER::Tag_LOG_NO, {}, "tblFltLog", FLIGHT::Log_No, Home::Ops},
    {"tblAirports", AIRPORTS::TableName, AIRPORTS::Tag_ByID, {}, nullptr, {}, Home::Ops},
    {"tblRoutes", ROUTES::TableName, {}, ROUTES::Route_No, nullptr, {}, Home::Ops},
    {"tblOptions", OPTIONS::TableName, OPTIONS::Tag_PRIMARY, {}, nullptr, {}, Home::Ops},
    {"tblUsers", REGS::TableName, REGS::Tag_PRIMARY, {}, nullptr, {}, Home::Ops},
    {"tblTimeZone", TIMEZONE::TableName, TIMEZONE::Tag_PRIMARY, {}, nullptr, {}, Home::Ops},
    {"tblSystem", SYSTEM::TableName, {}, {}, nullptr, {}, Home::Ops},
    {"tblFltAcft", AIRCRAFT::TableName, {}, {}, nullptr, {}, Home::Ops},
    {"tblPLAcft", AIRCRAFT::TableName, {}, {}, nullptr, {}, Home::Ops},
    {"tblAircraftW", AIRCRAFT::TableName, AIRCRAFT::Tag_PRIMARY, {}, nullptr, {}, Home::Ops},
    {"tblAcftInspW", ACFTINSP::TableName, {}, {}, nullptr, {}, Home::Ops},
    {"tblPilotLookup", PILOTS::TableName, {}, {}, nullptr, {}, Home::Ops},
    // The session's own table, outside the data structure.
    {"tblNewLog", QLatin1StringView("NewLog.ADT"), QLatin1StringView("LEG"), {}, nullptr, {}, Home::Session},
};

// Browsable tables and their sources; only the per diem log edits as it is typed in.
const char* const kSources[] = {"Pilots",   "Ratings", "ChkRides", "ShiftLog", "PilotLog", "PDLog",
                                "Aircraft", "AcftLog", "AcftInsp", "Squawk",   "FltLog",   "FltLeg",
                                "FltSqk",   "Passenger", "Airports", "Routes", "Users"};

// The sources PostIdleEdits visits, in order.
const char* const kIdleOrder[] = {"Pilots",    "Ratings", "ShiftLog", "PilotLog", "ChkRides", "FltLog",   "Passenger",
                                  "FltLeg",    "FltSqk",  "Aircraft", "AcftLog",  "AcftInsp", "Squawk",   "Airports"};

// The tables whose posts change what pilot currency depends on.
const char* const kCurrencyTables[] = {"tblPilots", "tblRatings", "tblShiftLog", "tblPilotLog", "tblChkRides"};

// Builds a QStringList from literal object names read as Latin-1.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* n : list)
        result << QString::fromLatin1(n);
    return result;
}

// True only in Browse state, so the handlers wired with When::Browsing skip changes made while
// inserting or editing.
bool browsing(const db::DataSource& source) { return source.dataSet()->state() == db::Table::State::Browse; }
} // namespace

// An empty folder marks the main module: it loads options, uses the shared session folder and
// claims the record-key slot on connecting; any other module gets its own folder, removed again on
// destruction.
TdmOps::TdmOps(QObject* parent, const QString& sessionFolder)
    : QObject(parent)
    , m_sessionFolder(sessionFolder.isEmpty() ? os::Folders::sessionFolder() : sessionFolder)
    , m_isMain(sessionFolder.isEmpty())
{
    if (m_isMain)
        InitOptions();
    // Tables must exist before sources are wired, and both before the pilot-log rules are built on
    // this module; the session connection opens last.
    createTables();
    wireSources();
    m_pilotLogRules = std::make_unique<PilotLogRules>(*this);
    CreateSessionTables();
}

TdmOps::~TdmOps()
{
    // The callbacks are cleared first, so the closes in DisconnectData no longer reach handlers
    // that emit this module's signals.
    for (db::DataSource* s : std::as_const(m_sources)) {
        s->onDataChange = nullptr;
        s->onStateChange = nullptr;
    }
    DisconnectData();
    DeleteSessionTables();
}

void TdmOps::createTables()
{
    // Each row gets a new table object owned by this module and found later by its object name.
    for (const TableSpecRow& item : kTables) {
        auto* t = new db::Table(this);
        t->setObjectName(QString::fromLatin1(item.object));
        t->setTableName(item.table);
        if (!item.fields.isEmpty())
            t->setIndexFieldNames(item.fields);
        else if (!item.index.isEmpty())
            t->setIndexName(item.index);
        m_tables.insert(t->objectName(), t);
        wireStamps(*t);
    }
    // A second pass, so every master object exists before table() is asked for it; table() throws
    // on an unknown name.
    for (const TableSpecRow& item : kTables)
        if (item.master)
            table(QString::fromLatin1(item.object))
                .setMaster(&table(QString::fromLatin1(item.master)), item.link);
    for (const char* name : kCurrencyTables) {
        db::Table& t = table(QString::fromLatin1(name));
        // Stamped in the post's own transaction: stored together or not at all. A flight close
        // stamps once, when its postings are done.
        t.setWritesInTransaction(true);
        // The sync record is updated on each post of a currency table, except while the module is
        // closing.
        t.events.beforePost.add(db::EventPhase::DataCore, [this](db::Table&) {
            if (!Closing)
                UpdateCurSync(table(QStringLiteral("tblCurSync")));
        });
    }
    // Lookups close with the tables they serve.
    table(QStringLiteral("tblAcftInsp"))
        .events.afterClose.add(db::EventPhase::DataCore, [this](db::Table&) { table(QStringLiteral("tblSystem")).close(); });
    // Closing the pilot log also closes its aircraft lookup, as closing the inspections closes the
    // system table.
    table(QStringLiteral("tblPilotLog"))
        .events.afterClose.add(db::EventPhase::DataCore, [this](db::Table&) { table(QStringLiteral("tblPLAcft")).close(); });
}

void TdmOps::wireStamps(db::Table& t)
{
    // Stamped only when the table has both stamp fields, with the current session's user name.
    t.events.beforePost.add(db::EventPhase::DataCore, [this](db::Table& posting) {
        if (posting.findField(kModifiedField) && posting.findField(kModifiedByField))
            SetModifiedBy(posting, m_user.userName());
    }, this);
    // After each scroll a sticky edit may reopen the edit on the new record.
    t.events.afterScroll.add(db::EventPhase::DataCore, [this](db::Table& scrolled) { CheckStickyEdit(scrolled); }, this);
}

void TdmOps::wireSources()
{
    for (const char* name : kSources) {
        const QString base = QString::fromLatin1(name);
        // Sources map to table objects by prefix: "Pilots" pairs dtsPilots with tblPilots, and a
        // name without a table object throws.
        auto* s = new db::DataSource(&table(QStringLiteral("tbl") + base), this);
        s->setObjectName(QStringLiteral("dts") + base);
        s->setAutoEdit(base == QLatin1String("PDLog"));
        m_sources.insert(s->objectName(), s);
    }
    // Sources missing from kIdleOrder (PDLog, Routes, Users) get no idle counter, so PostIdleEdits
    // posts them only when one is the items source.
    for (const char* name : kIdleOrder)
        m_idleSources.append(SourceState{&source(QStringLiteral("dts") + QString::fromLatin1(name))});

    // Every handler restarts its source's idle count, then tells the windows.
    using DataSignal = void (TdmOps::*)(db::DataSource*, db::Field*);
    using StateSignal = void (TdmOps::*)(db::DataSource*);
    enum class When { Always, Browsing };
    // Installs both callbacks for one source; a null data signal leaves only the idle reset, and
    // When::Browsing drops changes outside Browse state.
    auto wire = [this](const char* name, DataSignal data, When when, StateSignal state) {
        db::DataSource& s = source(QString::fromLatin1(name));
        s.onDataChange = [this, data, when](db::DataSource& src, db::Field* field) {
            ResetInactivityFlag(src);
            if (!data || (when == When::Browsing && !browsing(src)))
                return;
            // Aircraft data changes announce the engine-column signal before the general one.
            if (data == &TdmOps::AircraftOnDataChange)
                Q_EMIT AircraftEngineColumns();
            Q_EMIT(this->*data)(&src, field);
        };
        s.onStateChange = [this, state](db::DataSource& src) {
            ResetInactivityFlag(src);
            if (state)
                Q_EMIT(this->*state)(&src);
        };
    };
    wire("dtsPilots", &TdmOps::PilotsOnDataChange, When::Browsing, &TdmOps::PilotsOnStateChange);
    // Ratings reports its data changes through the pilots signal.
    wire("dtsRatings", &TdmOps::PilotsOnDataChange, When::Always, &TdmOps::RatingsOnStateChange);
    wire("dtsChkRides", &TdmOps::ChkRidesOnDataChange, When::Always, &TdmOps::ChkRidesOnStateChange);
    wire("dtsShiftLog", nullptr, When::Always, &TdmOps::ShiftLogOnStateChange);
    wire("dtsPilotLog", nullptr, When::Always, &TdmOps::PilotLogOnStateChange);
    wire("dtsPDLog", &TdmOps::PDLogOnDataChange, When::Always, &TdmOps::PDLogOnStateChange);
    wire("dtsAircraft", &TdmOps::AircraftOnDataChange, When::Browsing, &TdmOps::AircraftOnStateChange);
    wire("dtsAcftLog", nullptr, When::Always, &TdmOps::AcftLogOnStateChange);
    wire("dtsAcftInsp", &TdmOps::AcftInspOnDataChange, When::Always, &TdmOps::AcftInspOnStateChange);
    wire("dtsSquawk", nullptr, When::Always, &TdmOps::SquawkOnStateChange);
    wire("dtsFltLog", &TdmOps::FltLogOnDataChange, When::Browsing, &TdmOps::FltLogOnStateChange);
    wire("dtsFltLeg", &TdmOps::FltLegOnDataChange, When::Browsing, &TdmOps::FltLegOnStateChange);
    wire("dtsFltSqk", nullptr, When::Always, &TdmOps::FltSqkOnStateChange);
    wire("dtsPassenger", &TdmOps::PassengerOnDataChange, When::Always, &TdmOps::PassengerOnStateChange);
    wire("dtsAirports", nullptr, When::Always, &TdmOps::AirportsOnStateChange);
    wire("dtsRoutes", nullptr, When::Always, &TdmOps::RoutesOnStateChange);
    // Users changes only restart the idle count; no signal reaches the windows.
    wire("dtsUsers", nullptr, When::Always, nullptr);
}

// An unknown name throws DbError instead of returning null, so callers need no check.
db::Table& TdmOps::table(const QString& name) const
{
    db::Table* t = m_tables.value(name);
    if (!t)
        throw db::DbError(db::ErrorCode::General, QStringLiteral("No table object %1").arg(name));
    return *t;
}

db::DataSource& TdmOps::source(const QString& name) const
{
    db::DataSource* s = m_sources.value(name);
    if (!s)
        throw db::DbError(db::ErrorCode::General, QStringLiteral("No data source %1").arg(name));
    return *s;
}

// ---- connection ---------------------------------------------------------------------

void TdmOps::setOpsConnection(std::unique_ptr<db::Connection> connection, bool isLocalData)
{
    // Any previous connection is closed down first, so no table is left pointing at a connection
    // about to be freed.
    DisconnectData();
    m_ops = std::move(connection);
    m_isLocalData = isLocalData;
    // The slot is the program's: keys of every module of it carry the main module's.
    if (m_ops && m_isMain)
        ClaimRecordKeySlot(*m_ops);
    // Only Ops tables go to the follower, in kTables order, which lists masters before details;
    // the follower waits while CodeUpdate or Closing is set. Session rows are rebound to the
    // session connection on each call.
    QList<db::Table*> opsTables;
    for (const TableSpecRow& item : kTables) {
        db::Table& t = table(QString::fromLatin1(item.object));
        t.setConnection(item.home == Home::Ops ? m_ops.get() : m_session.get());
        if (item.home == Home::Ops)
            opsTables << &t;
    }
    // What other windows and workstations commit shows in this module's open tables.
    if (m_ops && (m_ops->kind() == db::Connection::Kind::LocalFolder || m_ops->kind() == db::Connection::Kind::Server))
        m_follower = std::make_unique<ChangeFollower>(*m_ops, opsTables, [this] { return CodeUpdate || Closing; });
}

void TdmOps::DisconnectData()
{
    if (!m_ops)
        return;
    // The follower goes first, so no refresh runs while the tables close; the group counters are
    // zeroed below so the next open starts from nothing.
    m_follower.reset();
    OpenOpsTables(false);
    for (const TableSpecRow& item : kTables)
        if (item.home == Home::Ops) {
            db::Table& t = table(QString::fromLatin1(item.object));
            t.close();
            t.setConnection(nullptr);
        }
    m_airportsCount = m_pilotGroupCount = m_aircraftGroupCount = m_flightGroupCount = 0;
    m_ops.reset();
}

// ---- table groups -------------------------------------------------------------------

void TdmOps::RefreshOpen(std::initializer_list<const char*> objects)
{
    // Only tables already open are refreshed; closed ones are skipped.
    for (const char* name : objects) {
        db::Table& t = table(QString::fromLatin1(name));
        if (t.isActive())
            t.refresh();
    }
}

bool TdmOps::allActive(const QStringList& objects) const
{
    for (const QString& name : objects)
        if (!table(name).isActive())
            return false;
    return true;
}

// Reference-counted open: the first opener opens openOrder, and the last closer (count falling
// below 1) closes closeOrder. On non-local data nothing is opened or closed and the counter is
// untouched. The result only tells whether every required table is active; two opens and then one
// close leave the tables open at count 1.
bool TdmOps::openGroup(int& counter, const QStringList& openOrder, const QStringList& closeOrder,
                       const QStringList& required, bool open)
{
    if (!m_ops)
        return false;
    if (m_isLocalData) {
        BusyCursor busy;
        if (open) {
            if (counter < 1)
                for (const QString& name : openOrder)
                    table(name).open();
            ++counter;
        } else if (--counter < 1) {
            counter = 0;
            for (const QString& name : closeOrder)
                table(name).close();
        }
    }
    return allActive(required);
}

bool TdmOps::OpenPilotGroup(bool open)
{
    const QStringList group = names({"tblCurSync", "tblPDLog", "tblChkRides", "tblRatings", "tblPilotLog", "tblShiftLog",
                                     "tblPilots"});
    // Masters open before their details so that the details follow them at once.
    QStringList openOrder = group;
    // Moves tblPilots from last to first for opening; closing keeps the group order, with pilots
    // last.
    openOrder.move(openOrder.indexOf(QStringLiteral("tblPilots")), 0);
    return openGroup(m_pilotGroupCount, openOrder, group, group, open);
}

bool TdmOps::OpenAircraftGroup(bool open)
{
    const QStringList group = names({"tblAircraft", "tblAcftLog", "tblAcftInsp", "tblSquawk"});
    return openGroup(m_aircraftGroupCount, group, group, group, open);
}

bool TdmOps::OpenFlightGroup(bool open)
{
    // The open, close and required lists differ in members and order, and each is used as given.
    return openGroup(m_flightGroupCount, names({"tblFltLog", "tblPassenger", "tblFltLeg", "tblFltSqk"}),
                     names({"tblPassenger", "tblFltLog", "tblFltSqk", "tblFltAcft"}),
                     names({"tblFltLog", "tblFltLeg", "tblFltSqk", "tblPassenger"}), open);
}

bool TdmOps::OpenAirports(bool open)
{
    const QStringList airports{QStringLiteral("tblAirports")};
    return openGroup(m_airportsCount, airports, airports, airports, open);
}

QStringList TdmOps::operationsTables() const
{
    return names({"tblCurSync", "tblPassenger", "tblFltLeg", "tblFltSqk", "tblFltLog", "tblAircraft", "tblAcftLog",
                  "tblAcftInsp", "tblSquawk", "tblChkRides", "tblPDLog", "tblRatings", "tblPilotLog", "tblShiftLog",
                  "tblPilots", "tblAirports", "tblSystem", "tblFltAcft", "tblOptions"});
}

bool TdmOps::OpenOpsTables(bool active)
{
    // Every table is attempted even after one throws, and false reports that at least one did;
    // without a connection each is set inactive.
    bool ok = true;
    for (const QString& name : operationsTables()) {
        try {
            table(name).setActive(active && m_ops);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    return ok;
}

// ---- multi-record editing and idle posting ---------------------------------------------

void TdmOps::SetStickyEdit(db::Table& t, bool on)
{
    // Anything but switching on while the table is in Edit clears the mark.
    if (!(on && t.state() == db::Table::State::Edit)) {
        m_stickyMarks.remove(&t);
        return;
    }
    // A mark goes with its table, so a later table at the same address starts unmarked.
    if (!m_stickyMarks.contains(&t))
        connect(&t, &QObject::destroyed, this, [this](QObject* gone) { m_stickyMarks.remove(static_cast<db::Table*>(gone)); });
    m_stickyMarks[&t] = 1;
}

void TdmOps::CheckStickyEdit(db::Table& t)
{
    // Re-edits only a marked, non-empty table that is not already editing, and only with
    // MultiRecordEdit on; pilots also need the modify right.
    if (m_stickyMarks.value(&t) <= 0 || !MultiRecordEdit || t.isEmpty() || t.isEditing())
        return;
    if (&t == &table(QStringLiteral("tblPilots")) && !CanModifyPilot(*this))
        return;
    try {
        // Other exceptions propagate to the scroll that triggered this.
        EditWithRetry(t, 2, true);
    } catch (const db::SilentAbort&) {
        m_stickyMarks.remove(&t); // a rule refused the edit and has told why
    } catch (const db::RuleError&) {
        m_stickyMarks.remove(&t); // a rule refuses edits here (a closed flight): browsing goes on
    }
}

void TdmOps::setItemsSource(db::DataSource* s)
{
    // Only this module's connections to the old source are removed before the new one is wired,
    // and its idle count restarts.
    if (m_itemsSource)
        disconnect(m_itemsSource, nullptr, this, nullptr);
    m_itemsSource = s;
    m_itemsIdleCount = 0;
    if (!s)
        return;
    connect(s, &db::DataSource::dataChanged, this, [this, s] { ResetInactivityFlag(*s); });
    connect(s, &db::DataSource::stateChanged, this, [this, s] { ResetInactivityFlag(*s); });
}

void TdmOps::setSession(const UserSession& session)
{
    if (session == m_user)
        return;
    m_user = session;
    Q_EMIT sessionChanged();
}

void TdmOps::ResetInactivityFlag(db::DataSource& s)
{
    // A source may be both an idle source and the items source; both counters restart.
    for (SourceState& state : m_idleSources)
        if (state.source == &s)
            state.idleCount = 0;
    if (&s == m_itemsSource)
        m_itemsIdleCount = 0;
}

bool TdmOps::PostIdleEdits()
{
    bool posted = false;
    // Each call raises an editing source's counter until it reaches DBIdleMins*12, and the next
    // call posts: with DBIdleMins 5 the limit is 60, so the 61st call that still finds the edit
    // open posts it. A DBIdleMins of 0 posts on the first call.
    const int limit = DBIdleMins * 12;
    auto postIfIdle = [&](db::DataSource* s, int& count) {
        db::Table* t = s ? s->dataSet() : nullptr;
        // A source that is not editing keeps its count; only activity resets it.
        if (!t || !t->isEditing())
            return;
        if (count < limit) {
            ++count;
            return;
        }
        // The sticky mark is dropped first, so the posted record is not re-edited on the next
        // scroll.
        m_stickyMarks.remove(t);
        // AutoPosting is cleared on both paths; a failed post propagates and the remaining sources
        // are not visited.
        AutoPosting = true;
        try {
            t->post();
        } catch (...) {
            AutoPosting = false;
            throw;
        }
        AutoPosting = false;
        posted = true;
    };
    for (SourceState& state : m_idleSources)
        postIfIdle(state.source, state.idleCount);
    postIfIdle(m_itemsSource, m_itemsIdleCount);
    // One beep however many sources were posted.
    if (posted)
        dialogs().beep();
    return posted;
}

// ---- guarded inserts ------------------------------------------------------------------

void TdmOps::guardInserts(db::Table& t)
{
    // Once guarded, a table refuses every insert with SilentAbort, except the one guardedInsert
    // opens the gate for.
    m_insertAllowed[&t] = false;
    t.events.beforeInsert.add(db::EventPhase::DataCore, [this](db::Table& inserting) {
        if (!m_insertAllowed.value(&inserting))
            throw db::SilentAbort();
    }, this);
}

void TdmOps::guardedInsert(db::Table& t, const std::function<void()>& defaults)
{
    // The gate is open only during append and closes again whether it succeeds or throws; the
    // defaults run afterwards on the new record.
    m_insertAllowed[&t] = true;
    try {
        t.append();
    } catch (...) {
        m_insertAllowed[&t] = false;
        throw;
    }
    m_insertAllowed[&t] = false;
    if (defaults)
        defaults();
}

// ---- keyboard stepping ----------------------------------------------------------------

void TdmOps::IncDecField(db::Field& field, int sign, StepControl control, int tag)
{
    // Steps only a writable field of a table in edit; the control kind chooses the step.
    if (!field.table().isEditing() || field.isReadOnly())
        return;
    const db::FieldType type = field.type();
    switch (control) {
    case StepControl::PictureEntry:
        // Picture entry steps only time fields, by sign minutes through StepTimeOfDay; other types
        // are left as they are.
        if (type == db::FieldType::Time)
            IncDecTimeField(field, sign);
        return;
    case StepControl::NumericEntry:
        // Numeric entry steps float types by 0.1 and the rest by 1, both computed through asFloat.
        field.setValue(field.asFloat() + sign * (db::isFloatType(type) ? 0.1 : 1.0));
        return;
    case StepControl::DataEdit:
        break;
    }
    if (type == db::FieldType::Date) {
        // A null date steps from today, so -1 gives yesterday.
        const QDate d = field.isNull() ? QDate::currentDate() : field.asDate();
        field.setValue(d.addDays(sign));
    } else if (db::isFloatType(type)) {
        // Float fields step by 1/tag, with a tag below 1 taken as 1: tag 4 gives steps of 0.25.
        field.setValue(field.asFloat() + sign * (1.0 / std::max(tag, 1)));
    } else if (db::isNumericType(type)) {
        field.setValue(field.asInteger() + sign);
    }
}

void TdmOps::IncDecTimeField(db::Field& field, int stepMinutes)
{
    field.setValue(StepTimeOfDay(stepMinutes, field.asTime()));
}

void TdmOps::CalcClick(db::Field& field, bool readOnly, bool clear, double value)
{
    if (readOnly || !field.table().isEditing())
        return;
    // With clear set, 0 is written whatever value is passed.
    field.setValue(clear ? 0.0 : value);
}

// ---- display formats, filters ------------------------------------------------------------

void TdmOps::ApplyDisplayFormats(const QString& dateFormat, const QString& timeFormat)
{
    // Every field of every table object gets a format by type: timestamps the date then the time
    // joined by a space, both date types the date format, times the time format.
    for (db::Table* t : std::as_const(m_tables)) {
        for (const auto& f : t->fields()) {
            switch (f->type()) {
            case db::FieldType::Timestamp:
                f->setDisplayFormat(dateFormat + QLatin1Char(' ') + timeFormat);
                break;
            case db::FieldType::Date:
            case db::FieldType::CompactDate:
                f->setDisplayFormat(dateFormat);
                break;
            case db::FieldType::Time:
                f->setDisplayFormat(timeFormat);
                break;
            default:
                break;
            }
        }
    }
}

void TdmOps::SetLogbookTag(TLogbookTag tag)
{
    // An unchanged tag returns early, leaving the filter and position as they are.
    if (tag == m_logbookTag)
        return;
    m_logbookTag = tag;
    db::Table& log = table(QStringLiteral("tblPilotLog"));
    // ltAll clears the filter text and turns filtering off; the other tags filter on
    // InitializationRecord.
    log.setFilter(tag == TLogbookTag::ltRecent  ? QStringLiteral("InitializationRecord = FALSE")
                  : tag == TLogbookTag::ltInitial ? QStringLiteral("InitializationRecord = TRUE")
                                                  : QString());
    log.setFiltered(tag != TLogbookTag::ltAll);
    // The log moves to its first record, while the inspections below are refreshed instead.
    if (log.isActive())
        log.first();
}

void TdmOps::SetAcftInspTag(TInspTag tag)
{
    if (tag == m_inspTag)
        return;
    m_inspTag = tag;
    db::Table& insp = table(QStringLiteral("tblAcftInsp"));
    insp.setFilter(tag == TInspTag::itInsp ? QStringLiteral("Component = FALSE")
                   : tag == TInspTag::itComp ? QStringLiteral("Component = TRUE")
                                             : QString());
    insp.setFiltered(tag != TInspTag::itAll);
    if (insp.isActive())
        insp.refresh();
}

// ---- session tables -------------------------------------------------------------------

void TdmOps::CreateSessionTables()
{
    const QString& folder = m_sessionFolder;
    // The folder is created if missing, and tblNewLog is closed before its connection is replaced.
    QDir().mkpath(folder);
    table(QStringLiteral("tblNewLog")).close();
    m_session = db::Connection::openLocalFolder(folder);
    wg::CreateSessionTables(*m_session);
    table(QStringLiteral("tblNewLog")).setConnection(m_session.get());
}

void TdmOps::DeleteSessionTables()
{
    if (!m_session)
        return;
    table(QStringLiteral("tblNewLog")).close();
    table(QStringLiteral("tblNewLog")).setConnection(nullptr);
    // The location is read before the connection is released; then every file whose name starts
    // with the database file name is removed.
    const QString folder = m_session->location();
    m_session.reset();
    QDir dir(folder);
    for (const QString& name : dir.entryList({db::Connection::databaseFileName() + QLatin1Char('*')}, QDir::Files))
        dir.remove(name);
    // A module's folder of its own goes with it.
    if (QDir(m_sessionFolder) != QDir(os::Folders::sessionFolder()))
        QDir().rmdir(m_sessionFolder);
}

QString TdmOps::DataPathDescription() const
{
    if (!isConnected())
        return DataPath + tr(" (not connected)");
    if (IsLocalData())
        return DataPath + tr(" (LOCAL)");
    return DataPath + QStringLiteral(" (%1)").arg(m_ops->database().hostName());
}

} // namespace wg
