#pragma once

#include "fielddef.h"

#include <QDateTime>
#include <QSet>
#include <QVariant>

namespace wg::db {

class Connection;

enum class Backend { SQLite, PostgreSQL };

// What a value of an expression is, for choosing conversions and casts.
enum class ValueKind { Text, Number, Logical, Date, Time, Timestamp, Blob, Null };

ValueKind valueKind(FieldType type);

// Everything that differs between the two SQL engines: types, identifiers,
// value storage and the few functions of the expression language.
class Dialect {
public:
    explicit Dialect(Backend backend) : m_backend(backend) {}

    Backend backend() const { return m_backend; }

    static QString quoteIdent(const QString& name);
    static QString quoteLiteral(const QString& text);
    // SQL tables and columns are named in upper case.
    static QString column(const QString& fieldName) { return quoteIdent(fieldName.toUpper()); }
    static QString rowIdColumn() { return QStringLiteral("\"WG_ROWID\""); }

    QString columnType(const FieldDef& field) const;
    QString rowIdDefinition() const;
    // The select-list item that reads a field in the form fromStorage() expects.
    QString selectColumn(const FieldDef& field) const;

    // A value as it is bound into a statement, and back.
    static QVariant toStorage(FieldType type, const QVariant& value);
    static QVariant fromStorage(FieldType type, const QVariant& raw);
    // The same for a value of an expression of that kind (index keys).
    static QVariant toStorage(ValueKind kind, const QVariant& value);
    // A value as a field of this definition holds it: text cut to the width without
    // trailing blanks (empty text is null), numbers, dates, times and wall-clock stamps.
    static QVariant normalize(const FieldDef& def, const QVariant& value);
    // A parameter placeholder typed for the engine, so PostgreSQL never guesses.
    QString typedParam(ValueKind kind) const;

    // The lowest key of a kind, standing in for NULL inside index keys so that
    // keys never compare as unknown.
    QString nullKey(ValueKind kind) const;
    // Whether a stored value equals the stand-in of NULL in keys (false, midnight on the
    // server, ...): an equality on the key then needs the field to be set as well.
    bool isNullKeyValue(ValueKind kind, const QVariant& stored) const;
    QString logicalLiteral(bool value) const;

    // AUTOINC numbers come from the engine, unique among workstations and never given
    // twice: a deleted top number stays used. The next number of a field, bound into the
    // insert; on SQLite inside the write transaction of that insert.
    void createAutoInc(Connection& connection, const QString& table, const FieldDef& field) const;
    QVariant nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const;
    bool numbersInWriteTransaction() const { return m_backend == Backend::SQLite; }
    // Moves the numbering past numbers written directly (copied records, given values).
    void syncAutoInc(Connection& connection, const QString& table, const FieldDef& field) const;

    QString upper(const QString& sql) const { return QStringLiteral("UPPER(%1)").arg(sql); }
    QString lower(const QString& sql) const { return QStringLiteral("LOWER(%1)").arg(sql); }
    QString trim(const QString& sql, const char* which) const;
    QString numericValue(const QString& sql) const;
    QString dateToDigits(const QString& sql) const;
    QString concat(const QString& a, const QString& b) const { return QStringLiteral("(%1 || %2)").arg(a, b); }

    static QString storageDateFormat() { return QStringLiteral("yyyy-MM-dd"); }
    static QString storageTimeFormat() { return QStringLiteral("HH:mm:ss.zzz"); }
    // The wall value as stored; the table store knows no zones.
    static QString storageTimestampText(const QDateTime& dt)
    {
        return dt.date().toString(storageDateFormat()) + QLatin1Char(' ') + dt.time().toString(storageTimeFormat());
    }

private:
    QString sequenceName(const QString& table, const FieldDef& field) const;
    void ensureSequence(Connection& connection, const QString& table, const FieldDef& field) const;

    Backend m_backend;
    mutable QSet<QString> m_sequencesReady;
};

} // namespace wg::db
