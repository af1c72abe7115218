#pragma once

#include "platform/report/bandreport.h"

#include <QVariantList>
#include <memory>

namespace wg {

namespace db {
class Connection;
}

// Runs a query text written with the tables' own names (made engine SQL by EngineSql) with
// its bound values, and keeps its rows for a report. Dates and time stamps come back as
// dates and date-times on both engines.
std::shared_ptr<report::TableRows> QueryRows(db::Connection& connection, const QString& sql,
                                             const QVariantList& params = {});
// Rows read elsewhere (a read-only session), their values made as QueryRows makes them.
std::shared_ptr<report::TableRows> ReportRows(const QStringList& columns, const QList<QVariantList>& rows);

} // namespace wg

namespace wg {

// Rows split by the value of one column (a pilot's rows by Pilot_No), each part in the order
// of the whole.
class RowsByKey {
public:
    RowsByKey() = default;
    RowsByKey(const report::TableRows& rows, const QString& keyColumn);

    // The rows of a key; an empty set when it has none.
    std::shared_ptr<const report::TableRows> rowsOf(const QVariant& key) const;
    // A column of the first row of a key; null when the key has no rows.
    QVariant first(const QVariant& key, const QString& column) const;

private:
    QStringList m_columns;
    QHash<QString, std::shared_ptr<report::TableRows>> m_parts;
};

} // namespace wg
