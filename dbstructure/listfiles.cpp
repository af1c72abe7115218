/*
 * Makes sure a data location has the standard list tables. CheckListFiles returns false at once
 * when every name from ListTableNames exists. Otherwise it shows a working window, unpacks the
 * list archive into a temporary folder with progress, and imports each .wgt table file whose table
 * is missing.
 */
#include "listfiles.h"

#include "platform/archive/ziparchive.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/tablefile.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

namespace wg {

QStringList ListTableNames()
{
    using namespace tbl;
    return {ACTION::TableName, AIRPORTS::TableName, CATEGORY::TableName, CLASS::TableName, SYSTEM::TableName,
            TYPES::TableName,  GAMA::TableName,     DELAY::TableName,    RBFOLDER::TableName, RBITEM::TableName};
}

bool CheckListFiles(const QString& archivePath, db::Connection& data)
{
    bool complete = true;
    // Once a table is found missing, the && stops querying the rest.
    for (const QString& table : ListTableNames())
        complete = complete && db::schema::tableExists(data, table);
    if (complete)
        return false;

    // The window is hidden in the destructor, so it closes on a throw as well as on a normal
    // return.
    struct WorkingWindow {
        WorkingWindow()
        {
            dialogs().showWorking(QCoreApplication::translate("ListFiles", "Building List Files..."), QString(), true,
                                  Dialogs::Animation::None, false);
        }
        ~WorkingWindow() { dialogs().hideWorking(); }
    } window;
    BusyCursor busy;
    // The temporary folder and the extracted files are removed when it goes out of scope at the
    // end of the call.
    QTemporaryDir unpacked;
    if (!unpacked.isValid())
        throw std::runtime_error(QCoreApplication::translate("ListFiles", "Cannot create a temporary folder for the list tables")
                                     .toStdString());
    archive::Progress progress;
    progress.onItem = [](const QString& item, int percent) {
        if (!item.isEmpty())
            dialogs().setWorkingStatus(item);
        dialogs().setWorkingProgress(percent);
    };
    const QStringList files = archive::extractAll(archivePath, unpacked.path(), archive::Overwrite::Never, progress);
    for (const QString& file : files) {
        if (!file.endsWith(QLatin1String(".wgt"), Qt::CaseInsensitive))
            continue;
        const QString path = QDir(unpacked.path()).filePath(file);
        // Checked per file, so a table that already exists is left untouched and only missing ones
        // are imported.
        if (!db::schema::tableExists(data, db::tablefile::tableIn(path)))
            db::tablefile::importTable(path, data);
    }
    return true;
}

} // namespace wg
