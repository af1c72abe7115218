/*
 * Registers the data commands of the command line with a cli::CommandSet, each as a lambda around
 * a helper in the anonymous namespace. Commands marked Data::Opened work through the TdmOps they
 * were given. Those marked None work out their location themselves: init through its own checks,
 * and the whole-data commands through soleUseLocation, which refuses while users are connected.
 * Failures leave as exceptions: refuse throws std::runtime_error carrying the message, and
 * db::SilentAbort marks a failure whose message has already been printed.
 */
#include "datacommands.h"

#include "dataconnection.h"
#include "datacore/dmops.h"
#include "dbstructure/aliasregistry.h"
#include "dbstructure/backuparchive.h"
#include "dbstructure/datamanager.h"
#include "dbstructure/legacyimport.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/tableexport.h"
#include "dbstructure/tableimport.h"
#include "platform/cli/commandset.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wg {

namespace {
// Gives these free functions the "DataCommands" translation context.
QString tr(const char* text) { return QCoreApplication::translate("DataCommands", text); }

// A refusal told by its own words; the program prints it as one line.
[[noreturn]] void refuse(const QString& why) { throw std::runtime_error(why.toStdString()); }

// A folder counts as holding data when the database file exists in it. A server URI counts when
// the opened server has at least one table.
bool hasDatabase(const QString& location)
{
    if (!db::Connection::isServerUri(location))
        return QFileInfo::exists(QDir(location).filePath(db::Connection::databaseFileName()));
    const std::unique_ptr<db::Connection> server = db::Connection::openServer(location);
    return !db::schema::tableNames(*server).isEmpty();
}

void init(TdmOps& ops, const cli::Invocation& call)
{
    QString location = call.dataLocation;
    // An empty --data falls back to the registered alias and then to the default folder. In both
    // cases fromAlias stays true, so the alias is written at the end even when it pointed nowhere
    // before.
    const bool fromAlias = location.isEmpty();
    if (fromAlias && !GetAliasPath(kDataAlias, location))
        location = DefaultDataFolder();
    const bool server = db::Connection::isServerUri(location);
    // Folder paths are made absolute, cleaned and given one trailing slash. For example
    // "data/../Data" run from /srv becomes "/srv/Data/", so the existence check, mkpath and the
    // alias all see one spelling.
    if (!server)
        location = QDir::cleanPath(QDir(location).absolutePath()) + QLatin1Char('/');
    // The check runs before mkpath, so a location that already holds a database is refused without
    // anything being created.
    if (hasDatabase(location))
        refuse(tr("%1: there is a database here already").arg(location));
    if (!server && !QDir().mkpath(location))
        refuse(tr("%1: the folder cannot be created").arg(location));
    if (!OpenData(ops, location, DataPreparation::Create))
        throw db::SilentAbort(); // its message is told
    // The alias is registered only after OpenData has created the data.
    if (fromAlias)
        SetAliasPath(kDataAlias, location, TableType::ADT);
    call.out << tr("Created the Wingledger data at %1 (revision %2).").arg(location).arg(ops.DBRevision) << '\n';
}

void import(TdmOps& ops, const cli::Invocation& call)
{
    const QString table = call.arguments.positional(0);
    const QString path = call.arguments.positional(1);
    QFile file;
    // "-" means standard input. Otherwise the comma expression sets the file name and then opens
    // the file, so both branches yield the result of open.
    const bool standardInput = path == QLatin1String("-");
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        refuse(tr("%1: %2").arg(path, file.errorString()));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // --rules switches ImportMode to Rules; without it the rows are imported in Plain mode.
    const ImportMode mode = call.arguments.isSet(QStringLiteral("rules")) ? ImportMode::Rules : ImportMode::Plain;
    try {
        const int rows = ImportTable(ops, table, in, mode);
        call.out << tr("%1 rows added to %2.").arg(rows).arg(db::normalizeTableName(table)) << '\n';
    } catch (const ImportError& e) {
        // An error with a positive line number prints as path:line: reason (e.g. "pilots.csv:14:
        // …"), otherwise as path: reason. Standard input is named "(standard input)" instead of
        // "-".
        refuse(e.line() > 0 ? QStringLiteral("%1:%2: %3").arg(standardInput ? tr("(standard input)") : path)
                                  .arg(e.line())
                                  .arg(e.why())
                            : QStringLiteral("%1: %2").arg(standardInput ? tr("(standard input)") : path, e.why()));
    }
}

void exportRows(TdmOps& ops, const cli::Invocation& call)
{
    try {
        // The --order and --where values pass to ExportTable as given. Only db::DbError is turned
        // into a one-line refusal with its user message.
        ExportTable(*ops.adcOps(), call.arguments.positional(0), call.out, call.arguments.value(QStringLiteral("order")),
                    call.arguments.value(QStringLiteral("where")));
    } catch (const db::DbError& e) {
        refuse(e.userMessage());
    }
}
void backup(TdmOps& ops, const cli::Invocation& call)
{
    const QString path = call.arguments.positional(0);
    // The row total is summed over the manifest's tables in a qint64.
    const BackupManifest manifest = BackupArchive::Write(*ops.adcOps(), ops.DBRevision, path);
    qint64 rows = 0;
    for (const BackupManifest::Table& t : manifest.tables)
        rows += t.rows;
    call.out << tr("%1 tables, %2 rows written to %3.").arg(manifest.tables.size()).arg(rows).arg(path) << '\n';
}

// The location a whole-data command works on (created when it is a folder), refused while
// anyone is connected to it.
QString soleUseLocation(const cli::Invocation& call)
{
    // --to takes precedence over the data location. An empty value falls back to the alias and
    // then to the default folder, as in init.
    QString location = call.arguments.isSet(QStringLiteral("to")) ? call.arguments.value(QStringLiteral("to")) : call.dataLocation;
    if (location.isEmpty() && !GetAliasPath(kDataAlias, location))
        location = DefaultDataFolder();
    if (!db::Connection::isServerUri(location)) {
        location = QDir::cleanPath(QDir(location).absolutePath()) + QLatin1Char('/');
        // The folder is created here, before the user count is checked, so a refused command can
        // still leave a new empty folder behind.
        if (!QDir().mkpath(location))
            refuse(tr("%1: the folder cannot be created").arg(location));
    }
    // Any connected user refuses the command, and the message gives the count.
    if (const int users = db::Connection::connectedUserCount(location); users > 0)
        refuse(tr("%1: %2 user(s) are connected; run this when nobody uses the data.").arg(location).arg(users));
    return location;
}

// Restore takes no TdmOps and works on the location directly.
void restore(const cli::Invocation& call)
{
    const QString path = call.arguments.positional(0);
    const QString location = soleUseLocation(call);
    const BackupManifest manifest = BackupArchive::Restore(path, location, CurrentDBRevision);
    // The revision printed is the one the restored archive's manifest reports.
    call.out << tr("%1 tables of revision %2 restored to %3.").arg(manifest.tables.size()).arg(manifest.revision).arg(location)
             << '\n';
}

// The data manager's work, its log on standard output.
void maintain(const cli::Invocation& call, const std::function<void(const QString& location, const LogLine& log)>& work)
{
    const QString location = soleUseLocation(call);
    // The marker lives on the location until work returns or throws.
    const OperationMarker marker(location);
    // Each log line goes to the command's output with a newline. The lambda holds call by
    // reference, so it is valid only while maintain runs.
    work(location, [&call](const QString& line) { call.out << line << '\n'; });
}
} // namespace

