#pragma once

#include "structurefile.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace wg::db {
class Connection;
}

namespace wg {

// Receives the verification's progress messages; unset means silent.
using StructureProgressHook = std::function<void(const QString&)>;
void SetStructureProgressHook(StructureProgressHook hook);

// Told after every table of a location was brought in line (changes allowed): the place
// for what other subsystems keep beside the tables, such as server grants.
using StructureBuiltHook = std::function<void(db::Connection&)>;
void AddStructureBuiltHook(StructureBuiltHook hook);

// Brings the tables of the alias's location in line with the structure file: missing
// tables are created with their tags, tables whose fields differ are rebuilt keeping
// their records (the old table saved in the backup folder first), differing tags are
// re-created. With changes not allowed only checks: the first difference ends the run
// with false. Registers the alias from the file's ALIAS line when it is missing.
// A malformed file throws before anything changes. Uses the given connection, which
// must reach the alias's location, or else opens its own.
bool VerifyDatabaseStructure(const QString& alias, const QString& structureFile, bool changesAllowed,
                             db::Connection* connection = nullptr);

} // namespace wg
