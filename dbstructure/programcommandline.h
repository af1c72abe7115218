#pragma once

#include <QString>

class QCoreApplication;

namespace wg {

// The command line the three programs share: --help, --version, and --data FOLDER|URI to work
// on that data folder (made when missing) or server database for this run (the registered
// one stays as it is).
// Prints and exits for --help, --version and a wrong option.
void ProcessProgramCommandLine(QCoreApplication& app, const QString& description);

// Answers --help and --version (and -h, -?, --help-all, -v) before the program makes its
// window system's application, which needs a display: prints and exits when one of them is
// given, returns otherwise. Called first thing in main.
void AnswerInformationOptions(int argc, char* argv[], const QString& program, const QString& version,
                              const QString& description);

} // namespace wg
