#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace wg::db {

// Record locks and table use of one connection. Another connection that asks for a
// lock held here is refused at once; the same connection may ask again. Each engine
// brings its own (sqlitedialect.cpp, postgresdialect.cpp).
class LockManager {
public:
    virtual ~LockManager() = default;
    virtual bool tryLockRecord(const QString& table, qint64 rowId) = 0;
    virtual void unlockRecord(const QString& table, qint64 rowId) = 0;
    // Several at once (a transaction's, at its end); one by one unless the engine does better.
    virtual void unlockRecords(const QList<std::pair<QString, qint64>>& records)
    {
        for (const auto& [table, rowId] : records)
            unlockRecord(table, rowId);
    }
    virtual bool tryAcquireTable(const QString& table, bool exclusive) = 0;
    virtual void releaseTable(const QString& table, bool exclusive) = 0;
};

// A hash of a table name that is the same in every process and on every machine,
// unlike qHash: lock keys are compared between workstations.
inline quint64 stableHash(const QString& text)
{
    quint64 hash = 1469598103934665603ULL;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace wg::db
