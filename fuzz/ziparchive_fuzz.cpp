// Zip archives (backups, the standard-list archive): any bytes listed and unpacked as a restore
// unpacks them. Unpacking promises that no entry lands outside the folder it is given.

#include "fuzzinput.h"

#include "platform/archive/ziparchive.h"

#include <QDir>

#include <exception>

using namespace wg;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("backup.zip"), data, size);
    // Unpacked two levels down, so that an entry climbing one or two levels out is seen.
    const QDir jail(fuzz::freshFolder(QStringLiteral("jail")));
    const QString folder = jail.filePath(QStringLiteral("a/b"));
    QDir().mkpath(folder);
    try {
        archive::entryNames(path);
        archive::extractAll(path, folder, archive::Overwrite::Always);
    } catch (const std::exception&) {
        // refused: not an archive, a damaged entry, or a name that escapes
    }
    const auto only = [](const QString& parent, const QString& child) {
        const QStringList entries = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (entries != QStringList{child})
            fuzz::finding(QStringLiteral("an archive entry was written beside the folder, into %1: %2")
                              .arg(parent, entries.join(QStringLiteral(", "))));
    };
    only(jail.path(), QStringLiteral("a"));
    only(jail.filePath(QStringLiteral("a")), QStringLiteral("b"));
    return 0;
}
