/*
 * Keeps each table's structure in two catalog tables, WG_FIELDS with one row per field and
 * WG_INDEXES with one row per index, alongside the real SQL tables and indexes. createTable,
 * dropTable and createIndex change both sides inside one Transaction and then call
 * forgetStatements on the connection. A table counts as existing only through its field rows, and
 * definition() caches a table's fields and indexes on the connection. copyRecords moves rows
 * between two connections by matching field names.
 */
#include "schema.h"

#include "connection.h"
#include "dberror.h"
#include "expression.h"
#include "session.h"

#include <QSet>

namespace wg::db::schema {

namespace {
QString sqlTable(const QString& table) { return Dialect::quoteIdent(normalizeTableName(table)); }

// An index name joins the normalized table name and the upper-cased tag with "__". For tag byName
// the name ends in __BYNAME, so tags that differ only in case name the same index.
QString sqlIndexName(const QString& table, const QString& tag)
{
    return Dialect::quoteIdent(normalizeTableName(table) + QStringLiteral("__") + tag.toUpper());
}

void requireTable(Connection& connection, const QString& table)
{
    if (!tableExists(connection, table))
        throw DbError(ErrorCode::NoSuchTable, QStringLiteral("Table %1 not found").arg(normalizeTableName(table)));
}

// Reads every field through the dialect's select form, in row-id order so that copies keep the
// rows' order. Column i of the result is field i.
QString selectAllSql(Connection& connection, const QString& table, const QList<FieldDef>& fields)
{
    QStringList columns;
    for (const FieldDef& f : fields)
        columns << connection.dialect().selectColumn(f);
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(columns.join(QStringLiteral(", ")), sqlTable(table), Dialect::rowIdColumn());
}
} // namespace

bool tableExists(Connection& connection, const QString& table)
{
    // A table counts as existing when the catalog has at least one field row for it; the SQL table
    // itself is not checked.
    return connection
               .scalar(QStringLiteral("SELECT COUNT(*) FROM \"WG_FIELDS\" WHERE \"TABLE_NAME\" = ?"),
                       {normalizeTableName(table)})
               .toInt()
        > 0;
}

QStringList tableNames(Connection& connection)
{
    // DISTINCT is needed because the catalog holds one row per field.
    QSqlQuery& q = connection.run(
        QStringLiteral("SELECT DISTINCT \"TABLE_NAME\" FROM \"WG_FIELDS\" ORDER BY \"TABLE_NAME\""));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void createTable(Connection& connection, const QString& table, const QList<FieldDef>& fields)
{
    const QString name = normalizeTableName(table);
    // Names starting with WG_ are refused so that a user table cannot collide with the catalog
    // tables.
    if (name.isEmpty() || name.startsWith(QLatin1String("WG_")))
        throw DbError(ErrorCode::General, QStringLiteral("Invalid table name \"%1\"").arg(table));
    if (fields.isEmpty())
        throw DbError(ErrorCode::General, QStringLiteral("Table %1 needs at least one field").arg(name));
    if (tableExists(connection, name))
        throw DbError(ErrorCode::TableInUse, QStringLiteral("Table %1 already exists").arg(name));

    // The row id column comes first. WG_ROWID is refused as a field name, and duplicates are found
    // case-insensitively, so Name and NAME clash.
    QStringList columns{connection.dialect().rowIdDefinition()};
    QSet<QString> seen;
    for (const FieldDef& f : fields) {
        const QString upper = f.name.toUpper();
        if (upper == QLatin1String("WG_ROWID") || seen.contains(upper))
            throw DbError(ErrorCode::General, QStringLiteral("Duplicate field name %1 in table %2").arg(f.name, name));
        seen.insert(upper);
        columns << Dialect::column(f.name) + QLatin1Char(' ') + connection.dialect().columnType(f);
    }

    Transaction transaction(connection);
    connection.run(QStringLiteral("CREATE TABLE %1 (%2)").arg(Dialect::quoteIdent(name), columns.join(QStringLiteral(", "))));
    // Field numbers start at 1 and follow the order given; tableFields reads the fields back in
    // that order.
    int number = 0;
    for (const FieldDef& f : fields) {
        const FieldDef def = f.normalized();
        connection.run(QStringLiteral("INSERT INTO \"WG_FIELDS\" (\"TABLE_NAME\", \"FIELD_NO\", \"FIELD_NAME\", "
                                      "\"FIELD_TYPE\", \"FIELD_LENGTH\", \"FIELD_DECIMALS\") VALUES (?, ?, ?, ?, ?, ?)"),
                       {name, ++number, def.name, typeWord(def.type), def.length, def.decimals});
        // The dialect sets up each AUTOINC counter inside the same transaction.
        if (def.type == FieldType::AutoInc)
            connection.dialect().createAutoInc(connection, name, def);
    }
    transaction.commit();
    connection.forgetStatements();
}

void dropTable(Connection& connection, const QString& table)
{
    const QString name = normalizeTableName(table);
    Transaction transaction(connection);
    // IF EXISTS lets the catalog rows be cleared even when the SQL table is already gone. No
    // existence check is made, so dropping an unknown table is not an error.
    connection.run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Dialect::quoteIdent(name)));
    connection.run(QStringLiteral("DELETE FROM \"WG_FIELDS\" WHERE \"TABLE_NAME\" = ?"), {name});
    connection.run(QStringLiteral("DELETE FROM \"WG_INDEXES\" WHERE \"TABLE_NAME\" = ?"), {name});
    transaction.commit();
    connection.forgetStatements();
}

