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
    // The rows, read in a session of their own that can only read, within the time and row
    // limits of the workstation (the progress window's Abort cancels it). Anything that is
    // not one SELECT of the dictionary's tables is refused before it runs, and by the engine
    // should it get that far; every refusal is a db::RuleError a user can read. `truncated`
    // tells whether the rows stopped at the row limit.
    static std::shared_ptr<report::TableRows> ReadRows(db::Connection& connection, const CustomQueryText& query,
                                                       bool* truncated = nullptr);
    // Throws db::RuleError unless the text is one SELECT (or WITH ... SELECT) that a report
    // may run (ReportSqlCheck) holding `values` ? marks. Returns the text as engines run it.
    static QString RequireSelect(const QString& sql, qsizetype values = 0);
    // The same for what a design builds: how a template that comes from a file is checked.
    static void RequireRunnable(const QueryDesign& design);
};

} // namespace wg
