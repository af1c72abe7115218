/*
 * Tests the date-time value and the time calculations built on it: day counts with 1899-12-30 as
 * day zero, zone hour shifts, elapsed minutes, rounding to tenths of an hour, period overlap and
 * rest, validity due dates, report ranges, duration formatting and the calendar helpers. Each test
 * builds its moments through at(), so a call reads as year, month, day and optional time parts.
 * SetRoundingThreshold changes a setting that later calls read, so the tests that change it hold a
 * ThresholdGuard that sets it back to 4 when they end. The UTC clock test installs a fixed clock
 * and resets it at its end.
 */
#include "datacore/calendar.h"
#include "datacore/timecalc.h"
#include "platform/os/clock.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace wg;

namespace {

// Missing time parts default to zero, so at(2026, 3, 1) is midnight at the start of that day.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return TDateTime::fromParts(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Runs on scope exit even when an expectation fails, so a case that sets another threshold cannot
// leak it into later tests.
struct ThresholdGuard {
    ~ThresholdGuard() { SetRoundingThreshold(4); }
};

TEST(DateTimeValue, DayCountsConvertExactlyBothWays)
{
    EXPECT_DOUBLE_EQ(at(1899, 12, 30).value(), 0.0);
    // The day count is whole days plus the time as a fraction of a day: 36526 days to 2000-01-01,
    // and noon adds 0.5.
    EXPECT_DOUBLE_EQ(at(2000, 1, 1, 12).value(), 36526.5);
    // The integer part names the day and the fraction is the time with its sign dropped: -1 is
    // 1899-12-29 and .25 is 06:00. A plain sum of -1 and 0.25 would be -0.75, which is a different
    // moment.
    EXPECT_DOUBLE_EQ(at(1899, 12, 29, 6).value(), -1.25) << "before the epoch the time still counts forward";
    // A time alone has day zero, so 18:00 is three quarters of a day.
    EXPECT_DOUBLE_EQ(TDateTime::fromTime(QTime(18, 0)).value(), 0.75);
    // Round trips keep every millisecond, from the last one of a day to year 3999 and to a moment
    // before day zero; UTC is used so that no local offset moves the value.
    for (const QDateTime& moment : {QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59, 999), Qt::UTC),
                                    QDateTime(QDate(1950, 2, 28), QTime(0, 0, 0, 1), Qt::UTC),
                                    QDateTime(QDate(3999, 12, 31), QTime(12, 34, 56, 789), Qt::UTC),
                                    QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)})
        EXPECT_EQ(TDateTime::fromQt(moment).toQt(), moment) << moment.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_TRUE(TDateTime::fromQt(QDateTime()).isNull());
}

TEST(DateTimeValue, UtcClockGivesTodayAndNow)
{
    // The fixed clock replaces the real one until os::Clock::reset below; UtcToday keeps the date
    // and drops 07:08:09.010.
    os::Clock::setUtcNow([] { return QDateTime(QDate(2026, 12, 13), QTime(7, 8, 9, 10), Qt::UTC); });
    EXPECT_EQ(UtcToday(), at(2026, 12, 13));
    EXPECT_EQ(UtcNow().toQt(), QDateTime(QDate(2026, 12, 13), QTime(7, 8, 9, 10), Qt::UTC));
    os::Clock::reset();
}

TEST(Zones, AddZoneHoursCrossesDaysAndRefusesImpossibleZones)
{
    // Hours carry across midnight: 23:30 plus 5 hours is 04:30 the next day.
    EXPECT_EQ(AddZoneHours(5, at(2026, 3, 1, 23, 30)), at(2026, 3, 2, 4, 30));
    // Going back carries across a month end; 2001 is no leap year, so 01:00 on 1 March minus 2
    // hours is 23:00 on 28 February.
    EXPECT_EQ(AddZoneHours(-2, at(2001, 3, 1, 1, 0)), at(2001, 2, 28, 23, 0));
    EXPECT_EQ(AddZoneHours(-5, AddZoneHours(5, at(2026, 12, 31, 22, 15, 7))), at(2026, 12, 31, 22, 15, 7));
    // 23 is the widest shift accepted; 24 in either direction throws std::out_of_range.
    EXPECT_EQ(AddZoneHours(23, at(2026, 1, 1)), at(2026, 1, 1, 23));
    EXPECT_THROW(AddZoneHours(24, at(2026, 1, 1)), std::out_of_range);
    EXPECT_THROW(AddZoneHours(-24, at(2026, 1, 1)), std::out_of_range);
}

