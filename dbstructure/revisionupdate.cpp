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

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cmath>

namespace wg {

namespace {

using db::Table;

RevisionProgressHook& progressHook()
{
    static RevisionProgressHook hook;
    return hook;
}

void report(const QString& text)
{
    if (progressHook())
        progressHook()(text);
}

// The update runs on the user-interface thread: keep the window alive between records.
void pumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

db::Field* field(Table& t, const char* name) { return t.field(QString::fromLatin1(name)); }

// "Set": written unless it holds the value already, so unchanged records are not rewritten.
void assign(db::Field* f, const QVariant& value)
{
    const QVariant normalized = f->normalized(value);
    if (f->value() != normalized)
        f->setValue(normalized);
}
void assign(Table& t, const char* name, const QVariant& value) { assign(field(t, name), value); }

// "Fill": only an empty field takes the value.
void fill(db::Field* f, const QVariant& value)
{
    if (f->isNull())
        assign(f, value);
}
void fill(Table& t, const char* name, const QVariant& value) { fill(field(t, name), value); }

QVariant momentValue(TDateTime moment) { return moment.isNull() ? QVariant() : QVariant(moment.toQt()); }

// The two exclusive table objects of the update: the table being updated, and a second
// one for the steps that read or write another table alongside.
class UpdateTables {
public:
    explicit UpdateTables(db::Connection& connection)
    {
        for (Table* t : {&maint, &second}) {
            t->setConnection(&connection);
            t->setExclusive(true);
        }
        maint.events.onPostError.add(db::EventPhase::Rules, [](Table& t, const db::DbError& error) {
            if (error.code() != db::ErrorCode::DuplicateKey)
                return db::PostErrorAction::Fail;
            t.cancel();
            return db::PostErrorAction::Abort;
        });
        second.events.afterInsert.add(db::EventPhase::Rules, [](Table& t) {
            if (db::normalizeTableName(t.tableName()) == QLatin1String("CHKRIDES"))
                t.field(QStringLiteral("ChkRide_No"))->setValue(NewRecordKey());
        });
        second.events.beforePost.add(db::EventPhase::Rules, [](Table& t) {
            if (db::Field* modified = t.findField(QStringLiteral("Modified")))
                modified->setValue(UtcNow().toQt());
        });
    }

