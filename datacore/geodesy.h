#pragma once

#include "datetimevalue.h"

#include <QString>
#include <utility>

namespace wg {

// Coordinates are decimal degrees, latitude positive north, longitude positive WEST.

enum class DistanceUnit { NauticalMiles = 0, StatuteMiles = 1, Kilometres = 2 };
// "nm", "sm" or "km".
QString distanceUnitText(DistanceUnit unit);

double DMSToDecimal(bool negative, double seconds, double minutes, double degrees);

struct DMS {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
    bool negative = false;
};
// Also splits hours into hours, minutes and rounded seconds.
DMS DecimalToDMS(double value);

// The decimal coordinate kept beside degrees, minutes and seconds: negative for "S"
// (latitude) and "E" (longitude), exactly those letters.
double CalcDecLat(double degrees, double minutes, double seconds, const QString& northSouth);
double CalcDecLong(double degrees, double minutes, double seconds, const QString& eastWest);

double GreatCircleDistance(DistanceUnit unit, double longitude2, double latitude2, double longitude1, double latitude1);

// An angle in [0, 2 pi).
double NormalizeAngle(double angle);

// Sunrise and sunset on a date at a place, in seconds of the day (universal time for
// zone 0). A day without the event (polar day or night) gives 0.
struct SunEvents {
    int sunrise = 0;
    int sunset = 0;
};
SunEvents SunTimes(const QDate& date, double longitude, double latitude, int zone);

// The daylight window of a zulu moment's UTC date: sunrise minus an hour to sunset
// plus an hour, the end moved to the next day when the sunset falls after midnight UT.
std::pair<TDateTime, TDateTime> SunWindow(TDateTime zulu, double longitude, double latitude);

} // namespace wg