TEST(Durations, ElapsedMinutesAndTenths)
{
    // The first moment minus the second, in whole minutes: 23:50 to 00:20 the next day is 30.
    EXPECT_EQ(ElapsedMinutes(at(2026, 3, 2, 0, 20), at(2026, 3, 1, 23, 50)), 30);
    EXPECT_EQ(ElapsedMinutes(at(2026, 3, 1, 10, 0, 59), at(2026, 3, 1, 10, 0, 0)), 0) << "seconds truncate";
    // The difference is 59.998 seconds plus one minute, so whole minutes truncate it to 1.
    EXPECT_EQ(ElapsedMinutes(at(2026, 3, 1, 10, 1, 0, 999), at(2026, 3, 1, 10, 0, 0, 1)), 1) << "milliseconds ignored";
    // With the arguments reversed the result is negative.
    EXPECT_EQ(ElapsedMinutes(at(2026, 3, 1, 9, 0), at(2026, 3, 1, 10, 30)), -90);

    ThresholdGuard guard;
    struct Case {
        int threshold;
        int minutes;
        int rounded;
    };
    // Each case is threshold, minutes and the expected minutes in 6-minute tenths. A remainder at
    // or above the threshold rounds up: at 4, 64 (remainder 4) gives 66 and 63 (remainder 3) gives
    // 60. Any duration above zero but under 6 becomes 6, as 1 and 3 do. Negative values go to the
    // multiple of 6 toward zero, so -10 and -8 both give -6.
    const Case cases[] = {
        {4, 0, 0}, {4, 3, 6}, {4, 1, 6}, {4, 9, 6}, {4, 10, 12}, {4, 15, 12}, {4, 16, 18}, {4, 64, 66}, {4, 63, 60},
        {3, 63, 66}, {3, 62, 60}, {5, 64, 60}, {5, 65, 66}, {1, 61, 66}, {1, 60, 60}, {4, -10, -6}, {4, -8, -6},
    };
    for (const Case& c : cases) {
        SetRoundingThreshold(c.threshold);
        EXPECT_EQ(RoundToTenths(c.minutes), c.rounded) << "threshold " << c.threshold << ", " << c.minutes << " min";
    }
    // 63 minutes has a remainder of 3: at threshold 3 it rounds up to 66 minutes (1.1 hours), and
    // at 4 it rounds down to 60 (1.0).
    SetRoundingThreshold(3);
    EXPECT_DOUBLE_EQ(TenthsBetween(at(2026, 1, 1, 11, 3), at(2026, 1, 1, 10, 0)), 1.1);
    SetRoundingThreshold(4);
    EXPECT_DOUBLE_EQ(TenthsBetween(at(2026, 1, 1, 11, 3), at(2026, 1, 1, 10, 0)), 1.0);
}

