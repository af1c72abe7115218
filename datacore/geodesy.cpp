/*
 * Converts between decimal degrees and degree–minute–second parts, measures the great-circle
 * distance between two coordinates in a chosen unit, and computes sunrise and sunset with an
 * approximation inside sunEvent. SunTimes turns degrees and a zone into radians and calls sunEvent
 * once for each event. SunWindow asks SunTimes for universal time, widens the result by an hour on
 * each side and puts each end on the right calendar date. DecimalToDMS splits both coordinates and
 * sunEvent's hours. No state is kept between calls.
 */
#include "geodesy.h"

#include <cmath>

namespace wg {

namespace {
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 2 * kPi;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kDegreesPerRadian = 57.295779513082320877;
constexpr int kSecondsPerDay = 86400;

// The fractional part, keeping the value's sign: 2.75 gives 0.75, and -2.75 gives -0.75.
double fraction(double value) { return value - std::trunc(value); }

// The time of one event (rise: h = pi/2, set: h = 3 pi/2) in seconds of the day.
int sunEvent(int dayOfYear, double h, double lambda, double phi, double zoneAngle, bool rise)
{
    const double t = dayOfYear + (h + lambda) / kTwoPi;
    const double M = 0.017202 * t - 0.0574039;
    double L = NormalizeAngle(M + 0.0334405 * std::sin(M) + 0.000349066 * std::sin(2 * M) + 4.93289);
    // L * 2 / pi is a whole number only when L is an exact multiple of pi/2. There tan(L) below
    // has no finite value, or the quadrant test sits on a boundary, so the small nudge moves L off
    // that point.
    if (fraction(L * 2 / kPi) == 0.0)
        L += 0.00000484814;
    double RA = std::atan(0.91746 * std::tan(L));
    // atan returns an angle in (-pi/2, pi/2); these shifts put RA in the same quadrant as L,
    // within [0, 2 pi).
    if (L > kPi / 2 && L <= 3 * kPi / 2)
        RA += kPi;
    else if (L > 3 * kPi / 2)
        RA += kTwoPi;
    const double s = 0.39782 * std::sin(L);
    // The same as asin(s), written through atan.
    const double delta = std::atan(s / std::sqrt(1 - s * s));
    const double cosH = (-0.0145439 - std::sin(delta) * std::sin(phi)) / (std::cos(delta) * std::cos(phi));
    // No hour angle has this cosine, because the sun does not reach the event's altitude that day
    // (polar day or night); this is reported as 0.
    if (std::fabs(cosH) > 1)
        return 0;
    // acos gives H in [0, pi]; the rise takes the mirror angle 2 pi - H.
    const double H = rise ? kTwoPi - std::acos(cosH) : std::acos(cosH);
    const double T = H + RA - t * kTwoPi / 365.2425 - 1.73364 + lambda - zoneAngle;
    const double hours = NormalizeAngle(T) * 24 / kTwoPi + 1.0 / 120;
    const DMS split = DecimalToDMS(hours);
    // split.degrees holds whole hours here. Rounding the seconds can reach hour 24 or a 60th
    // second, and the modulos fold such totals back: 23:59:59.6 gives 23*3600 + 59*60 + 60 =
    // 86400, which is returned as 0.
    return ((split.degrees % 24) * 3600 + split.minutes * 60 + split.seconds) % kSecondsPerDay;
}
} // namespace

QString distanceUnitText(DistanceUnit unit)
{
    switch (unit) {
    case DistanceUnit::NauticalMiles:
        return QStringLiteral("nm");
    case DistanceUnit::Kilometres:
        return QStringLiteral("km");
    case DistanceUnit::StatuteMiles:
        break;
    }
    return QStringLiteral("sm");
}

// Each part is taken by its magnitude and the sign comes only from the flag: 40, 30 and 36 give 40
// + (30 + 36/60)/60 = 40.51.
double DMSToDecimal(bool negative, double seconds, double minutes, double degrees)
{
    const double value = std::fabs(degrees) + (std::fabs(minutes) + std::fabs(seconds) / 60) / 60;
    return negative ? -value : value;
}

DMS DecimalToDMS(double value)
{
    const double d = std::fabs(value);
    DMS result;
    result.degrees = int(std::trunc(d));
    result.minutes = int(std::trunc((d - result.degrees) * 60));
    // Seconds are rounded half up from the remainder, while degrees and minutes are truncated; the
    // sign is kept apart in negative.
    result.seconds = int(std::trunc(((d - result.degrees) * 60 - result.minutes) * 60 + 0.5));
    result.negative = value < 0;
    return result;
}

double CalcDecLat(double degrees, double minutes, double seconds, const QString& northSouth)
{
    return DMSToDecimal(northSouth == QLatin1String("S"), seconds, minutes, degrees);
}

double CalcDecLong(double degrees, double minutes, double seconds, const QString& eastWest)
{
    return DMSToDecimal(eastWest == QLatin1String("E"), seconds, minutes, degrees);
}

double GreatCircleDistance(DistanceUnit unit, double longitude2, double latitude2, double longitude1, double latitude1)
{
    const double phi1 = latitude1 * kRadiansPerDegree;
    const double phi2 = latitude2 * kRadiansPerDegree;
    const double deltaLambda = (longitude2 - longitude1) * kRadiansPerDegree;
    // Spherical law of cosines. Rounding can push c slightly past 1 for nearby points, which would
    // give sqrt(1 - c*c) below a negative argument; the clamp keeps c in range.
    const double c = std::clamp(std::sin(phi1) * std::sin(phi2) + std::cos(phi1) * std::cos(phi2) * std::cos(deltaLambda),
                                -1.0, 1.0);
    // The angle whose cosine is c and whose sine is sqrt(1 - c^2), in [0, pi].
    const double theta = std::atan2(std::sqrt(1 - c * c), c);
    // The central angle in degrees, times a length per degree: two points on the equator one
    // degree of longitude apart give 60 nm, 111.2 km or 69.1 sm.
    const double degrees = theta * kDegreesPerRadian;
    switch (unit) {
    case DistanceUnit::NauticalMiles:
        return degrees * 60;
    case DistanceUnit::Kilometres:
        return degrees * 111.2;
    case DistanceUnit::StatuteMiles:
        break;
    }
    return degrees * 69.1;
}

double NormalizeAngle(double angle)
{
    // trunc keeps the remainder's sign, so a negative angle leaves a negative result, which is
    // lifted by one turn: -1 becomes 2 pi - 1, about 5.283.
    const double result = angle - kTwoPi * std::trunc(angle / kTwoPi);
    return result < 0 ? result + kTwoPi : result;
}

SunEvents SunTimes(const QDate& date, double longitude, double latitude, int zone)
{
    const double lambda = longitude * kRadiansPerDegree;
    const double phi = latitude * kRadiansPerDegree;
    // Each zone hour is 15 degrees of longitude.
    const double zoneAngle = zone * 15 * kRadiansPerDegree;
    const int day = date.dayOfYear();
    return SunEvents{sunEvent(day, kPi / 2, lambda, phi, zoneAngle, true),
                     sunEvent(day, 3 * kPi / 2, lambda, phi, zoneAngle, false)};
}

std::pair<TDateTime, TDateTime> SunWindow(TDateTime zulu, double longitude, double latitude)
{
    const QDate date = zulu.date();
    const SunEvents sun = SunTimes(date, longitude, latitude, 0);
    // Times are universal (zone 0) seconds of the date, so an hour before sunrise can fall on the
    // previous day.
    const int startSeconds = sun.sunrise - 3600;
    const QDate startDate = startSeconds < 0 ? date.addDays(-1) : date;
    const int endSeconds = sun.sunset + 3600;
    // sunset < sunrise means the universal sunset came after midnight. The end then belongs to the
    // next date even when the extra hour does not cross 86400.
    const QDate endDate = endSeconds >= kSecondsPerDay || sun.sunset < sun.sunrise ? date.addDays(1) : date;
    const auto at = [](const QDate& d, int seconds) {
        // Wraps seconds into [0, 86400) whatever their sign: a sunrise at 00:30 gives -1800, which
        // lands at 23:30 on the previous day chosen above.
        return TDateTime::fromParts(d, QTime::fromMSecsSinceStartOfDay(((seconds % kSecondsPerDay) + kSecondsPerDay)
                                                                       % kSecondsPerDay * 1000));
    };
    return {at(startDate, startSeconds), at(endDate, endSeconds)};
}

} // namespace wg
