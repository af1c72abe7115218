#pragma once

#include <QString>

class QTextStream;

namespace wg::db {
class Connection;
}

namespace wg {

// Writes the rows of a table as CSV (a header of its field names, then one row per
// record) in the order of an index tag (the table's primary tag when none is named, else
// the order the rows were added in), limited by a filter in the system's own filter
// language when one is given. Returns the count of rows. Throws db::DbError for an
// unknown table or tag and for a filter it cannot read.
int ExportTable(db::Connection& connection, const QString& table, QTextStream& out, const QString& order = {},
                const QString& filter = {});

} // namespace wg
