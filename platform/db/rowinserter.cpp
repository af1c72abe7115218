/*
 * Inserts rows with one INSERT built from the field list, holding the table through acquireTable
 * from construction until destruction. Each row is normalized and converted field by field into a
 * reused value list. AUTOINC gaps are filled by the dialect, and finish() resyncs counters only
 * when some row supplied its own number.
 */
#include "rowinserter.h"

#include "connection.h"
#include "dialect.h"
#include "session.h"

namespace wg::db {

RowInserter::RowInserter(Connection& connection, const QString& table, const QList<FieldDef>& fields)
    : m_connection(connection)
    , m_table(normalizeTableName(table))
    , m_fields(fields)
{
    QStringList columns;
    QStringList marks;
    for (const FieldDef& f : fields) {
        columns << Dialect::column(f.name);
        marks << QStringLiteral("?");
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Dialect::quoteIdent(m_table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    m_connection.acquireTable(m_table, false);
}

RowInserter::~RowInserter()
{
    // Errors are swallowed here because a destructor must not throw.
    try {
        m_connection.releaseTable(m_table, false);
    } catch (...) {
    }
}

void RowInserter::insert(const QVariantList& values)
{
    m_values.resize(m_fields.size());
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const FieldDef& f = m_fields[i];
        // values.value(i) gives a null QVariant for a missing value. A short row therefore leaves
        // its trailing fields empty, and any AUTOINC field among them gets the next number.
        QVariant value = Dialect::normalize(f, values.value(i));
        if (f.type == FieldType::AutoInc) {
            if (value.isNull())
                value = m_connection.dialect().nextAutoInc(m_connection, m_table, f);
            else
                m_givenAutoInc = true;
        }
        m_values[i] = Dialect::toStorage(f.type, value);
    }
    m_connection.run(m_sql, m_values);
    m_connection.noteWrite(m_table);
}

void RowInserter::finish()
{
    // Only a given number can pass the counter, so without one there is nothing to sync.
    if (!m_givenAutoInc)
        return;
    for (const FieldDef& f : std::as_const(m_fields))
        if (f.type == FieldType::AutoInc)
            m_connection.dialect().syncAutoInc(m_connection, m_table, f);
}

} // namespace wg::db
