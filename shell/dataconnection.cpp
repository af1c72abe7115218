#include "dataconnection.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "dbstructure/aliasregistry.h"
#include "dbstructure/listfiles.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/folders.h"
#include "platform/dialogs/guarded.h"

#include <QCoreApplication>
#include <QDir>

namespace wg {

namespace {
QString homeFile(const QString& name) { return QDir(os::Folders::programFolder()).filePath(name); }

// The progress window, the hourglass and both progress hooks, for as long as the
// preparation runs, whatever way it ends.
class Preparation {
public:
    Preparation()
    {
        showWindow(QCoreApplication::translate("ConnectData", "Working..."));
        dialogs().setBusy(true);
        SetStructureProgressHook([](const QString& text) { dialogs().setWorkingStatus(text); });
    }
    ~Preparation()
    {
        SetStructureProgressHook({});
        SetRevisionProgressHook({});
        dialogs().setBusy(false);
        dialogs().hideWorking();
    }
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;

    // Building the lists shows a window of its own in place of this one.
    static void showWindow(const QString& status)
    {
        dialogs().showWorking(QCoreApplication::translate("ConnectData", "Preparing database..."), status, false,
                              Dialogs::Animation::None, false);
    }
};

// Lists, structure and revision; false (with its message shown) when the data cannot be used.
// A server database is only checked, unless it is being created.
bool prepare(TdmOps& ops, db::Connection& data, DataPreparation how)
{
    const bool build = ops.IsLocalData() || how == DataPreparation::Create;
    Preparation preparation;
    try {
        if (build) {
            dialogs().setWorkingStatus(QCoreApplication::translate("ConnectData", "Checking standard lists..."));
            if (CheckListFiles(homeFile(QStringLiteral("DataTemp.zip")), data))
                Preparation::showWindow(QCoreApplication::translate("ConnectData", "Working..."));
        }
        if (!VerifyDatabaseStructure(kDataAlias, homeFile(QStringLiteral("wingldgr.ads")), build, &data)) {
            ShowError(QCoreApplication::translate(
                "ConnectData", "[1003] Database structure needs to be updated. See your system administrator."));
            return false;
        }
    } catch (const std::exception&) {
        return false; // the list or structure step failed: no further message
    }

    dialogs().setWorkingStatus(QCoreApplication::translate("ConnectData", "Checking database revision number..."));
    try {
        ops.DBRevision = ReadDBRevision(data, ops.DataPath);
    } catch (const std::exception&) {
        ops.DBRevision = -1; // a revision that cannot be read or first stored is unreadable
    }
    if (ops.DBRevision == -1) {
        ShowError(QCoreApplication::translate(
            "ConnectData", "[1004] Unable to read database revision number. See your system administrator."));
        return false;
    }
    if (ops.DBRevision != CurrentDBRevision) {
        if (!build) {
            ShowError(QCoreApplication::translate(
                "ConnectData", "[1005] Database needs to be updated. See your system administrator."));
            return false;
        }
        SetRevisionProgressHook([](const QString& text) { dialogs().setWorkingStatus(text); });
        if (!guarded([&] { RevisionUpdate(data, ops.DataPath, ops.DBRevision); }))
            return false;
        ops.DBRevision = CurrentDBRevision;
    }
    return true;
}
} // namespace

QString DefaultDataFolder() { return AddPathDelimiter(QDir(os::Folders::dataFolder()).filePath(QStringLiteral("Data"))); }

void ConnectData(TdmOps& ops)
{
    ops.DisconnectData();
    QString location;
    if (!GetAliasPath(kDataAlias, location)) {
        location = DefaultDataFolder();
        if (!EnsureDataFolder(location))
            return;
        SetAliasPath(kDataAlias, location, TableType::ADT);
    }
    OpenData(ops, location, DataPreparation::Connect);
}

bool OpenData(TdmOps& ops, const QString& location, DataPreparation how)
{
    ops.DisconnectData();
    ops.DataPath = location;
    const bool local = IsLocalPath(location);

    dialogs().showWorking(QCoreApplication::translate("ConnectData", "Establishing a connection to the server..."),
                          QString(), false, Dialogs::Animation::Search, false);
    std::unique_ptr<db::Connection> data;
    try {
        data = db::Connection::open(location);
    } catch (const std::exception& e) {
        dialogs().hideWorking();
        // A server's reason (a role that does not exist, a refused password) is told too: the
        // role tried is often not the one the user meant.
        ShowError(local ? QCoreApplication::translate(
                              "ConnectData", "[1000] Unable to connect to local server. See your system administrator.")
                        : QCoreApplication::translate(
                              "ConnectData", "[1001] Unable to connect to server at [%1]. See your system administrator.")
                                  .arg(location)
                              + QLatin1Char('\n') + QString::fromUtf8(e.what()).trimmed());
        return false;
    }
    dialogs().hideWorking();

    ops.setOpsConnection(std::move(data), local);
    if (!prepare(ops, *ops.adcOps(), how)) {
        ops.DisconnectData();
        return false;
    }
    if (!local) {
        Preparation opening;
        dialogs().setWorkingStatus(QCoreApplication::translate("ConnectData", "Opening data files..."));
        if (!ops.OpenOpsTables(true)) {
            ShowError(QCoreApplication::translate(
                "ConnectData", "[1007] Unable to open data files. See your system administrator."));
            ops.DisconnectData();
            return false;
        }
    }
    return true;
}

} // namespace wg