    // Re-points the object at another table, in that index order.
    static Table& point(Table& t, const QString& tableName, const QString& indexName = {})
    {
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
        pumpMessages();
    }
}

// ---- steps shared by PILOTLOG and FLTLEG -------------------------------------------

// Sunrise and sunset as moments on the departure and arrival days.
void fillSunMoments(Table& t)
{
    const QDate outDay = field(t, "Out_TS")->asDateTime().date();
    const QDate inDay = field(t, "In_TS")->asDateTime().date();
    fill(t, "Dep_SR", momentValue(TDateTime::fromParts(outDay, field(t, "Dep_Sunrise")->asTime())));
    fill(t, "Dep_SS", momentValue(TDateTime::fromParts(outDay, field(t, "Dep_Sunset")->asTime())));
    fill(t, "Arr_SR", momentValue(TDateTime::fromParts(inDay, field(t, "Arr_Sunrise")->asTime())));
    fill(t, "Arr_SS", momentValue(TDateTime::fromParts(inDay, field(t, "Arr_Sunset")->asTime())));
}

void fillTimeType(Table& t)
{
    fill(t, "Type_Of_Time", field(t, "CFT")->asBoolean() ? QStringLiteral("135") : QStringLiteral("NCT"));
}

// The approach type of one seat ("" for the pilot log, "C_", "F_", "A1_", "A2_" on a
// leg) from its counts: GPS, then VOR, NDB and ILS.
void fillApproachType(Table& t, const QString& seat)
{
    auto count = [&](const char* kind) { return t.field(seat + QStringLiteral("Apch_") + QLatin1String(kind))->asInteger(); };
    QString type;
    if (count("GPS") >= 1)
        type = QStringLiteral("GPS");
    else if (count("VOR") >= 1)
        type = QStringLiteral("VOR");
    else if (count("NDB") >= 1)
        type = QStringLiteral("NDB");
    else if (count("ILS") > 0)
        type = QStringLiteral("ILS");
    fill(t.field(seat + QStringLiteral("Apch_Type")), type);
}

// The old "91" time type is now filed as "NCT".
void renameTimeType91(Table& t)
{
    if (field(t, "Type_Of_Time")->asString() == QLatin1String("91"))
        assign(t, "Type_Of_Time", QStringLiteral("NCT"));
}

void fillSeatFlags(Table& t, const QString& flag)
{
    for (const QString& seat : LegSeatPrefixes())
        fill(t.field(seat + flag), false);
}

// ---- AIRPORTS ------------------------------------------------------------------------

void fillAirportInternational(Table& airports)
{
    fill(airports, "PD_International", !field(airports, "ID")->asString().startsWith(QLatin1Char('K')));
}

// ---- PILOTS --------------------------------------------------------------------------

// The three checks that pilots used to carry in fields of their own.
void addOldCheckRides(Table& pilots, Table& rides)
{
    struct OldCheck {
        const char* date;
        const char* due;
        const char* description;
        int months;
    };
    static const OldCheck checks[] = {
        {"F135297_Date", "F135297_Due", "Instrument Check (297)", 6},
        {"F135299_Date", "F135299_Due", "Route Check (299)", 12},
        {"F135297G_Date", "F135297G_Due", "Autopilot Check (297-G)", 12},
    };
    for (const OldCheck& check : checks) {
        if (field(pilots, check.date)->isNull())
            continue;
        rides.append();
        field(rides, "Pilot_No")->setValue(field(pilots, "Pilot_No")->value());
        field(rides, "Check_Date")->setValue(field(pilots, check.date)->value());
        field(rides, "Check_Due")->setValue(field(pilots, check.due)->value());
        field(rides, "Description")->setValue(QString::fromLatin1(check.description));
        field(rides, "Valid_Count")->setValue(check.months);
        field(rides, "Valid_DM")->setValue(QStringLiteral("M"));
        rides.post();
    }
}

void convertOldCheckRides(UpdateTables& u)
{
    Table& rides = UpdateTables::point(u.second, QStringLiteral("ChkRides"));
    // Any check ride at all means the conversion happened already.
    if (!rides.isEmpty())
        return;
    for (u.maint.first(); !u.maint.eof(); u.maint.next()) {
        addOldCheckRides(u.maint, rides);
        pumpMessages();
    }
}

void setMax24Hours(Table& pilots) { assign(pilots, "Max24H", 10); }

// ---- PILOTLOG ------------------------------------------------------------------------

void fillPilotLogTypes(Table& log)
{
    fillTimeType(log);
    fillApproachType(log, QString());
}

void fillTrainingFlight(Table& log) { fill(log, "Training_Flight", false); }

void fillSeat(Table& log)
{
    fill(log, "InitializationRecord", false);
    fill(log, "Seat", QStringLiteral("PIC"));
}

// ---- RATINGS -------------------------------------------------------------------------

void recomputeRatingDue(Table& ratings)
{
    fill(ratings, "Check_Date_B", field(ratings, "Check_Date_1")->value());
    fill(ratings, "Check_Date_A1", field(ratings, "Check_Date_1")->value());
    fill(ratings, "Check_Date_A23", field(ratings, "Check_Date")->value());
    fill(ratings, "Check_Date_A48", field(ratings, "Check_Date")->value());
    // An empty date counts as day zero, so any empty one leaves no due date.
    TDateTime earliest = TDateTime::fromDate(field(ratings, "Check_Date_B")->asDate());
    for (const char* name : {"Check_Date_A1", "Check_Date_A23", "Check_Date_A48"})
        earliest = std::min(earliest, TDateTime::fromDate(field(ratings, name)->asDate()));
    TDateTime due;
    if (earliest.value() > 0)
        due = AddValidity(field(ratings, "Valid_DM")->asString(), field(ratings, "Valid_Count")->asInteger(), 1, 31, earliest);
    assign(ratings, "Check_Due", due.isNull() ? QVariant() : QVariant(due.date()));
}

// ---- SHIFTLOG ------------------------------------------------------------------------

void fillTypeOfDuty(Table& shifts)
{
    fill(shifts, "Type_Of_Duty", field(shifts, "Training")->asBoolean() ? QStringLiteral("TR") : QStringLiteral("FL"));
}

// ---- OPTIONS -------------------------------------------------------------------------

void fillDutyLimits(Table& options)
{
    fill(options, "MaxDuty", 14);
    fill(options, "MaxBlock", 10);
}

void fillPeriodLimits(Table& options)
{
    const std::pair<const char*, int> limits[] = {{"Max7D", 34},   {"Max30D", 120}, {"Max90D", 500}, {"Max365D", 1200},
                                                  {"MaxM", 120},   {"MaxCQ", 500},  {"Max2Q", 800},  {"MaxYR", 1200}};
    for (const auto& [name, hours] : limits)
        fill(options, name, hours);
}

void fillRestLimits(Table& options)
{
    fill(options, "MinRest", 13);
    fill(options, "BlockPct", 80);
}

void fillMinRestHours(Table& options) { fill(options, "MinRestHrs", 10); }

// ---- FLTLEG --------------------------------------------------------------------------

void fillLegTypes(Table& legs)
{
    fillTimeType(legs);
    for (const QString& seat : LegSeatPrefixes())
        fillApproachType(legs, seat);
}

// To whole cents, a half going to the even cent.
double roundToCents(double amount)
{
    double cents = amount * 100.0;
    // The quotient of two decimal amounts lands a hair off an exact half.
    const double half = std::floor(cents) + 0.5;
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
    const double purchased = field(legs, "Fuel_Purchased")->asFloat();
    const double cost = field(legs, "Fuel_Cost")->asFloat();
    assign(legs, "Fuel_Price", purchased > 0 && cost > 0 ? QVariant(roundToCents(cost / purchased)) : QVariant());
}

struct AirportFacts {
    bool found = false;
    bool international = false;
    HighCostSeasons seasons;
};

AirportFacts lookUpAirport(Table& airports, const QString& id)
{
    AirportFacts facts;
    if (id.isEmpty() || !airports.findKey({id}))
        return facts;
    facts.found = true;
    facts.international = field(airports, "PD_International")->asBoolean();
    facts.seasons = {field(airports, "PD_HC1_Start")->asInteger(), field(airports, "PD_HC1_End")->asInteger(),
                     field(airports, "PD_HC2_Start")->asInteger(), field(airports, "PD_HC2_End")->asInteger()};
    return facts;
}

void fillLegPerDiem(Table& legs, Table& airports)
{
    fillSeatFlags(legs, QStringLiteral("Training"));
    const AirportFacts departure = lookUpAirport(airports, field(legs, "From")->asString());
    const AirportFacts arrival = lookUpAirport(airports, field(legs, "To")->asString());
    if (departure.found) {
        // An empty departure date has no month, so no season.
        const QDate departed = field(legs, "Dep_Date")->asDate();
        fill(legs, "PD_Ov_Rate",
             OvernightRate(departure.international, departure.seasons, departed.isValid() ? departed.month() : 0,
                           kHighCostOvernightRate, kStandardOvernightRate));
    }
    if (arrival.found)
        assign(legs, "PD_Intl_Leg", (departure.found && departure.international) || arrival.international);
}

void fillNotFlying(Table& legs) { fillSeatFlags(legs, QStringLiteral("NotFlying")); }

// Each seat's on and off times start as the leg's own.
void copyLegTimesToSeats(Table& legs)
{
    for (const QString& seat : LegSeatPrefixes())
        for (const QString& name : {QStringLiteral("On_Time"), QStringLiteral("Off_Time"), QStringLiteral("On_Date"),
                                    QStringLiteral("Off_Date")})
            assign(legs.field(seat + name), legs.field(name)->value());
}

// ---- FLTSQK --------------------------------------------------------------------------

void markSquawkPosted(Table& squawks, Table& flights)
{
    const QString logNo = field(squawks, "Log_No")->asString();
    assign(squawks, "Posted", !logNo.isEmpty() && flights.findKey({logNo}) && field(flights, "Closed")->asBoolean());
}

// ---- FLIGHT --------------------------------------------------------------------------

void setSequenceFromLogNumber(Table& flights)
{
    bool whole = false;
    const int number = field(flights, "Log_No")->asString().trimmed().toInt(&whole);
    assign(flights, "Seq_No", whole ? number : 0);
}

void fillFlightNumber(Table& flights) { fill(flights, "Flight_No", field(flights, "Seq_No")->asString()); }

void renumberFlights(UpdateTables& u)
{
    forEachRecord(u.maint, fillFlightNumber);
    RenumberFlights(u.maint, pumpMessages);
}

void showLegsOf(Table& flights, Table& legs)
{
    legs.setFilter(db::filterEquals(QStringLiteral("Log_No"), field(flights, "Log_No")->asString()));
    legs.setFiltered(true);
}

void writePerDiemSummary(Table& flights, Table& legs)
{
    showLegsOf(flights, legs);
    const PerDiemSummary s = SummarizeLegs(legs, os::Clock::nowLocal().date());
    assign(flights, "Trip_Date", s.tripDate);
    assign(flights, "Route", s.route);
    assign(flights, "PD_Dom_Hrs", s.domesticHours);
    assign(flights, "PD_Intl_Hrs", s.internationalHours);
    assign(flights, "PD_Dom_Rate", kDomesticHourRate);
    assign(flights, "PD_Intl_Rate", kInternationalHourRate);
    assign(flights, "PD_Tot_Pay", s.pay());
    assign(flights, "PD_Tot_Ov", s.totalOvernight);
}

void setCustomerNumber(Table& flights, Table& legs)
{
    const QString customer = field(flights, "Customer_Name")->asString().trimmed().toUpper();
    assign(flights, "Customer_No", customer);
    if (customer.isEmpty())
        return;
    showLegsOf(flights, legs);
    forEachRecord(legs, [&](Table& leg) { fill(leg, "Customer_No", customer); });
}

// ---- AIRCRAFT and ACFTINSP -----------------------------------------------------------

void sumAircraftTotals(Table& aircraft, Table& log)
{
    static const char* const totals[] = {"AF_Hrs", "AF_Ldgs",   "E1_Hrs", "E1_Cycles", "E2_Hrs",
                                         "E2_Cycles", "E3_Hrs", "E3_Cycles", "E4_Hrs", "E4_Cycles"};
    log.setFilter(db::filterEquals(QStringLiteral("Acft_No"), field(aircraft, "Acft_No")->asString()));
    log.setFiltered(true);
    double sums[std::size(totals)] = {};
    for (log.first(); !log.eof(); log.next())
        for (std::size_t i = 0; i < std::size(totals); ++i)
            sums[i] += field(log, totals[i])->asFloat();
    for (std::size_t i = 0; i < std::size(totals); ++i)
        assign(aircraft, totals[i], sums[i]);
}

void setComponentFlag(Table& inspections)
{
    assign(inspections, "Component", field(inspections, "Action")->asString() != QLatin1String("ISP"));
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
Step eachRecordWith(int bound, const char* tableName, const char* indexName, void (*step)(Table&, Table&))
{
    return {bound, [=](UpdateTables& u) {
                Table& other = UpdateTables::point(u.second, QString::fromLatin1(tableName), QString::fromLatin1(indexName));
                forEachRecord(u.maint, [&](Table& t) { step(t, other); });
            }};
}

// The options live in the first record; an empty table keeps running on the defaults.
Step onOptionsRecord(int bound, void (*step)(Table&))
{
    return {bound, [step](UpdateTables& u) {
                u.maint.first();
                if (!u.maint.eof())
                    applyToCurrent(u.maint, step);
            }};
}

void updateTable(UpdateTables& u, const char* fileName, int revision, const std::vector<Step>& steps)
{
    report(QStringLiteral("... -- updating ") + QLatin1String(fileName));
    UpdateTables::point(u.maint, QString::fromLatin1(fileName));
    for (const Step& step : steps)
        if (revision < step.bound)
            step.run(u);
    u.maint.close();
    u.second.close();
}

void stampRevision(UpdateTables& u)
{
    Table& rev = UpdateTables::point(u.maint, QStringLiteral("Rev"));
    rev.first();
    if (rev.eof())
        rev.append();
    else
        rev.edit();
    field(rev, "DBVersion")->setValue(CurrentDBRevision);
    rev.post();
    rev.close();
}

void runUpdate(UpdateTables& u, int r)
{
    updateTable(u, "AIRPORTS.ADT", r, {eachRecord(14, fillAirportInternational)});
    updateTable(u, "PILOTS.ADT", r, {{9, convertOldCheckRides}, eachRecord(10, setMax24Hours)});
    updateTable(u, "PILOTLOG.ADT", r,
                {eachRecord(7, fillSunMoments), eachRecord(12, fillPilotLogTypes), eachRecord(14, fillTrainingFlight),
                 eachRecord(16, renameTimeType91), eachRecord(18, fillSeat)});
    updateTable(u, "RATINGS.ADT", r, {eachRecord(5, recomputeRatingDue)});
    updateTable(u, "SHIFTLOG.ADT", r, {eachRecord(14, fillTypeOfDuty)});
    updateTable(u, "OPTIONS.ADT", r,
                {onOptionsRecord(8, fillDutyLimits), onOptionsRecord(9, fillPeriodLimits), onOptionsRecord(10, fillRestLimits),
                 onOptionsRecord(11, fillMinRestHours)});
    updateTable(u, "FLTLEG.ADT", r,
                {eachRecord(7, fillSunMoments), eachRecord(12, fillLegTypes), eachRecord(13, recomputeFuelPrice),
                 eachRecordWith(14, "Airports", "ByID", fillLegPerDiem), eachRecord(15, fillNotFlying),
                 eachRecord(16, renameTimeType91), eachRecord(17, copyLegTimesToSeats)});
    updateTable(u, "FLTSQK.ADT", r, {eachRecordWith(18, "Flight", "PRIMARY", markSquawkPosted)});
    updateTable(u, "FLIGHT.ADT", r,
                {eachRecord(4, setSequenceFromLogNumber), {7, renumberFlights},
                 eachRecordWith(14, "FltLeg", "ByLogLeg", writePerDiemSummary),
                 eachRecordWith(19, "FltLeg", "ByLogLeg", setCustomerNumber)});
    updateTable(u, "AIRCRAFT.ADT", r, {eachRecordWith(10, "AcftLog", "ByAcft_No", sumAircraftTotals)});
    updateTable(u, "ACFTINSP.ADT", r, {eachRecord(10, setComponentFlag)});
    stampRevision(u);
}

} // namespace

NewerDatabaseRevision::NewerDatabaseRevision(int revision)
    : std::runtime_error(QStringLiteral("The data is at revision %1, newer than this program's %2.")
                             .arg(revision)
                             .arg(CurrentDBRevision)
                             .toStdString())
    , m_revision(revision)
{
}

void SetRevisionProgressHook(RevisionProgressHook hook) { progressHook() = std::move(hook); }

int ReadDBRevision(db::Connection& connection, const QString& dataLocation)
{
    Table rev(&connection, QStringLiteral("Rev"));
    try {
        rev.open();
    } catch (const db::DbError&) {
        return -1;
    }
    rev.first();
    if (rev.eof()) {
        // Older data kept its revision in DB.ini; a server has no data folder, so no file.
        int stored = 0;
        if (!dataLocation.isEmpty() && IsLocalPath(dataLocation))
            stored = os::profile::readInt(QDir(dataLocation).filePath(QStringLiteral("DB.ini")), QStringLiteral("System"),
                                          QStringLiteral("DBVersion"), 0);
        rev.append();
        field(rev, "DBVersion")->setValue(stored);
        rev.post();
        rev.first();
    }
    return field(rev, "DBVersion")->asInteger();
}

void RevisionUpdate(db::Connection& connection, const QString& dataLocation, int storedRevision)
{
    Q_UNUSED(dataLocation); // the connection reaches the same data
    if (storedRevision > CurrentDBRevision)
        throw NewerDatabaseRevision(storedRevision);
    report(QStringLiteral("...Updating from revision %1 to %2").arg(storedRevision).arg(CurrentDBRevision));
    UpdateTables tables(connection);
    runUpdate(tables, storedRevision);
}

void SumAircraftLog(db::Connection& connection)
{
    Table aircraft(&connection, QStringLiteral("Aircraft"));
    Table log(&connection, QStringLiteral("AcftLog"));
    log.setIndexName(QStringLiteral("ByAcft_No"));
    aircraft.open();
    log.open();
    forEachRecord(aircraft, [&](Table& a) { sumAircraftTotals(a, log); });
}

} // namespace wg
