#pragma once

#include <QDate>
#include <optional>

namespace wg {

// Calendar arithmetic of the report date ranges, on whole dates of the years 1600 to
// 3999; a date outside that range has no result.
namespace calendar {

constexpr int kFirstYear = 1600;
constexpr int kLastYear = 3999;

bool isLeapYear(int year);
int daysInMonth(int year, int month);
std::optional<QDate> addDays(const QDate& date, int days);
// Keeps the day of the month, cut down to the length of the resulting month.
std::optional<QDate> addMonths(const QDate& date, int months);

} // namespace calendar
} // namespace wg
