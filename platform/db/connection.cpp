#include "connection.h"

#include "dberror.h"
#include "locks.h"
#include "postgresdialect.h"
#include "session.h"
#include "sqlitedialect.h"
#include "table.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

namespace wg::db {

namespace {
QAtomicInteger<quint64> g_connectionCounter;

QString& appName()
{
    static QString name = QStringLiteral("wingledger");
    return name;
}

QString presenceFolder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("wgusers")); }
constexpr int kUnnamedPresenceSeconds = 5;

[[noreturn]] void throwOpenError(const QSqlDatabase& db, const QString& location)
{
    // A server refusal says which role was tried: without user@ in the address it is PGUSER or
    // the login name, which surprises those who expect .pgpass to name it.
    const QString target = Connection::isServerUri(location)
        ? QStringLiteral("%1 as role \"%2\"").arg(location, PostgresDialect::connectingRole(location))
        : location;
    throw DbError(ErrorCode::General, QStringLiteral("Cannot connect to %1: %2").arg(target, db.lastError().text()));
}

} // namespace

Connection::Connection(Kind kind, std::unique_ptr<Dialect> dialect, const QString& location)
    : m_kind(kind)
    , m_dialect(std::move(dialect))
    , m_location(location)
    , m_connectionName(QStringLiteral("wg-%1").arg(++g_connectionCounter))
{
}

Connection::~Connection()
{
    for (Table* table : QSet<Table*>(m_openTables))
        table->connectionGone();
    m_statements.clear();
    m_direct = QSqlQuery();
    m_locks.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Connection::isServerUri(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

void Connection::setApplicationName(const QString& name) { appName() = name; }

QString Connection::applicationName() { return appName(); }

std::unique_ptr<Connection> Connection::open(const QString& location)
{
    return isServerUri(location) ? openServer(location) : openLocalFolder(location);
}

std::unique_ptr<Connection> Connection::openLocalFolder(const QString& folder)
{
    const QString absolute = QDir(folder).absolutePath();
    if (!QFileInfo(absolute).isDir())
        throw DbError(ErrorCode::NoSuchTable, QStringLiteral("Data folder %1 does not exist").arg(absolute));
    SqliteDialect::requireLocalFileSystem(absolute);
    std::unique_ptr<Connection> c(new Connection(Kind::LocalFolder, std::make_unique<SqliteDialect>(), absolute));
    c->openDatabase(QDir(absolute).filePath(databaseFileName()));

    // A presence file per running program, held for the connection's life.
    QDir().mkpath(presenceFolder(absolute));
    c->m_presence = std::make_unique<QLockFile>(
        QDir(presenceFolder(absolute)).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".lck")));
    c->m_presence->setStaleLockTime(0);
    c->m_presence->tryLock(0);
    return c;
}

std::unique_ptr<Connection> Connection::openTableFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::unique_ptr<Connection> c(new Connection(Kind::TableFile, std::make_unique<SqliteDialect>(), absolute));
    c->openDatabase(absolute);
    return c;
}

std::unique_ptr<Connection> Connection::openMemory()
{
    std::unique_ptr<Connection> c(new Connection(Kind::Memory, std::make_unique<SqliteDialect>(), QStringLiteral(":memory:")));
    c->openDatabase(QStringLiteral(":memory:"));
    return c;
}

std::unique_ptr<Connection> Connection::openServer(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
        throw DbError(ErrorCode::General, QStringLiteral("Invalid server address %1").arg(uri));
    std::unique_ptr<Connection> c(new Connection(Kind::Server, std::make_unique<PostgresDialect>(), uri));
    c->openDatabase(uri);
    return c;
}

void Connection::openDatabase(const QString& target)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_connectionName);
        m_dialect->configure(db, target);
        if (!db.open())
            throwOpenError(db, target);
    }
    m_dialect->startSession(*this, target);
    ensureCatalog();
    m_locks = m_dialect->createLocks(*this);
}

