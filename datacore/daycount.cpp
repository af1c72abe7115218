/*
 * Days since 30 December 1899 plus the time-of-day fraction, added even when days are negative.
 */
#include "daycount.h"

namespace wg {

double toDayCount(const QDateTime& moment)
{
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

} // namespace wg
