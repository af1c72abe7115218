#pragma once

namespace wg {

namespace db {
class Connection;
}

// The server role report queries run as (ReportQueryLimits::ServerRole): made where the
// working role may make roles, handed to the working role, and given SELECT on the data
// dictionary's tables and nothing else. Where the server's administrator keeps roles to
// himself, the README's two statements make it; the grants follow at the next check.
class ReportRole {
public:
    // Nothing on SQLite. Never throws: without the role, report queries still run read-only.
    static void Prepare(db::Connection& connection);
};

} // namespace wg
