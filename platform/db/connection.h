#pragma once

#include "dialect.h"
#include "fielddef.h"
#include "indexdef.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <memory>

class QLockFile;

namespace wg::db {

class LockManager;
class Table;

// A table's fields and index tags as table objects use them.
struct TableDefinition {
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// A table's order compiled to SQL (keys, their kinds, the tag's condition and the
// select list), kept per connection like the definitions.
struct CompiledOrder {
    QStringList keySql;
    QList<ValueKind> keyKinds;
    bool descending = false;
    QString tagCondition;
    QString selectList;
};

// One open data location: a local folder (SQLite file wingldgr.db in it), a
// PostgreSQL server (postgresql://host[:port]/database), a portable table file
// (NAME.wgt) or a private in-memory database. Table objects, transactions and
// locks all go through it.
class Connection {
public:
    enum class Kind { LocalFolder, Server, TableFile, Memory };

    // A folder path or a server URI.
    static std::unique_ptr<Connection> open(const QString& location);
    static std::unique_ptr<Connection> openLocalFolder(const QString& folder);
    static std::unique_ptr<Connection> openServer(const QString& uri);
    static std::unique_ptr<Connection> openTableFile(const QString& path);
    static std::unique_ptr<Connection> openMemory();

    static bool isServerUri(const QString& location);
    static QString databaseFileName() { return QStringLiteral("wingldgr.db"); }
    // Record locks and table use of a local folder, held by every program on it.
    static QString lockFileName() { return databaseFileName() + QStringLiteral("-lock"); }

    // Server sessions carry this name so that the data manager can count them.
    static void setApplicationName(const QString& name);
    static QString applicationName();

    // Users connected to a location: sessions of our programs on a server, live
    // presence files of running programs in a local folder. -1 when unknown.
    static int connectedUserCount(const QString& location);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Kind kind() const { return m_kind; }
    Backend backend() const { return m_dialect->backend(); }
    const Dialect& dialect() const { return *m_dialect; }
    QString location() const { return m_location; }
    QSqlDatabase database() const;

    // Runs a statement with positional parameters; throws DbError on failure.
    // Statements are prepared once per connection and reused.
    QSqlQuery& run(const QString& sql, const QVariantList& params = {});
    // How many statements this connection has run: what a benchmark reports beside its time.
    quint64 statementsRun() const { return m_statementsRun; }
    // The first value of the first row, with the statement finished at once.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Ends every read left open, which would otherwise keep its snapshot.
    void finishStatements();
    // Drops the prepared statements and known definitions after a change of table structure.
    void forgetStatements()
    {
        m_statements.clear();
        m_definitions.clear();
        m_orders.clear();
    }

    // Definitions read once per connection: a structure changes only in exclusive use,
    // and a change made here forgets them.
    const TableDefinition* knownDefinition(const QString& table) const
    {
        const auto it = m_definitions.constFind(table);
        return it == m_definitions.constEnd() ? nullptr : &it.value();
    }
    void rememberDefinition(const QString& table, const TableDefinition& definition)
    {
        m_definitions.insert(table, definition);
    }
    // Orders compiled once per connection, by table, order and session date format.
    const CompiledOrder* knownOrder(const QString& key) const
    {
        const auto it = m_orders.constFind(key);
        return it == m_orders.constEnd() ? nullptr : &it.value();
    }
    void rememberOrder(const QString& key, const CompiledOrder& order) { m_orders.insert(key, order); }

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Record locks held while a record is in edit. False when another connection holds it.
    bool tryLockRecord(const QString& table, qint64 rowId);
    void unlockRecord(const QString& table, qint64 rowId);
    // Table use: shared by default, exclusive on request. Throws DbError(TableInUse).
    void acquireTable(const QString& table, bool exclusive);
    void releaseTable(const QString& table, bool exclusive);
    // A lock by name that another connection cannot have until this connection's transaction
    // ends (commit or rollback). False when another connection holds it; asking again in the
    // same transaction is granted at once. Rules that decide from stored state take one first,
    // so that two workstations never decide on the same state at once.
    bool tryLockForTransaction(const QString& name);
    // A lock by name held until the connection closes (or its program ends). False when
    // another connection holds it.
    bool tryLockForSession(const QString& name);

    // Open table objects, closed when the connection goes away before them.
    void attach(Table* table) { m_openTables.insert(table); }
    void detach(Table* table) { m_openTables.remove(table); }

    // How long a page read ahead during navigation may be served before the engine
    // is asked again (0: every move reads the engine).
    int readAheadMs() const { return m_readAheadMs; }
    void setReadAheadMs(int ms) { m_readAheadMs = ms; }

    // Bumps on every write through this connection, so read-ahead pages of any table
    // object of the connection are dropped after a change.
    quint64 writeGeneration() const { return m_writeGeneration; }
    void noteWrite() { m_lastUnnamedWrite = ++m_writeGeneration; }
    // A write to the table: besides the bump, the other connections of a data location learn
    // of it when it commits (ChangeFeed), or at once outside a transaction.
    void noteWrite(const QString& table);
    // The generation of the last write that may have changed the table (a commit or rollback
    // may have changed any): what a value read from it before that is stale against.
    quint64 lastWriteTo(const QString& table) const { return qMax(m_tableWrites.value(table), m_lastUnnamedWrite); }

private:
    Connection(Kind kind, std::unique_ptr<Dialect> dialect, const QString& location);
    // Opens the engine's database (a file, or a server URI) and its session.
    void openDatabase(const QString& target);
    void ensureCatalog();
    // Record unlocks that waited for the transaction's end, and the transaction's named locks.
    void releaseLocksAtTransactionEnd();
    // Tells the change feed the tables written since the last announcement.
    void announceChanges();
    [[noreturn]] void fail(const QSqlQuery& query, const QString& sql);
    QString uniqueName() const { return m_connectionName; }

    Kind m_kind;
    std::unique_ptr<Dialect> m_dialect;
    QString m_location;
    QString m_connectionName;
    QHash<QString, QSqlQuery> m_statements;
    QSqlQuery m_direct;
    QHash<QString, TableDefinition> m_definitions;
    QHash<QString, CompiledOrder> m_orders;
    QSet<Table*> m_openTables;
    QList<std::pair<QString, qint64>> m_deferredUnlocks;
    QSet<QString> m_transactionLocks;
    QStringList m_changedTables;
    QHash<QString, int> m_sharedTableUses; // table objects of this connection sharing a table
    std::unique_ptr<LockManager> m_locks;
    std::unique_ptr<QLockFile> m_presence;
    int m_transactionDepth = 0;
    quint64 m_statementsRun = 0;
    bool m_rollbackOnly = false;
    int m_readAheadMs = 250;
    quint64 m_writeGeneration = 0;
    quint64 m_lastUnnamedWrite = 0;
    QHash<QString, quint64> m_tableWrites;
};

// Shared or exclusive use of one table for the life of the object. Throws
// DbError(TableInUse) when another user's use stands in the way.
class TableUse {
public:
    TableUse(Connection& connection, const QString& table, bool exclusive);
    ~TableUse() { m_connection.releaseTable(m_table, m_exclusive); }
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

private:
    Connection& m_connection;
    QString m_table;
    bool m_exclusive;
};

// Begins a transaction and rolls it back unless committed: every multi-record
// change runs in one.
class Transaction {
public:
    explicit Transaction(Connection& connection) : m_connection(connection) { m_connection.beginTransaction(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_connection.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_done = true;
        m_connection.commit();
    }
    void rollback()
    {
        m_done = true;
        m_connection.rollback();
    }

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace wg::db
