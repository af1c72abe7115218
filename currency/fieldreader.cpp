/*
 * Builds one SELECT statement from a table's schema when constructed, then runs it on each forEach
 * call, decoding every column by its field type before handing the row to a callback. The
 * constructor matches the requested field names case-insensitively against the schema and records
 * each field's type in the same order as its selected column. It also rewrites field names in the
 * clause to engine column names. forEach relies on that shared order to decode column i with type
 * i.
 */
#include "fieldreader.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace wg {

FieldReader::FieldReader(db::Connection& connection, const QString& table, const QStringList& fields, const QString& clause)
    : m_connection(connection)
{
    const QList<db::FieldDef> defs = db::schema::tableFields(connection, table);
    QStringList columns;
    for (const QString& name : fields) {
        const auto def = std::find_if(defs.cbegin(), defs.cend(),
                                      [&name](const db::FieldDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
        // An unknown field throws rather than being skipped, so the columns and types stay aligned
        // with the requested list.
        if (def == defs.cend())
            throw db::DbError(db::ErrorCode::General, QStringLiteral("%1 has no field %2").arg(table, name));
        columns << connection.dialect().selectColumn(*def);
        m_types << int(def->type);
    }
    // Field names in the clause become the engine's column names.
    QString where = clause;
    // Only identifier-like words are matched; text between them, such as "= ?" or operators, is
    // copied unchanged. In "Pilot_No = ? ORDER BY Date", Pilot_No and Date are replaced when they
    // are fields, while ORDER and BY stay as written.
    static const QRegularExpression word(QStringLiteral("\\b([A-Za-z][A-Za-z0-9_]*)\\b"));
    QString translated;
    qsizetype at = 0;
    for (auto it = word.globalMatch(where); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        translated += where.mid(at, m.capturedStart() - at);
        const QString token = m.captured(1);
        const bool isField = std::any_of(defs.cbegin(), defs.cend(), [&token](const db::FieldDef& d) {
            return d.name.compare(token, Qt::CaseInsensitive) == 0;
        });
        // The field test comes first, so WG_ROWID maps to the row id column only when no field has
        // that name.
        translated += isField ? db::Dialect::column(token)
                      : token.compare(QLatin1String("WG_ROWID"), Qt::CaseInsensitive) == 0 ? db::Dialect::rowIdColumn()
                                                                                          : token;
        at = m.capturedEnd();
    }
    translated += where.mid(at);
    // The clause follows the table name directly, so an empty clause ends the statement at the
    // table.
    m_sql = QStringLiteral("SELECT %1 FROM %2 %3").arg(columns.join(QStringLiteral(", ")), db::Dialect::quoteIdent(table), translated);
}

void FieldReader::forEach(const QVariantList& params, const std::function<void(const QVariantList& values)>& row) const
{
    QSqlQuery& q = m_connection.run(m_sql, params);
    // One list is reused for every row and passed to the callback by reference, so a callback must
    // copy any values it keeps past its call.
    QVariantList values;
    values.resize(m_types.size());
    while (q.next()) {
        for (qsizetype i = 0; i < m_types.size(); ++i)
            values[i] = db::Dialect::fromStorage(db::FieldType(m_types[i]), q.value(int(i)));
        row(values);
    }
    q.finish();
}

} // namespace wg
