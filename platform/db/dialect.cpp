#include "dialect.h"

#include "connection.h"
#include "dberror.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace wg::db {

namespace {
// Stored dates and times are always "yyyy-MM-dd", "HH:mm:ss[.fff]" or both with a
// blank between; these readers are on every row read, so they take digits directly.
int digits(QStringView text, qsizetype from, qsizetype count, bool& ok)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || !text[i].isDigit()) {
            ok = false;
            return 0;
        }
        value = value * 10 + text[i].digitValue();
    }
    return value;
}

QDate parseDate(QStringView text)
{
    bool ok = text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-');
    const int y = digits(text, 0, 4, ok);
    const int m = digits(text, 5, 2, ok);
    const int d = digits(text, 8, 2, ok);
    return ok ? QDate(y, m, d) : QDate();
}

QTime parseTime(QStringView text)
{
    bool ok = text.size() >= 5 && text[2] == QLatin1Char(':');
    const int h = digits(text, 0, 2, ok);
    const int m = digits(text, 3, 2, ok);
    int s = 0;
    int ms = 0;
    if (ok && text.size() >= 8 && text[5] == QLatin1Char(':')) {
        s = digits(text, 6, 2, ok);
        if (ok && text.size() > 9 && text[8] == QLatin1Char('.')) {
            // Fractions of any length (PostgreSQL drops trailing zeros, may show microseconds).
            int scale = 100;
            for (qsizetype i = 9; i < text.size() && text[i].isDigit() && scale > 0; ++i, scale /= 10)
                ms += text[i].digitValue() * scale;
        }
    }
    return ok ? QTime(h, m, s, ms) : QTime();
}

QDateTime parseTimestamp(QStringView text)
{
    const QDate d = parseDate(text);
    if (!d.isValid())
        return {};
    const QTime t = text.size() > 11 ? parseTime(text.mid(11)) : QTime(0, 0);
    return QDateTime(d, t.isValid() ? t : QTime(0, 0), Qt::UTC);
}
} // namespace

ValueKind valueKind(FieldType type)
{
    switch (type) {
    case FieldType::Character:
    case FieldType::VarChar:
    case FieldType::Memo:
        return ValueKind::Text;
    case FieldType::Logical:
        return ValueKind::Logical;
    case FieldType::Date:
    case FieldType::CompactDate:
        return ValueKind::Date;
    case FieldType::Time:
        return ValueKind::Time;
    case FieldType::Timestamp:
        return ValueKind::Timestamp;
    case FieldType::Raw:
    case FieldType::Binary:
        return ValueKind::Blob;
    default:
        return ValueKind::Number;
    }
}