void InstallDataCommands(TdmOps& ops, cli::CommandSet& commands)
{
    // The handlers capture ops by reference, so ops must outlive the command set. In each entry
    // the two numbers match the positional arguments its handler reads: none for init, two for
    // import and one for export.
    commands.add({QStringLiteral("init"), QString(), tr("Create and fill a new data folder or database."),
                  tr("Creates every table, the standard lists and the revision, as the operations program's first\n"
                     "start does, without asking. Refuses a location that holds a database already. Without --data\n"
                     "it builds the folder the WINGLDGR alias names, or else the Data folder beside the program,\n"
                     "and registers the alias."),
                  {}, 0, 0, cli::Command::Data::None, [&ops](const cli::Invocation& call) { init(ops, call); }});
    commands.add({QStringLiteral("import"), QStringLiteral("TABLE FILE.csv"), tr("Add the rows of a CSV file to a table."),
                  tr("Adds every row of the file (\"-\" for standard input), all or nothing: one refused row\n"
                     "refuses the file and nothing is stored. The first line names the fields. Without --rules the\n"
                     "values are stored as given; the record key, the stamps and AUTOINC numbers are made where\n"
                     "the file has no column for them."),
                  {{QStringLiteral("rules"), QString(),
                    tr("Enter each row as a user would: the table's insert operation, each field in column order "
                       "with its rules, then the post.")}},
                  2, 2, cli::Command::Data::Opened, [&ops](const cli::Invocation& call) { import(ops, call); }});
    commands.add({QStringLiteral("export"), QStringLiteral("TABLE"), tr("Write the rows of a table as CSV."),
                  tr("Writes the table's rows to standard output as CSV, a header of field names first."),
                  {{QStringLiteral("order"), QStringLiteral("TAG"), tr("The index tag to order by (default: PRIMARY).")},
                   {QStringLiteral("where"), QStringLiteral("FILTER"),
                    tr("Only the rows the filter accepts, e.g. \"Pilot_No = '123' and Dep_Date > '01/31/2024'\".")}},
                  1, 1, cli::Command::Data::Opened, [&ops](const cli::Invocation& call) { exportRows(ops, call); }});
    commands.add({QStringLiteral("backup"), QStringLiteral("FILE.WGM"), tr("Back the data up into an archive."),
                  tr("Writes every table with a manifest (row counts, checksums, revision) into a zip archive. The\n"
                     "archive restores into a data folder or a server database alike."),
                  {}, 1, 1, cli::Command::Data::Opened, [&ops](const cli::Invocation& call) { backup(ops, call); }});
    commands.add({QStringLiteral("restore"), QStringLiteral("FILE.WGM"), tr("Replace the data with a backup."),
                  tr("Checks the archive whole, reads it into new tables and only then puts them in place of the\n"
                     "old ones, so that a refused or failed restore leaves the data as it was. Refuses while anyone\n"
                     "is connected to the data."),
                  {{QStringLiteral("to"), QStringLiteral("FOLDER|URI"), tr("Restore there instead of the data location.")}},
                  1, 1, cli::Command::Data::None, [](const cli::Invocation& call) { restore(call); }});
    commands.add({QStringLiteral("check"), QString(), tr("Check and update the tables and the revision."),
                  tr("Supplies missing list tables, brings every table in line with the structure file and updates\n"
                     "the data to the program's revision, as the data manager's Check Files does. Refuses while\n"
                     "anyone is connected to the data."),
                  {}, 0, 0, cli::Command::Data::None, [](const cli::Invocation& call) {
                      maintain(call, [](const QString& location, const LogLine& log) {
                          // Check also needs the program folder, unlike pack, so it is wrapped in
                          // a lambda.
                          DataManager::checkFiles(location, os::Folders::programFolder(), log);
                      });
                  }});
    commands.add({QStringLiteral("pack"), QString(), tr("Pack and reindex every table."),
                  tr("Gives back the room of deleted rows and rebuilds every tag, table by table. Refuses while\n"
                     "anyone is connected to the data."),
                  {}, 0, 0, cli::Command::Data::None,
                  [](const cli::Invocation& call) { maintain(call, &DataManager::packFiles); }});
    commands.add({QStringLiteral("import-old"), QStringLiteral("FOLDER"), tr("Import the tables of the old single-user version."),
                  tr("Reads every Paradox table (*.DB) of the folder into a table of the same name, replacing it,\n"
                     "with the old fields, rows and primary index. A table that cannot be read is reported and the\n"
                     "others go on. Run check afterwards. Refuses while anyone is connected to the data."),
                  {}, 1, 1, cli::Command::Data::None, [](const cli::Invocation& call) {
                      // A mistyped folder is no folder without old tables: nothing was imported.
                      const QString source = call.arguments.positional(0);
                      // The source is checked before maintain, so a bad folder is refused before
                      // the target folder is created or marked.
                      if (!QFileInfo(source).isDir())
                          refuse(tr("%1: there is no such folder").arg(source));
                      maintain(call, [&call](const QString& location, const LogLine& log) {
                          // A negative count means the import failed and its reason is already in
                          // the log, so the command ends silently.
                          if (LegacyImport::importFolder(location, call.arguments.positional(0), log) < 0)
                              throw db::SilentAbort();
                      });
                  }});
}

} // namespace wg
