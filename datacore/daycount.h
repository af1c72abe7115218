#pragma once

#include <QDateTime>

namespace wg {

// The day count of a moment: whole days since 30 December 1899, the fraction the
// time of day (the form record keys and the original's date-time values use).
double toDayCount(const QDateTime& moment);

} // namespace wg
