#pragma once

#include <QStringList>

namespace wg::db {
class Connection;
}

namespace wg {

// The standard list tables every data location needs.
QStringList ListTableNames();

// Supplies a data location with the standard list tables it lacks, from the program
// folder's list archive (portable table files); an existing table is never replaced.
// The progress window shows "Building List Files..." meanwhile, in place of any window
// shown before; true when lists were built (and that window closed).
bool CheckListFiles(const QString& archivePath, db::Connection& data);

} // namespace wg
