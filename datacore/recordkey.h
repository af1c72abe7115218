#pragma once

#include <QString>

namespace wg::db {
class Connection;
}

namespace wg {

// A new record key: 15 digits from the local moment's day count (5 digits of the day,
// 10 of the fraction in this era), plus this workstation's slot in the last digits. A
// millisecond spans 115 steps of the tenth digit, so keys keep their order by time to the
// millisecond while workstations with a slot each can never make the same key, whatever
// their clocks say. Unique within the process: when the clock has not moved since the last
// key, it waits until it does.
QString NewRecordKey();

// The slots a data location gives out: one per connected program.
inline constexpr int kRecordKeySlots = 115;

// Takes a free slot of the data for the life of the connection (a lock that another
// program connected to the same data cannot hold); keys made afterwards carry it. False
// when every slot is taken; keys then carry slot 0.
bool ClaimRecordKeySlot(db::Connection& connection);

} // namespace wg
