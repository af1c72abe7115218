/*
 * Installs the flight table's rules and the closed-flight guard on it and its three detail tables.
 * These are event handlers added in the Rules phase: numbering on insert, key changes carried to
 * dependent tables, refusing duplicate keys, the VOR flag and customer field reactions, aircraft
 * lookup fields and per diem calculated fields. Both the guards and the cascade delete read the
 * data module's Closing and CodeUpdate flags: with either set, the closed checks let writes
 * through. FlightRules is parented to the data module and holds it by reference.
 */
#include "flightrules.h"

#include "flightposting.h"
#include "datacore/cascade.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <string_view>

namespace wg {

using namespace tbl;
using namespace tbl::FLIGHT;

namespace {
// The aircraft's figures shown with a flight: lookup name, type and aircraft field.
struct AircraftLookup {
    // The lookup field's name as added to the flight table.
    const char* name;
    db::FieldType type;
    // The character width; it is 0 for the numeric types, which have no width.
    int size;
    // The aircraft column that the lookup shows, matched through the flight's Acft_No.
    QLatin1StringView field;
};
const AircraftLookup kAircraftLookups[] = {
    {"Acft_ID", db::FieldType::Character, 12, AIRCRAFT::Acft_ID},
    {"Acft_Category", db::FieldType::Character, 3, AIRCRAFT::Category},
    {"Acft_Class", db::FieldType::Character, 3, AIRCRAFT::Class},
    {"Acft_Type", db::FieldType::Character, 20, AIRCRAFT::Acft_Type},
    {"Acft_No_Engines", db::FieldType::ShortInt, 0, AIRCRAFT::No_Engines},
    {"Acft_Req_Crew", db::FieldType::ShortInt, 0, AIRCRAFT::Req_Crew},
    {"Acft_AF_Hrs", db::FieldType::Double, 0, AIRCRAFT::AF_Hrs},
    {"Acft_Hobbs", db::FieldType::Double, 0, AIRCRAFT::Hobbs_Hrs},
    {"Acft_MaxTOGW", db::FieldType::Double, 0, AIRCRAFT::MATOGW},
};

// These are the VOR fields cleared together when the VOR flag is cleared. VC_Flag itself is not
// among them, so clearing the flag does not recurse.
const QLatin1StringView kVorFields[] = {VC_Date, VC_Facility, VC_Frequency, VC_Nav1, VC_Nav2, VC_Brng_Err};
// The customer fields copied from the customer table into the flight. Each has the same name in
// both tables.
const QLatin1StringView kCustomerFields[] = {CUSTOMERS::Customer_Name, CUSTOMERS::Phone_1, CUSTOMERS::Phone_2,
                                             CUSTOMERS::Billing, CUSTOMERS::Contact};

// A constexpr view of a field name, used only to compare names at compile time.
constexpr std::string_view spelt(QLatin1StringView name) { return {name.data(), std::size_t(name.size())}; }
// A detail names its flight in a field spelt alike in each detail table.
static_assert(spelt(FLTLEG::Log_No) == spelt(FLTSQK::Log_No) && spelt(PASSENGER::Log_No) == spelt(FLTLEG::Log_No));

// The four flight tables each refuse changes while their flight is closed: as shown when the
// change begins, and for the details as stored when it is written.
void guardClosed(TdmOps& ops, db::Table& table, bool detail, const QObject* context)
{
    // This check reads the flight as currently shown, even when the record being changed is a
    // detail.
    const auto check = [&ops](db::Table&) { tblFltLogCloseCheck(ops); };
    table.events.beforeDelete.add(db::EventPhase::Rules, check, context);
    table.events.beforeEdit.add(db::EventPhase::Rules, check, context);
    if (!detail)
        return;
    // The detail write then runs in a transaction, so the hold taken by RequireOpenStoredFlight
    // lasts until that write commits.
    table.setWritesInTransaction(true);
    const auto stored = [&ops](db::Table& t, bool deleting) {
        // A close, a reopen or a bulk code update writes details of a closed flight on purpose, so
        // the stored check is skipped. The flight number is read through FLTLEG::Log_No, which the
        // static_assert above allows for every detail table.
        if (!ops.Closing && !ops.CodeUpdate)
            RequireOpenStoredFlight(*t.connection(), t.field(FLTLEG::Log_No)->asString(), deleting);
    };
    table.events.beforePost.add(db::EventPhase::Rules, [stored](db::Table& t) { stored(t, false); }, context);
    table.events.beforeDelete.add(db::EventPhase::Rules, [stored](db::Table& t) { stored(t, true); }, context);
}

// A null hours or rate counts as zero, so a missing figure gives zero pay instead of a null
// product.
double orZero(const db::Field* f) { return f->isNull() ? 0.0 : f->asFloat(); }
} // namespace

void tblFltLogCloseCheck(const TdmOps& ops)
{
    // A close, reopen or bulk code update passes without a check.
    if (ops.Closing || ops.CodeUpdate)
        return;
    const db::Table& flights = ops.table(QStringLiteral("tblFltLog"));
    // An inactive or empty flight table yields no field, so nothing is refused when there is no
    // current flight.
    const db::Field* closed = flights.isActive() && !flights.isEmpty() ? flights.findField(Closed) : nullptr;
    if (closed && closed->asBoolean())
        throw db::RuleError(QCoreApplication::translate("FlightRules", "Altering of closed Flight Logs is not permitted."));
}

FlightRules::FlightRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& flights = ops.table(QStringLiteral("tblFltLog"));
    // Every new flight gets a fresh key, with the VOR check marked as not performed.
    flights.events.afterInsert.add(db::EventPhase::Rules, [](db::Table& t) {
        t.field(Log_No)->setValue(NewRecordKey());
        t.field(VC_Flag)->setValue(false);
    }, this);
    // The first handler carries the number change while the flight posts, passing the closed mark
    // as it stands in that record. The second refreshes the open detail tables so they follow the
    // new number.
    FollowKeyChanges(
        flights, Log_No,
        [this](const QString& oldNumber, const QString& newNumber) {
            tblFltLogChangeKey(oldNumber, newNumber, m_ops.table(QStringLiteral("tblFltLog")).field(Closed)->asBoolean());
        },
        [this](const QString&, const QString&) { m_ops.RefreshOpen({"tblFltLeg", "tblFltSqk", "tblPassenger"}); },
        this);
    // A post with a Log_No that another flight already uses is refused with this message.
    RefuseDuplicateKeys(flights, tr("Flight No already in use."), this);
    guardClosed(ops, flights, false, this);
    // The edit began from the flight as shown; it goes on only from an open flight as stored.
    flights.events.afterEdit.add(db::EventPhase::Rules, [this](db::Table& t) {
        if (!m_ops.Closing && !m_ops.CodeUpdate && t.field(Closed)->asBoolean()) {
            t.cancel();
            tblFltLogCloseCheck(m_ops);
        }
    }, this);
    // The detail tables get both the shown-flight check and the stored-flight check.
    for (const char* detail : {"tblFltLeg", "tblFltSqk", "tblPassenger"})
        guardClosed(ops, ops.table(QString::fromLatin1(detail)), true, this);

