#pragma once

#include <QString>
#include <functional>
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
    // Byte-range locks on a lock file beside a local database: seen by every process on
    // the folder and by every connection of this one, and let go by the system when a
    // process ends in any way.
    static std::unique_ptr<LockManager> forLockFile(const QString& lockFile);
    // A registry inside this process for one database file (table files, memory).
    static std::unique_ptr<LockManager> forLocalDatabase(const QString& databaseKey);
};

// The file system a folder is on, as the system names it ("ext4", "nfs", "cifs",
// "fuse.sshfs", ...). Tests put their own probe in place; an empty probe restores the system's.
QString fileSystemType(const QString& folder);
void setFileSystemProbe(std::function<QString(const QString&)> probe);
// File systems whose locks do not reach every workstation that shares the folder.
bool isNetworkFileSystem(const QString& type);

} // namespace wg::db
