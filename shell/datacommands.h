#pragma once

namespace wg {

namespace cli {
class CommandSet;
}
class TdmOps;

// The headless data commands: init (a new data folder or database, built as a first start
// builds it), import (the rows of a CSV file, stored as given or entered through the
// rules) and export (a table as CSV).
void InstallDataCommands(TdmOps& ops, cli::CommandSet& commands);

} // namespace wg
