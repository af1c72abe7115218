// Backup manifests: any bytes as the manifest of a backup being restored. A manifest read and
// written again must read back the same tables, counts and checksums, as a backup's own does.

#include "fuzzinput.h"

#include "dbstructure/backuparchive.h"
#include "platform/db/dberror.h"

#include <exception>

using namespace wg;

namespace {
// Names are compared only when they are whole UTF-16: a lone surrogate from an escape in the
// text cannot be written back, and a backup's own names never hold one.
bool sameText(const QString& read, const QString& again) { return !read.isValidUtf16() || read == again; }
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BackupManifest read;
    try {
        read = BackupManifest::fromJson(fuzz::bytes(data, size));
    } catch (const std::exception&) {
        return 0; // refused: not a manifest of this format
    }
    BackupManifest again;
    try {
        again = BackupManifest::fromJson(read.toJson());
    } catch (const std::exception& e) {
        fuzz::finding(QStringLiteral("a manifest that was read is refused once written: %1").arg(QString::fromUtf8(e.what())));
    }
    bool same = again.revision == read.revision && again.tables.size() == read.tables.size();
    for (qsizetype i = 0; same && i < read.tables.size(); ++i) {
        const BackupManifest::Table& a = read.tables[i];
        const BackupManifest::Table& b = again.tables[i];
        same = sameText(a.name, b.name) && sameText(a.file, b.file) && a.rows == b.rows && a.sha256 == b.sha256;
    }
    if (!same)
        fuzz::finding(QStringLiteral("a manifest written and read again names other tables, counts or checksums"));
    return 0;
}
