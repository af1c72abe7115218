/*
 * Declares the PostgreSQL Dialect for a server database that every workstation shares: SQL types
 * and literals, connection setup, advisory-lock managers and sequence-backed AUTOINC numbers. Its
 * only state is m_sequencesReady, a cache of sequence names already known to exist. The cache is
 * mutable so that the const ensureSequence, reached from nextAutoInc and syncAutoInc, can fill it.
 */
#pragma once

#include "dialect.h"

#include <QSet>

namespace wg::db {

// PostgreSQL: a server database (postgresql://host[:port]/database) shared by every
// workstation. Locks are session advisory locks; AUTOINC numbers come from sequences.
class PostgresDialect final : public Dialect {
public:
    // The role libpq connects as for the address: the address's user, else PGUSER, else the
    // operating-system user's login name.
    static QString connectingRole(const QString& uri);

    Backend backend() const override { return Backend::PostgreSQL; }

    QString columnType(const FieldDef& field) const override;
    QString rowIdDefinition() const override;
    QString readable(const QString& sql, ValueKind kind) const override;
    QString typedParam(ValueKind kind) const override;
    QString typedLiteral(const QString& quoted, ValueKind kind) const override;
    QString nullKey(ValueKind kind) const override;
    bool isNullKeyValue(ValueKind kind, const QVariant& stored) const override;
    QString logicalLiteral(bool value) const override;
    QString numericValue(const QString& sql) const override;
    QString dateToDigits(const QString& sql) const override;

    QList<SeekStep> seekAfter(const QStringList& order, const QVariantList& after, const QString& beyond) const override;

    QString driverName() const override { return QStringLiteral("QPSQL"); }
    void configure(QSqlDatabase& db, const QString& target) const override;
    void startSession(Connection& connection, const QString& target) const override;
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    int errorCode(const QString& nativeCode) const override;
    // In PostgreSQL a failed statement aborts the whole open transaction, and later statements in
    // it fail until it ends.
    bool failureEndsTransaction() const override { return true; }
    void announceChanges(Connection& connection, const QStringList& tables) const override;
    // The notification channel of the change feed.
    static QString changesChannel() { return QStringLiteral("wingledger_changes"); }

    std::unique_ptr<LockManager> createLocks(Connection& connection) const override;
    bool unlocksWaitForTransactionEnd() const override { return true; }
    int otherSessions(Connection& connection) const override;

    void createAutoInc(Connection& connection, const QString& table, const FieldDef& field) const override;
    QVariant nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const override;
    // Numbers come from nextval, which a rollback does not undo, so taking one needs no write
    // transaction.
    bool numbersInWriteTransaction() const override { return false; }
    void syncAutoInc(Connection& connection, const QString& table, const FieldDef& field) const override;

    void packTable(Connection& connection, const QString& table) const override;
    void reindexTable(Connection& connection, const QString& table) const override;

private:
    // Upper-cases and quotes WG_SEQ__<table>__<field>; for example, table orders with field id
    // gives the quoted WG_SEQ__ORDERS__ID.
    static QString sequenceName(const QString& table, const FieldDef& field);
    void ensureSequence(Connection& connection, const QString& table, const FieldDef& field) const;

    // Filled only outside open transactions, because a sequence seen inside one may vanish with
    // its rollback; a hit skips the to_regclass lookup.
    mutable QSet<QString> m_sequencesReady;
};

} // namespace wg::db
