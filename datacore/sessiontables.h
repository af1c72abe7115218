#pragma once

namespace wg::db {
class Connection;
}

namespace wg {

// The per-run work tables of the session folder: NEWLOG (launch legs), CURRENCY and
// CHECKSDUE (currency results), created empty at every start, replacing leftovers.
void CreateSessionTables(db::Connection& session);

} // namespace wg
