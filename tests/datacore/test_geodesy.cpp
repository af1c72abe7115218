/*
 * Checks the geodesy routines against fixed numbers: degree-minute-second conversions both ways,
 * great-circle distance in three units, angle normalizing, and sunrise and sunset times with the
 * day windows built from them. The clock and moment helpers turn the results into text, so a
 * failure prints readable times.
 */
#include "datacore/geodesy.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace wg;

namespace {

// Formats seconds since midnight as HH:mm:ss, so 34303 prints as 09:31:43.
QString clock(int seconds)
{
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString(QStringLiteral("HH:mm:ss"));
}

QString moment(TDateTime t) { return t.toQt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

TEST(Coordinates, DegreesMinutesSecondsBothWays)
{
    // South and east come out negative, north and west positive: 33 + 56/60 + 33/3600 = 33.9425,
    // returned as -33.9425.
    EXPECT_NEAR(CalcDecLat(33, 56, 33, QStringLiteral("S")), -33.9425, 5e-5);
    EXPECT_NEAR(CalcDecLong(151, 10, 38, QStringLiteral("E")), -151.1772, 5e-5);
    EXPECT_DOUBLE_EQ(CalcDecLong(75, 30, 0, QStringLiteral("W")), 75.5);
    EXPECT_DOUBLE_EQ(CalcDecLat(40, 30, 0, QStringLiteral("s")), 40.5) << "only an upper-case S counts as south";
    // The magnitudes 10, 30 and 30 give 10 + 30/60 + 30/3600 = 10.508333, and the true flag makes
    // the result negative.
    EXPECT_DOUBLE_EQ(DMSToDecimal(true, -30, -30, -10), -10.508333333333333) << "parts count by magnitude";

    const DMS split = DecimalToDMS(-33.9425);
    EXPECT_EQ(split.degrees, 33);
    EXPECT_EQ(split.minutes, 56);
    EXPECT_EQ(split.seconds, 33);
    EXPECT_TRUE(split.negative);
    // 9.5 + 1/120 is 9:30:30, so comparing total seconds (34230) checks the whole split at once.
    const DMS hours = DecimalToDMS(9.5 + 1.0 / 120);
    EXPECT_EQ(hours.degrees * 3600 + hours.minutes * 60 + hours.seconds, 9 * 3600 + 30 * 60 + 30);
}

TEST(Distance, GreatCircleInTheThreeUnits)
{
    struct Case {
        DistanceUnit unit;
        double expected;
        const char* text;
    };
    for (const Case& c : {Case{DistanceUnit::NauticalMiles, 60.0, "nm"}, Case{DistanceUnit::StatuteMiles, 69.1, "sm"},
                          Case{DistanceUnit::Kilometres, 111.2, "km"}}) {
        // Each case measures one degree of latitude along the meridian, and the 1e-9 tolerance
        // means the result comes back already rounded to one decimal.
        EXPECT_NEAR(GreatCircleDistance(c.unit, 0, 41, 0, 40), c.expected, 1e-9);
        EXPECT_EQ(distanceUnitText(c.unit), QString::fromLatin1(c.text));
    }
    // The same airport: the clamp keeps rounding away from an invalid square root.
    for (double lat : {39.8617, -33.9425, 89.9999, 0.0}) {
        const double d = GreatCircleDistance(DistanceUnit::NauticalMiles, 104.6731, lat, 104.6731, lat);
        EXPECT_FALSE(std::isnan(d)) << lat;
        EXPECT_NEAR(d, 0.0, 0.001) << lat;
    }
    // Half a great circle is 180 × 60 = 10800 nautical miles.
    EXPECT_NEAR(GreatCircleDistance(DistanceUnit::NauticalMiles, 180, 0, 0, 0), 10800.0, 1e-6) << "antipodes";
}

TEST(Angles, NormalizeAngleIntoOneTurn)
{
    const double twoPi = 2 * 3.14159265358979;
    // NormalizeAngle maps radians into one turn: -1 becomes 2π - 1, 2π + 0.5 becomes 0.5, and 3 ×
    // 2π becomes 0.
    EXPECT_NEAR(NormalizeAngle(-1.0), twoPi - 1.0, 1e-12);
    EXPECT_NEAR(NormalizeAngle(twoPi + 0.5), 0.5, 1e-12);
    EXPECT_NEAR(NormalizeAngle(3 * twoPi), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(NormalizeAngle(1.25), 1.25);
}

TEST(Sun, TimesAndWindowOfTheWorkedExample)
{
    // 40N 75W on 21 June of a common year (day 172).
    const SunEvents sun = SunTimes(QDate(2001, 6, 21), 75, 40, 0);
    // Times are seconds of the UT day, so a sunset falling after midnight wraps to a small value
    // such as 00:32:44.
    EXPECT_EQ(clock(sun.sunrise), QStringLiteral("09:31:43"));
    EXPECT_EQ(clock(sun.sunset), QStringLiteral("00:32:44"));

    // The window starts an hour before sunrise (08:31:43 against 09:31:43) and ends an hour after
    // sunset, moved to the next day when the sunset wraps (01:32:44 on 22 June).
    const auto [start, end] = SunWindow(TDateTime::fromParts(QDate(2001, 6, 21), QTime(15, 0)), 75, 40);
    EXPECT_EQ(moment(start), QStringLiteral("2001-06-21 08:31:43"));
    EXPECT_EQ(moment(end), QStringLiteral("2001-06-22 01:32:44"));

    // 00:45 UT on 22 June belongs to the window of 22 June and is night.
    const TDateTime late = TDateTime::fromParts(QDate(2001, 6, 22), QTime(0, 45));
    const auto [start22, end22] = SunWindow(late, 75, 40);
    EXPECT_EQ(moment(start22), QStringLiteral("2001-06-22 08:31:56"));
    EXPECT_EQ(moment(end22), QStringLiteral("2001-06-23 01:32:56"));
    // 00:45 falls before the 22 June window opens at 08:31:56, so it lies outside that window.
    EXPECT_FALSE(start22 <= late && late <= end22);
}

TEST(Sun, WindowsCrossingMidnightAndThePolarCase)
{
    // At Karachi (24.9N 67.0E) the sunrise falls before 01:00 UT: the window starts the
    // day before.
    const auto [start, end] = SunWindow(TDateTime::fromParts(QDate(2001, 6, 21), QTime(12, 0)), -67.0, 24.9);
    EXPECT_EQ(moment(start).left(10), QStringLiteral("2001-06-20"));
    EXPECT_EQ(moment(end).left(10), QStringLiteral("2001-06-21"));
    EXPECT_LT(start, end);

    // Polar day: no sunrise or sunset, both reported as 00:00.
    const SunEvents polar = SunTimes(QDate(2001, 6, 21), -15.6, 78.2, 0);
    EXPECT_EQ(polar.sunrise, 0);
    EXPECT_EQ(polar.sunset, 0);
}

} // namespace
