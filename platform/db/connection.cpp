#include "connection.h"

#include "dberror.h"
#include "locks.h"
#include "table.h"

#include <QAtomicInteger>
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

[[noreturn]] void throwOpenError(const QSqlDatabase& db, const QString& location)
{
    throw DbError(ErrorCode::General,
                  QStringLiteral("Cannot connect to %1: %2").arg(location, db.lastError().text()));
}

void configureServer(QSqlDatabase& db, const QUrl& url, const QString& applicationName)
{
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path().mid(1));
    // Credentials come from libpq's environment and password file; a user name in
    // the URI is taken, a password never.
    if (!url.userName().isEmpty())
        db.setUserName(url.userName());
    db.setConnectOptions(QStringLiteral("application_name=%1;connect_timeout=10").arg(applicationName));
}
} // namespace

Connection::Connection(Kind kind, Backend backend, const QString& location)
    : m_kind(kind)
    , m_dialect(backend)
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
    // Locks on a network share do not reach the other workstations, and SQLite there
    // risks the file itself.
    const QString fileSystem = fileSystemType(absolute);
    if (isNetworkFileSystem(fileSystem))
        throw DbError(ErrorCode::General,
                      QStringLiteral("The data folder %1 is on a network file system (%2). Several workstations share "
                                     "data through a PostgreSQL server: set the data path to "
                                     "postgresql://host[:port]/database.")
                          .arg(absolute, fileSystem));
    std::unique_ptr<Connection> c(new Connection(Kind::LocalFolder, Backend::SQLite, absolute));
    const QString file = QDir(absolute).filePath(databaseFileName());
    c->openSqlite(file);
    c->m_locks = LockManager::forLockFile(QDir(absolute).filePath(lockFileName()));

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
    std::unique_ptr<Connection> c(new Connection(Kind::TableFile, Backend::SQLite, absolute));
    c->openSqlite(absolute);
    c->m_locks = LockManager::forLocalDatabase(QFileInfo(absolute).canonicalFilePath());
    return c;
}

std::unique_ptr<Connection> Connection::openMemory()
{
    std::unique_ptr<Connection> c(new Connection(Kind::Memory, Backend::SQLite, QStringLiteral(":memory:")));
    c->openSqlite(QStringLiteral(":memory:"));
    c->m_locks = LockManager::forLocalDatabase(c->m_connectionName);
    return c;
}

std::unique_ptr<Connection> Connection::openServer(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2)
        throw DbError(ErrorCode::General, QStringLiteral("Invalid server address %1").arg(uri));
    std::unique_ptr<Connection> c(new Connection(Kind::Server, Backend::PostgreSQL, uri));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c->m_connectionName);
        configureServer(db, url, appName());
        if (!db.open())
            throwOpenError(db, uri);
    }
    c->run(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    c->run(QStringLiteral("SET client_min_messages = warning"));
    c->m_locks = LockManager::forServer(*c);
    c->ensureCatalog();
    return c;
}

void Connection::openSqlite(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        throwOpenError(db, file);
    if (file != QLatin1String(":memory:")) {
        // Committed changes must survive a crash or a power loss.
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
        run(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    ensureCatalog();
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
    // The last AUTOINC number given per field; PostgreSQL keeps these in sequences.
    if (backend() == Backend::SQLite)
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"WG_SEQUENCES\" (\"TABLE_NAME\" VARCHAR(128) NOT NULL, "
                           "\"FIELD_NAME\" VARCHAR(128) NOT NULL, \"LAST_VALUE\" INTEGER NOT NULL, "
                           "PRIMARY KEY (\"TABLE_NAME\", \"FIELD_NAME\"))"));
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
    const DbError error = DbError::fromSql(query.lastError(), sql);
    if (m_transactionDepth > 0 && backend() == Backend::PostgreSQL)
        m_rollbackOnly = true; // the server refuses everything until the rollback
    throw error;
}

void Connection::beginTransaction()
{
    if (m_transactionDepth == 0) {
        m_rollbackOnly = false;
        // Counted only once the engine has begun it: a refused BEGIN leaves no transaction.
        run(backend() == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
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
        run(QStringLiteral("ROLLBACK"));
        m_rollbackOnly = false;
        noteWrite();
        releaseDeferredUnlocks();
        throw DbError(ErrorCode::General, QStringLiteral("The transaction failed and was rolled back"));
    }
    try {
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        releaseDeferredUnlocks();
        throw;
    }
    noteWrite();
    releaseDeferredUnlocks();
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
    finishStatements();
    run(QStringLiteral("ROLLBACK"));
    noteWrite();
    releaseDeferredUnlocks();
}

void Connection::releaseDeferredUnlocks()
{
    const auto pending = std::exchange(m_deferredUnlocks, {});
    for (const auto& [table, rowId] : pending)
        m_locks->unlockRecord(table, rowId);
}

void Connection::finishStatements()
{
    // Reads left open would hold the transaction's snapshot past its end.
    for (QSqlQuery& q : m_statements)
        q.finish();
}

bool Connection::tryLockRecord(const QString& table, qint64 rowId) { return m_locks->tryLockRecord(table, rowId); }

void Connection::unlockRecord(const QString& table, qint64 rowId)
{
    // Inside a server transaction the unlock waits for its end: a statement in a failed
    // transaction is refused, and the lock would stay for the rest of the session.
    if (m_transactionDepth > 0 && backend() == Backend::PostgreSQL)
        m_deferredUnlocks.append({table, rowId});
    else
        m_locks->unlockRecord(table, rowId);
}

void Connection::acquireTable(const QString& table, bool exclusive)
{
    if (!m_locks->tryAcquireTable(table, exclusive))
        throw DbError(ErrorCode::TableInUse,
                      exclusive ? QStringLiteral("Table %1 is in use by another user").arg(table)
                                : QStringLiteral("Table %1 is opened exclusively by another user").arg(table));
}

void Connection::releaseTable(const QString& table, bool exclusive) { m_locks->releaseTable(table, exclusive); }

int Connection::connectedUserCount(const QString& location)
{
    if (isServerUri(location)) {
        try {
            const auto admin = openServer(location);
            return admin
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND application_name LIKE 'wingledger%' AND pid <> pg_backend_pid()"))
                .toInt();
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
        if (probe.tryLock(0))
            probe.unlock(); // left behind by a program that ended without closing
        else if (probe.error() == QLockFile::LockFailedError)
            ++count;
    }
    return count;
}

} // namespace wg::db
