#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace wg::os {

namespace {
// A folder only this user can enter: the session's runtime folder, or one of our own in the
// temporary folder when the session has none. Empty when neither can be had safely: a name
// in a shared folder could be taken or listened on by another user.
QString privateRuntimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime; // Qt makes it 0700 and checks that it is ours
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("wingledger-%1").arg(::getuid()));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    struct stat info = {};
    if (::lstat(QFile::encodeName(own).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return own;
}
} // namespace

SingleInstance::SingleInstance(const QString& programName, QObject* parent)
    : QObject(parent)
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty()) {
        m_first = true; // no safe place to meet another start: this one runs alone
        return;
    }
    m_name = QDir(folder).filePath(QStringLiteral("wingledger-%1").arg(programName));
    m_lock = std::make_unique<QLockFile>(m_name + QStringLiteral(".lock"));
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

QString SingleInstance::socketPath() const { return m_server ? m_server->fullServerName() : QString(); }

SingleInstance::~SingleInstance() = default;

} // namespace wg::os
