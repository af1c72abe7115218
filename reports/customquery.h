#pragma once

#include "customtemplate.h"

#include <QCoreApplication>
#include <QVariantList>
#include <memory>

namespace wg {

namespace db {
class Connection;
}
namespace report {
class TableRows;
}

// The text and values of a custom report's query.
struct CustomQueryText {
    QString sql;
    QVariantList params;
};

// A custom report's query: built from what the query builder holds, or the SQL a user typed,
// and run so that it can read but never write, whatever its text says.
class CustomQuery {
    Q_DECLARE_TR_FUNCTIONS(CustomQuery)
public:
    // SELECT of the columns from the tables and joins, narrowed by the active search fields
    // (their values bound) and ordered; the typed SQL as it is when there is any.
    static CustomQueryText Build(const QueryDesign& design);
    // The rows, read in a read-only transaction (PostgreSQL) or with writes switched off
    // (SQLite). Anything but one SELECT is refused before it runs; a write the engine
    // meets is refused by it.
    static std::shared_ptr<report::TableRows> ReadRows(db::Connection& connection, const CustomQueryText& query);
    // Throws db::RuleError unless the text is a single SELECT (or WITH ... SELECT) that
    // neither names the users' table nor calls a function that could reach beyond reading;
    // typed SQL (no values) may hold no ? marks. Returns the text to run.
    static QString RequireSelect(const QString& sql, bool hasValues = false);
};

} // namespace wg