    // Setting the flag fills an empty test date with today, but a date already entered is kept.
    // Clearing the flag blanks every VOR field, the date included.
    flights.field(VC_Flag)->onChange = [](db::Field& flag) {
        db::Table& t = flag.table();
        if (flag.asBoolean()) {
            if (t.field(VC_Date)->isNull())
                t.field(VC_Date)->setValue(os::Clock::nowLocal().date());
        } else {
            for (QLatin1StringView name : kVorFields)
                t.field(name)->clear();
        }
    };
    // Any change of the flight's customer number copies the customer and rewrites every open leg.
    flights.field(Customer_No)->onChange = [this](db::Field&) { customerChanged(); };

    db::Table& aircraft = ops.table(QStringLiteral("tblFltAcft"));
    // Each lookup shows an aircraft column on the flight row, found by matching the flight's
    // Acft_No against the aircraft's Acft_No.
    for (const AircraftLookup& lookup : kAircraftLookups)
        flights.addLookupField(QString::fromLatin1(lookup.name), lookup.type, lookup.size, Acft_No, &aircraft,
                               AIRCRAFT::Acft_No, lookup.field);
    // The aircraft table is opened with the flights and the flights are then refreshed, so the
    // lookup fields resolve on the first rows shown.
    flights.events.afterOpen.add(db::EventPhase::Rules, [&aircraft](db::Table& t) {
        aircraft.open();
        t.refresh();
    }, this);
    for (const char* name : {"PD_Dom_Pay", "PD_Intl_Pay", "PD_Total"})
        flights.addCalculatedField(QString::fromLatin1(name), db::FieldType::CurDouble);
    // For example, 3.5 domestic hours at a rate of 40 give PD_Dom_Pay 140. PD_Total adds overnight
    // allowance, hourly pay and flat trip pay, each counted as 0 when null.
    flights.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        t.field(QStringLiteral("PD_Dom_Pay"))->setValue(orZero(t.field(PD_Dom_Hrs)) * orZero(t.field(PD_Dom_Rate)));
        t.field(QStringLiteral("PD_Intl_Pay"))->setValue(orZero(t.field(PD_Intl_Hrs)) * orZero(t.field(PD_Intl_Rate)));
        t.field(QStringLiteral("PD_Total"))
            ->setValue(orZero(t.field(PD_Tot_Ov)) + orZero(t.field(PD_Tot_Pay)) + orZero(t.field(PD_Day_Pay)));
    }, this);
}