QList<FieldDef> tableFields(Connection& connection, const QString& table)
{
    QSqlQuery& q = connection.run(QStringLiteral("SELECT \"FIELD_NAME\", \"FIELD_TYPE\", \"FIELD_LENGTH\", "
                                                 "\"FIELD_DECIMALS\" FROM \"WG_FIELDS\" WHERE \"TABLE_NAME\" = ? "
                                                 "ORDER BY \"FIELD_NO\""),
                                  {normalizeTableName(table)});
    QList<FieldDef> fields;
    while (q.next()) {
        FieldDef def;
        def.name = q.value(0).toString();
        // A type word that fieldTypeFromWord rejects reads as Character rather than failing.
        def.type = fieldTypeFromWord(q.value(1).toString()).value_or(FieldType::Character);
        def.length = q.value(2).toInt();
        def.decimals = q.value(3).toInt();
        fields << def;
    }
    // No field rows means no table, since createTable refuses a table without fields.
    if (fields.isEmpty())
        throw DbError(ErrorCode::NoSuchTable, QStringLiteral("Table %1 not found").arg(normalizeTableName(table)));
    return fields;
}

QList<IndexDef> tableIndexes(Connection& connection, const QString& table)
{
    QSqlQuery& q = connection.run(QStringLiteral("SELECT \"TAG\", \"EXPRESSION\", \"CONDITION\", \"OPTIONS\" "
                                                 "FROM \"WG_INDEXES\" WHERE \"TABLE_NAME\" = ? ORDER BY \"TAG_NO\""),
                                  {normalizeTableName(table)});
    // Unlike tableFields, having no indexes is not an error; the list is simply empty, ordered by
    // TAG_NO.
    QList<IndexDef> indexes;
    while (q.next()) {
        IndexDef def;
        def.tag = q.value(0).toString();
        def.expression = q.value(1).toString();
        def.condition = q.value(2).toString();
        def.options = IndexOptions::fromInt(q.value(3).toInt());
        indexes << def;
    }
    return indexes;
}

