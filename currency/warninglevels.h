#pragma once

#include <QDate>

namespace wg {

// How close a figure has come to its limit, for the colours of the windows that show it.
enum class Warning { None, Near, Over };

// A block-hour total against its limit: near from percent of the limit on, over at the limit.
Warning TotalWarning(double total, double limit, int percent);

// A due date as of today: empty, current, past but within its 30 days of grace, or overdue.
enum class DueState { Empty, Current, Grace, Overdue };
DueState DueDateState(const QDate& due, const QDate& today);

} // namespace wg
