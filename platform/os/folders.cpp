#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace wg::os {

namespace {
struct Overrides {
    QString program;
    QString config;
    QString session;
};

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
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString Folders::configFolder()
{
    if (!overrides().config.isEmpty())
        return overrides().config;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("wingledger"));
}

QString Folders::sessionFolder()
{
    if (!overrides().session.isEmpty())
        return overrides().session;
    return QDir(programFolder()).filePath(QStringLiteral("Session"));
}

void Folders::setProgramFolder(const QString& folder) { overrides().program = folder; }
void Folders::setConfigFolder(const QString& folder) { overrides().config = folder; }
void Folders::setSessionFolder(const QString& folder) { overrides().session = folder; }
void Folders::reset() { overrides() = Overrides{}; }

} // namespace wg::os
