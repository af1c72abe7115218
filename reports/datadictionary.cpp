/*
 * Loads the report data dictionary from the TABLE, FIELD and JOIN table files in the program
 * folder and answers lookups on it. Read imports the three files into an in-memory database,
 * queries them and keeps plain lists of tables, fields and joins. Every later lookup scans those
 * lists, comparing names without regard to letter case. Values are trimmed on reading, so padded
 * columns still match.
 */
#include "datadictionary.h"

#include "reportrows.h"
#include "platform/db/connection.h"
#include "platform/db/tablefile.h"

#include <QDir>

namespace wg {

namespace {
// True only for T or t once blanks are trimmed; any other value, empty included, reads as false.
bool flag(const report::TableRows& rows, qsizetype i, const char* column)
{
    return rows.value(i, QString::fromLatin1(column)).toString().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}
// Splits a semicolon list of join fields, skipping empty pieces and trimming the rest, so "A; B;"
// gives A and B.
QStringList fieldList(const QVariant& value)
{
    QStringList list = value.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& item : list)
        item = item.trimmed();
    return list;
}
} // namespace

// The type name is matched case-sensitively; types not named here, Time and Memo among them, get a
// text search.
SearchKind DictionaryField::searchKind() const
{
    if (dataType == QLatin1String("Date") || dataType == QLatin1String("DateTime"))
        return SearchKind::Date;
    if (dataType == QLatin1String("Boolean"))
        return SearchKind::Logical;
    if (dataType == QLatin1String("Integer") || dataType == QLatin1String("Float") || dataType == QLatin1String("Currency"))
        return SearchKind::Number;
    return SearchKind::Text;
}

DataDictionary DataDictionary::Read(const QString& programFolder)
{
    // Read from a private copy: the program folder stays untouched.
    const auto copy = db::Connection::openMemory();
    // TABLE and JOIN are SQL keywords, hence quoted in the queries below.
    for (const char* name : {"TABLE", "FIELD", "JOIN"})
        db::tablefile::importTable(QDir(programFolder).filePath(db::tablefile::fileName(QString::fromLatin1(name))), *copy);
    DataDictionary d;
    // Tables come sorted by alias ignoring case, and tables() hands them out in that order.
    const auto tables = QueryRows(*copy, QStringLiteral("SELECT TableName, TableAlias FROM \"TABLE\" ORDER BY UPPER(TableAlias)"));
    for (qsizetype i = 0; i < tables->size(); ++i)
        d.m_tables.append({tables->value(i, QStringLiteral("TableName")).toString().trimmed(),
                           tables->value(i, QStringLiteral("TableAlias")).toString().trimmed()});
    // Grouped by table and, within each table, kept in WG_ROWID order, which fields() preserves.
    const auto fields = QueryRows(*copy, QStringLiteral("SELECT * FROM FIELD ORDER BY TableName, WG_ROWID"));
    for (qsizetype i = 0; i < fields->size(); ++i) {
        DictionaryField f;
        f.table = fields->value(i, QStringLiteral("TableName")).toString().trimmed();
        f.field = fields->value(i, QStringLiteral("FieldName")).toString().trimmed();
        f.alias = fields->value(i, QStringLiteral("FieldAlias")).toString().trimmed();
        f.dataType = fields->value(i, QStringLiteral("DataType")).toString().trimmed();
        f.selectable = flag(*fields, i, "Selectable");
        f.searchable = flag(*fields, i, "Searchable");
        f.sortable = flag(*fields, i, "Sortable");
        d.m_fields << f;
    }
    const auto joins = QueryRows(*copy, QStringLiteral("SELECT * FROM \"JOIN\""));
    for (qsizetype i = 0; i < joins->size(); ++i)
        d.m_joins.append({joins->value(i, QStringLiteral("TableName1")).toString().trimmed(),
                          joins->value(i, QStringLiteral("TableName2")).toString().trimmed(),
                          joins->value(i, QStringLiteral("JoinType")).toString().contains(QLatin1String("Outer"), Qt::CaseInsensitive),
                          fieldList(joins->value(i, QStringLiteral("FieldNames1"))), fieldList(joins->value(i, QStringLiteral("FieldNames2")))});
    return d;
}

QList<DictionaryField> DataDictionary::fields(const QString& table) const
{
    QList<DictionaryField> list;
    // Empty when the table is unknown.
    for (const DictionaryField& f : m_fields)
        if (f.table.compare(table, Qt::CaseInsensitive) == 0)
            list << f;
    return list;
}

std::optional<DictionaryField> DataDictionary::field(const QString& table, const QString& field) const
{
    for (const DictionaryField& f : m_fields)
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && f.field.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString DataDictionary::tableAlias(const QString& table) const
{
    for (const Table& t : m_tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0)
            return t.alias;
    // An unknown table shows under its own name rather than an empty one.
    return table;
}

std::optional<DictionaryJoin> DataDictionary::joinBetween(const QString& from, const QString& to) const
{
    for (const DictionaryJoin& j : m_joins) {
        if (j.table1.compare(from, Qt::CaseInsensitive) == 0 && j.table2.compare(to, Qt::CaseInsensitive) == 0)
            return j;
        // A join stored the other way round comes back with tables and field lists swapped, so
        // table1 and fields1 belong to from; the first stored match in either direction wins.
        if (j.table2.compare(from, Qt::CaseInsensitive) == 0 && j.table1.compare(to, Qt::CaseInsensitive) == 0)
            return DictionaryJoin{j.table2, j.table1, j.outer, j.fields2, j.fields1};
    }
    return std::nullopt;
}

} // namespace wg
