#pragma once

#include <QString>
#include <memory>

namespace wg::db {

class Connection;

// Record locks and table use of one connection. Another connection that asks for a
// lock held here is refused at once; the same connection may ask again.
class LockManager {
public:
    virtual ~LockManager() = default;
    virtual bool tryLockRecord(const QString& table, qint64 rowId) = 0;
    virtual void unlockRecord(const QString& table, qint64 rowId) = 0;
    virtual bool tryAcquireTable(const QString& table, bool exclusive) = 0;
    virtual void releaseTable(const QString& table, bool exclusive) = 0;

    // Session-level advisory locks of the server: seen by every workstation.
    static std::unique_ptr<LockManager> forServer(Connection& connection);
    // A registry inside this process for one database file.
    static std::unique_ptr<LockManager> forLocalDatabase(const QString& databaseKey);
};

} // namespace wg::db
