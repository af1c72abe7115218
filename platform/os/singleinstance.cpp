#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace wg::os {

namespace {
QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}
} // namespace

SingleInstance::SingleInstance(const QString& programName, QObject* parent)
    : QObject(parent)
    , m_name(QStringLiteral("wingledger-%1-%2").arg(programName, qEnvironmentVariable("USER")))
{
    m_lock = std::make_unique<QLockFile>(QDir(runtimeFolder()).filePath(m_name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
    if (m_first) {
        QLocalServer::removeServer(m_name);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server->nextPendingConnection()) {
                socket->deleteLater();
                Q_EMIT activationRequested();
            }
        });
        m_server->listen(m_name);
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(m_name);
    socket.waitForConnected(1000);
    socket.disconnectFromServer();
}

SingleInstance::~SingleInstance() = default;

} // namespace wg::os
