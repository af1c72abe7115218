/*
 * Classifies a block total against its limit and a due date against today.
 */
#include "warninglevels.h"

namespace wg {

Warning TotalWarning(double total, double limit, int percent)
{
    if (total >= limit)
        return Warning::Over;
    // With limit 100 and percent 90, a total of 90 is Near and 100 is Over.
    return total >= limit * percent / 100.0 ? Warning::Near : Warning::None;
}

DueState DueDateState(const QDate& due, const QDate& today)
{
    if (!due.isValid())
        return DueState::Empty;
    // Due on 1 January gives Grace on 31 January and Overdue from 1 February.
    if (due.addDays(30) < today)
        return DueState::Overdue;
    return today > due ? DueState::Grace : DueState::Current;
}

} // namespace wg
