#include "locks.h"

#include "connection.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace wg::db {

namespace {

// Stable across processes and machines, unlike qHash.
quint64 fnv1a(const QString& text)
{
    quint64 hash = 1469598103934665603ULL;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash;
}

class ServerLocks final : public LockManager {
public:
    explicit ServerLocks(Connection& connection) : m_connection(connection) {}

    bool tryLockRecord(const QString& table, qint64 rowId) override
    {
        return m_connection
            .scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                    {tableKey32(table), qint32(rowId)})
            .toBool();
    }

    void unlockRecord(const QString& table, qint64 rowId) override
    {
        m_connection.run(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                         {tableKey32(table), qint32(rowId)});
    }

    bool tryAcquireTable(const QString& table, bool exclusive) override
    {
        return m_connection
            .scalar(exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS BIGINT))")
                              : QStringLiteral("SELECT pg_try_advisory_lock_shared(CAST(? AS BIGINT))"),
                    {tableKey64(table)})
            .toBool();
    }

    void releaseTable(const QString& table, bool exclusive) override
    {
        m_connection.run(exclusive ? QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS BIGINT))")
                                   : QStringLiteral("SELECT pg_advisory_unlock_shared(CAST(? AS BIGINT))"),
                         {tableKey64(table)});
    }

private:
    static qint32 tableKey32(const QString& table) { return qint32(fnv1a(table) & 0x7fffffff); }
    static qint64 tableKey64(const QString& table) { return qint64(fnv1a(QStringLiteral("table:") + table) >> 1); }

    Connection& m_connection;
};

// Locks of all local connections of this process, by database file.
struct LocalRegistry {
    struct TableUse {
        QHash<const void*, int> shared;  // owner -> count
        const void* exclusiveOwner = nullptr;
        int exclusiveCount = 0;
    };
    QMutex mutex;
    QHash<QString, const void*> records;  // "db|table|row" -> owner
    QHash<QString, TableUse> tables;      // "db|table" -> use

    static LocalRegistry& instance()
    {
        static LocalRegistry registry;
        return registry;
    }
};

class LocalLocks final : public LockManager {
public:
    explicit LocalLocks(const QString& databaseKey) : m_key(databaseKey) {}

    ~LocalLocks() override
    {
        // A connection that goes away gives up whatever it still holds.
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        for (auto it = r.records.begin(); it != r.records.end();)
            it = it.value() == this ? r.records.erase(it) : std::next(it);
        for (auto& use : r.tables) {
            use.shared.remove(this);
            if (use.exclusiveOwner == this) {
                use.exclusiveOwner = nullptr;
                use.exclusiveCount = 0;
            }
        }
    }

    bool tryLockRecord(const QString& table, qint64 rowId) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        const QString key = recordKey(table, rowId);
        const auto it = r.records.constFind(key);
        if (it != r.records.constEnd() && it.value() != this)
            return false;
        r.records.insert(key, this);
        return true;
    }

    void unlockRecord(const QString& table, qint64 rowId) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        const QString key = recordKey(table, rowId);
        if (r.records.value(key) == this)
            r.records.remove(key);
    }

    bool tryAcquireTable(const QString& table, bool exclusive) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        auto& use = r.tables[m_key + QLatin1Char('|') + table];
        if (use.exclusiveOwner && use.exclusiveOwner != this)
            return false;
        if (exclusive) {
            for (auto it = use.shared.cbegin(); it != use.shared.cend(); ++it)
                if (it.key() != this && it.value() > 0)
                    return false;
            use.exclusiveOwner = this;
            ++use.exclusiveCount;
        } else {
            ++use.shared[this];
        }
        return true;
    }

    void releaseTable(const QString& table, bool exclusive) override
    {
        auto& r = LocalRegistry::instance();
        QMutexLocker lock(&r.mutex);
        auto& use = r.tables[m_key + QLatin1Char('|') + table];
        if (exclusive) {
            if (use.exclusiveOwner == this && --use.exclusiveCount <= 0) {
                use.exclusiveOwner = nullptr;
                use.exclusiveCount = 0;
            }
        } else if (--use.shared[this] <= 0) {
            use.shared.remove(this);
        }
    }

private:
    QString recordKey(const QString& table, qint64 rowId) const
    {
        return m_key + QLatin1Char('|') + table + QLatin1Char('|') + QString::number(rowId);
    }

    QString m_key;
};

} // namespace

std::unique_ptr<LockManager> LockManager::forServer(Connection& connection)
{
    return std::make_unique<ServerLocks>(connection);
}

std::unique_ptr<LockManager> LockManager::forLocalDatabase(const QString& databaseKey)
{
    return std::make_unique<LocalLocks>(databaseKey);
}

} // namespace wg::db
