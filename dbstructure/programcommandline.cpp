/*
 * Parses the command line the programs share and applies --data as a run-only override of the data
 * alias. AnswerInformationOptions runs before any application object exists. It looks for the
 * informational options in the raw arguments and, only when one is present, builds a
 * QCoreApplication and lets ProcessProgramCommandLine answer it.
 */
#include "programcommandline.h"

#include "aliasregistry.h"
#include "platform/db/connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace wg {

void ProcessProgramCommandLine(QCoreApplication& app, const QString& description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption data(QStringLiteral("data"),
                                  QCoreApplication::translate("CommandLine",
                                                              "Work on this data folder or server database "
                                                              "(postgresql://host[:port]/database) for this run."),
                                  QStringLiteral("FOLDER|URI"));
    parser.addOption(data);
    // QCommandLineParser::process prints and exits for help, version and unknown options, so only
    // --data is left to handle after it.
    parser.process(app);
    if (!parser.isSet(data))
        return;
    const QString location = parser.value(data).trimmed();
    // A server URI is passed on trimmed, with no folder handling.
    if (db::Connection::isServerUri(location)) {
        OverrideAliasPath(kDataAlias, location);
        return;
    }
    // A folder named on the command line is made when missing: the program builds it as a
    // first start does.
    const QString folder = QDir(location).absolutePath();
    // The folder is made absolute against the current directory and created with its parents. If
    // that fails, the program ends with exit code 2 and a message on standard error.
    if (!QDir().mkpath(folder)) {
        fputs(qPrintable(QCoreApplication::translate("CommandLine", "%1: the data folder cannot be created.\n").arg(folder)), stderr);
        ::exit(2);
    }
    OverrideAliasPath(kDataAlias, folder);
}

void AnswerInformationOptions(int argc, char* argv[], const QString& program, const QString& version,
                              const QString& description)
{
    static const char* const informative[] = {"-h", "--help", "-?", "--help-all", "-v", "--version"};
    // Scans the arguments after the program name and counts only exact matches, so "--help=x" or
    // "-hv" is not caught here.
    const bool asked = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::any_of(std::begin(informative), std::end(informative),
                           [arg](const char* option) { return qstrcmp(arg, option) == 0; });
    });
    if (!asked)
        return;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(version);
    ProcessProgramCommandLine(app, description);
    ::exit(0); // not reached: the parser prints and exits for each of these
}

} // namespace wg
