#pragma once

#include "fielddef.h"

#include <QVariantList>

namespace wg::db {

class Connection;

// Adds rows to a table through one prepared statement, as a restore adds them: no table
// events run. Holds the table in shared use meanwhile. An AUTOINC field left empty gets
// the next number; given numbers move the counter past them at finish().
class RowInserter {
public:
    // The fields each row gives, in the order of its values.
    RowInserter(Connection& connection, const QString& table, const QList<FieldDef>& fields);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // One row, its values in the fields' order and of their types (cut to width, trimmed).
    void insert(const QVariantList& values);
    void finish();

private:
    Connection& m_connection;
    QString m_table;
    QList<FieldDef> m_fields;
    QString m_sql;
    QVariantList m_values;
    bool m_givenAutoInc = false;
};

} // namespace wg::db
