#include "postgresdialect.h"

#include "connection.h"
#include "dberror.h"
#include "locks.h"

#include <QSqlDatabase>
#include <QTime>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace wg::db {

namespace {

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

    // One round trip for all of them: a close locks and unlocks dozens of records.
    void unlockRecords(const QList<std::pair<QString, qint64>>& records) override
    {
        if (records.size() < 2) {
            LockManager::unlockRecords(records);
            return;
        }
        QStringList tables, rows;
        for (const auto& [table, rowId] : records) {
            tables << QString::number(tableKey32(table));
            rows << QString::number(qint32(rowId));
        }
        const QString array = QStringLiteral("{%1}");
        m_connection
            .run(QStringLiteral("SELECT pg_advisory_unlock(k, r) FROM unnest(CAST(? AS INTEGER[]), CAST(? AS INTEGER[])) "
                                "AS u(k, r)"),
                 {array.arg(tables.join(QLatin1Char(','))), array.arg(rows.join(QLatin1Char(',')))})
            .finish();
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
    static qint32 tableKey32(const QString& table) { return qint32(stableHash(table) & 0x7fffffff); }
    static qint64 tableKey64(const QString& table) { return qint64(stableHash(QStringLiteral("table:") + table) >> 1); }

    Connection& m_connection;
};

} // namespace

// ---- types and values

QString PostgresDialect::columnType(const FieldDef& field) const
{
    switch (field.type) {
    case FieldType::Character:
    case FieldType::VarChar:
        return QStringLiteral("VARCHAR(%1)").arg(field.length);
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::Logical:
        return QStringLiteral("BOOLEAN");
    case FieldType::ShortInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Double:
    case FieldType::CurDouble:
    case FieldType::Numeric:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Date:
    case FieldType::CompactDate:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME(3)");
    case FieldType::Timestamp:
        return QStringLiteral("TIMESTAMP(3)");
    case FieldType::Raw:
    case FieldType::Binary:
        return QStringLiteral("BYTEA");
    }
    return QStringLiteral("TEXT");
}

QString PostgresDialect::rowIdDefinition() const { return rowIdColumn() + QStringLiteral(" BIGSERIAL PRIMARY KEY"); }

QString PostgresDialect::readable(const QString& sql, ValueKind kind) const
{
    // Temporal values travel as text: the driver would otherwise read zone-less time
    // stamps as local time and shift them.
    if (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::Timestamp)
        return QStringLiteral("CAST(%1 AS TEXT)").arg(sql);
    return sql;
}

QString PostgresDialect::typedParam(ValueKind kind) const
{
    switch (kind) {
    case ValueKind::Text:
        return QStringLiteral("CAST(? AS TEXT)");
    case ValueKind::Date:
        return QStringLiteral("CAST(? AS DATE)");
    case ValueKind::Time:
        return QStringLiteral("CAST(? AS TIME)");
    case ValueKind::Timestamp:
        return QStringLiteral("CAST(? AS TIMESTAMP)");
    case ValueKind::Logical:
        return QStringLiteral("CAST(? AS BOOLEAN)");
    case ValueKind::Number:
        return QStringLiteral("CAST(? AS DOUBLE PRECISION)");
    default:
        return QStringLiteral("?");
    }
}

QString PostgresDialect::typedLiteral(const QString& quoted, ValueKind kind) const
{
    switch (kind) {
    case ValueKind::Date:
        return QStringLiteral("CAST(%1 AS DATE)").arg(quoted);
    case ValueKind::Time:
        return QStringLiteral("CAST(%1 AS TIME)").arg(quoted);
    case ValueKind::Timestamp:
        return QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(quoted);
    default:
        return quoted;
    }
}

QString PostgresDialect::nullKey(ValueKind kind) const
{
    switch (kind) {
    case ValueKind::Number:
        return QStringLiteral("-2147483648");
    case ValueKind::Logical:
        return logicalLiteral(false);
    case ValueKind::Date:
        return QStringLiteral("DATE '0001-01-01'");
    case ValueKind::Time:
        return QStringLiteral("TIME '00:00'");
    case ValueKind::Timestamp:
        return QStringLiteral("TIMESTAMP '0001-01-01 00:00'");
    case ValueKind::Blob:
        return QStringLiteral("'\\x'::bytea");
    default:
        return QStringLiteral("''");
    }
}

bool PostgresDialect::isNullKeyValue(ValueKind kind, const QVariant& stored) const
{
    if (!stored.isValid() || stored.isNull())
        return false;
    switch (kind) {
    case ValueKind::Logical:
        return !stored.toBool();
    case ValueKind::Number:
        return stored.toDouble() == -2147483648.0;
    case ValueKind::Date:
        return stored.toString().startsWith(QLatin1String("0001-01-01"));
    case ValueKind::Time:
        return QTime::fromString(stored.toString().left(8), QStringLiteral("HH:mm:ss")) == QTime(0, 0);
    case ValueKind::Timestamp:
        return stored.toString().startsWith(QLatin1String("0001-01-01 00:00:00"));
    default:
        return false;
    }
}

