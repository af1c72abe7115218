#pragma once

#include <QString>

class QCoreApplication;

namespace wg {

// The command line the three programs share: --help, --version, and --data FOLDER|URI to work
// on that data folder (made when missing) or server database for this run (the registered
// one stays as it is).
// Prints and exits for --help, --version and a wrong option.
void ProcessProgramCommandLine(QCoreApplication& app, const QString& description);

} // namespace wg
