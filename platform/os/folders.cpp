/*
 * Returns each of the programs' folders from a process-wide override when one is set, else derives
 * it: the executable's folder, or a "wingledger" subfolder of Qt's generic config, data or cache
 * location, with the session folder one level deeper in "Session". The setters fill the overrides
 * and reset clears them all; an empty string counts as no override.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace wg::os {

namespace {
struct Overrides {
    QString program;
    QString config;
    QString data;
    QString session;
};

QString userFolder(QStandardPaths::StandardLocation location)
{
    // For example, a config location of "~/.config" gives "~/.config/wingledger".
    return QDir(QStandardPaths::writableLocation(location)).filePath(QStringLiteral("wingledger"));
}

Overrides& overrides()
{
    static Overrides o;
    return o;
}
} // namespace

QString Folders::programFolder()
{
    if (!overrides().program.isEmpty())
        return overrides().program;
    // applicationDirPath needs a QCoreApplication, so without one the current working directory
    // stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString Folders::configFolder()
{
    if (!overrides().config.isEmpty())
        return overrides().config;
    return userFolder(QStandardPaths::GenericConfigLocation);
}

QString Folders::dataFolder()
{
    if (!overrides().data.isEmpty())
        return overrides().data;
    return userFolder(QStandardPaths::GenericDataLocation);
}

QString Folders::sessionFolder()
{
    if (!overrides().session.isEmpty())
        return overrides().session;
    return QDir(userFolder(QStandardPaths::GenericCacheLocation)).filePath(QStringLiteral("Session"));
}

QString Folders::settingsFile(const QString& name)
{
    // The folder is made first so that QFile::copy below has somewhere to write.
    QDir().mkpath(configFolder());
    const QString file = QDir(configFolder()).filePath(name);
    const QString old = QDir(programFolder()).filePath(name);
    // The old file is copied only while no configuration file exists, so an existing one always
    // wins. When the copy fails, the old file stays and the returned path still names a file that
    // does not exist.
    if (!QFileInfo::exists(file) && QFileInfo::exists(old) && QFile::copy(old, file))
        QFile::remove(old); // a read-only program folder keeps its copy; it is not read again
    return file;
}

void Folders::setProgramFolder(const QString& folder) { overrides().program = folder; }
void Folders::setConfigFolder(const QString& folder) { overrides().config = folder; }
void Folders::setDataFolder(const QString& folder) { overrides().data = folder; }
void Folders::setSessionFolder(const QString& folder) { overrides().session = folder; }
void Folders::reset() { overrides() = Overrides{}; }

} // namespace wg::os