void FlightRules::customerChanged()
{
    db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    // A blank number copies nothing from the customers table, but the legs are still set to the
    // blank number below.
    const QString number = flights.field(Customer_No)->asString().trimmed();
    {
        // A private customers table is used, so the shared tables keep their position. It lives
        // only for this block.
        db::Table customers(m_ops.adcOps(), CUSTOMERS::TableName);
        customers.open();
        if (!number.isEmpty() && customers.locate(CUSTOMERS::Customer_No, number))
            for (QLatin1StringView name : kCustomerFields)
                flights.field(name)->setValue(customers.field(name)->value());
    }
    // The legs are rewritten only while the leg table is open; otherwise only the flight changes.
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    if (!legs.isActive())
        return;
    BusyCursor busy;
    // Controls stay detached during the loop, and the guard reattaches them on every exit.
    legs.disableControls();
    const auto restore = qScopeGuard([&legs] { legs.enableControls(); });
    // Each leg is posted as it is rewritten. On a failure the pending edit is cancelled and the
    // error is passed on, and the legs posted before it keep the new number.
    try {
        for (legs.first(); !legs.eof(); legs.next()) {
            legs.edit();
            legs.field(FLTLEG::Customer_No)->setValue(number);
            legs.post();
        }
    } catch (...) {
        if (legs.isEditing())
            legs.cancel();
        throw;
    }
}

void FlightRules::tblFltLogChangeKey(const QString& oldNumber, const QString& newNumber, bool closed)
{
    BusyCursor busy;
    db::Connection& connection = *m_ops.adcOps();
    // No leg, squawk or passenger is written under either number meanwhile, nor is the flight closed.
    HoldFlight(connection, oldNumber);
    HoldFlight(connection, newNumber);
    struct Holder {
        QLatin1StringView table;
        QLatin1StringView field;
    };
    // An open flight's number lives only in its passengers, legs and squawks.
    QList<Holder> holders{{PASSENGER::TableName, PASSENGER::Log_No},
                          {FLTLEG::TableName, FLTLEG::Log_No},
                          {FLTSQK::TableName, FLTSQK::Log_No}};
    // A closed flight has also posted under its number to the duty, pilot log, aircraft log,
    // aircraft squawk and per diem tables, so those follow the new number too.
    if (closed)
        holders << Holder{SHIFTLOG::TableName, SHIFTLOG::FltLog_No} << Holder{PILOTLOG::TableName, PILOTLOG::FltLog_No}
                << Holder{ACFTLOG::TableName, ACFTLOG::FltLog_No} << Holder{SQUAWK::TableName, SQUAWK::Log_No}
                // Per diem postings too, or a later reopen could not void them.
                << Holder{PDLOG::TableName, PDLOG::Log_No};
    // Each dependent table is opened on the connection, filtered to rows holding the old number,
    // and those rows get the new number.
    for (const Holder& holder : holders) {
        db::Table t;
        OpenCascadeTable(t, connection, holder.table, db::filterEquals(holder.field, oldNumber), true);
        ReplaceKeyInTable(t, holder.field, newNumber);
    }
}

bool FlightRules::tblFltLogCascadeDelete()
{
    // A closed current flight is refused before anything is erased.
    tblFltLogCloseCheck(m_ops);
    // With CodeUpdate set, the details' own closed checks pass while the cascade erases them. The
    // guard restores the earlier value even when the cascade throws, for example false, then true,
    // then false again.
    const bool wasUpdating = std::exchange(m_ops.CodeUpdate, true);
    const auto restore = qScopeGuard([this, wasUpdating] { m_ops.CodeUpdate = wasUpdating; });
    return CascadeDelete(m_ops.table(QStringLiteral("tblFltLog")), Log_No,
                         {&m_ops.table(QStringLiteral("tblPassenger")), &m_ops.table(QStringLiteral("tblFltLeg")),
                          &m_ops.table(QStringLiteral("tblFltSqk"))},
                         {});
}

} // namespace wg