std::optional<IndexDef> findIndex(Connection& connection, const QString& table, const QString& tag)
{
    // Tags compare case-insensitively, which matches the upper-cased index names.
    for (const IndexDef& def : tableIndexes(connection, table))
        if (def.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return def;
    return std::nullopt;
}

const TableDefinition& definition(Connection& connection, const QString& table)
{
    const QString name = normalizeTableName(table);
    // The returned reference points into the connection's cache, so it is looked up again after
    // rememberDefinition has stored the new definition.
    if (const TableDefinition* known = connection.knownDefinition(name))
        return *known;
    connection.rememberDefinition(name, TableDefinition{tableFields(connection, name), tableIndexes(connection, name)});
    return *connection.knownDefinition(name);
}

void createIndex(Connection& connection, const QString& table, const IndexDef& index)
{
    const QString name = normalizeTableName(table);
    const QList<FieldDef> fields = tableFields(connection, name);
    // Key and condition expressions are translated into the dialect's SQL against the table's
    // fields and the session's date format.
    const ExpressionTranslator translator(connection.dialect(), fields, Session::dateFormat());
    const QStringList segments = keySegments(index.expression);
    if (segments.isEmpty())
        throw DbError(ErrorCode::BadExpression, QStringLiteral("Index %1 has no key expression").arg(index.tag));
    QStringList keys;
    for (const QString& segment : segments)
        keys << translator.keySegment(segment).sql + (index.isDescending() ? QStringLiteral(" DESC") : QString());
    // Non-unique keys end in the row id, the tie-breaker of every ordered read.
    if (!index.isUnique())
        keys << Dialect::rowIdColumn() + (index.isDescending() ? QStringLiteral(" DESC") : QString());
    // A non-unique index on NAME yields the keys NAME and then the row id column. A unique index
    // has no row id, so the server refuses duplicate keys.
    QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                      .arg(index.isUnique() ? QStringLiteral("UNIQUE ") : QString(), sqlIndexName(name, index.tag),
                           Dialect::quoteIdent(name), keys.join(QStringLiteral(", ")));
    if (!index.condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + translator.inlineCondition(index.condition).sql;

    Transaction transaction(connection);
    // Dropping first lets createIndex replace an index with the same tag. Its catalog row is
    // removed before the new number is chosen.
    dropIndex(connection, name, index.tag);
    connection.run(sql);
    // The new index is numbered after the highest existing one: with tags numbered 1 and 2 it gets
    // 3, and a table's first index gets 1.
    const int number = connection
                           .scalar(QStringLiteral("SELECT COALESCE(MAX(\"TAG_NO\"), 0) + 1 FROM \"WG_INDEXES\" "
                                                  "WHERE \"TABLE_NAME\" = ?"),
                                   {name})
                           .toInt();
    connection.run(QStringLiteral("INSERT INTO \"WG_INDEXES\" (\"TABLE_NAME\", \"TAG\", \"TAG_NO\", \"EXPRESSION\", "
                                  "\"CONDITION\", \"OPTIONS\") VALUES (?, ?, ?, ?, ?, ?)"),
                   {name, index.tag, number, index.expression, index.condition, int(index.options.toInt())});
    transaction.commit();
    connection.forgetStatements();
}

void dropIndex(Connection& connection, const QString& table, const QString& tag)
{
    const QString name = normalizeTableName(table);
    // Every catalog row whose tag matches case-insensitively is dropped. The stored spelling of
    // the tag names both the SQL index and the row to delete, and an unknown tag does nothing.
    for (const IndexDef& existing : tableIndexes(connection, name)) {
        if (existing.tag.compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        Transaction transaction(connection);
        connection.run(QStringLiteral("DROP INDEX IF EXISTS %1").arg(sqlIndexName(name, existing.tag)));
        connection.run(QStringLiteral("DELETE FROM \"WG_INDEXES\" WHERE \"TABLE_NAME\" = ? AND \"TAG\" = ?"),
                       {name, existing.tag});
        transaction.commit();
    }
}

int copyRecords(Connection& source, const QString& sourceTable, Connection& target, const QString& targetTable)
{
    const QList<FieldDef> from = tableFields(source, sourceTable);
    const QList<FieldDef> to = tableFields(target, targetTable);
    struct Pair {
        int sourceColumn;
        FieldDef sourceDef;
        FieldDef targetDef;
    };
    QList<Pair> pairs;
    // Fields pair up by name, case-insensitively and in source order; a field that only one side
    // has is skipped. sourceColumn is the field's position in the source's SELECT.
    for (int i = 0; i < from.size(); ++i)
        for (const FieldDef& t : to)
            if (t.name.compare(from[i].name, Qt::CaseInsensitive) == 0)
                pairs.append(Pair{i, from[i], t});
    // With no field in common, nothing is read and 0 is returned.
    if (pairs.isEmpty())
        return 0;

    QStringList columns;
    QStringList marks;
    for (const Pair& p : pairs) {
        columns << Dialect::column(p.targetDef.name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(sqlTable(targetTable), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

    // A private query: the source may be the target's own connection.
    QSqlQuery read(source.database());
    // PostgreSQL streams a forward-only read, which a write on the same connection would cut off.
    read.setForwardOnly(&source != &target);
    // A read error is reported with the error code mapped by the source's dialect.
    if (!read.exec(selectAllSql(source, sourceTable, from)))
        throw DbError::fromSql(read.lastError(), source.dialect().errorCode(read.lastError().nativeErrorCode()),
                               QStringLiteral("reading %1").arg(normalizeTableName(sourceTable)));

    Transaction transaction(target);
    int count = 0;
    QVariantList values;
    while (read.next()) {
        values.clear();
        for (const Pair& p : pairs) {
            // Each value is read back from the source's storage form and normalized to the target
            // field before storage, so a field whose type differs between the two sides is
            // converted on the way.
            const QVariant value = Dialect::fromStorage(p.sourceDef.type, read.value(p.sourceColumn));
            values << Dialect::toStorage(p.targetDef.type, Dialect::normalize(p.targetDef, value));
        }
        target.run(insert, values);
        ++count;
    }
    // Copied rows bring their own AUTOINC numbers, so each such target counter is moved past them
    // after the copy.
    for (const Pair& p : pairs)
        if (p.targetDef.type == FieldType::AutoInc)
            target.dialect().syncAutoInc(target, normalizeTableName(targetTable), p.targetDef);
    transaction.commit();
    return count;
}

void zapTable(Connection& connection, const QString& table)
{
    requireTable(connection, table);
    // DELETE keeps the table and its indexes; only the rows are removed.
    connection.run(QStringLiteral("DELETE FROM %1").arg(sqlTable(table)));
    connection.noteWrite(normalizeTableName(table));
}

void packTable(Connection& connection, const QString& table)
{
    requireTable(connection, table);
    // The dialect receives the quoted table name, not the plain one.
    connection.dialect().packTable(connection, sqlTable(table));
}

void reindexTable(Connection& connection, const QString& table)
{
    requireTable(connection, table);
    connection.dialect().reindexTable(connection, sqlTable(table));
}

} // namespace wg::db::schema
