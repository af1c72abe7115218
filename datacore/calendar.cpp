/*
 * Date arithmetic bounded to the years kFirstYear through kLastYear: each shifting operation
 * returns nullopt when its input or its result leaves that range.
 */
#include "calendar.h"

namespace wg::calendar {

namespace {
bool inRange(const QDate& date) { return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear; }

std::optional<QDate> checked(const QDate& date) { return inRange(date) ? std::optional<QDate>(date) : std::nullopt; }
} // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is expected in 1 to 12; it indexes the table directly.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::optional<QDate> addDays(const QDate& date, int days)
{
    if (!inRange(date))
        return std::nullopt;
    return checked(date.addDays(days));
}

std::optional<QDate> addMonths(const QDate& date, int months)
{
    if (!inRange(date))
        return std::nullopt;
    // Counts months from year zero, so the division gives the year and the remainder the month.
    // For 31 January 2024 plus one month: year 2024, month 2, and the day is cut to 29.
    const int total = date.year() * 12 + (date.month() - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    if (year < kFirstYear || year > kLastYear)
        return std::nullopt;
    return QDate(year, month, std::min(date.day(), daysInMonth(year, month)));
}

} // namespace wg::calendar
