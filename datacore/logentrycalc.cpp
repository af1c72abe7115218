#include "logentrycalc.h"

#include "dmops.h"
#include "geodesy.h"
#include "options.h"
#include "perdiemrates.h"
#include "timecalc.h"
#include "platform/db/table.h"

#include <cmath>

namespace wg {

namespace {
const QStringList kCrewFields{QStringLiteral("Captain"), QStringLiteral("FirstOfficer"), QStringLiteral("ACM1"), QStringLiteral("ACM2")};

// Sets CodeUpdate for the life of the object: the rules it writes through stay quiet.
class QuietWrites {
public:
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

bool LogEntryCalculator::silent() const { return m_ops.CodeUpdate || m_ops.Closing; }

const QStringList& LegSeatPrefixes()
{
    static const QStringList prefixes{QStringLiteral("C_"), QStringLiteral("F_"), QStringLiteral("A1_"), QStringLiteral("A2_")};
    return prefixes;
}

QStringList LogEntryCalculator::seats() const
{
    return m_kind == Kind::Leg ? LegSeatPrefixes() : QStringList{QString()};
}

QString LogEntryCalculator::prefixOf(const QString& fieldName)
{
    const qsizetype underscore = fieldName.indexOf(QLatin1Char('_'));
    return underscore >= 0 && underscore <= 2 ? fieldName.left(underscore + 1) : QString();
}

void LogEntryCalculator::bind()
{
    auto on = [this](const QString& name, std::function<void(const QString&)> rule) {
        m_record.field(name)->onChange = [this, rule](db::Field& changed) {
            if (!silent())
                rule(changed.name());
        };
    };
    QStringList timeFields{QStringLiteral("Dep_Date"), QStringLiteral("Zone"), QStringLiteral("Time_Out"),
                           QStringLiteral("Time_Off"), QStringLiteral("Time_On"), QStringLiteral("Time_In")};
    if (m_kind == Kind::Leg)
        timeFields << QStringLiteral("Date_Off") << QStringLiteral("Date_On") << QStringLiteral("Date_In");
    for (const QString& name : timeFields)
        on(name, [this](const QString&) { CalcOutInBlockFlight(); });
    on(QStringLiteral("Block_Time"), [this](const QString&) { BlockChanged(); });
    QStringList sunFields{QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("In_TS")};
    if (m_kind == Kind::Leg)
        sunFields << QStringLiteral("PD_Overnights");
    for (const QString& name : sunFields)
        on(name, [this](const QString&) { CalcSunRiseSetDistPD(); });
    for (const QString& prefix : seats()) {
        for (const char* hours : {"Day_Hrs", "Nit_Hrs"})
            on(prefix + QLatin1String(hours), [this](const QString& name) { DayNitAdjust(name); });
        for (const char* count : {"Apch_ILS", "Apch_VOR", "Apch_GPS", "Apch_NDB"})
            on(prefix + QLatin1String(count), [this](const QString& name) { CalcApch(name); });
    }
    on(QStringLiteral("Type_Of_Time"), [this](const QString&) { Type_Of_TimeChange(); });
    if (m_kind == Kind::Leg) {
        for (const char* hobbs : {"Hobbs_Out", "Hobbs_In"})
            on(QString::fromLatin1(hobbs), [this](const QString&) { CalcHobbsFlightTime(); });
        on(QStringLiteral("Flit_Time"), [this](const QString&) { SetAcftFields(); });
    }
}

void LogEntryCalculator::CalcOutInBlockFlight()
{
    const QDate day = f(QStringLiteral("Dep_Date")).asDate();
    QDate offDate = day, onDate = day, inDate = day;
    if (m_kind == Kind::Leg) {
        QuietWrites quiet(m_ops);
        const std::pair<const char*, const char*> dated[] = {{"Date_Off", "Time_Off"}, {"Date_On", "Time_On"},
                                                             {"Date_In", "Time_In"},   {"On_Date", "On_Time"},
                                                             {"Off_Date", "Off_Time"}};
        for (const auto& [date, time] : dated)
            if (f(QString::fromLatin1(time)).isNull())
                f(QString::fromLatin1(date)).setValue(day);
        offDate = f(QStringLiteral("Date_Off")).asDate();
        onDate = f(QStringLiteral("Date_On")).asDate();
        inDate = f(QStringLiteral("Date_In")).asDate();
    }
    const db::Field& timeOut = f(QStringLiteral("Time_Out"));
    const db::Field& timeIn = f(QStringLiteral("Time_In"));
    if (!day.isValid() || timeOut.isNull() || timeIn.isNull())
        return;

    const TDateTime out = at(day, timeOut);
    TDateTime in = at(inDate, timeIn);
    TDateTime off = f(QStringLiteral("Time_Off")).isNull() ? out : at(offDate, f(QStringLiteral("Time_Off")));
    TDateTime on = f(QStringLiteral("Time_On")).isNull() ? in : at(onDate, f(QStringLiteral("Time_On")));

    // Times after midnight belong to the next day.
    const TDateTime offRolled = rollForward(off, out);
    const TDateTime onRolled = rollForward(on, offRolled);
    const TDateTime inRolled = rollForward(in, onRolled);
    if (m_kind == Kind::Leg) {
        QuietWrites quiet(m_ops);
        if (offRolled != off)
            f(QStringLiteral("Date_Off")).setValue(offRolled.date());
        if (onRolled != on)
            f(QStringLiteral("Date_On")).setValue(onRolled.date());
        if (inRolled != in)
            f(QStringLiteral("Date_In")).setValue(inRolled.date());
    }
    off = offRolled;
    on = onRolled;
    in = inRolled;

    const int zone = f(QStringLiteral("Zone")).asInteger();
    f(QStringLiteral("Flit_Time")).setValue(TenthsBetween(on, off));
    f(QStringLiteral("Block_Time")).setValue(TenthsBetween(in, out));
    f(QStringLiteral("Out_TS")).setValue(AddZoneHours(zone, out).toQt());
    f(QStringLiteral("In_TS")).setValue(AddZoneHours(zone, in).toQt());

    if (m_kind == Kind::Leg) {
        // The duty day runs around the block times.
        QuietWrites quiet(m_ops);
        db::Field& onDuty = f(QStringLiteral("On_Date"));
        const db::Field& onTime = f(QStringLiteral("On_Time"));
        if (onDuty.isNull())
            onDuty.setValue(out.date());
        if (at(onDuty.asDate(), onTime) > out)
            onDuty.setValue(at(onDuty.asDate(), onTime).date().addDays(-1));
        db::Field& offDuty = f(QStringLiteral("Off_Date"));
        const db::Field& offTime = f(QStringLiteral("Off_Time"));
        if (offDuty.isNull())
            offDuty.setValue(in.date());
        if (!offTime.isNull() && in > at(offDuty.asDate(), offTime))
            offDuty.setValue(at(offDuty.asDate(), offTime).date().addDays(1));
    }
}

void LogEntryCalculator::BlockChanged()
{
    QuietWrites quiet(m_ops);
    const double block = f(QStringLiteral("Block_Time")).asFloat();
    const QStringList prefixes = seats();
    for (int i = 0; i < prefixes.size(); ++i) {
        const QString& prefix = prefixes[i];
        if (m_kind == Kind::Leg
            && (f(kCrewFields[i]).isNull() || f(prefix + QStringLiteral("NotFlying")).asBoolean()))
            continue;
        f(prefix + QStringLiteral("Day_Hrs")).setValue(block - f(prefix + QStringLiteral("Nit_Hrs")).asFloat());
    }
}

void LogEntryCalculator::CalcSunRiseSetDistPD()
{
    const QString from = f(QStringLiteral("From")).asString();
    const QString to = f(QStringLiteral("To")).asString();
    if (from.isEmpty() || to.isEmpty())
        return;
    const TOptionsRec& options = Options();
    db::Table airports(m_record.connection(), QStringLiteral("AIRPORTS"));
    airports.setIndexName(QStringLiteral("ByID"));
    airports.open();
    auto coordinates = [&airports](double& longitude, double& latitude) {
        longitude = airports.field(QStringLiteral("Long"))->asFloat();
        latitude = airports.field(QStringLiteral("Lat"))->asFloat();
    };
    auto window = [this](const char* moment, const char* start, const char* end, double longitude, double latitude) {
        const db::Field& t = f(QString::fromLatin1(moment));
        if (t.isNull()) {
            f(QString::fromLatin1(start)).clear();
            f(QString::fromLatin1(end)).clear();
            return;
        }
        const auto [sunrise, sunset] = SunWindow(TDateTime::fromQt(t.asDateTime()), longitude, latitude);
        f(QString::fromLatin1(start)).setValue(sunrise.toQt());
        f(QString::fromLatin1(end)).setValue(sunset.toQt());
    };

    bool fromFound = false;
    bool fromInternational = false;
    bool toInternational = false;
    double overnightRate = 0.0;
    if (airports.findKey({from})) {
        fromFound = true;
        fromInternational = airports.field(QStringLiteral("PD_International"))->asBoolean();
        if (m_kind == Kind::Leg) {
            const HighCostSeasons seasons{airports.field(QStringLiteral("PD_HC1_Start"))->asInteger(),
                                          airports.field(QStringLiteral("PD_HC1_End"))->asInteger(),
                                          airports.field(QStringLiteral("PD_HC2_Start"))->asInteger(),
                                          airports.field(QStringLiteral("PD_HC2_End"))->asInteger()};
            const QDate departed = f(QStringLiteral("Dep_Date")).asDate();
            overnightRate = OvernightRate(fromInternational, seasons, departed.isValid() ? departed.month() : 0,
                                          options.PD_Ov_High, options.PD_Ov_Std);
        }
        double fromLongitude = 0, fromLatitude = 0;
        coordinates(fromLongitude, fromLatitude);
        window("Out_TS", "Dep_SR", "Dep_SS", fromLongitude, fromLatitude);
        if (airports.findKey({to})) {
            toInternational = airports.field(QStringLiteral("PD_International"))->asBoolean();
            double toLongitude = 0, toLatitude = 0;
            coordinates(toLongitude, toLatitude);
            window("In_TS", "Arr_SR", "Arr_SS", toLongitude, toLatitude);
            f(QStringLiteral("Distance")).setValue(
                GreatCircleDistance(options.DistUnits, toLongitude, toLatitude, fromLongitude, fromLatitude));
            f(QStringLiteral("Dist_Units")).setValue(distanceUnitText(options.DistUnits));
        }
    }
    airports.close();

    const int takeoff = sideOf(f(QStringLiteral("Out_TS")), f(QStringLiteral("Dep_SR")), f(QStringLiteral("Dep_SS")));
    const int landing = sideOf(f(QStringLiteral("In_TS")), f(QStringLiteral("Arr_SR")), f(QStringLiteral("Arr_SS")));
    const double dayHours = takeoff == 1 && landing == 1 ? f(QStringLiteral("Block_Time")).asFloat() : 0.0;
    if (m_kind == Kind::PilotLog) {
        setDayNightCounts(QString(), takeoff, landing, dayHours);
        return;
    }
    const int crew = requiredCrew ? requiredCrew() : 1;
    for (int i = 0; i < LegSeatPrefixes().size(); ++i)
        if (i == 0 || crew > i)
            setDayNightCounts(LegSeatPrefixes()[i], takeoff, landing, dayHours);
    db::Field& rate = f(QStringLiteral("PD_Ov_Rate"));
    if (rate.isNull())
        rate.setValue(fromFound ? overnightRate : 0.0);
    f(QStringLiteral("PD_Intl_Leg")).setValue(fromInternational || toInternational);
}

void LogEntryCalculator::setDayNightCounts(const QString& prefix, int takeoffSide, int landingSide, double dayHours)
{
    auto count = [this, &prefix](const char* name, bool one) {
        db::Field& field = f(prefix + QLatin1String(name));
        one ? field.setValue(1) : field.clear();
    };
    count("Day_TO", takeoffSide == 1);
    count("Nit_TO", takeoffSide == 0);
    count("Day_Ldg", landingSide == 1);
    count("Nit_Ldg", landingSide == 0);
    // Not shielded: the day hours bring the night hours along.
    db::Field& day = f(prefix + QStringLiteral("Day_Hrs"));
    dayHours > 0 ? day.setValue(dayHours) : day.clear();
}

void LogEntryCalculator::DayNitAdjust(const QString& fieldName)
{
    const QString prefix = prefixOf(fieldName);
    if (m_kind == Kind::Leg && f(prefix + QStringLiteral("NotFlying")).asBoolean())
        return;
    QuietWrites quiet(m_ops);
    const double block = f(QStringLiteral("Block_Time")).asFloat();
    db::Field& day = f(prefix + QStringLiteral("Day_Hrs"));
    db::Field& night = f(prefix + QStringLiteral("Nit_Hrs"));
    if (fieldName.mid(prefix.size()).startsWith(QLatin1Char('D')))
        night.setValue(block - day.asFloat());
    else
        day.setValue(block - night.asFloat());
    for (db::Field* hours : {&day, &night})
        if (!hours->isNull() && isZero(hours->asFloat()))
            hours->clear();
}

void LogEntryCalculator::CalcApch(const QString& fieldName)
{
    const QString prefix = prefixOf(fieldName);
    QuietWrites quiet(m_ops);
    int total = 0;
    for (const char* kind : {"Apch_ILS", "Apch_VOR", "Apch_GPS", "Apch_NDB"})
        total += f(prefix + QLatin1String(kind)).asInteger();
    f(prefix + QStringLiteral("Apch")).setValue(total);
}

void LogEntryCalculator::Type_Of_TimeChange()
{
    f(QStringLiteral("CFT")).setValue(Is135Time(f(QStringLiteral("Type_Of_Time")).asString()));
}

void LogEntryCalculator::CalcHobbsFlightTime()
{
    const db::Field& out = f(QStringLiteral("Hobbs_Out"));
    const db::Field& in = f(QStringLiteral("Hobbs_In"));
    if (!out.isNull() && !in.isNull() && in.asFloat() - out.asFloat() > 0)
        f(QStringLiteral("Flit_Time")).setValue(in.asFloat() - out.asFloat());
}

void LogEntryCalculator::SetAcftFields()
{
    const double flight = f(QStringLiteral("Flit_Time")).asFloat();
    auto counters = [this, flight](const char* hours, const char* cycles) {
        f(QString::fromLatin1(hours)).setValue(flight);
        db::Field& count = f(QString::fromLatin1(cycles));
        if (count.isNull())
            count.setValue(1);
    };
    counters("AF_Hrs", "AF_Ldgs");
    counters("E1_Hrs", "E1_Cycles");
    const int engines = engineCount ? engineCount() : 1;
    if (engines > 1)
        counters("E2_Hrs", "E2_Cycles");
    if (engines > 2)
        counters("E3_Hrs", "E3_Cycles");
    if (engines >= 4)
        counters("E4_Hrs", "E4_Cycles");
}

} // namespace wg
