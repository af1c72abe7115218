/*
 * Builds one pilot's monthly flight duty figures. The constructor derives the month,
 * quarter-to-date, last-quarter and year-to-date ranges from the currency periods as of the last
 * day of the month. addShift then takes each duty shift in time order and adds its duty minutes
 * per day, its chart bars and its rests, and finishShifts closes the rests up to the period ends.
 * addFlight then splits each flight at midnight across the day rows and adds its hours and counts
 * to the rows and to the three period totals. Rows 1 to 31 are the days, row 32 is the sheet total
 * and rows 33 to 35 are the periods.
 */
#include "flightdutysheet.h"

#include "datacore/timecalc.h"

namespace wg {

namespace {
TDateTime startOfDay(const QDate& day) { return TDateTime::fromDate(day); }
TDateTime endOfDay(const QDate& day) { return TDateTime::fromParts(day, QTime(23, 59, 59)); }
// Fractional minutes since midnight, so 13:30:30 gives 810.5.
double minuteOfDay(TDateTime moment) { return moment.time().msecsSinceStartOfDay() / 60000.0; }
// Both ends count, so a moment equal to the period end is inside.
bool within(const PeriodRange& period, TDateTime moment) { return moment >= period.start && moment <= period.end; }
} // namespace

FlightDutySheet::FlightDutySheet(int year, int month, const TOptionsRec& options, bool tenths, bool withDelays)
    : m_first(year, month, 1)
    , m_last(year, month, QDate(year, month, 1).daysInMonth())
    , m_tenths(tenths)
    , m_withDelays(withDelays)
{
    // The currency engine's periods as of the last day of the month at 00:00: its scan start
    // bounds what is read, extended to the whole year and last quarter counted here.
    const TDateTime reference = startOfDay(m_last);
    const CurrencyPeriods periods(reference, options);
    const TDateTime e = periods.dayEnd();
    // The month ends at the currency engine's day end, not at midnight after the last day.
    m_month = {startOfDay(m_first), e};
    const auto [quarterStart, quarterEnd] = QuarterRange(reference, false);
    // Clamped to the sheet's end so that quarter-to-date takes nothing after the month; the last
    // quarter is left whole.
    m_quarter = {quarterStart, std::min(quarterEnd, e)};
    const auto [lastStart, lastEnd] = QuarterRange(reference, true);
    m_lastQuarter = {lastStart, lastEnd};
    const auto [yearStart, yearEnd] = YearRange(reference);
    m_year = {yearStart, std::min(yearEnd, e)};
    // The earliest of the three starts, so that flights of the last quarter and of the year are
    // read even when the currency scan begins later.
    m_scanStart = std::min({periods.scanStart(), m_lastQuarter.start, m_year.start});
    m_monthMark = m_month.start;
    m_quarterMark = m_quarter.start;
}

// Trimmed and case-blind: "135" is Part 135, "NCT" and "91N" are non-commercial, and every other
// value, empty included, is other commercial.
FlightDutySheet::BarKind FlightDutySheet::FlightKind(const QString& timeType)
{
    const QString type = timeType.trimmed().toUpper();
    if (type == QLatin1String("135"))
        return BarKind::Part135;
    if (type == QLatin1String("NCT") || type == QLatin1String("91N"))
        return BarKind::NonCommercial;
    return BarKind::OtherCommercial;
}

FlightDutySheet::BarKind FlightDutySheet::DutyKind(const QString& dutyType)
{
    const QString type = dutyType.trimmed().toUpper();
    if (type == QLatin1String("FL"))
        return BarKind::FlightDuty;
    if (type == QLatin1String("TR"))
        return BarKind::TrainingDuty;
    return BarKind::NonFlightDuty;
}

// Empty gives no code; WEA, ATC and PAS give 1 to 3, and any other non-empty text gives "4".
QString FlightDutySheet::DelayCode(const QString& delay)
{
    const QString code = delay.trimmed().toUpper();
    if (code.isEmpty())
        return {};
    if (code == QLatin1String("WEA"))
        return QStringLiteral("1");
    if (code == QLatin1String("ATC"))
        return QStringLiteral("2");
    if (code == QLatin1String("PAS"))
        return QStringLiteral("3");
    return QStringLiteral("4");
}

int FlightDutySheet::dayOf(const QDate& date) const
{
    return date >= m_first && date <= m_last ? date.day() : 0;
}

// Day 0, from dayOf outside the month, is dropped, so out-of-month parts reach neither the day
// rows nor the sheet total. Every amount is also added to row 32, which keeps the sheet total
// equal to the sum of the days.
void FlightDutySheet::add(int day, Value value, int amount)
{
    if (day <= 0)
        return;
    m_rows[std::size_t(day - 1)][value] += amount;
    m_rows[SheetTotal - 1][value] += amount;
}

int FlightDutySheet::minutes(TDateTime later, TDateTime earlier, bool flight) const
{
    const int elapsed = ElapsedMinutes(later, earlier);
    return flight && m_tenths ? RoundToTenths(elapsed) : elapsed;
}

const PeriodRange& FlightDutySheet::totalPeriod(int row) const
{
    // Any row other than 33 and 34 maps to the year.
    return row == QuarterToDate ? m_quarter : row == LastQuarter ? m_lastQuarter : m_year;
}

void FlightDutySheet::addShift(const DutyShift& shift)
{
    // Rests: whole 24-hour periods off duty before each shift, in the month and the quarter.
    m_restMonth += int(RestBeforeShift(m_monthMark, m_month.end, shift.off, shift.on) / 24.0);
    // Hours divided by 24 and truncated, so a 50-hour gap yields 2 rests.
    m_restQuarter += int(RestBeforeShift(m_quarterMark, m_quarter.end, shift.off, shift.on) / 24.0);

    const BarKind kind = DutyKind(shift.type);
    const QDate onDay = shift.on.date();
    const QDate offDay = shift.off.date();
    if (onDay == offDay) {
        if (const int day = dayOf(onDay)) {
            add(day, Duty, ElapsedMinutes(shift.off, shift.on));
            m_bars.append({day, minuteOfDay(shift.on), minuteOfDay(shift.off), kind, {}});
        }
    } else {
        // Across midnight: the off day gets midnight to the off time and the on day gets the on
        // time to 23:59:59, each part with its own bar.
        if (const int day = dayOf(offDay)) {
            add(day, Duty, ElapsedMinutes(shift.off, startOfDay(offDay)));
            m_bars.append({day, 0, minuteOfDay(shift.off), kind, {}});
        }
        if (const int day = dayOf(onDay)) {
            add(day, Duty, ElapsedMinutes(endOfDay(onDay), shift.on));
            m_bars.append({day, minuteOfDay(shift.on), 24 * 60, kind, {}});
        }
    }
    for (const int row : {QuarterToDate, LastQuarter, YearToDate}) {
        const PeriodRange& period = totalPeriod(row);
        // The period totals take the shift's overlap with each period, independent of the day
        // split and of the month.
        m_rows[std::size_t(row - 1)][Duty] += OverlapMinutes(period.start, period.end, shift.on, shift.off);
    }
}

void FlightDutySheet::finishShifts()
{
    if (m_monthMark < m_month.end)
        m_restMonth += int(TenthsBetween(m_month.end, m_monthMark) / 24.0);
    if (m_quarterMark < m_quarter.end)
        m_restQuarter += int(TenthsBetween(m_quarter.end, m_quarterMark) / 24.0);
    m_monthMark = m_month.end;
    m_quarterMark = m_quarter.end;
}

void FlightDutySheet::addFlight(const DutyFlight& flight)
{
    const BarKind kind = FlightKind(flight.timeType);
    // The flight's hours column follows its bar kind, one to one.
    const Value column = kind == BarKind::Part135 ? Part135 : kind == BarKind::NonCommercial ? NonCommercial : OtherCommercial;
    const QString delay = m_withDelays ? DelayCode(flight.delay) : QString();
    const QDate outDay = flight.out.date();
    const QDate inDay = flight.in.date();
    const int total = minutes(flight.in, flight.out, true);
    const auto part = [&](int day, int amount, double from, double to, const QString& code) {
        if (!day)
            return;
        add(day, column, amount);
        add(day, Flight, amount);
        m_bars.append({day, from, to, kind, code});
    };
    if (outDay == inDay) {
        part(dayOf(outDay), total, minuteOfDay(flight.out), minuteOfDay(flight.in), delay);
    } else {
        const int afterMidnight = minutes(flight.in, startOfDay(inDay), true);
        part(dayOf(inDay), afterMidnight, 0, minuteOfDay(flight.in), delay);
        // Without tenths, out 23:00 and in 01:30 give total 150 and afterMidnight 90, so
        // beforeMidnight is 60 and the two parts add up to the total. When the after-midnight part
        // comes to under one minute, the out day is measured to 23:59:59 and takes the delay code
        // as well.
        const int beforeMidnight = afterMidnight < 1 ? minutes(endOfDay(outDay), flight.out, true) : total - afterMidnight;
        part(dayOf(outDay), beforeMidnight, minuteOfDay(flight.out), 24 * 60, afterMidnight < 1 ? delay : QString());
    }
    // IFR hours truncated to minutes, so 1.25 gives 75.
    const int instrument = int(flight.ifrHours * 60);
    const int outDayNo = dayOf(outDay);
    const int inDayNo = dayOf(inDay);
    // Take-offs count on the out day; landings, approaches, holds and instrument minutes count on
    // the in day.
    add(outDayNo, DayTakeOffs, flight.dayTakeOffs);
    add(outDayNo, NightTakeOffs, flight.nightTakeOffs);
    add(inDayNo, DayLandings, flight.dayLandings);
    add(inDayNo, NightLandings, flight.nightLandings);
    add(inDayNo, Approaches, flight.approaches);
    add(inDayNo, Holds, flight.holds);
    add(inDayNo, Instrument, instrument);

    for (const int row : {QuarterToDate, LastQuarter, YearToDate}) {
        const PeriodRange& period = totalPeriod(row);
        auto& values = m_rows[std::size_t(row - 1)];
        // Each period takes the flight's overlap with it, rounded to tenths separately per period
        // when the sheet counts tenths.
        int inside = OverlapMinutes(period.start, period.end, flight.out, flight.in);
        if (m_tenths)
            inside = RoundToTenths(inside);
        values[column] += inside;
        values[Flight] += inside;
        // Landing-side counts go to a period only when the flight lands inside it, and take-offs
        // only when it departs inside it.
        if (within(period, flight.in)) {
            values[DayLandings] += flight.dayLandings;
            values[NightLandings] += flight.nightLandings;
            values[Approaches] += flight.approaches;
            values[Holds] += flight.holds;
            values[Instrument] += instrument;
        }
        if (within(period, flight.out)) {
            values[DayTakeOffs] += flight.dayTakeOffs;
            values[NightTakeOffs] += flight.nightTakeOffs;
        }
    }
}

} // namespace wg
