#include "fuzzinput.h"

#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace wg::fuzz {

namespace {
QString& scratchRoot()
{
    static QString root;
    return root;
}

// The readers log their refusals; at thousands of inputs a second that would be all the
// output holds. Critical messages stay: they can be the only trace of a fault.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// WG_FUZZ_SCRATCH (set by scripts/fuzz.sh, which removes it afterwards), else memory where
// there is a tmpfs: the table files are synced on every write.
QString scratchBase()
{
    const QString given = qEnvironmentVariable("WG_FUZZ_SCRATCH");
    if (!given.isEmpty())
        return given;
    const QString memory = QStringLiteral("/dev/shm");
    return QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
}
} // namespace

void startApplication()
{
    if (!scratchRoot().isEmpty())
        return;
    qInstallMessageHandler(quietMessages);
    static int argc = 1;
    static char name[] = "wgfuzz";
    static char* argv[] = {name, nullptr};
    // Never deleted: the readers keep Qt objects in statics that outlive any scope it could have.
    new QCoreApplication(argc, argv);
    static QTemporaryDir scratch(QDir(scratchBase()).filePath(QStringLiteral("wgfuzz-XXXXXX")));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder under %s\n", qPrintable(scratchBase()));
        std::abort();
    }
    scratchRoot() = scratch.path();
    // Nothing a reader writes beside its input reaches the user's own settings and data.
    os::Folders::setConfigFolder(freshFolder(QStringLiteral("config")));
    os::Folders::setDataFolder(freshFolder(QStringLiteral("data")));
    os::Folders::setSessionFolder(freshFolder(QStringLiteral("session")));
}

QString freshFolder(const QString& name)
{
    startApplication();
    QDir folder(QDir(scratchRoot()).filePath(name));
    folder.removeRecursively();
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "fuzz: cannot make %s\n", qPrintable(folder.path()));
        std::abort();
    }
    return folder.path();
}

QString writeInput(const QString& fileName, const uint8_t* data, size_t size)
{
    const QString path = QDir(freshFolder(QStringLiteral("input"))).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || (size > 0 && file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void finding(const QString& what)
{
    std::fprintf(stderr, "==FINDING: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

} // namespace wg::fuzz
