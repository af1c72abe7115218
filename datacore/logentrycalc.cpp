/*
 * Keeps the derived fields of a pilot log entry or a flight leg in step with what the user types.
 * bind attaches a rule to each source field, and a rule runs only while neither CodeUpdate nor
 * Closing is set on the module. Times produce block time, flight time and time stamps. The stamps
 * produce sunrise and sunset windows, distance, day and night takeoffs and landings, and per-diem
 * values. Hours spread into per-seat day and night splits. Writes whose fields must not answer are
 * wrapped in QuietWrites; other writes set off the rules of the fields they change, such as
 * Block_Time after the times.
 */
#include "logentrycalc.h"

#include "dmops.h"
#include "geodesy.h"
#include "options.h"
#include "perdiemrates.h"
#include "timecalc.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <cmath>

namespace wg {

namespace {
// A leg names the fields it shares with a pilot log entry alike, its seats' behind a seat
// prefix: the pilot log's names stand for both.
namespace Log = tbl::PILOTLOG;
namespace Leg = tbl::FLTLEG;

// Indexed alongside LegSeatPrefixes: position i names the crew member of the seat with prefix i.
const QStringList kCrewFields{Leg::Captain, Leg::FirstOfficer, Leg::ACM1, Leg::ACM2};

// Sets CodeUpdate for the life of the object: the rules it writes through stay quiet.
class QuietWrites {
public:
    // Restores the previous value rather than clearing it, so nested QuietWrites leave CodeUpdate
    // set until the outermost one ends.
    explicit QuietWrites(TdmOps& ops) : m_ops(ops), m_was(ops.CodeUpdate) { m_ops.CodeUpdate = true; }
    ~QuietWrites() { m_ops.CodeUpdate = m_was; }
    QuietWrites(const QuietWrites&) = delete;
    QuietWrites& operator=(const QuietWrites&) = delete;

private:
    TdmOps& m_ops;
    bool m_was;
};

TDateTime at(const QDate& date, const db::Field& time) { return TDateTime::fromParts(date, time.asTime()); }

// Moves the moment forward by whole days until it is not earlier than the reference.
TDateTime rollForward(TDateTime moment, TDateTime reference)
{
    if (!(moment < reference))
        return moment;
    // The whole days needed to reach the reference, rounded up; the loop covers any shortfall the
    // rounding leaves. With out at 23:50 and off at 00:15 on the same day, 0.98 days rounds to 1,
    // which puts off at 00:15 on the next day.
    const double days = std::ceil(reference.value() - moment.value());
    TDateTime moved = moment.addDays(qint64(days));
    while (moved < reference)
        moved = moved.addDays(1);
    return moved;
}

bool isZero(double value) { return std::fabs(value) < 1e-9; }

// -1 when a moment or its window is missing; 1 inside the window (day), 0 outside.
int sideOf(const db::Field& moment, const db::Field& windowStart, const db::Field& windowEnd)
{
    // Missing values give -1, which setDayNightCounts turns into no takeoff or landing count at
    // all.
    if (moment.isNull() || windowStart.isNull() || windowEnd.isNull())
        return -1;
    const QDateTime t = moment.asDateTime();
    return windowStart.asDateTime() <= t && t <= windowEnd.asDateTime() ? 1 : 0;
}
} // namespace

LogEntryCalculator::LogEntryCalculator(TdmOps& ops, db::Table& record, Kind kind)
    : m_ops(ops)
    , m_record(record)
    , m_kind(kind)
{
}

db::Field& LogEntryCalculator::f(const QString& name) const { return *m_record.field(name); }

// CodeUpdate is set by code that changes many records and by QuietWrites; Closing is the module's
// own flag.
bool LogEntryCalculator::silent() const { return m_ops.CodeUpdate || m_ops.Closing; }

const QStringList& LegSeatPrefixes()
{
    // The order matches kCrewFields: C_ with Captain, F_ with FirstOfficer, A1_ with ACM1 and A2_
    // with ACM2.
    static const QStringList prefixes{QStringLiteral("C_"), QStringLiteral("F_"), QStringLiteral("A1_"), QStringLiteral("A2_")};
    return prefixes;
}

QStringList LogEntryCalculator::seats() const
{
    // A pilot log entry has one seat with an empty prefix, so the per-seat loops serve both kinds.
    return m_kind == Kind::Leg ? LegSeatPrefixes() : QStringList{QString()};
}

QString LogEntryCalculator::prefixOf(const QString& fieldName)
{
    const qsizetype underscore = fieldName.indexOf(QLatin1Char('_'));
    // An underscore within the first three characters marks a seat prefix. "A1_Apch_ILS" gives
    // "A1_", while "Day_Hrs" has its first underscore at index 3 and gives an empty prefix.
    return underscore >= 0 && underscore <= 2 ? fieldName.left(underscore + 1) : QString();
}

void LogEntryCalculator::bind()
{
    auto on = [this](const QString& name, std::function<void(const QString&)> rule) {
        // Every rule goes through this wrapper, so while silent() holds, no rule bound here runs,
        // however the field was changed.
        m_record.field(name)->onChange = [this, rule](db::Field& changed) {
            if (!silent())
                rule(changed.name());
        };
    };
    QStringList timeFields{Log::Dep_Date, Log::Zone, Log::Time_Out,
                           Log::Time_Off, Log::Time_On, Log::Time_In};
    if (m_kind == Kind::Leg)
        timeFields << Leg::Date_Off << Leg::Date_On << Leg::Date_In;
    for (const QString& name : timeFields)
        on(name, [this](const QString&) { CalcOutInBlockFlight(); });
    on(Log::Block_Time, [this](const QString&) { BlockChanged(); });
    QStringList sunFields{Log::From, Log::To, Log::In_TS};
    if (m_kind == Kind::Leg)
        sunFields << Log::PD_Overnights;
    for (const QString& name : sunFields)
        on(name, [this](const QString&) { CalcSunRiseSetDistPD(); });
    // The per-seat hour and approach fields are bound once per seat, which gives a leg four
    // copies, one for each prefix.
    for (const QString& prefix : seats()) {
        for (QLatin1StringView hours : {Log::Day_Hrs, Log::Nit_Hrs})
            on(prefix + hours, [this](const QString& name) { DayNitAdjust(name); });
        for (QLatin1StringView count : {Log::Apch_ILS, Log::Apch_VOR, Log::Apch_GPS, Log::Apch_NDB})
            on(prefix + count, [this](const QString& name) { CalcApch(name); });
    }
    on(Log::Type_Of_Time, [this](const QString&) { Type_Of_TimeChange(); });
    if (m_kind == Kind::Leg) {
        for (QLatin1StringView hobbs : {Leg::Hobbs_Out, Leg::Hobbs_In})
            on(hobbs, [this](const QString&) { CalcHobbsFlightTime(); });
        // Only legs derive aircraft hours and cycles from flight time.
        on(Log::Flit_Time, [this](const QString&) { SetAcftFields(); });
    }
}

void LogEntryCalculator::CalcOutInBlockFlight()
{
    const QDate day = f(Log::Dep_Date).asDate();
    QDate offDate = day, onDate = day, inDate = day;
    if (m_kind == Kind::Leg) {
        // Date fields whose time is empty follow the departure date. The writes are quiet so that
        // they do not re-enter this rule through the date fields' own binding.
        QuietWrites quiet(m_ops);
        const std::pair<QLatin1StringView, QLatin1StringView> dated[] = {
            {Leg::Date_Off, Leg::Time_Off}, {Leg::Date_On, Leg::Time_On}, {Leg::Date_In, Leg::Time_In},
            {Leg::On_Date, Leg::On_Time},   {Leg::Off_Date, Leg::Off_Time}};
        for (const auto& [date, time] : dated)
            if (f(time).isNull())
                f(date).setValue(day);
        offDate = f(Leg::Date_Off).asDate();
        onDate = f(Leg::Date_On).asDate();
        inDate = f(Leg::Date_In).asDate();
    }
    const db::Field& timeOut = f(Log::Time_Out);
    const db::Field& timeIn = f(Log::Time_In);
    // Nothing is computed without a departure date and both the out and in times; the date
    // defaults above still take effect.
    if (!day.isValid() || timeOut.isNull() || timeIn.isNull())
        return;

    const TDateTime out = at(day, timeOut);
    TDateTime in = at(inDate, timeIn);
    // Without an off time the flight starts at out, and without an on time it ends at in.
    TDateTime off = f(Log::Time_Off).isNull() ? out : at(offDate, f(Log::Time_Off));
    TDateTime on = f(Log::Time_On).isNull() ? in : at(onDate, f(Log::Time_On));

    // Times after midnight belong to the next day.
    const TDateTime offRolled = rollForward(off, out);
    const TDateTime onRolled = rollForward(on, offRolled);
    const TDateTime inRolled = rollForward(in, onRolled);
    // Legs keep the rolled dates. The writes are quiet so that they do not restart this
    // calculation.
    if (m_kind == Kind::Leg) {
        QuietWrites quiet(m_ops);
        if (offRolled != off)
            f(Leg::Date_Off).setValue(offRolled.date());
        if (onRolled != on)
            f(Leg::Date_On).setValue(onRolled.date());
        if (inRolled != in)
            f(Leg::Date_In).setValue(inRolled.date());
    }
    off = offRolled;
    on = onRolled;
    in = inRolled;

    const int zone = f(Log::Zone).asInteger();
    // These writes are not quiet: Block_Time's change reaches BlockChanged, and for legs Flit_Time
    // reaches SetAcftFields. In_TS below sets off CalcSunRiseSetDistPD after Block_Time, so its
    // day hours see the new block.
    f(Log::Flit_Time).setValue(TenthsBetween(on, off));
    f(Log::Block_Time).setValue(TenthsBetween(in, out));
    f(Log::Out_TS).setValue(AddZoneHours(zone, out).toQt());
    f(Log::In_TS).setValue(AddZoneHours(zone, in).toQt());

    if (m_kind == Kind::Leg) {
        // The duty day runs around the block times.
        QuietWrites quiet(m_ops);
        // The on-duty moment defaults to the out date and must not come after out: on duty at
        // 22:00 for an out at 06:00 on the same day moves to the day before.
        db::Field& onDuty = f(Leg::On_Date);
        const db::Field& onTime = f(Leg::On_Time);
        if (onDuty.isNull())
            onDuty.setValue(out.date());
        if (at(onDuty.asDate(), onTime) > out)
            onDuty.setValue(at(onDuty.asDate(), onTime).date().addDays(-1));
        db::Field& offDuty = f(Leg::Off_Date);
        const db::Field& offTime = f(Leg::Off_Time);
        if (offDuty.isNull())
            offDuty.setValue(in.date());
        // The off-duty moment must not come before in; without an off-duty time only the default
        // date is filled.
        if (!offTime.isNull() && in > at(offDuty.asDate(), offTime))
            offDuty.setValue(at(offDuty.asDate(), offTime).date().addDays(1));
    }
}

void LogEntryCalculator::BlockChanged()
{
    QuietWrites quiet(m_ops);
    const double block = f(Log::Block_Time).asFloat();
    const QStringList prefixes = seats();
    for (int i = 0; i < prefixes.size(); ++i) {
        const QString& prefix = prefixes[i];
        // For legs, a seat without its crew member or marked NotFlying keeps its hours;
        // kCrewFields[i] belongs to seat i.
        if (m_kind == Kind::Leg
            && (f(kCrewFields[i]).isNull() || f(prefix + QStringLiteral("NotFlying")).asBoolean()))
            continue;
        // Day hours take what the block leaves after night: a block of 2.5 with night 0.8 gives
        // day 1.7. The write is quiet, so DayNitAdjust does not recompute night.
        f(prefix + Log::Day_Hrs).setValue(block - f(prefix + Log::Nit_Hrs).asFloat());
    }
}

void LogEntryCalculator::CalcSunRiseSetDistPD()
{
    const QString from = f(Log::From).asString();
    const QString to = f(Log::To).asString();
    if (from.isEmpty() || to.isEmpty())
        return;
    const TOptionsRec& options = Options();
    // A separate airports table on the record's connection, opened for this call and closed below.
    db::Table airports(m_record.connection(), tbl::AIRPORTS::TableName);
    airports.setIndexName(tbl::AIRPORTS::Tag_ByID);
    airports.open();
    // Reads the current airport record, so it must come straight after the findKey that found it.
    auto coordinates = [&airports](double& longitude, double& latitude) {
        longitude = airports.field(tbl::AIRPORTS::Long)->asFloat();
        latitude = airports.field(tbl::AIRPORTS::Lat)->asFloat();
    };
    // A missing moment clears its window instead of leaving old values.
    auto window = [this](QLatin1StringView moment, QLatin1StringView start, QLatin1StringView end, double longitude,
                         double latitude) {
        const db::Field& t = f(moment);
        if (t.isNull()) {
            f(start).clear();
            f(end).clear();
            return;
        }
        const auto [sunrise, sunset] = SunWindow(TDateTime::fromQt(t.asDateTime()), longitude, latitude);
        f(start).setValue(sunrise.toQt());
        f(end).setValue(sunset.toQt());
    };

    bool fromFound = false;
    bool fromInternational = false;
    bool toInternational = false;
    double overnightRate = 0.0;
    if (airports.findKey({from})) {
        fromFound = true;
        fromInternational = airports.field(tbl::AIRPORTS::PD_International)->asBoolean();
        if (m_kind == Kind::Leg) {
            const HighCostSeasons seasons{airports.field(tbl::AIRPORTS::PD_HC1_Start)->asInteger(),
                                          airports.field(tbl::AIRPORTS::PD_HC1_End)->asInteger(),
                                          airports.field(tbl::AIRPORTS::PD_HC2_Start)->asInteger(),
                                          airports.field(tbl::AIRPORTS::PD_HC2_End)->asInteger()};
            const QDate departed = f(Log::Dep_Date).asDate();
            // Month 0 is passed when the departure date is invalid.
            overnightRate = OvernightRate(fromInternational, seasons, departed.isValid() ? departed.month() : 0,
                                          options.PD_Ov_High, options.PD_Ov_Std);
        }
        double fromLongitude = 0, fromLatitude = 0;
        coordinates(fromLongitude, fromLatitude);
        window(Log::Out_TS, Log::Dep_SR, Log::Dep_SS, fromLongitude, fromLatitude);
        // The destination is looked up only when the origin was found, so the distance and the
        // arrival window need both airports.
        if (airports.findKey({to})) {
            toInternational = airports.field(tbl::AIRPORTS::PD_International)->asBoolean();
            double toLongitude = 0, toLatitude = 0;
            coordinates(toLongitude, toLatitude);
            window(Log::In_TS, Log::Arr_SR, Log::Arr_SS, toLongitude, toLatitude);
            f(Log::Distance).setValue(
                GreatCircleDistance(options.DistUnits, toLongitude, toLatitude, fromLongitude, fromLatitude));
            f(Log::Dist_Units).setValue(distanceUnitText(options.DistUnits));
        }
    }
    airports.close();

    const int takeoff = sideOf(f(Log::Out_TS), f(Log::Dep_SR), f(Log::Dep_SS));
    const int landing = sideOf(f(Log::In_TS), f(Log::Arr_SR), f(Log::Arr_SS));
    // Day hours are the block only when the takeoff and the landing both fall in daylight;
    // otherwise they are 0, which clears them.
    const double dayHours = takeoff == 1 && landing == 1 ? f(Log::Block_Time).asFloat() : 0.0;
    if (m_kind == Kind::PilotLog) {
        setDayNightCounts(QString(), takeoff, landing, dayHours);
        return;
    }
    // Seat 0 is always filled, and further seats only within the aircraft's required crew: crew 2
    // fills C_ and F_. Without an aircraft, crew counts as 1.
    const int crew = m_aircraft ? m_aircraft->requiredCrew() : 1;
    for (int i = 0; i < LegSeatPrefixes().size(); ++i)
        if (i == 0 || crew > i)
            setDayNightCounts(LegSeatPrefixes()[i], takeoff, landing, dayHours);
    db::Field& rate = f(Log::PD_Ov_Rate);
    // An entered rate is kept. An empty one gets the origin's rate, or 0 when the origin is
    // unknown.
    if (rate.isNull())
        rate.setValue(fromFound ? overnightRate : 0.0);
    f(Leg::PD_Intl_Leg).setValue(fromInternational || toInternational);
}

void LogEntryCalculator::setDayNightCounts(const QString& prefix, int takeoffSide, int landingSide, double dayHours)
{
    auto count = [this, &prefix](QLatin1StringView name, bool one) {
        db::Field& field = f(prefix + name);
        // A count is either 1 or empty; side -1 leaves both the day and the night count empty.
        one ? field.setValue(1) : field.clear();
    };
    count(Log::Day_TO, takeoffSide == 1);
    count(Log::Nit_TO, takeoffSide == 0);
    count(Log::Day_Ldg, landingSide == 1);
    count(Log::Nit_Ldg, landingSide == 0);
    // Not shielded: the day hours bring the night hours along.
    db::Field& day = f(prefix + Log::Day_Hrs);
    dayHours > 0 ? day.setValue(dayHours) : day.clear();
}

void LogEntryCalculator::DayNitAdjust(const QString& fieldName)
{
    const QString prefix = prefixOf(fieldName);
    if (m_kind == Kind::Leg && f(prefix + QStringLiteral("NotFlying")).asBoolean())
        return;
    QuietWrites quiet(m_ops);
    const double block = f(Log::Block_Time).asFloat();
    db::Field& day = f(prefix + Log::Day_Hrs);
    db::Field& night = f(prefix + Log::Nit_Hrs);
    // The letter after the prefix tells which half changed (Day_Hrs against Nit_Hrs), and the
    // other half becomes the block minus it.
    if (fieldName.mid(prefix.size()).startsWith(QLatin1Char('D')))
        night.setValue(block - day.asFloat());
    else
        day.setValue(block - night.asFloat());
    // Zero halves are cleared: a block of 1.5 with day 1.5 leaves night empty rather than 0.
    for (db::Field* hours : {&day, &night})
        if (!hours->isNull() && isZero(hours->asFloat()))
            hours->clear();
}

void LogEntryCalculator::CalcApch(const QString& fieldName)
{
    const QString prefix = prefixOf(fieldName);
    QuietWrites quiet(m_ops);
    int total = 0;
    // Apch is the total of the four approach counts of the same seat.
    for (QLatin1StringView kind : {Log::Apch_ILS, Log::Apch_VOR, Log::Apch_GPS, Log::Apch_NDB})
        total += f(prefix + kind).asInteger();
    f(prefix + Log::Apch).setValue(total);
}

void LogEntryCalculator::Type_Of_TimeChange()
{
    // CFT follows whatever Is135Time reports for the new type of time.
    f(Log::CFT).setValue(Is135Time(f(Log::Type_Of_Time).asString()));
}

void LogEntryCalculator::CalcHobbsFlightTime()
{
    const db::Field& out = f(Leg::Hobbs_Out);
    const db::Field& in = f(Leg::Hobbs_In);
    // Only a positive difference is written: Hobbs 1234.5 out and 1236.1 in give 1.6, while a
    // reversed or equal pair leaves flight time alone. The write is not quiet, so SetAcftFields
    // follows.
    if (!out.isNull() && !in.isNull() && in.asFloat() - out.asFloat() > 0)
        f(Log::Flit_Time).setValue(in.asFloat() - out.asFloat());
}

void LogEntryCalculator::SetAcftFields()
{
    const double flight = f(Log::Flit_Time).asFloat();
    auto counters = [this, flight](QLatin1StringView hours, QLatin1StringView cycles) {
        f(hours).setValue(flight);
        db::Field& count = f(cycles);
        // An entered cycle or landing count is kept; only an empty one becomes 1.
        if (count.isNull())
            count.setValue(1);
    };
    counters(Leg::AF_Hrs, Leg::AF_Ldgs);
    counters(Leg::E1_Hrs, Leg::E1_Cycles);
    // Engine 2 needs more than one engine, engine 3 more than two and engine 4 at least four, so
    // three engines fill E1 to E3. Without an aircraft only engine 1 gets hours.
    const int engines = m_aircraft ? m_aircraft->engineCount() : 1;
    if (engines > 1)
        counters(Leg::E2_Hrs, Leg::E2_Cycles);
    if (engines > 2)
        counters(Leg::E3_Hrs, Leg::E3_Cycles);
    if (engines >= 4)
        counters(Leg::E4_Hrs, Leg::E4_Cycles);
}

} // namespace wg
