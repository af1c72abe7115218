#pragma once

namespace wg::db {
class Table;
}

namespace wg {

// Puts the current record into edit, retrying while another user holds its lock:
// up to `attempts` tries (0 counts as 1) one second apart. Only the lock conflict
// (5035) is retried; any other error passes at once. False when every try was
// refused; then, if asked, "Record is locked by another user. Try again later.".
bool EditWithRetry(db::Table& table, int attempts, bool showMessage);

// The same for deleting the current record.
bool DeleteWithRetry(db::Table& table, int attempts, bool showMessage);

} // namespace wg
