/*
 * Brings a data location's tables up to CurrentDBRevision. runUpdate lists steps per table, each
 * tagged with a bound revision. updateTable points the shared maint object at the table and runs,
 * in order, each step whose bound is above the stored revision, using second for any other table a
 * step reads or writes. Steps built by eachRecord, eachRecordWith and onOptionsRecord edit through
 * applyToCurrent with assign and fill, so a record is posted only when a value really changes.
 * stampRevision writes the new revision last; ReadDBRevision supplies the stored one.
 */
#include "revisionupdate.h"

#include "flightnumbers.h"
#include "perdiemsummary.h"
#include "datacore/logentrycalc.h"
#include "datacore/paths.h"
#include "datacore/recordkey.h"
#include "datacore/timecalc.h"
#include "platform/db/expression.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/os/profile.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace wg {

namespace {

using db::Table;

RevisionProgressHook& progressHook()
{
    // Function-local static, empty until SetRevisionProgressHook sets it; report sends nothing
    // while it is empty.
    static RevisionProgressHook hook;
    return hook;
}

void report(const QString& text)
{
    if (progressHook())
        progressHook()(text);
}

// The update runs on the user-interface thread: keep the windows painted between records,
// but take no user input while the data is half updated.
void pumpMessages()
{
    // Without an application instance there is no event loop to pump, so the call is skipped.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// "Set": written unless it holds the value already, so unchanged records are not rewritten.
void assign(db::Field* f, const QVariant& value)
{
    // The value is compared in the field's normalized form, so writing what the field already
    // holds leaves the record unmodified.
    const QVariant normalized = f->normalized(value);
    if (f->value() != normalized)
        f->setValue(normalized);
}
void assign(Table& t, QLatin1StringView name, const QVariant& value) { assign(t.field(name), value); }

// "Fill": only an empty field takes the value.
void fill(db::Field* f, const QVariant& value)
{
    // A field that already holds a value keeps it, so running the step a second time changes
    // nothing.
    if (f->isNull())
        assign(f, value);
}
void fill(Table& t, QLatin1StringView name, const QVariant& value) { fill(t.field(name), value); }

// A null moment becomes a null variant, so fill leaves an empty field empty.
QVariant momentValue(TDateTime moment) { return moment.isNull() ? QVariant() : QVariant(moment.toQt()); }

// The two exclusive table objects of the update: the table being updated, and a second
// one for the steps that read or write another table alongside.
class UpdateTables {
public:
    explicit UpdateTables(db::Connection& connection)
    {
        // Both table objects share the connection and open their tables exclusively.
        for (Table* t : {&maint, &second}) {
            t->setConnection(&connection);
            t->setExclusive(true);
        }
        // On maint, a duplicate key cancels that record's edit and answers Abort; any other post
        // error answers Fail.
        maint.events.onPostError.add(db::EventPhase::Rules, [](Table& t, const db::DbError& error) {
            if (error.code() != db::ErrorCode::DuplicateKey)
                return db::PostErrorAction::Fail;
            t.cancel();
            return db::PostErrorAction::Abort;
        });
        second.events.afterInsert.add(db::EventPhase::Rules, [](Table& t) {
            // Acts only while second points at CHKRIDES: each appended check ride gets a new key
            // from NewRecordKey.
            if (db::normalizeTableName(t.tableName()) == tbl::CHKRIDES::TableName)
                t.field(tbl::CHKRIDES::ChkRide_No)->setValue(NewRecordKey());
        });
        // Only records posted through second get the time stamp; posts on maint do not.
        second.events.beforePost.add(db::EventPhase::Rules, [](Table& t) {
            // Every table that keeps a modification time names it alike.
            if (db::Field* modified = t.findField(tbl::FLTLEG::Modified))
                modified->setValue(UtcNow().toQt());
        });
    }

    // Re-points the object at another table, in that index order.
    static Table& point(Table& t, const QString& tableName, const QString& indexName = {})
    {
        // The filter is cleared because showLegsOf and sumAircraftTotals leave one on second, and
        // it must not carry over to the next table.
        t.close();
        t.setFiltered(false);
        t.setFilter({});
        t.setTableName(tableName);
        t.setIndexName(indexName);
        t.open();
        return t;
    }

    Table maint;
    Table second;
};

using RecordStep = std::function<void(Table&)>;

// Applies the step to the current record; writes it only when something changed.
void applyToCurrent(Table& t, const RecordStep& step)
{
    // Together with assign and fill, this keeps records whose values already match from being
    // posted, so second's Modified stamp fires only on a real change.
    t.edit();
    step(t);
    if (t.isModified())
        t.post();
    else
        t.cancel();
}

// Every record of the view, first to last.
void forEachRecord(Table& t, const RecordStep& step)
{
    for (t.first(); !t.eof(); t.next()) {
        applyToCurrent(t, step);
        // Events are pumped after each record, never in the middle of a step.
        pumpMessages();
    }
}

// ---- steps shared by PILOTLOG and FLTLEG -------------------------------------------

// A field of both tables, which must spell it alike: named from both, so a change to
// either one is a compile error here.
consteval QLatin1StringView both(QLatin1StringView pilotLog, QLatin1StringView leg)
{
    // Because both is consteval, the throw makes the call not a constant expression, so differing
    // spellings stop the build; equal ones return the pilot log's name.
    auto text = [](QLatin1StringView name) { return std::string_view(name.data(), std::size_t(name.size())); };
    if (text(pilotLog) != text(leg))
        throw "the pilot log and the legs spell the field differently";
    return pilotLog;
}

namespace logleg {
using namespace tbl;
constexpr QLatin1StringView Out_TS = both(PILOTLOG::Out_TS, FLTLEG::Out_TS);
constexpr QLatin1StringView In_TS = both(PILOTLOG::In_TS, FLTLEG::In_TS);
constexpr QLatin1StringView Dep_SR = both(PILOTLOG::Dep_SR, FLTLEG::Dep_SR);
constexpr QLatin1StringView Dep_SS = both(PILOTLOG::Dep_SS, FLTLEG::Dep_SS);
constexpr QLatin1StringView Arr_SR = both(PILOTLOG::Arr_SR, FLTLEG::Arr_SR);
constexpr QLatin1StringView Arr_SS = both(PILOTLOG::Arr_SS, FLTLEG::Arr_SS);
constexpr QLatin1StringView Dep_Sunrise = both(PILOTLOG::Dep_Sunrise, FLTLEG::Dep_Sunrise);
constexpr QLatin1StringView Dep_Sunset = both(PILOTLOG::Dep_Sunset, FLTLEG::Dep_Sunset);
constexpr QLatin1StringView Arr_Sunrise = both(PILOTLOG::Arr_Sunrise, FLTLEG::Arr_Sunrise);
constexpr QLatin1StringView Arr_Sunset = both(PILOTLOG::Arr_Sunset, FLTLEG::Arr_Sunset);
constexpr QLatin1StringView Type_Of_Time = both(PILOTLOG::Type_Of_Time, FLTLEG::Type_Of_Time);
} // namespace logleg

// Sunrise and sunset as moments on the departure and arrival days.
void fillSunMoments(Table& t)
{
    // The days come from the out and in stamps and the times from the older time fields; e.g. a
    // departure day with a Dep_Sunrise of 06:12 gives that day at 06:12 in Dep_SR.
    const QDate outDay = t.field(logleg::Out_TS)->asDateTime().date();
    const QDate inDay = t.field(logleg::In_TS)->asDateTime().date();
    fill(t, logleg::Dep_SR, momentValue(TDateTime::fromParts(outDay, t.field(logleg::Dep_Sunrise)->asTime())));
    fill(t, logleg::Dep_SS, momentValue(TDateTime::fromParts(outDay, t.field(logleg::Dep_Sunset)->asTime())));
    fill(t, logleg::Arr_SR, momentValue(TDateTime::fromParts(inDay, t.field(logleg::Arr_Sunrise)->asTime())));
    fill(t, logleg::Arr_SS, momentValue(TDateTime::fromParts(inDay, t.field(logleg::Arr_Sunset)->asTime())));
}

// The commercial flag is "CFT" in the pilot log and "Cft" on a leg.
void fillTimeType(Table& t, QLatin1StringView commercialFlag)
{
    // Only an empty time type is set: "135" when the commercial flag is on, "NCT" otherwise.
    fill(t, logleg::Type_Of_Time, t.field(commercialFlag)->asBoolean() ? QStringLiteral("135") : QStringLiteral("NCT"));
}

// The approach type of one seat ("" for the pilot log, "C_", "F_", "A1_", "A2_" on a
// leg) from its counts: GPS, then VOR, NDB and ILS. A seat's fields on a leg are the
// pilot log's names behind the seat's prefix.
void fillApproachType(Table& t, const QString& seat)
{
    using namespace tbl::PILOTLOG;
    // A seat's field is named by the seat prefix followed by the pilot log's field name.
    auto count = [&](QLatin1StringView field) { return t.field(seat + field)->asInteger(); };
    QString type;
    // Precedence decides: a seat with one GPS and two ILS approaches gets "GPS". With no
    // approaches the type stays an empty string, and fill writes it only into an empty field.
    if (count(Apch_GPS) >= 1)
        type = QStringLiteral("GPS");
    else if (count(Apch_VOR) >= 1)
        type = QStringLiteral("VOR");
    else if (count(Apch_NDB) >= 1)
        type = QStringLiteral("NDB");
    else if (count(Apch_ILS) > 0)
        type = QStringLiteral("ILS");
    fill(t.field(seat + Apch_Type), type);
}

// The old "91" time type is now filed as "NCT".
void renameTimeType91(Table& t)
{
    // Only the exact text "91" is renamed; assign overwrites it even though the field is not
    // empty.
    if (t.field(logleg::Type_Of_Time)->asString() == QLatin1String("91"))
        assign(t, logleg::Type_Of_Time, QStringLiteral("NCT"));
}

void fillSeatFlags(Table& legs, std::initializer_list<QLatin1StringView> seatFlags)
{
    for (QLatin1StringView flag : seatFlags)
        fill(legs, flag, false);
}

// ---- AIRPORTS ------------------------------------------------------------------------

void fillAirportInternational(Table& airports)
{
    using namespace tbl::AIRPORTS;
    // An ID not starting with 'K' counts as international: "KJFK" gives false, "EGLL" true, and an
    // empty ID also true. Only an empty flag is filled.
    fill(airports, PD_International, !airports.field(ID)->asString().startsWith(QLatin1Char('K')));
}

// ---- PILOTS --------------------------------------------------------------------------

// The three checks that pilots used to carry in fields of their own.
void addOldCheckRides(Table& pilots, Table& rides)
{
    struct OldCheck {
        QLatin1StringView date;
        QLatin1StringView due;
        const char* description;
        int months;
    };
    using namespace tbl::PILOTS;
    static const OldCheck checks[] = {
        {F135297_Date, F135297_Due, "Instrument Check (297)", 6},
        {F135299_Date, F135299_Due, "Route Check (299)", 12},
        {F135297G_Date, F135297G_Due, "Autopilot Check (297-G)", 12},
    };
    // Only checks with a date produce a ride. Each ride gets the pilot number, the old date and
    // due date, and a validity of 6 or 12 months.
    for (const OldCheck& check : checks) {
        if (pilots.field(check.date)->isNull())
            continue;
        // Appended on second, whose afterInsert handler gives each new ride its key.
        rides.append();
        rides.field(tbl::CHKRIDES::Pilot_No)->setValue(pilots.field(Pilot_No)->value());
        rides.field(tbl::CHKRIDES::Check_Date)->setValue(pilots.field(check.date)->value());
        rides.field(tbl::CHKRIDES::Check_Due)->setValue(pilots.field(check.due)->value());
        rides.field(tbl::CHKRIDES::Description)->setValue(QString::fromLatin1(check.description));
        rides.field(tbl::CHKRIDES::Valid_Count)->setValue(check.months);
        rides.field(tbl::CHKRIDES::Valid_DM)->setValue(QStringLiteral("M"));
        rides.post();
    }
}

void convertOldCheckRides(UpdateTables& u)
{
    // Pilots are only read here, never edited; the rides go to CHKRIDES through second.
    Table& rides = UpdateTables::point(u.second, tbl::CHKRIDES::TableName);
    // Any check ride at all means the conversion happened already.
    if (!rides.isEmpty())
        return;
    for (u.maint.first(); !u.maint.eof(); u.maint.next()) {
        addOldCheckRides(u.maint, rides);
        pumpMessages();
    }
}

// Unlike the fill steps, this overwrites any stored limit with 10.
void setMax24Hours(Table& pilots) { assign(pilots, tbl::PILOTS::Max24H, 10); }

// ---- PILOTLOG ------------------------------------------------------------------------

void fillPilotLogTypes(Table& log)
{
    fillTimeType(log, tbl::PILOTLOG::CFT);
    // The pilot log has no seat prefix, so the approach fields are read under their plain names.
    fillApproachType(log, QString());
}

void fillTrainingFlight(Table& log) { fill(log, tbl::PILOTLOG::Training_Flight, false); }

void fillSeat(Table& log)
{
    fill(log, tbl::PILOTLOG::InitializationRecord, false);
    fill(log, tbl::PILOTLOG::Seat, QStringLiteral("PIC"));
}

// ---- RATINGS -------------------------------------------------------------------------

void recomputeRatingDue(Table& ratings)
{
    using namespace tbl::RATINGS;
    // The four newer check dates start from the older ones where empty: B and A1 from
    // Check_Date_1, A23 and A48 from Check_Date.
    fill(ratings, Check_Date_B, ratings.field(Check_Date_1)->value());
    fill(ratings, Check_Date_A1, ratings.field(Check_Date_1)->value());
    fill(ratings, Check_Date_A23, ratings.field(Check_Date)->value());
    fill(ratings, Check_Date_A48, ratings.field(Check_Date)->value());
    // An empty date counts as day zero, so any empty one leaves no due date.
    TDateTime earliest = TDateTime::fromDate(ratings.field(Check_Date_B)->asDate());
    for (QLatin1StringView name : {Check_Date_A1, Check_Date_A23, Check_Date_A48})
        earliest = std::min(earliest, TDateTime::fromDate(ratings.field(name)->asDate()));
    TDateTime due;
    // With all four dates present, the due date is the validity added to the earliest. Otherwise
    // Check_Due is cleared, since assign overwrites it either way.
    if (earliest.value() > 0)
        due = AddValidity(ratings.field(Valid_DM)->asString(), ratings.field(Valid_Count)->asInteger(), 1, 31, earliest);
    assign(ratings, Check_Due, due.isNull() ? QVariant() : QVariant(due.date()));
}

// ---- SHIFTLOG ------------------------------------------------------------------------

void fillTypeOfDuty(Table& shifts)
{
    // Sets "TR" for a training shift and "FL" otherwise, only where the duty type is empty.
    fill(shifts, tbl::SHIFTLOG::Type_Of_Duty,
         shifts.field(tbl::SHIFTLOG::Training)->asBoolean() ? QStringLiteral("TR") : QStringLiteral("FL"));
}

// ---- OPTIONS -------------------------------------------------------------------------

void fillDutyLimits(Table& options)
{
    // Defaults go in only where the options record has no value; the other option steps work the
    // same way.
    fill(options, tbl::OPTIONS::MaxDuty, 14);
    fill(options, tbl::OPTIONS::MaxBlock, 10);
}

void fillPeriodLimits(Table& options)
{
    using namespace tbl::OPTIONS;
    // Each pair is a field and its default hours, e.g. Max7D gets 34 when empty.
    const std::pair<QLatin1StringView, int> limits[] = {{Max7D, 34}, {Max30D, 120}, {Max90D, 500}, {Max365D, 1200},
                                                        {MaxM, 120}, {MaxCQ, 500},  {Max2Q, 800},  {MaxYR, 1200}};
    for (const auto& [name, hours] : limits)
        fill(options, name, hours);
}

void fillRestLimits(Table& options)
{
    fill(options, tbl::OPTIONS::MinRest, 13);
    fill(options, tbl::OPTIONS::BlockPct, 80);
}

void fillMinRestHours(Table& options) { fill(options, tbl::OPTIONS::MinRestHrs, 10); }

// ---- FLTLEG --------------------------------------------------------------------------

void fillLegTypes(Table& legs)
{
    fillTimeType(legs, tbl::FLTLEG::Cft);
    for (const QString& seat : LegSeatPrefixes())
        fillApproachType(legs, seat);
}

// To whole cents, a half going to the even cent.
double roundToCents(double amount)
{
    double cents = amount * 100.0;
    // The quotient of two decimal amounts lands a hair off an exact half.
    const double half = std::floor(cents) + 0.5;
    // Within a relative 1e-9 of a half, cents are treated as exactly half. Example: 2.345 times
    // 100 lands just under 234.5 and snaps to 234.5; whole 234 is even, so the result is 2.34. For
    // 2.355, whole 235 is odd, so the result is 2.36.
    if (std::fabs(cents - half) < 1e-9 * std::max(1.0, std::fabs(cents)))
        cents = half;
    const double whole = std::floor(cents);
    const double fraction = cents - whole;
    double rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        rounded = whole + 1.0;
    return rounded / 100.0;
}

void recomputeFuelPrice(Table& legs)
{
    const double purchased = legs.field(tbl::FLTLEG::Fuel_Purchased)->asFloat();
    const double cost = legs.field(tbl::FLTLEG::Fuel_Cost)->asFloat();
    // The price is cost over quantity, cleared when either is zero or below; e.g. a cost of 10.00
    // for 3 units gives 3.33.
    assign(legs, tbl::FLTLEG::Fuel_Price, purchased > 0 && cost > 0 ? QVariant(roundToCents(cost / purchased)) : QVariant());
}

struct AirportFacts {
    bool found = false;
    bool international = false;
    HighCostSeasons seasons;
};

AirportFacts lookUpAirport(Table& airports, const QString& id)
{
    AirportFacts facts;
    // An empty ID, or no match on second's current index (pointed at Tag_ByID), leaves found
    // false.
    if (id.isEmpty() || !airports.findKey({id}))
        return facts;
    facts.found = true;
    using namespace tbl::AIRPORTS;
    facts.international = airports.field(PD_International)->asBoolean();
    // Two high-cost seasons, each a start and an end from the airport record, passed on to
    // OvernightRate.
    facts.seasons = {airports.field(PD_HC1_Start)->asInteger(), airports.field(PD_HC1_End)->asInteger(),
                     airports.field(PD_HC2_Start)->asInteger(), airports.field(PD_HC2_End)->asInteger()};
    return facts;
}

void fillLegPerDiem(Table& legs, Table& airports)
{
    using namespace tbl::FLTLEG;
    // Empty training flags of the four seats become false.
    fillSeatFlags(legs, {C_Training, F_Training, A1_Training, A2_Training});
    const AirportFacts departure = lookUpAirport(airports, legs.field(From)->asString());
    const AirportFacts arrival = lookUpAirport(airports, legs.field(To)->asString());
    if (departure.found) {
        // An empty departure date has no month, so no season.
        const QDate departed = legs.field(Dep_Date)->asDate();
        // Only a known departure sets a rate, and only where none is stored; without a departure
        // date the month passed is 0.
        fill(legs, PD_Ov_Rate,
             OvernightRate(departure.international, departure.seasons, departed.isValid() ? departed.month() : 0,
                           kHighCostOvernightRate, kStandardOvernightRate));
    }
    if (arrival.found)
        assign(legs, PD_Intl_Leg, (departure.found && departure.international) || arrival.international);
}

void fillNotFlying(Table& legs)
{
    using namespace tbl::FLTLEG;
    fillSeatFlags(legs, {C_NotFlying, F_NotFlying, A1_NotFlying, A2_NotFlying});
}

// Each seat's on and off times start as the leg's own.
void copyLegTimesToSeats(Table& legs)
{
    // Overwrites each seat's on and off dates and times with the leg's own on every run of this
    // step.
    for (const QString& seat : LegSeatPrefixes())
        for (QLatin1StringView name : {tbl::FLTLEG::On_Time, tbl::FLTLEG::Off_Time, tbl::FLTLEG::On_Date,
                                       tbl::FLTLEG::Off_Date})
            assign(legs.field(seat + name), legs.field(name)->value());
}

// ---- FLTSQK --------------------------------------------------------------------------

void markSquawkPosted(Table& squawks, Table& flights)
{
    const QString logNo = squawks.field(tbl::FLTSQK::Log_No)->asString();
    // Posted becomes true only for a non-empty log number whose flight is found on the primary tag
    // and is closed; otherwise it is set false.
    assign(squawks, tbl::FLTSQK::Posted,
           !logNo.isEmpty() && flights.findKey({logNo}) && flights.field(tbl::FLIGHT::Closed)->asBoolean());
}

// ---- FLIGHT --------------------------------------------------------------------------

void setSequenceFromLogNumber(Table& flights)
{
    bool whole = false;
    // Example: "  42 " gives 42, while "42A" is not a whole number and gives 0.
    const int number = flights.field(tbl::FLIGHT::Log_No)->asString().trimmed().toInt(&whole);
    assign(flights, tbl::FLIGHT::Seq_No, whole ? number : 0);
}

void fillFlightNumber(Table& flights)
{
    // Writes Seq_No as text, only where Flight_No is empty.
    fill(flights, tbl::FLIGHT::Flight_No, flights.field(tbl::FLIGHT::Seq_No)->asString());
}

void renumberFlights(UpdateTables& u)
{
    forEachRecord(u.maint, fillFlightNumber);
    // RenumberFlights works on maint and is handed pumpMessages.
    RenumberFlights(u.maint, pumpMessages);
}

void showLegsOf(Table& flights, Table& legs)
{
    // The filter stays on second until the next call or until point reopens the table.
    legs.setFilter(db::filterEquals(tbl::FLTLEG::Log_No, flights.field(tbl::FLIGHT::Log_No)->asString()));
    legs.setFiltered(true);
}

void writePerDiemSummary(Table& flights, Table& legs)
{
    showLegsOf(flights, legs);
    // Today's local date becomes the trip date only for a flight with no legs.
    const PerDiemSummary s = SummarizeLegs(legs, os::Clock::nowLocal().date());
    using namespace tbl::FLIGHT;
    assign(flights, Trip_Date, s.tripDate);
    assign(flights, Route, s.route);
    assign(flights, PD_Dom_Hrs, s.domesticHours);
    assign(flights, PD_Intl_Hrs, s.internationalHours);
    // The rates written are the constants, the same on every flight.
    assign(flights, PD_Dom_Rate, kDomesticHourRate);
    assign(flights, PD_Intl_Rate, kInternationalHourRate);
    assign(flights, PD_Tot_Pay, s.pay());
    assign(flights, PD_Tot_Ov, s.totalOvernight);
}

void setCustomerNumber(Table& flights, Table& legs)
{
    // The customer number is the trimmed, upper-case name and is written even when empty; legs are
    // touched only for a non-empty one.
    const QString customer = flights.field(tbl::FLIGHT::Customer_Name)->asString().trimmed().toUpper();
    assign(flights, tbl::FLIGHT::Customer_No, customer);
    if (customer.isEmpty())
        return;
    showLegsOf(flights, legs);
    // Legs are edited through second, so posted ones get the Modified stamp from its beforePost
    // handler; a leg that already has a customer number keeps it.
    forEachRecord(legs, [&](Table& leg) { fill(leg, tbl::FLTLEG::Customer_No, customer); });
}

// ---- AIRCRAFT and ACFTINSP -----------------------------------------------------------

void sumAircraftTotals(Table& aircraft, Table& log)
{
    // The aircraft keeps its totals under the aircraft log's own field names.
    using namespace tbl::ACFTLOG;
    static const QLatin1StringView totals[] = {AF_Hrs,    AF_Ldgs, E1_Hrs,    E1_Cycles, E2_Hrs,
                                               E2_Cycles, E3_Hrs,  E3_Cycles, E4_Hrs,    E4_Cycles};
    log.setFilter(db::filterEquals(Acft_No, aircraft.field(tbl::AIRCRAFT::Acft_No)->asString()));
    log.setFiltered(true);
    // Sums start at zero, so an aircraft without log entries gets zero totals.
    double sums[std::size(totals)] = {};
    for (log.first(); !log.eof(); log.next())
        for (std::size_t i = 0; i < std::size(totals); ++i)
            sums[i] += log.field(totals[i])->asFloat();
    for (std::size_t i = 0; i < std::size(totals); ++i)
        assign(aircraft, totals[i], sums[i]);
}

void setComponentFlag(Table& inspections)
{
    using namespace tbl::ACFTINSP;
    // Every action other than "ISP" marks a component, an empty action included.
    assign(inspections, Component, inspections.field(Action)->asString() != QLatin1String("ISP"));
}

// ---- the update ----------------------------------------------------------------------

struct Step {
    int bound; // runs for data below this revision
    std::function<void(UpdateTables&)> run;
};

Step eachRecord(int bound, void (*step)(Table&))
{
    return {bound, [step](UpdateTables& u) { forEachRecord(u.maint, step); }};
}

// Each record, with a second table in the given order alongside.
Step eachRecordWith(int bound, QLatin1StringView tableName, QLatin1StringView indexName, void (*step)(Table&, Table&))
{
    return {bound, [=](UpdateTables& u) {
                // second is pointed once per step, then shared by every record's call.
                Table& other = UpdateTables::point(u.second, tableName, indexName);
                forEachRecord(u.maint, [&](Table& t) { step(t, other); });
            }};
}

// The options live in the first record; an empty table keeps running on the defaults.
Step onOptionsRecord(int bound, void (*step)(Table&))
{
    return {bound, [step](UpdateTables& u) {
                // Only the first record is stepped; later records are left as they are.
                u.maint.first();
                if (!u.maint.eof())
                    applyToCurrent(u.maint, step);
            }};
}

void updateTable(UpdateTables& u, QLatin1StringView tableName, int revision, const std::vector<Step>& steps)
{
    report(QCoreApplication::translate("RevisionUpdate", "... -- updating %1.ADT").arg(tableName));
    UpdateTables::point(u.maint, tableName);
    // Steps run in listed order. With a stored revision of 13, every step with a bound of 14 or
    // more runs and the rest are skipped.
    for (const Step& step : steps)
        if (revision < step.bound)
            step.run(u);
    // Both objects are closed, so the next table's point starts from closed objects.
    u.maint.close();
    u.second.close();
}

void stampRevision(UpdateTables& u)
{
    // Runs only after every table step. A throw earlier leaves the old revision stored, so the
    // next run repeats the pending steps.
    Table& rev = UpdateTables::point(u.maint, tbl::REV::TableName);
    rev.first();
    // An empty REV gets its first record here.
    if (rev.eof())
        rev.append();
    else
        rev.edit();
    rev.field(tbl::REV::DBVersion)->setValue(CurrentDBRevision);
    rev.post();
    rev.close();
}

void runUpdate(UpdateTables& u, int r)
{
    using namespace tbl;
    // Table order matters: AIRPORTS gets PD_International before fillLegPerDiem reads it. FLTLEG's
    // international flags and overnight rates are in place before FLIGHT's summary step reads
    // them.
    updateTable(u, AIRPORTS::TableName, r, {eachRecord(14, fillAirportInternational)});
    updateTable(u, PILOTS::TableName, r, {{9, convertOldCheckRides}, eachRecord(10, setMax24Hours)});
    updateTable(u, PILOTLOG::TableName, r,
                {eachRecord(7, fillSunMoments), eachRecord(12, fillPilotLogTypes), eachRecord(14, fillTrainingFlight),
                 eachRecord(16, renameTimeType91), eachRecord(18, fillSeat)});
    updateTable(u, RATINGS::TableName, r, {eachRecord(5, recomputeRatingDue)});
    updateTable(u, SHIFTLOG::TableName, r, {eachRecord(14, fillTypeOfDuty)});
    updateTable(u, OPTIONS::TableName, r,
                {onOptionsRecord(8, fillDutyLimits), onOptionsRecord(9, fillPeriodLimits), onOptionsRecord(10, fillRestLimits),
                 onOptionsRecord(11, fillMinRestHours)});
    updateTable(u, FLTLEG::TableName, r,
                {eachRecord(7, fillSunMoments), eachRecord(12, fillLegTypes), eachRecord(13, recomputeFuelPrice),
                 eachRecordWith(14, AIRPORTS::TableName, AIRPORTS::Tag_ByID, fillLegPerDiem), eachRecord(15, fillNotFlying),
                 eachRecord(16, renameTimeType91), eachRecord(17, copyLegTimesToSeats)});
    updateTable(u, FLTSQK::TableName, r,
                {eachRecordWith(18, FLIGHT::TableName, FLIGHT::Tag_PRIMARY, markSquawkPosted)});
    updateTable(u, FLIGHT::TableName, r,
                {eachRecord(4, setSequenceFromLogNumber), {7, renumberFlights},
                 eachRecordWith(14, FLTLEG::TableName, FLTLEG::Tag_BYLOGLEG, writePerDiemSummary),
                 eachRecordWith(19, FLTLEG::TableName, FLTLEG::Tag_BYLOGLEG, setCustomerNumber)});
    updateTable(u, AIRCRAFT::TableName, r,
                {eachRecordWith(10, ACFTLOG::TableName, ACFTLOG::Tag_ByAcft_No, sumAircraftTotals)});
    updateTable(u, ACFTINSP::TableName, r, {eachRecord(10, setComponentFlag)});
    stampRevision(u);
}

} // namespace

NewerDatabaseRevision::NewerDatabaseRevision(int revision)
    : std::runtime_error(QCoreApplication::translate("RevisionUpdate",
                                                     "The data is at revision %1, newer than this program's %2.")
                             .arg(revision)
                             .arg(CurrentDBRevision)
                             .toStdString())
    , m_revision(revision)
{
}

void SetRevisionProgressHook(RevisionProgressHook hook) { progressHook() = std::move(hook); }

int ReadDBRevision(db::Connection& connection, const QString& dataLocation)
{
    Table rev(&connection, tbl::REV::TableName);
    try {
        // Returns -1 when REV cannot be opened.
        rev.open();
    } catch (const db::DbError&) {
        return -1;
    }
    rev.first();
    if (rev.eof()) {
        // Older data kept its revision in DB.ini; a server has no data folder, so no file.
        int stored = 0;
        // For a local folder the revision comes from DB.ini's System/DBVersion. It is 0 when that
        // entry is missing and for a server location.
        if (!dataLocation.isEmpty() && IsLocalPath(dataLocation))
            stored = os::profile::readInt(QDir(dataLocation).filePath(QStringLiteral("DB.ini")), QStringLiteral("System"),
                                          QStringLiteral("DBVersion"), 0);
        // The revision found is written as REV's first record, so later reads come from the table.
        rev.append();
        rev.field(tbl::REV::DBVersion)->setValue(stored);
        rev.post();
        rev.first();
    }
    return rev.field(tbl::REV::DBVersion)->asInteger();
}

void RevisionUpdate(db::Connection& connection, const QString& dataLocation, int storedRevision)
{
    Q_UNUSED(dataLocation); // the connection reaches the same data
    // Data newer than the program is refused before anything changes. An equal revision still
    // runs, but only steps bounded above it run, and the stamp is rewritten.
    if (storedRevision > CurrentDBRevision)
        throw NewerDatabaseRevision(storedRevision);
    report(QCoreApplication::translate("RevisionUpdate", "...Updating from revision %1 to %2")
               .arg(storedRevision)
               .arg(CurrentDBRevision));
    // Exclusive table objects for the whole update, released when it returns or throws.
    UpdateTables tables(connection);
    runUpdate(tables, storedRevision);
}

void SumAircraftLog(db::Connection& connection)
{
    // Recomputes every aircraft's totals outside the revision update, on its own table objects,
    // reading the log in aircraft-number order; only aircraft whose totals changed are posted.
    Table aircraft(&connection, tbl::AIRCRAFT::TableName);
    Table log(&connection, tbl::ACFTLOG::TableName);
    log.setIndexName(tbl::ACFTLOG::Tag_ByAcft_No);
    aircraft.open();
    log.open();
    forEachRecord(aircraft, [&](Table& a) { sumAircraftTotals(a, log); });
}

} // namespace wg
