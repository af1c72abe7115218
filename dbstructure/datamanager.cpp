/*
 * Carries out the data manager's whole-location steps, connecting, checking and updating structure
 * and revision, and packing tables, with each step reported through the caller's log. HookScope
 * points the structure or revision progress hook at that log for exactly one step and clears it
 * when the step ends, even through an exception. OperationMarker holds the DM.TXT file for its own
 * lifetime. Every step connects through connect, so a location that cannot be reached ends the
 * step after the [1000] line.
 */
#include "datamanager.h"

#include "aliasregistry.h"
#include "listfiles.h"
#include "revisionupdate.h"
#include "verifystructure.h"
#include "datacore/paths.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QDir>
#include <QFile>

namespace wg {

namespace {

// Clears a progress hook however the step ends.
template <typename Setter>
class HookScope {
public:
    // Installs the hook at construction; the destructor passes an empty LogLine, so later progress
    // from that hook is dropped.
    HookScope(Setter setter, const LogLine& log)
        : m_setter(setter)
    {
        m_setter(log);
    }
    ~HookScope() { m_setter({}); }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    Setter m_setter;
};

} // namespace

OperationMarker::OperationMarker(const QString& location)
{
    // For a server location m_path stays empty, so the destructor removes nothing.
    if (!IsLocalPath(location))
        return;
    m_path = QDir(location).filePath(fileName());
    QFile file(m_path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate); // a marker that cannot be made does not stop the work
}

OperationMarker::~OperationMarker()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QString DataManager::usersOnlineRefusal(int others)
{
    // A count of zero or below, including the count that could not be read, falls through to the
    // empty text.
    if (others > 1)
        return tr("There are %1 Wingledger users online. You must shut down Wingledger on all workstations before "
                  "running this function.")
            .arg(others);
    if (others == 1)
        return tr("There is %1 Wingledger user online. You must shut down Wingledger on all workstations before "
                  "running this function.")
            .arg(others);
    return {};
}

std::unique_ptr<db::Connection> DataManager::connect(const QString& location, const LogLine& log)
{
    log(tr("Connecting to server..."));
    try {
        auto connection = db::Connection::open(location);
        log(IsLocalPath(location) ? tr("...Local") : tr("...Remote"));
        return connection;
    } catch (const std::exception&) {
        // Only std::exception is caught here; the caller sees nullptr and skips its work.
        log(tr("[1000] Unable to connect to server. See your system administrator."));
        return nullptr;
    }
}

int DataManager::checkFiles(const QString& location, const QString& programFolder, const LogLine& log)
{
    // The hook stays set for the whole check, including the list files and revision steps.
    HookScope structureHook(SetStructureProgressHook, log);
    const auto connection = connect(location, log);
    if (!connection)
        return -1;
    const QDir program(programFolder);
    int revision = -1;
    log(tr("Verifying presence of List files..."));
    // This call is outside the try, so an exception from the list check leaves checkFiles and
    // skips the structure and revision steps.
    CheckListFiles(program.filePath(QStringLiteral("DataTemp.zip")), *connection);
    bool checked = false;
    try {
        VerifyDatabaseStructure(kDataAlias, program.filePath(QStringLiteral("wingldgr.ads")), true, connection.get());
        checked = true;
    } catch (const std::exception& e) {
        log(tr("Exception occured during table check!"));
        log(QString::fromUtf8(e.what()));
    }
    // A failed structure check skips the revision step, and -1 is returned.
    if (checked) {
        log(tr("Checking data revision number..."));
        revision = ReadDBRevision(*connection, location);
        if (revision != CurrentDBRevision) {
            // The revision hook is set only around the update and cleared before the closing log
            // line.
            HookScope revisionHook(SetRevisionProgressHook, log);
            RevisionUpdate(*connection, location, revision);
        }
    }
    log(tr("Disconnecting from server..."));
    // The revision returned is the one read before any update ran. The connection closes as the
    // function returns, after the last log line.
    return revision;
}

void DataManager::packFiles(const QString& location, const LogLine& log)
{
    HookScope structureHook(SetStructureProgressHook, log);
    const auto connection = connect(location, log);
    if (!connection)
        return;
    for (const QString& table : db::schema::tableNames(*connection)) {
        log(tr("Packing & Reindexing %1...").arg(table));
        // Exclusive use is taken per table and released at the end of each pass, so only one table
        // is held at a time.
        db::TableUse use(*connection, table, true);
        db::schema::packTable(*connection, table);
        db::schema::reindexTable(*connection, table);
    }
    log(tr("Disconnecting from server..."));
}

} // namespace wg
