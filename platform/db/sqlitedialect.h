#pragma once

#include "dialect.h"

#include <functional>

namespace wg::db {

// SQLite: a local data folder (wingldgr.db), a portable table file or a private
// in-memory database. One writer at a time; locks between programs on a folder are
// byte-range locks on a lock file beside the database.
class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::SQLite; }

    QString columnType(const FieldDef& field) const override;
    QString rowIdDefinition() const override;
    QString readable(const QString& sql, ValueKind) const override { return sql; }
    QString typedParam(ValueKind) const override { return QStringLiteral("?"); }
    QString typedLiteral(const QString& quoted, ValueKind) const override { return quoted; }
    QString nullKey(ValueKind kind) const override;
    bool isNullKeyValue(ValueKind kind, const QVariant& stored) const override;
    QString logicalLiteral(bool value) const override;
    QString numericValue(const QString& sql) const override;
    QString dateToDigits(const QString& sql) const override;

    QList<SeekStep> seekAfter(const QStringList& order, const QVariantList& after, const QString& beyond) const override;

    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    void configure(QSqlDatabase& db, const QString& target) const override;
    void startSession(Connection& connection, const QString& target) const override;
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    int errorCode(const QString& nativeCode) const override;
    bool failureEndsTransaction() const override { return false; }
    void announceChanges(Connection& connection, const QStringList& tables) const override;

    std::unique_ptr<LockManager> createLocks(Connection& connection) const override;
    bool unlocksWaitForTransactionEnd() const override { return false; }
    int otherSessions(Connection&) const override { return -1; }

    void createAutoInc(Connection&, const QString&, const FieldDef&) const override {}
    QVariant nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const override;
    bool numbersInWriteTransaction() const override { return true; }
    void syncAutoInc(Connection&, const QString&, const FieldDef&) const override {}

    void packTable(Connection& connection, const QString& table) const override;
    void reindexTable(Connection& connection, const QString& table) const override;

    // A data folder must be on a local file system: locks on a network share do not
    // reach the other workstations, and SQLite there risks the file itself. Throws
    // DbError naming the PostgreSQL setup instead.
    static void requireLocalFileSystem(const QString& folder);
    // The file system a folder is on, as the system names it ("ext4", "nfs", "cifs",
    // "fuse.sshfs", ...). Tests put their own probe in place; an empty probe restores the system's.
    static QString fileSystemType(const QString& folder);
    static void setFileSystemProbe(std::function<QString(const QString&)> probe);
    // File systems whose locks do not reach every workstation that shares the folder.
    static bool isNetworkFileSystem(const QString& type);
};

} // namespace wg::db