TEST(Periods, ValueOverlapAndRest)
{
    const TDateTime dayStart = at(2026, 3, 2), dayEnd = at(2026, 3, 3);
    // A shift from 22:00 to 02:00 overlaps the day from midnight for 120 minutes. A shift that
    // ends exactly at the day's start gives 0, and one from 23:00 to 05:00 is cut at the day's end
    // to 60.
    EXPECT_EQ(OverlapMinutes(dayStart, dayEnd, at(2026, 3, 1, 22), at(2026, 3, 2, 2)), 120);
    EXPECT_EQ(OverlapMinutes(dayStart, dayEnd, at(2026, 3, 1, 20), at(2026, 3, 2)), 0);
    EXPECT_EQ(OverlapMinutes(dayStart, dayEnd, at(2026, 3, 2, 23), at(2026, 3, 3, 5)), 60);
    // A moment exactly at the period's end still counts its whole value; one second later it
    // counts nothing.
    EXPECT_DOUBLE_EQ(ValueInPeriod(dayStart, dayEnd, dayEnd, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(ValueInPeriod(dayStart, dayEnd, at(2026, 3, 3, 0, 0, 1), 2.5), 0.0);

    EXPECT_TRUE(Is135Time(QStringLiteral("135")));
    EXPECT_TRUE(Is135Time(QStringLiteral("OCT")));
    EXPECT_FALSE(Is135Time(QStringLiteral("NCT")));
    EXPECT_FALSE(Is135Time(QStringLiteral("91N")));

    // Shifts in time order over a period: rest before each, overlapping shifts joined.
    TDateTime mark = at(2026, 3, 1);
    const TDateTime periodEnd = at(2026, 3, 31, 23, 59, 59);
    // Rest runs from the mark (1 March 00:00) to the shift start (2 March 08:00), which is 32
    // hours, and the mark then moves to the shift's end.
    EXPECT_DOUBLE_EQ(RestBeforeShift(mark, periodEnd, at(2026, 3, 2, 18), at(2026, 3, 2, 8)), 32.0);
    EXPECT_EQ(mark, at(2026, 3, 2, 18));
    EXPECT_DOUBLE_EQ(RestBeforeShift(mark, periodEnd, at(2026, 3, 2, 20), at(2026, 3, 2, 17)), 0.0);
    EXPECT_EQ(mark, at(2026, 3, 2, 20)) << "an overlapping shift moves the mark to its end";
    // A shift that lies wholly before the mark gives no rest and leaves the mark at 20:00; the
    // rest of 696 hours below starts from there.
    EXPECT_DOUBLE_EQ(RestBeforeShift(mark, periodEnd, at(2026, 3, 2, 19), at(2026, 3, 2, 10)), 0.0);
    // A shift that starts after the period's end gives no rest and leaves the mark where it was.
    EXPECT_DOUBLE_EQ(RestBeforeShift(mark, periodEnd, at(2026, 4, 2, 10), at(2026, 4, 2, 8)), 0.0);
    // From 2 March 20:00 to 31 March 20:00 is 29 days, or 696 hours; the shift runs past the
    // period, so the mark is held at periodEnd.
    EXPECT_DOUBLE_EQ(RestBeforeShift(mark, periodEnd, at(2026, 4, 1, 3), at(2026, 3, 31, 20)), 696.0);
    EXPECT_EQ(mark, periodEnd) << "the mark stops at the period's end";
}

TEST(DueDates, AddValidityInDaysAndMonths)
{
    struct Case {
        const char* unit;
        int count;
        int sign;
        int day;
        TDateTime base;
        TDateTime expected;
    };
    // Each case is unit, count, sign, day of month, base and expected date. For months the day
    // argument replaces the base's day and is cut to the month's length: 2001-01-15 minus one
    // month with day 31 is 2000-12-31. Days are counted from the base date with its time dropped.
    // A count of zero or a null base gives a null result.
    const Case cases[] = {
        {"M", 1, 1, 31, at(2001, 1, 31), at(2001, 2, 28)},
        {"M", 1, -1, 31, at(2001, 1, 15), at(2000, 12, 31)},
        {"M", 12, 1, 31, at(2001, 3, 15), at(2002, 3, 31)},
        {"M", 1, 1, 31, at(2004, 1, 31), at(2004, 2, 29)},
        {"M", 14, -1, 15, at(2001, 1, 15), at(1999, 11, 15)},
        {"M", 24, 1, 30, at(2001, 12, 1), at(2003, 12, 30)},
        {"M", -3, 1, 31, at(2001, 2, 10), at(2000, 11, 30)}, // a negative count typed in goes back
        {"D", 30, 1, 31, at(2001, 3, 15, 17, 30), at(2001, 4, 14)},
        {"D", 10, -1, 31, at(2001, 3, 5), at(2001, 2, 23)},
        {"D", 0, 1, 31, at(2001, 3, 5), TDateTime()},
        {"M", 6, 1, 31, TDateTime(), TDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddValidity(QString::fromLatin1(c.unit), c.count, c.sign, c.day, c.base), c.expected)
            << c.unit << c.count * c.sign << " from " << c.base.toQt().toString().toStdString();
    // 1900 is a century year that is no leap year, and 2000 is one, so the day is cut to 28 and to
    // 29.
    EXPECT_EQ(ClampDay(2, 31, 1900), 28);
    EXPECT_EQ(ClampDay(2, 31, 2000), 29);
    EXPECT_EQ(ClampDay(11, 31, 2001), 30);
    EXPECT_EQ(ClampDay(12, 31, 2001), 31);
}

TEST(ReportPeriods, MonthsQuartersYearsAndNames)
{
    using Range = std::pair<TDateTime, TDateTime>;
    // A range runs from midnight on the first day to 23:59:59 on the last; February 2000 has 29
    // days.
    EXPECT_EQ(MonthRange(at(2000, 2, 10, 15)), Range(at(2000, 2, 1), at(2000, 2, 29, 23, 59, 59)));
    EXPECT_EQ(YearRange(at(2001, 7, 4)), Range(at(2001, 1, 1), at(2001, 12, 31, 23, 59, 59)));
    EXPECT_EQ(QuarterRange(at(2001, 2, 15), false), Range(at(2001, 1, 1), at(2001, 3, 31, 23, 59, 59)));
    // With true the quarter before the one that holds the date is returned, and from February it
    // reaches back into the previous year.
    EXPECT_EQ(QuarterRange(at(2001, 2, 15), true), Range(at(2000, 10, 1), at(2000, 12, 31, 23, 59, 59)));
    EXPECT_EQ(QuarterRange(at(2001, 8, 31), true), Range(at(2001, 4, 1), at(2001, 6, 30, 23, 59, 59)));
    EXPECT_EQ(QuarterName(at(2001, 5, 15)), QStringLiteral("Second Qtr, 2001"));
    EXPECT_EQ(QuarterName(at(1999, 12, 31)), QStringLiteral("Fourth Qtr, 1999"));
}

TEST(Formatting, FormatDurationFitsItsTemplate)
{
    ThresholdGuard guard;
    struct Case {
        const char* templ;
        int minutes;
        bool blank;
        const char* expected;
    };
    // Each # stands for one digit and each punctuation mark is kept. Hours have no leading zeros,
    // so 0 minutes shows only ":00", and with the blank flag it shows only spaces. A value whose
    // digits do not fit the template fills its width with asterisks: 100000 minutes is 1666 hours,
    // four digits for three places. In tenths the remainder is compared with the threshold of 4,
    // so 3 minutes stays 0.0, 4 becomes 0.1, and 118 (19 tenths and 4 minutes) becomes 2.0. Unlike
    // RoundToTenths, a small value is not raised to a full tenth.
    const Case cases[] = {
        {"###:##", 125, false, "  2:05"},
        {"###:##", 0, true, "      "},
        {"###:##", 0, false, "   :00"},
        {"###:##", 100000, false, "******"},
        {"###.#", 150, false, "  2.5"},
        {"###.#", 3, false, "  0.0"},
        {"###.#", 4, false, "  0.1"},
        {"###.#", 0, false, "   .0"},
        {"###.#", 118, false, "  2.0"},
        {"#.#", 600, false, "***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDuration(QString::fromLatin1(c.templ), c.minutes, c.blank), QString::fromLatin1(c.expected))
            << c.templ << " " << c.minutes;
    EXPECT_EQ(PadRight(QStringLiteral("AB"), QLatin1Char('.'), 5), QStringLiteral("AB..."));
    EXPECT_EQ(PadLeft(QStringLiteral("7"), QLatin1Char('0'), 3), QStringLiteral("007"));
    // A text longer than the width is returned whole, not cut.
    EXPECT_EQ(PadLeft(QStringLiteral("1234"), QLatin1Char('0'), 3), QStringLiteral("1234"));
}

TEST(Calendar, DaysMonthsAndTheSupportedYears)
{
    EXPECT_EQ(calendar::daysInMonth(2000, 2), 29);
    EXPECT_EQ(calendar::daysInMonth(1900, 2), 28);
    EXPECT_EQ(calendar::daysInMonth(2024, 2), 29);
    EXPECT_EQ(calendar::daysInMonth(2023, 4), 30);
    // Adding months keeps the day where the target month allows it and otherwise takes that
    // month's last day.
    EXPECT_EQ(calendar::addMonths(QDate(2001, 3, 31), -1), QDate(2001, 2, 28));
    EXPECT_EQ(calendar::addMonths(QDate(2004, 3, 31), -1), QDate(2004, 2, 29));
    EXPECT_EQ(calendar::addMonths(QDate(2001, 1, 31), 13), QDate(2002, 2, 28));
    EXPECT_EQ(calendar::addMonths(QDate(2001, 1, 15), -13), QDate(1999, 12, 15));
    EXPECT_EQ(calendar::addDays(QDate(2000, 2, 28), 1), QDate(2000, 2, 29));
    // The calendar covers the years 1600 through 3999. A result past either end is std::nullopt,
    // and so is any input from outside them, even when one more day would land inside.
    EXPECT_EQ(calendar::addDays(QDate(3999, 12, 31), 1), std::nullopt);
    EXPECT_EQ(calendar::addMonths(QDate(1600, 1, 31), -1), std::nullopt);
    EXPECT_EQ(calendar::addDays(QDate(1599, 12, 31), 1), std::nullopt) << "a date outside the years has no result";
}

} // namespace