QString Dialect::quoteIdent(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Dialect::quoteLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Dialect::columnType(const FieldDef& field) const
{
    const bool pg = m_backend == Backend::PostgreSQL;
    switch (field.type) {
    case FieldType::Character:
    case FieldType::VarChar:
        return pg ? QStringLiteral("VARCHAR(%1)").arg(field.length) : QStringLiteral("TEXT");
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::Logical:
        return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    case FieldType::ShortInt:
        return pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Double:
    case FieldType::CurDouble:
    case FieldType::Numeric:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case FieldType::Date:
    case FieldType::CompactDate:
        return pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    case FieldType::Time:
        return pg ? QStringLiteral("TIME(3)") : QStringLiteral("TEXT");
    case FieldType::Timestamp:
        return pg ? QStringLiteral("TIMESTAMP(3)") : QStringLiteral("TEXT");
    case FieldType::Raw:
    case FieldType::Binary:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QString Dialect::rowIdDefinition() const
{
    return m_backend == Backend::PostgreSQL ? rowIdColumn() + QStringLiteral(" BIGSERIAL PRIMARY KEY")
                                            : rowIdColumn() + QStringLiteral(" INTEGER PRIMARY KEY");
}

QString Dialect::selectColumn(const FieldDef& field) const
{
    const QString col = column(field.name);
    const ValueKind kind = valueKind(field.type);
    // Temporal values travel as text: the PostgreSQL driver would otherwise read
    // zone-less time stamps as local time and shift them.
    if (m_backend == Backend::PostgreSQL
        && (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::Timestamp))
        return QStringLiteral("CAST(%1 AS TEXT)").arg(col);
    return col;
}

QVariant Dialect::toStorage(FieldType type, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (valueKind(type)) {
    case ValueKind::Text: {
        QString text = value.toString();
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ValueKind::Logical:
        return QVariant(value.toBool());
    case ValueKind::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? QVariant(d.toString(storageDateFormat())) : QVariant();
    }
    case ValueKind::Time: {
        const QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        return t.isValid() ? QVariant(t.toString(storageTimeFormat())) : QVariant();
    }
    case ValueKind::Timestamp: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QVariant();
        return QVariant(storageTimestampText(dt));
    }
    case ValueKind::Blob:
        return QVariant(value.toByteArray());
    case ValueKind::Number:
        if (isIntegerType(type))
            return QVariant(value.toLongLong());
        return QVariant(value.toDouble());
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

QVariant Dialect::toStorage(ValueKind kind, const QVariant& value)
{
    switch (kind) {
    case ValueKind::Text:
        return toStorage(FieldType::Memo, value);
    case ValueKind::Logical:
        return toStorage(FieldType::Logical, value);
    case ValueKind::Date:
        return toStorage(FieldType::Date, value);
    case ValueKind::Time:
        return toStorage(FieldType::Time, value);
    case ValueKind::Timestamp:
        return toStorage(FieldType::Timestamp, value);
    case ValueKind::Blob:
        return toStorage(FieldType::Binary, value);
    case ValueKind::Number:
        return toStorage(FieldType::Double, value);
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

QVariant Dialect::fromStorage(FieldType type, const QVariant& raw)
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (valueKind(type)) {
    case ValueKind::Text:
        return raw.toString();
    case ValueKind::Logical:
        if (raw.typeId() == QMetaType::QString)
            return QVariant(raw.toString() == QLatin1String("t") || raw.toString() == QLatin1String("1")
                            || raw.toString() == QLatin1String("true"));
        return QVariant(raw.toBool());
    case ValueKind::Date:
        return QVariant(parseDate(raw.toString()));
    case ValueKind::Time:
        return QVariant(parseTime(raw.toString()));
    case ValueKind::Timestamp:
        return QVariant(parseTimestamp(raw.toString()));
    case ValueKind::Blob:
        return QVariant(raw.toByteArray());
    case ValueKind::Number:
        if (isIntegerType(type))
            return QVariant(raw.toInt());
        return QVariant(raw.toDouble());
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

QString Dialect::typedParam(ValueKind kind) const
{
    if (m_backend == Backend::SQLite)
        return QStringLiteral("?");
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

QString Dialect::nullKey(ValueKind kind) const
{
    const bool pg = m_backend == Backend::PostgreSQL;
    switch (kind) {
    case ValueKind::Number:
        return QStringLiteral("-2147483648");
    case ValueKind::Logical:
        return logicalLiteral(false);
    case ValueKind::Date:
        return pg ? QStringLiteral("DATE '0001-01-01'") : QStringLiteral("''");
    case ValueKind::Time:
        return pg ? QStringLiteral("TIME '00:00'") : QStringLiteral("''");
    case ValueKind::Timestamp:
        return pg ? QStringLiteral("TIMESTAMP '0001-01-01 00:00'") : QStringLiteral("''");
    case ValueKind::Blob:
        return pg ? QStringLiteral("'\\x'::bytea") : QStringLiteral("X''");
    default:
        return QStringLiteral("''");
    }
}

bool Dialect::isNullKeyValue(ValueKind kind, const QVariant& stored) const
{
    if (!stored.isValid() || stored.isNull())
        return false;
    const bool pg = m_backend == Backend::PostgreSQL;
    switch (kind) {
    case ValueKind::Logical:
        return !stored.toBool();
    case ValueKind::Number:
        return stored.toDouble() == -2147483648.0;
    case ValueKind::Date:
        return pg && stored.toString().startsWith(QLatin1String("0001-01-01"));
    case ValueKind::Time:
        return pg && QTime::fromString(stored.toString().left(8), QStringLiteral("HH:mm:ss")) == QTime(0, 0);
    case ValueKind::Timestamp:
        return pg && stored.toString().startsWith(QLatin1String("0001-01-01 00:00:00"));
    default:
        return false;
    }
}

QString Dialect::logicalLiteral(bool value) const
{
    if (m_backend == Backend::PostgreSQL)
        return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Dialect::sequenceName(const QString& table, const FieldDef& field) const
{
    // Quoted for a regclass parameter; WG_ names are never tables of the structure file.
    return quoteIdent(QStringLiteral("WG_SEQ__%1__%2").arg(table.toUpper(), field.name.toUpper()));
}

void Dialect::createAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    if (m_backend != Backend::PostgreSQL)
        return;
    // A sequence left by an earlier table of this name keeps counting: a rebuilt table
    // never gives a number twice.
    connection.run(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(sequenceName(table, field)));
    m_sequencesReady.insert(sequenceName(table, field));
}

void Dialect::ensureSequence(Connection& connection, const QString& table, const FieldDef& field) const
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
    m_sequencesReady.insert(sequence);
}

QVariant Dialect::nextAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    if (m_backend == Backend::PostgreSQL) {
        ensureSequence(connection, table, field);
        return connection.scalar(QStringLiteral("SELECT nextval(CAST(? AS regclass))"), {sequenceName(table, field)});
    }
    // One writer at a time: the counter moves inside the insert's own write transaction.
    // It also passes any higher number written directly.
    connection.run(QStringLiteral("INSERT OR IGNORE INTO \"WG_SEQUENCES\" (\"TABLE_NAME\", \"FIELD_NAME\", "
                                  "\"LAST_VALUE\") VALUES (?, ?, 0)"),
                   {table.toUpper(), field.name.toUpper()});
    return connection.scalar(QStringLiteral("UPDATE \"WG_SEQUENCES\" SET \"LAST_VALUE\" = MAX(\"LAST_VALUE\", "
                                            "(SELECT COALESCE(MAX(%1), 0) FROM %2)) + 1 "
                                            "WHERE \"TABLE_NAME\" = ? AND \"FIELD_NAME\" = ? RETURNING \"LAST_VALUE\"")
                                 .arg(column(field.name), quoteIdent(table)),
                             {table.toUpper(), field.name.toUpper()});
}

void Dialect::syncAutoInc(Connection& connection, const QString& table, const FieldDef& field) const
{
    if (m_backend != Backend::PostgreSQL)
        return; // the local counter looks at the highest number on every insert
    ensureSequence(connection, table, field);
    const QString sequence = sequenceName(table, field);
    connection.run(QStringLiteral("SELECT setval(CAST(? AS regclass), m.top) FROM (SELECT MAX(%1) AS top FROM %2) m, %3 s "
                                  "WHERE m.top >= s.last_value")
                       .arg(column(field.name), quoteIdent(table), sequence),
                   {sequence});
}

QString Dialect::trim(const QString& sql, const char* which) const
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(which), sql);
}

QString Dialect::numericValue(const QString& sql) const
{
    if (m_backend == Backend::SQLite)
        return QStringLiteral("CAST(%1 AS REAL)").arg(sql);
    // The leading number of the text, 0 when there is none (xBase VAL).
    return QStringLiteral("COALESCE(CAST(NULLIF(SUBSTRING(%1 FROM '^\\s*([-+]?[0-9]*\\.?[0-9]+)'), '') "
                          "AS DOUBLE PRECISION), 0)")
        .arg(sql);
}

QString Dialect::dateToDigits(const QString& sql) const
{
    if (m_backend == Backend::SQLite)
        return QStringLiteral("REPLACE(SUBSTR(%1, 1, 10), '-', '')").arg(sql);
    return QStringLiteral("TO_CHAR(%1, 'YYYYMMDD')").arg(sql);
}

QVariant Dialect::normalize(const FieldDef& def, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (valueKind(def.type)) {
    case ValueKind::Text: {
        QString text = value.toString();
        if (def.type != FieldType::Memo && def.length > 0 && text.size() > def.length)
            text.truncate(def.length);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ValueKind::Logical:
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toUpper();
            return QVariant(t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y')) || t == QLatin1String("1"));
        }
        return QVariant(value.toBool());
    case ValueKind::Number: {
        bool ok = false;
        if (isIntegerType(def.type)) {
            const double d = value.toDouble(&ok);
            if (!ok)
                throw DbError(ErrorCode::General, QStringLiteral("'%1' is not a valid integer value for field %2")
                                                      .arg(value.toString(), def.name));
            return QVariant(int(std::llround(d)));
        }
        const double d = value.toDouble(&ok);
        if (!ok)
            throw DbError(ErrorCode::General,
                          QStringLiteral("'%1' is not a valid number for field %2").arg(value.toString(), def.name));
        return QVariant(d);
    }
    case ValueKind::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ValueKind::Time: {
        const QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ValueKind::Timestamp: {
        QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (!dt.isValid())
            return QVariant();
        // Wall values, kept without a zone: the store never converts them.
        return QVariant(QDateTime(dt.date(), dt.time(), Qt::UTC));
    }
    case ValueKind::Blob:
        return QVariant(value.toByteArray());
    case ValueKind::Null:
        break;
    }
    return QVariant();
}

} // namespace wg::db
