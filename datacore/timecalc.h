#pragma once

#include "datetimevalue.h"

#include <QString>
#include <utility>

namespace wg {

// Zones are signed whole hours: zulu = local + zone hours, west positive, 0 = GMT.
constexpr int kMinZone = -23;
constexpr int kMaxZone = 23;

TDateTime UtcToday();
TDateTime UtcNow();

// The date-time plus the zone's hours. Local to zulu with the record's zone, zulu to
// local with the zone negated. Throws std::out_of_range for a zone outside -23..23.
TDateTime AddZoneHours(int zone, TDateTime moment);

// Whole minutes from earlier to later, seconds counted, milliseconds ignored.
int ElapsedMinutes(TDateTime later, TDateTime earlier);

// The minute within each 6-minute block (0..5) from which a time rounds up to the next
// tenth: the option RoundingFactor, 4 until the options are loaded.
int RoundingThreshold();
void SetRoundingThreshold(int threshold);

// Minutes rounded to whole tenths of an hour (6-minute blocks); any positive time below
// six minutes counts as one tenth.
int RoundToTenths(int minutes);
// Hours in tenths from earlier to later.
double TenthsBetween(TDateTime later, TDateTime earlier);

double ValueInPeriod(TDateTime periodStart, TDateTime periodEnd, TDateTime moment, double value);
// Minutes of the interval that fall inside the period.
int OverlapMinutes(TDateTime periodStart, TDateTime periodEnd, TDateTime intervalStart, TDateTime intervalEnd);
// The rest (hours, in tenths) before one duty shift of shifts taken in time order; the
// mark runs from the period's start and moves on with each shift.
double RestBeforeShift(TDateTime& mark, TDateTime periodEnd, TDateTime shiftEnd, TDateTime shiftStart);

// False for the types "NCT" and "91N", true for every other time type.
bool Is135Time(const QString& timeType);

// A due date: unit "D" adds count x sign days; any other unit adds months and lands on
// the given day cut down to the month. No date (0) for no base date or a zero count.
TDateTime AddValidity(const QString& unit, int count, int sign, int day, TDateTime base);
int ClampDay(int month, int day, int year);
// The interval rule of every due date: forward, months landing on the last day of the
// month; an invalid date for an invalid base or a zero count.
QDate ValidUntil(const QString& unit, int count, const QDate& base);

// First day 00:00 to last day 23:59:59.
std::pair<TDateTime, TDateTime> MonthRange(TDateTime date);
std::pair<TDateTime, TDateTime> YearRange(TDateTime date);
std::pair<TDateTime, TDateTime> QuarterRange(TDateTime date, bool previous);
// "Second Qtr, 2001" for 15 May 2001.
QString QuarterName(TDateTime date);

// Minutes as wide as the template: hours and minutes ("2:05") when it holds ":",
// decimal hours ("2.1") otherwise; right-aligned, "*" when too long.
QString FormatDuration(const QString& templateText, int minutes, bool blankIfZero);

QString PadRight(const QString& text, QChar fill, int length);
QString PadLeft(const QString& text, QChar fill, int length);

} // namespace wg
