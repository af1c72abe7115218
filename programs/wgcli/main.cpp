/*
 * Runs one command of the headless program and returns its exit status. main chooses a GUI or a
 * plain application depending on whether a report is asked for, then sets up console dialogs and a
 * private session folder, and calls run. run installs the rules and commands, parses the program's
 * own arguments and answers version or help. It opens the data only for commands that need it,
 * then runs the command. Failures are thrown, and main maps them to status 2 for wrong usage and 1
 * for everything else.
 */
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "dbstructure/aliasregistry.h"
#include "platform/cli/commandset.h"
#include "platform/cli/consoledialogs.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/os/folders.h"
#include "platform/os/privatefiles.h"
#include "programs/composition/subsystemclicommands.h"
#include "programs/composition/subsystemrules.h"
#include "shell/dataconnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

using namespace wg;

const QString kProgram = QStringLiteral("wgcli");

QString tr(const char* text) { return QCoreApplication::translate("wgcli", text); }

// What the program's own arguments say before the command's.
struct ProgramArguments {
    QString dataLocation;
    bool help = false;
    bool version = false;
    QString command;
    QStringList commandArguments;
};

// Options are read only up to the first word without a dash, which becomes the command; everything
// after it, options included, goes to the command unread. For example, "--data /d list --help"
// gives dataLocation "/d", command "list" and command arguments ["--help"].
ProgramArguments parseProgramArguments(const QStringList& args)
{
    ProgramArguments result;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--data")) {
            if (i + 1 >= args.size())
                throw cli::UsageError(tr("--data needs a folder or a postgresql:// address"));
            result.dataLocation = args[++i];
        } else if (arg.startsWith(QLatin1String("--data="))) {
            // A bare "--data=" leaves dataLocation empty, and the check after the loop turns that
            // into a usage error.
            result.dataLocation = arg.mid(7);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if (arg == QLatin1String("--version")) {
            result.version = true;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            throw cli::UsageError(tr("unknown option %1").arg(arg));
        } else {
            result.command = arg;
            result.commandArguments = args.mid(i + 1);
            break;
        }
    }
    // contains searches the whole list, so a bare "--data=" among the command's own arguments also
    // raises this error when no data location was given.
    if (result.dataLocation.isEmpty() && args.contains(QLatin1String("--data=")))
        throw cli::UsageError(tr("--data needs a folder or a postgresql:// address"));
    return result;
}

QString programHelp(const cli::CommandSet& commands)
{
    QString text = tr("Usage: %1 [--data FOLDER|postgresql://host[:port]/db] COMMAND [ARGUMENTS]\n"
                      "Runs one command on the Wingledger data, without windows.\n\n"
                      "Commands:\n")
                       .arg(kProgram);
    // Command names are padded to 10 characters so the summaries line up; a longer name pushes its
    // summary right and is not cut.
    for (const cli::Command& c : commands.commands())
        text += QStringLiteral("  %1  %2\n").arg(c.name.leftJustified(10), c.summary);
    text += tr("\nWithout --data the WINGLDGR alias of the settings names the data, as for the operations program.\n"
               "\"%1 COMMAND --help\" describes a command.\n"
               "Exit status: 0 done, 1 the data or the input refused, 2 wrong usage.\n")
                .arg(kProgram);
    return text;
}

// Opens the data as the operations program does: the alias when no location is given,
// the structure checked, the revision updated, the lists installed, the options read.
void openData(TdmOps& ops, const QString& given)
{
    QString location = given;
    // When neither --data nor the alias gives a location, the run stops with status 1 and this
    // message.
    if (location.isEmpty() && !GetAliasPath(kDataAlias, location))
        throw std::runtime_error(
            tr("no data: the WINGLDGR alias is not set (give --data, or create the data with \"%1 init\")")
                .arg(kProgram)
                .toStdString());
    if (!db::Connection::isServerUri(location)) {
        // A folder counts as data only when the database file is in it; otherwise the message
        // points to init.
        if (!QFileInfo::exists(QDir(location).filePath(db::Connection::databaseFileName())))
            throw std::runtime_error(
                tr("%1: no Wingledger data here (\"%2 init\" creates it)").arg(location, kProgram).toStdString());
        // The folder is made absolute, cleaned and ended with a slash, so "./d" run from /home/x
        // becomes "/home/x/d/". Server addresses skip this step and are passed as given.
        location = QDir::cleanPath(QDir(location).absolutePath()) + QLatin1Char('/');
    }
    if (!OpenData(ops, location, DataPreparation::Connect))
        throw db::SilentAbort(); // the numbered message is told
    LoadOptions(ops);
}

