/*
 * Date and time arithmetic for logbook entries: zone shifts, elapsed minutes, rounding to tenths,
 * month, quarter and year ranges, due dates and duration text. The rounding threshold is a single
 * process-wide value read by both RoundToTenths and FormatDuration, so SetRoundingThreshold
 * changes both.
 */
#include "timecalc.h"

#include "platform/os/clock.h"

#include <QCoreApplication>
#include <cmath>
#include <stdexcept>

namespace wg {

namespace {
int g_roundingThreshold = 4;

TDateTime endOfDay(const QDate& date) { return TDateTime::fromParts(date, QTime(23, 59, 59)); }
} // namespace

TDateTime UtcToday() { return TDateTime::fromDate(os::Clock::nowUtc().date()); }

TDateTime UtcNow()
{
    const QDateTime now = os::Clock::nowUtc();
    return TDateTime::fromParts(now.date(), now.time());
}

TDateTime AddZoneHours(int zone, TDateTime moment)
{
    if (zone < kMinZone || zone > kMaxZone)
        throw std::out_of_range(QStringLiteral("Time zone %1 is outside %2 to %3.")
                                    .arg(zone)
                                    .arg(kMinZone)
                                    .arg(kMaxZone)
                                    .toStdString());
    return moment.addSeconds(qint64(zone) * 3600);
}

int ElapsedMinutes(TDateTime later, TDateTime earlier)
{
    // Whole days and seconds of the day are combined. For 23:50 to 00:10 the next day this gives
    // 600 + 86400 - 85800 = 1200 seconds, or 20 minutes.
    const qint64 seconds = later.secondsOfDay() + (later.dayNumber() - earlier.dayNumber()) * 86400
        - earlier.secondsOfDay();
    return int(seconds / 60); // C++ division truncates toward zero
}

int RoundingThreshold() { return g_roundingThreshold; }

void SetRoundingThreshold(int threshold) { g_roundingThreshold = threshold; }

int RoundToTenths(int minutes)
{
    int m = minutes;
    if (m > 0 && m < 6)
        m = 6;
    // With threshold 4, 63 minutes (r = 3) gives 60 and 64 (r = 4) gives 66, while 3 is first
    // raised to 6. A negative time has a negative r, which is below the threshold, so it rounds
    // toward zero.
    const int r = m % 6;
    return r < g_roundingThreshold ? m - r : m - r + 6;
}

double TenthsBetween(TDateTime later, TDateTime earlier)
{
    return RoundToTenths(ElapsedMinutes(later, earlier)) / 60.0;
}

double ValueInPeriod(TDateTime periodStart, TDateTime periodEnd, TDateTime moment, double value)
{
    // Both ends are inclusive.
    return periodStart <= moment && moment <= periodEnd ? value : 0.0;
}

int OverlapMinutes(TDateTime periodStart, TDateTime periodEnd, TDateTime intervalStart, TDateTime intervalEnd)
{
    // An interval that only touches the period, or lies outside it, gives 0. Otherwise the overlap
    // runs from the later start to the earlier end.
    if (intervalEnd <= periodStart || intervalStart >= periodEnd)
        return 0;
    return ElapsedMinutes(std::min(intervalEnd, periodEnd), std::max(intervalStart, periodStart));
}

double RestBeforeShift(TDateTime& mark, TDateTime periodEnd, TDateTime shiftEnd, TDateTime shiftStart)
{
    if (shiftEnd < mark)
        return 0.0;
    if (shiftStart >= periodEnd)
        return 0.0;
    // A shift that overlaps the mark has no rest before it. The mark jumps to its end, even past
    // periodEnd.
    if (shiftStart < mark) {
        mark = shiftEnd;
        return 0.0;
    }
    // Mark 08:00 and a shift from 10:00 to 12:00 give 2.0 hours, and the mark moves to 12:00,
    // capped at periodEnd.
    const double rest = TenthsBetween(shiftStart, mark);
    mark = std::min(periodEnd, shiftEnd);
    return rest;
}

bool Is135Time(const QString& timeType)
{
    const QString type = timeType.trimmed();
    // Compared after trimming and case-sensitively, so "NCT " is excluded but "nct" counts as 135
    // time.
    return type != QLatin1String("NCT") && type != QLatin1String("91N");
}

int ClampDay(int month, int day, int year)
{
    return std::min(day, QDate(year, month, 1).daysInMonth());
}

TDateTime AddValidity(const QString& unit, int count, int sign, int day, TDateTime base)
{
    if (base.isNull() || count == 0)
        return TDateTime();
    const QDate date = base.date();
    if (unit == QLatin1String("D"))
        return TDateTime::fromDate(date.addDays(qint64(count) * sign));
    // Months counted from year 0, so that a negative count goes back across years too.
    const int months = date.year() * 12 + date.month() - 1 + count * sign;
    // Floor division, because C++ division truncates: -1 months gives year -1 and month 12.
    const int year = months >= 0 ? months / 12 : (months - 11) / 12;
    const int month = months - year * 12 + 1;
    return TDateTime::fromDate(QDate(year, month, ClampDay(month, day, year)));
}

QDate ValidUntil(const QString& unit, int count, const QDate& base)
{
    // Day 31, clamped by AddValidity, puts every month count on the last day of the month: 10
    // January plus 1 month gives 28 or 29 February.
    const TDateTime due = AddValidity(unit, count, 1, 31, base.isValid() ? TDateTime::fromDate(base) : TDateTime());
    return due.isNull() ? QDate() : due.date();
}

std::pair<TDateTime, TDateTime> MonthRange(TDateTime date)
{
    const QDate d = date.date();
    const QDate first(d.year(), d.month(), 1);
    return {TDateTime::fromDate(first), endOfDay(QDate(d.year(), d.month(), first.daysInMonth()))};
}

std::pair<TDateTime, TDateTime> YearRange(TDateTime date)
{
    const int year = date.date().year();
    return {TDateTime::fromDate(QDate(year, 1, 1)), endOfDay(QDate(year, 12, 31))};
}

std::pair<TDateTime, TDateTime> QuarterRange(TDateTime date, bool previous)
{
    const QDate d = date.date();
    int year = d.year();
    int firstMonth = (d.month() - 1) / 3 * 3 + 1;
    if (previous) {
        firstMonth -= 3;
        if (firstMonth < 1) {
            // The previous quarter of January to March is October to December of the year before.
            firstMonth += 12;
            --year;
        }
    }
    const QDate first(year, firstMonth, 1);
    const QDate lastMonth(year, firstMonth + 2, 1);
    return {TDateTime::fromDate(first), endOfDay(QDate(year, firstMonth + 2, lastMonth.daysInMonth()))};
}

QString QuarterName(TDateTime date)
{
    static const char* const names[] = {QT_TRANSLATE_NOOP("TimeCalc", "First"), QT_TRANSLATE_NOOP("TimeCalc", "Second"),
                                        QT_TRANSLATE_NOOP("TimeCalc", "Third"),
                                        QT_TRANSLATE_NOOP("TimeCalc", "Fourth")};
    const QDate d = date.date();
    return QCoreApplication::translate("TimeCalc", "%1 Qtr, %2")
        .arg(QCoreApplication::translate("TimeCalc", names[(d.month() - 1) / 3]))
        .arg(d.year());
}

QString FormatDuration(const QString& templateText, int minutes, bool blankIfZero)
{
    const int width = int(templateText.size());
    if (minutes == 0 && blankIfZero)
        return QString(width, QLatin1Char(' '));
    const bool clock = templateText.contains(QLatin1Char(':'));
    int hours = minutes / 60;
    const int rest = minutes % 60;
    QString text;
    if (clock) {
        // Zero shows ":00" with no hour digit. Otherwise minutes are padded to two digits, so 125
        // gives "2:05".
        text = minutes == 0 ? QStringLiteral(":00")
                            : QStringLiteral("%1:%2").arg(hours).arg(rest, 2, 10, QLatin1Char('0'));
    } else if (minutes == 0) {
        text = QStringLiteral(".0");
    } else {
        // Uses the same threshold as RoundToTenths, without raising short times: 125 minutes has
        // rest 5 and shows "2.1", and 59 minutes rounds to 10 tenths, carried to "1.0".
        int tenths = rest / 6 + (rest % 6 >= g_roundingThreshold ? 1 : 0);
        if (tenths == 10) {
            ++hours;
            tenths = 0;
        }
        text = QStringLiteral("%1.%2").arg(hours).arg(tenths);
    }
    if (text.size() > width)
        return QString(width, QLatin1Char('*'));
    return PadLeft(text, QLatin1Char(' '), width);
}

QString PadRight(const QString& text, QChar fill, int length)
{
    // Text already at length or longer is returned unchanged, never cut.
    return text.size() >= length ? text : text + QString(length - text.size(), fill);
}

QString PadLeft(const QString& text, QChar fill, int length)
{
    return text.size() >= length ? text : QString(length - text.size(), fill) + text;
}

} // namespace wg
