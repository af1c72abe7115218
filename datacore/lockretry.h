#pragma once

#include <QString>

namespace wg::db {
class Connection;
class Table;
}

namespace wg {

// Puts the current record into edit, retrying while another user holds its lock:
// up to `attempts` tries (0 counts as 1) one second apart. Only the lock conflict
// (5035) is retried; any other error passes at once. False when every try was
// refused; then, if asked, "Record is locked by another user. Try again later.".
bool EditWithRetry(db::Table& table, int attempts, bool showMessage);

// EditWithRetry (2 attempts, silent) for code that cannot go on without the record:
// DbError(RecordLocked) when it stayed locked.
void EditOrThrow(db::Table& table);

// The same for deleting the current record.
bool DeleteWithRetry(db::Table& table, int attempts, bool showMessage);

// The same for a lock by name held until the connection's transaction ends
// (db::Connection::tryLockForTransaction). Silent.
bool LockForTransactionWithRetry(db::Connection& connection, const QString& name, int attempts);

} // namespace wg