void Connection::ensureCatalog()
{
    // Field and index definitions as the structure file writes them: the SQL types
    // alone cannot say CHARACTER,15 or DOUBLE,8,2.
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WG_FIELDS\" (\"TABLE_NAME\" VARCHAR(128) NOT NULL, "
                       "\"FIELD_NO\" INTEGER NOT NULL, \"FIELD_NAME\" VARCHAR(128) NOT NULL, "
                       "\"FIELD_TYPE\" VARCHAR(16) NOT NULL, \"FIELD_LENGTH\" INTEGER NOT NULL, "
                       "\"FIELD_DECIMALS\" INTEGER NOT NULL, PRIMARY KEY (\"TABLE_NAME\", \"FIELD_NO\"))"));
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WG_INDEXES\" (\"TABLE_NAME\" VARCHAR(128) NOT NULL, "
                       "\"TAG\" VARCHAR(128) NOT NULL, \"TAG_NO\" INTEGER NOT NULL, "
                       "\"EXPRESSION\" TEXT NOT NULL, \"CONDITION\" TEXT, "
                       "\"OPTIONS\" INTEGER NOT NULL, PRIMARY KEY (\"TABLE_NAME\", \"TAG\"))"));
    // Values of the data location itself (datasettings.h).
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WG_SETTINGS\" (\"NAME\" VARCHAR(64) NOT NULL PRIMARY KEY, "
                       "\"VALUE\" TEXT)"));
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_connectionName, false); }

namespace {
// PostgreSQL prepares only queries and row changes; structure, session and
// transaction statements run directly.
bool isPreparable(const QString& sql)
{
    const QString head = sql.left(sql.indexOf(QLatin1Char(' '))).toUpper();
    return head == QLatin1String("SELECT") || head == QLatin1String("INSERT") || head == QLatin1String("UPDATE")
        || head == QLatin1String("DELETE") || head == QLatin1String("WITH");
}
} // namespace

QSqlQuery& Connection::run(const QString& sql, const QVariantList& params)
{
    ++m_statementsRun;
    if (params.isEmpty() && !isPreparable(sql)) {
        m_direct = QSqlQuery(database());
        m_direct.setForwardOnly(true);
        if (!m_direct.exec(sql))
            fail(m_direct, sql);
        return m_direct;
    }
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q, sql);
        it = m_statements.insert(sql, q);
    }
    QSqlQuery& q = it.value();
    q.finish();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec())
        fail(q, sql);
    return q;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = run(sql, params);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

void Connection::fail(const QSqlQuery& query, const QString& sql)
{
    const DbError error = DbError::fromSql(query.lastError(), m_dialect->errorCode(query.lastError().nativeErrorCode()), sql);
    if (m_transactionDepth > 0 && m_dialect->failureEndsTransaction())
        m_rollbackOnly = true; // the engine refuses everything until the rollback
    throw error;
}

void Connection::beginTransaction()
{
    if (m_transactionDepth == 0) {
        m_rollbackOnly = false;
        // Counted only once the engine has begun it: a refused BEGIN leaves no transaction.
        run(m_dialect->beginStatement());
    }
    ++m_transactionDepth;
}

