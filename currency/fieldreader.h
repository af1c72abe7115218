#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace wg::db {
class Connection;
struct FieldDef;
} // namespace wg::db

namespace wg {

// Reads chosen fields of a table through one prepared statement, each value decoded to its
// field's type: the plain reading of many rows that the currency engine needs, past the
// table objects and their events.
class FieldReader {
public:
    // The clause after FROM names fields by their names (as "Pilot_No = ?"); every word that is
    // a field name becomes its column, so values go in as parameters, never as quoted text.
    FieldReader(db::Connection& connection, const QString& table, const QStringList& fields, const QString& clause = {});

    void forEach(const QVariantList& params, const std::function<void(const QVariantList& values)>& row) const;

private:
    db::Connection& m_connection;
    QString m_sql;
    QList<int> m_types;
};

} // namespace wg
