#pragma once

#include <QString>

namespace wg {

// A new record key: 15 digits from the local moment's day count (5 digits of the day,
// 10 of the fraction in this era). Unique within the process: when the clock has not
// moved since the last key, it waits until it does.
QString NewRecordKey();

} // namespace wg