QString PostgresDialect::logicalLiteral(bool value) const { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

QString PostgresDialect::numericValue(const QString& sql) const
{
    // The leading number of the text, 0 when there is none (xBase VAL).
    return QStringLiteral("COALESCE(CAST(NULLIF(SUBSTRING(%1 FROM '^\\s*([-+]?[0-9]*\\.?[0-9]+)'), '') "
                          "AS DOUBLE PRECISION), 0)")
        .arg(sql);
}

QString PostgresDialect::dateToDigits(const QString& sql) const { return QStringLiteral("TO_CHAR(%1, 'YYYYMMDD')").arg(sql); }

// ---- keyset navigation

QList<SeekStep> PostgresDialect::seekAfter(const QStringList& order, const QVariantList& after, const QString& beyond) const
{
    // One index seek on a row value of the key expressions.
    QStringList marks;
    for (qsizetype i = 0; i < order.size(); ++i)
        marks << QStringLiteral("?");
    SeekStep step;
    step.conditions << QStringLiteral("(%1) %2 (%3)").arg(order.join(QStringLiteral(", ")), beyond, marks.join(QStringLiteral(", ")));
    step.params = after;
    return {step};
}

// ---- session and transactions

QString PostgresDialect::connectingRole(const QString& uri)
{
    const QString given = QUrl(uri).userName();
    if (!given.isEmpty())
        return given;
    const QString fromEnvironment = qEnvironmentVariable("PGUSER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const passwd* account = ::getpwuid(::geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : qEnvironmentVariable("USER");
}

void PostgresDialect::configure(QSqlDatabase& db, const QString& target) const
{
    const QUrl url(target);
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path().mid(1));
    // Credentials come from libpq's environment and password file; a user name in
    // the URI is taken, a password never.
    if (!url.userName().isEmpty())
        db.setUserName(url.userName());
    db.setConnectOptions(
        QStringLiteral("application_name=%1;connect_timeout=10").arg(Connection::applicationName()));
}

void PostgresDialect::startSession(Connection& connection, const QString&) const
{
    connection.run(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    connection.run(QStringLiteral("SET client_min_messages = warning"));
}

void PostgresDialect::announceChanges(Connection& connection, const QStringList& tables) const
{
    // Delivered when the transaction commits, never when it rolls back.
    connection.run(QStringLiteral("SELECT pg_notify(?, ?)"), {changesChannel(), tables.join(QLatin1Char(','))}).finish();
}

// ---- locks

std::unique_ptr<LockManager> PostgresDialect::createLocks(Connection& connection) const
{
    return std::make_unique<ServerLocks>(connection);
}

int PostgresDialect::otherSessions(Connection& connection) const
{
    return connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                               "AND application_name LIKE 'wingledger%' AND pid <> pg_backend_pid()"))
        .toInt();
}

// ---- AUTOINC

QString PostgresDialect::sequenceName(const QString& table, const FieldDef& field)
{
    // Quoted for a regclass parameter; WG_ names are never tables of the structure file.
    return quoteIdent(QStringLiteral("WG_SEQ__%1__%2").arg(table.toUpper(), field.name.toUpper()));
}

void PostgresDialect::createAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    // A sequence left by an earlier table of this name keeps counting: a rebuilt table
    // never gives a number twice.
    // Not remembered as ready: a rolled-back table takes its sequence with it.
    connection.run(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(sequenceName(table, field)));
}

void PostgresDialect::ensureSequence(Connection& connection, const QString& table, const FieldDef& field) const
{
    const QString sequence = sequenceName(table, field);
    if (m_sequencesReady.contains(sequence))
        return;
    if (connection.scalar(QStringLiteral("SELECT to_regclass(?)"), {sequence}).isNull()) {
        // A table made before numbers came from a sequence: its sequence starts past the
        // highest number. Made on a connection of its own and committed at once, so no
        // open transaction here holds it from other workstations; the one that loses a
        // race to make it finds it made.
        const auto own = Connection::openServer(connection.location());
        try {
            Transaction transaction(*own);
            own->run(QStringLiteral("CREATE SEQUENCE %1").arg(sequence));
            own->run(QStringLiteral("SELECT setval(CAST(? AS regclass), COALESCE(MAX(%1), 0) + 1, false) FROM %2")
                         .arg(column(field.name), quoteIdent(table)),
                     {sequence});
            transaction.commit();
        } catch (const DbError&) {
            if (own->scalar(QStringLiteral("SELECT to_regclass(?)"), {sequence}).isNull())
                throw;
        }
    }
    // One seen inside an open transaction may still go with its rollback.
    if (!connection.inTransaction())
        m_sequencesReady.insert(sequence);
}

QVariant PostgresDialect::nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    ensureSequence(connection, table, field);
    return connection.scalar(QStringLiteral("SELECT nextval(CAST(? AS regclass))"), {sequenceName(table, field)});
}

void PostgresDialect::syncAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    ensureSequence(connection, table, field);
    const QString sequence = sequenceName(table, field);
    // The next number is taken (atomically) only after the highest is known, and the
    // sequence is moved only when that number is not already past it: a sequence is never
    // set back under a workstation that took a number meanwhile.
    connection.run(QStringLiteral("SELECT setval(CAST(? AS regclass), m.top) FROM (SELECT MAX(%1) AS top FROM %2) m "
                                  "WHERE m.top >= nextval(CAST(? AS regclass))")
                       .arg(column(field.name), quoteIdent(table)),
                   {sequence, sequence});
}

// ---- maintenance

void PostgresDialect::packTable(Connection& connection, const QString& table) const
{
    connection.run(QStringLiteral("VACUUM %1").arg(table));
}

void PostgresDialect::reindexTable(Connection& connection, const QString& table) const
{
    connection.run(QStringLiteral("REINDEX TABLE %1").arg(table));
}

int PostgresDialect::errorCode(const QString& nativeCode) const
{
    if (nativeCode == QLatin1String("23505")) // unique_violation
        return ErrorCode::DuplicateKey;
    if (nativeCode == QLatin1String("55P03")) // lock_not_available
        return ErrorCode::RecordLocked;
    return ErrorCode::General;
}

} // namespace wg::db
