#pragma once

#include <QDateTime>

namespace wg {

// The date-time value the rules compute with: a day count from 30 December 1899
// whose fraction is the time of day. A date has no fraction, a time of day no whole
// part, and 0 stands for "no date". Conversions to and from Qt's types are exact to
// the millisecond.
class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double dayCount) : m_value(dayCount) {}

    static TDateTime fromQt(const QDateTime& moment);
    static TDateTime fromDate(const QDate& date);
    static TDateTime fromTime(const QTime& time);
    static TDateTime fromParts(const QDate& date, const QTime& time);

    constexpr double value() const { return m_value; }
    constexpr bool isNull() const { return m_value == 0.0; }

    // The whole days and the time of day, the time rounded to the millisecond.
    qint64 dayNumber() const;
    QDate date() const;
    QTime time() const;
    // Wall-clock value held as a UTC QDateTime: the store never converts zones.
    QDateTime toQt() const;
    int secondsOfDay() const { return time().msecsSinceStartOfDay() / 1000; }

    TDateTime addSeconds(qint64 seconds) const;
    TDateTime addDays(qint64 days) const;

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.m_value == b.m_value; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.m_value <=> b.m_value; }

private:
    // Whole days and milliseconds of the day, with the fraction rounded to the millisecond.
    void split(qint64& days, qint64& msecs) const;

    double m_value = 0.0;
};

} // namespace wg