int run(const QStringList& args, QTextStream& out, cli::ConsoleDialogs& console)
{
    TdmOps ops;
    // Rules and commands are installed before the arguments are parsed, because the program help
    // lists the installed commands.
    const SubsystemRules rules = InstallRules(ops);
    cli::CommandSet commands;
    InstallCliCommands(ops, rules, commands);

    const ProgramArguments program = parseProgramArguments(args);
    // --version takes precedence over --help and over any command given.
    if (program.version) {
        out << kProgram << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (program.command.isEmpty()) {
        if (!program.help)
            throw cli::UsageError(tr("no command given"));
        out << programHelp(commands);
        return 0;
    }
    const cli::Command* command = commands.find(program.command);
    if (!command)
        throw cli::UsageError(tr("unknown command %1").arg(program.command));
    // A command's help is answered before its arguments are parsed, so asking for help never fails
    // on missing or wrong arguments.
    if (program.help || cli::CommandSet::asksForHelp(program.commandArguments)) {
        out << cli::CommandSet::help(kProgram, *command);
        return 0;
    }
    const cli::Arguments arguments = cli::CommandSet::parse(*command, program.commandArguments);
    // Only commands marked Data::Opened open the data here; the others get the location, still
    // unopened, through the invocation.
    if (command->data == cli::Command::Data::Opened)
        openData(ops, program.dataLocation);
    command->run(cli::Invocation{arguments, program.dataLocation, out, console});
    return 0;
}

} // namespace

// The headless program: one command on the data and rules of the operations program.
int main(int argc, char* argv[])
{
    // Reports lay text out with the system's fonts, which needs a GUI application; the other
    // commands keep the plain one. No window is ever shown, so no display is ever needed.
    const bool laysOutText = std::any_of(argv + 1, argv + argc, [](const char* arg) { return qstrcmp(arg, "report") == 0; });
    // A platform already set in the environment is kept; only an unset one is replaced with
    // offscreen.
    if (laysOutText && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Any argument equal to "report", wherever it appears, selects the GUI application.
    const std::unique_ptr<QCoreApplication> app =
        laysOutText ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    QCoreApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    db::Connection::setApplicationName(QStringLiteral("wingledger-wgcli"));
    os::KeepCreatedFilesPrivate();

    QTextStream out(stdout);
    QTextStream err(stderr);
    cli::ConsoleDialogs console(err, kProgram, isatty(STDERR_FILENO));
    setDialogs(&console);
    // The per-run tables of this run only: an operations program may be using the shared ones.
    QTemporaryDir session;
    os::Folders::setSessionFolder(session.path());

    int status = 0;
    try {
        status = run(QCoreApplication::arguments().mid(1), out, console);
    } catch (const cli::UsageError& e) {
        console.error(tr("%1 (see \"%2 --help\")").arg(e.why(), kProgram));
        status = 2;
    } catch (const db::SilentAbort&) {
        status = 1;
    } catch (const db::DbError& e) {
        console.error(e.userMessage());
        status = 1;
    } catch (const db::RuleError& e) {
        console.error(e.message());
        status = 1;
    } catch (const std::exception& e) {
        console.error(QString::fromUtf8(e.what()));
        status = 1;
    }
    // Output is flushed before the dialogs are unset, so whatever the command wrote reaches stdout
    // even when it failed.
    out.flush();
    setDialogs(nullptr);
    return status;
}