void Connection::commit()
{
    if (m_transactionDepth == 0)
        throw DbError(ErrorCode::General, QStringLiteral("No transaction to commit"));
    if (--m_transactionDepth > 0)
        return;
    finishStatements();
    if (m_rollbackOnly) {
        m_changedTables.clear();
        run(QStringLiteral("ROLLBACK"));
        m_rollbackOnly = false;
        noteWrite();
        releaseLocksAtTransactionEnd();
        throw DbError(ErrorCode::General, QStringLiteral("The transaction failed and was rolled back"));
    }
    try {
        announceChanges();
    } catch (...) {
        // Not committed: the transaction goes, as for any statement failing inside it.
        m_changedTables.clear();
        try {
            run(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        noteWrite();
        releaseLocksAtTransactionEnd();
        throw;
    }
    try {
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        releaseLocksAtTransactionEnd();
        throw;
    }
    noteWrite();
    releaseLocksAtTransactionEnd();
}

void Connection::rollback()
{
    if (m_transactionDepth == 0)
        return;
    if (--m_transactionDepth > 0) {
        // An inner level gave up: the whole transaction goes.
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    m_changedTables.clear();
    finishStatements();
    run(QStringLiteral("ROLLBACK"));
    noteWrite();
    releaseLocksAtTransactionEnd();
}

void Connection::noteWrite(const QString& table)
{
    m_tableWrites.insert(table, ++m_writeGeneration);
    if (m_kind != Kind::LocalFolder && m_kind != Kind::Server)
        return;
    if (!m_changedTables.contains(table))
        m_changedTables << table;
    if (m_transactionDepth > 0)
        return;
    try {
        announceChanges();
    } catch (const DbError&) {
        // The write itself is stored; the other windows see it at their next reading.
        m_changedTables.clear();
    }
}

void Connection::announceChanges()
{
    if (m_changedTables.isEmpty())
        return;
    m_dialect->announceChanges(*this, std::exchange(m_changedTables, {}));
}

namespace {
// Named locks share the table-use key space under a prefix no table name carries.
QString namedLockKey(const QString& name) { return QStringLiteral("lock:") + name; }
} // namespace

void Connection::releaseLocksAtTransactionEnd()
{
    m_locks->unlockRecords(std::exchange(m_deferredUnlocks, {}));
    const auto held = std::exchange(m_transactionLocks, {});
    for (const QString& name : held)
        m_locks->releaseTable(namedLockKey(name), true);
}

bool Connection::tryLockForTransaction(const QString& name)
{
    if (m_transactionDepth == 0)
        throw DbError(ErrorCode::General, QStringLiteral("A transaction lock needs a transaction: %1").arg(name));
    if (m_transactionLocks.contains(name))
        return true;
    if (!m_locks->tryAcquireTable(namedLockKey(name), true))
        return false;
    m_transactionLocks.insert(name);
    return true;
}

bool Connection::tryLockForSession(const QString& name) { return m_locks->tryAcquireTable(namedLockKey(name), true); }


void Connection::finishStatements()
{
    // Reads left open would hold the transaction's snapshot past its end.
    for (QSqlQuery& q : m_statements)
        q.finish();
}

bool Connection::tryLockRecord(const QString& table, qint64 rowId) { return m_locks->tryLockRecord(table, rowId); }

void Connection::unlockRecord(const QString& table, qint64 rowId)
{
    // The unlock may have to wait for the transaction's end: a statement in a failed
    // transaction is refused, and the lock would stay for the rest of the session.
    if (m_transactionDepth > 0 && m_dialect->unlocksWaitForTransactionEnd())
        m_deferredUnlocks.append({table, rowId});
    else
        m_locks->unlockRecord(table, rowId);
}

void Connection::acquireTable(const QString& table, bool exclusive)
{
    // Shared use this connection holds already keeps every other connection from exclusive
    // use: another table object of it shares it without asking the engine.
    if (!exclusive && m_sharedTableUses.value(table) > 0) {
        ++m_sharedTableUses[table];
        return;
    }
    if (!m_locks->tryAcquireTable(table, exclusive))
        throw DbError(ErrorCode::TableInUse,
                      exclusive ? QStringLiteral("Table %1 is in use by another user").arg(table)
                                : QStringLiteral("Table %1 is opened exclusively by another user").arg(table));
    if (!exclusive)
        m_sharedTableUses[table] = 1;
}

void Connection::releaseTable(const QString& table, bool exclusive)
{
    if (!exclusive) {
        const auto it = m_sharedTableUses.find(table);
        if (it != m_sharedTableUses.end() && --it.value() > 0)
            return;
        if (it != m_sharedTableUses.end())
            m_sharedTableUses.erase(it);
    }
    m_locks->releaseTable(table, exclusive);
}

TableUse::TableUse(Connection& connection, const QString& table, bool exclusive)
    : m_connection(connection)
    , m_table(normalizeTableName(table))
    , m_exclusive(exclusive)
{
    m_connection.acquireTable(m_table, m_exclusive);
}

int Connection::connectedUserCount(const QString& location)
{
    if (isServerUri(location)) {
        try {
            const auto admin = openServer(location);
            return admin->dialect().otherSessions(*admin);
        } catch (const DbError&) {
            return -1;
        }
    }
    const QDir dir(presenceFolder(QDir(location).absolutePath()));
    if (!dir.exists())
        return QDir(location).exists() ? 0 : -1;
    int count = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.lck")}, QDir::Files)) {
        QLockFile probe(dir.filePath(name));
        probe.setStaleLockTime(0);
        if (probe.tryLock(0)) {
            probe.unlock(); // left behind by a program that ended without closing
        } else if (probe.error() == QLockFile::LockFailedError) {
            // A lock file names its owner as soon as it is made: one still empty seconds later
            // was left by a program killed in between, with no owner to ask about.
            const QFileInfo file(dir.filePath(name));
            if (file.size() == 0 && file.lastModified().secsTo(QDateTime::currentDateTime()) > kUnnamedPresenceSeconds)
                QFile::remove(file.filePath());
            else
                ++count;
        }
    }
    return count;
}

} // namespace wg::db
