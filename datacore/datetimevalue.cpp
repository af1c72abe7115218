#include "datetimevalue.h"

#include <cmath>

namespace wg {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;
} // namespace

TDateTime TDateTime::fromParts(const QDate& date, const QTime& time)
{
    const double days = date.isValid() ? double(kEpoch.daysTo(date)) : 0.0;
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / double(kMsecsPerDay) : 0.0;
    // Before the epoch the time of day still counts forward from midnight: -1.25 is
    // 29 December 1899, 06:00.
    return TDateTime(days < 0 ? days - fraction : days + fraction);
}

TDateTime TDateTime::fromQt(const QDateTime& moment)
{
    return moment.isValid() ? fromParts(moment.date(), moment.time()) : TDateTime();
}

TDateTime TDateTime::fromDate(const QDate& date) { return fromParts(date, QTime()); }

TDateTime TDateTime::fromTime(const QTime& time) { return fromParts(QDate(), time); }

void TDateTime::split(qint64& days, qint64& msecs) const
{
    // Whole days toward zero, as the original's values are read; the fraction to the
    // nearest millisecond, carried into the next day at midnight.
    days = qint64(std::trunc(m_value));
    msecs = std::llround(std::fabs(m_value - double(days)) * kMsecsPerDay);
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        days += m_value < 0 ? -1 : 1;
    }
}

qint64 TDateTime::dayNumber() const
{
    qint64 days = 0;
    qint64 msecs = 0;
    split(days, msecs);
    return days;
}

QDate TDateTime::date() const { return kEpoch.addDays(dayNumber()); }

QTime TDateTime::time() const
{
    qint64 days = 0;
    qint64 msecs = 0;
    split(days, msecs);
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QDateTime TDateTime::toQt() const { return QDateTime(date(), time(), Qt::UTC); }

TDateTime TDateTime::addSeconds(qint64 seconds) const { return fromQt(toQt().addSecs(seconds)); }

TDateTime TDateTime::addDays(qint64 days) const { return fromQt(toQt().addDays(days)); }

} // namespace wg
