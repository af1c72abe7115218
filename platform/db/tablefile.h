#pragma once

#include <QString>

namespace wg::db {

class Connection;

// Portable table files: one SQLite file per table (NAME.wgt) holding its rows, its
// field definitions and its index tags. They carry tables between backends: list
// archives, the copies kept before a rebuild, backups.
namespace tablefile {

QString fileName(const QString& table); // "AIRPORTS.wgt"

// Writes the table to the file, replacing an existing file.
void exportTable(Connection& source, const QString& table, const QString& path);

// The name of the table a file holds; throws DbError when it holds none.
QString tableIn(const QString& path);

// Creates the file's table in the target (named as in the file unless asTable is
// given) with its fields and index tags, and copies its rows. Throws DbError when
// the target already has the table. Returns the table's name.
QString importTable(const QString& path, Connection& target, const QString& asTable = {});

} // namespace tablefile
} // namespace wg::db
