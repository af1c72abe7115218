#pragma once

#include "fielddef.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlDatabase;

namespace wg::db {

class Connection;
class LockManager;

enum class Backend { SQLite, PostgreSQL };

// What a value of an expression is, for choosing conversions and casts.
enum class ValueKind { Text, Number, Logical, Date, Time, Timestamp, Blob, Null };

ValueKind valueKind(FieldType type);

// One read of the rows after a key: its conditions and parameters, and how many
// leading keys it holds to one value (left out of its order).
struct SeekStep {
    QStringList conditions;
    QVariantList params;
    qsizetype fixedLevels = 0;
};

// Everything that differs between the two SQL engines, one implementation each
// (sqlitedialect.cpp, postgresdialect.cpp): types, casts and functions of the
// expression language, keyset seeks, the session, transactions, locks, AUTOINC
// numbering and maintenance. The rest of the table store asks the dialect and never
// names an engine. Value storage and identifiers are the same for both (static).
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual Backend backend() const = 0;

    static QString quoteIdent(const QString& name);
    static QString quoteLiteral(const QString& text);
    // SQL tables and columns are named in upper case.
    static QString column(const QString& fieldName) { return quoteIdent(fieldName.toUpper()); }
    static QString rowIdColumn() { return QStringLiteral("\"WG_ROWID\""); }

    // ---- types and values
    virtual QString columnType(const FieldDef& field) const = 0;
    virtual QString rowIdDefinition() const = 0;
    // A select-list item reading an expression of that kind in the form fromStorage() expects.
    virtual QString readable(const QString& sql, ValueKind kind) const = 0;
    QString selectColumn(const FieldDef& field) const { return readable(column(field.name), valueKind(field.type)); }

    // A value as it is bound into a statement, and back.
    static QVariant toStorage(FieldType type, const QVariant& value);
    static QVariant fromStorage(FieldType type, const QVariant& raw);
    // The same for a value of an expression of that kind (index keys).
    static QVariant toStorage(ValueKind kind, const QVariant& value);
    // A value as a field of this definition holds it: text cut to the width without
    // trailing blanks (empty text is null), numbers, dates, times and wall-clock stamps.
    static QVariant normalize(const FieldDef& def, const QVariant& value);
    // A parameter placeholder typed for the engine, so it never guesses.
    virtual QString typedParam(ValueKind kind) const = 0;
    // A quoted literal in storage form typed as that kind.
    virtual QString typedLiteral(const QString& quoted, ValueKind kind) const = 0;

    // The lowest key of a kind, standing in for NULL inside index keys so that
    // keys never compare as unknown.
    virtual QString nullKey(ValueKind kind) const = 0;
    // Whether a stored value equals the stand-in of NULL in keys (false, midnight on the
    // server, ...): an equality on the key then needs the field to be set as well.
    virtual bool isNullKeyValue(ValueKind kind, const QVariant& stored) const = 0;
    virtual QString logicalLiteral(bool value) const = 0;

    // ---- functions of the expression language
    QString upper(const QString& sql) const { return QStringLiteral("UPPER(%1)").arg(sql); }
    QString lower(const QString& sql) const { return QStringLiteral("LOWER(%1)").arg(sql); }
    QString trim(const QString& sql, const char* which) const;
    QString concat(const QString& a, const QString& b) const { return QStringLiteral("(%1 || %2)").arg(a, b); }
    virtual QString numericValue(const QString& sql) const = 0;
    virtual QString dateToDigits(const QString& sql) const = 0;

    // ---- keyset navigation
    // The reads, in order, that give the rows after the key values (order ends in the
    // row id); beyond is ">" or "<".
    virtual QList<SeekStep> seekAfter(const QStringList& order, const QVariantList& after,
                                      const QString& beyond) const = 0;

    // ---- session and transactions
    virtual QString driverName() const = 0;
    // target: a database file, or a server URI.
    virtual void configure(QSqlDatabase& db, const QString& target) const = 0;
    // Session settings and the engine's own catalog tables, once the database is open.
    virtual void startSession(Connection& connection, const QString& target) const = 0;
    virtual QString beginStatement() const = 0;
    // A failed statement makes the engine refuse everything until the rollback.
    virtual bool failureEndsTransaction() const = 0;
    // The rules' error code (ErrorCode) of an engine error, by the engine's own code.
    virtual int errorCode(const QString& nativeCode) const = 0;

    // ---- locks
    virtual std::unique_ptr<LockManager> createLocks(Connection& connection) const = 0;
    // Unlocks inside a transaction wait for its end (a failed one refuses statements).
    virtual bool unlocksWaitForTransactionEnd() const = 0;
    // Other sessions of our programs on the location; -1 when the engine cannot say.
    virtual int otherSessions(Connection& connection) const = 0;

    // ---- AUTOINC numbers: from the engine, unique among workstations and never given
    // twice (a deleted top number stays used).
    virtual void createAutoInc(Connection& connection, const QString& table, const FieldDef& field) const = 0;
    // The next number of a field, bound into the insert.
    virtual QVariant nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const = 0;
    // Whether the insert and its number must share a write transaction.
    virtual bool numbersInWriteTransaction() const = 0;
    // Moves the numbering past numbers written directly (copied records, given values).
    virtual void syncAutoInc(Connection& connection, const QString& table, const FieldDef& field) const = 0;

    // ---- change feed
    // Tells other connections the tables a write changed: inside the writing transaction,
    // so that they learn it only once it is committed (ChangeFeed listens).
    virtual void announceChanges(Connection& connection, const QStringList& tables) const = 0;

    // ---- maintenance (table: the quoted SQL name)
    virtual void packTable(Connection& connection, const QString& table) const = 0;
    virtual void reindexTable(Connection& connection, const QString& table) const = 0;

    static QString storageDateFormat() { return QStringLiteral("yyyy-MM-dd"); }
    static QString storageTimeFormat() { return QStringLiteral("HH:mm:ss.zzz"); }
    // The wall value as stored; the table store knows no zones.
    static QString storageTimestampText(const QDateTime& dt)
    {
        return dt.date().toString(storageDateFormat()) + QLatin1Char(' ') + dt.time().toString(storageTimeFormat());
    }
};

} // namespace wg::db
