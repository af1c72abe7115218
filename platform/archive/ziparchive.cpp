/*
 * Wraps libzip to write an archive from a list of files, to list an archive's entry names, and to
 * extract all entries into a folder. Each function keeps its zip handle in an Archive, which
 * discards the handle on exit unless it was closed and cleared. Errors throw std::runtime_error
 * with a text. Creation writes to a ".part" file and renames it over the target. Extraction first
 * checks the whole directory against the limits and the free space, then writes each entry through
 * QSaveFile, refusing names that leave the folder and data beyond the declared size.
 */
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <cstdio>
#include <stdexcept>
#include <zip.h>

namespace wg::archive {

namespace {
// Every failure leaves by std::runtime_error, which carries the text as UTF-8.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Turns a libzip error code, as returned by zip_open, into its message. The zip_error_t is
// initialised from the code and finalised once the text has been copied.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// When zip_close fails the handle is still set, so the destructor still discards it. After a
// successful close the caller clears it first.
struct Archive {
    zip_t* handle = nullptr;
    ~Archive()
    {
        if (handle)
            zip_discard(handle);
    }
};

// The percentage is done*100/total: item 3 of 8 reports 37, and with no items it reports 100. The
// result is false only when proceed is set and returns false.
bool report(const Progress& progress, const QString& item, int done, int total)
{
    if (progress.onItem)
        progress.onItem(item, total > 0 ? done * 100 / total : 100);
    return !progress.proceed || progress.proceed();
}

// Deflate's fastest level: tables of records shrink nearly as far at a third of the time.
constexpr zip_uint32_t kCompressionLevel = 1;

// Refuses an archive whose directory promises more than the limits or the target's free
// space allow; nothing has been written yet. The entries' declared sizes, by index.
QList<zip_uint64_t> checkDirectory(zip_t* handle, zip_int64_t count, const QString& targetFolder,
                                   const ExtractLimits& limits)
{
    // A negative count is libzip's error result and is refused together with an oversized count.
    if (count < 0 || count > limits.maxEntries)
        fail(QStringLiteral("The archive holds %1 entries, more than %2").arg(count).arg(limits.maxEntries));
    QList<zip_uint64_t> sizes;
    sizes.reserve(count);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Both sizes must be known, because the ratio and total checks below rely on them.
        if (zip_stat_index(handle, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || !(stat.valid & ZIP_STAT_COMP_SIZE))
            fail(QStringLiteral("The archive's directory cannot be read: %1").arg(QString::fromUtf8(zip_strerror(handle))));
        const QString name = QString::fromUtf8(stat.name);
        // The ratio is checked only above 1 MiB, so small entries that compress very well pass. A
        // comp_size of 0 is taken as 1. For example, 50 MiB packed into 100 KiB is a ratio of 512,
        // which fails when maxRatio is below 512.
        if (stat.size > (zip_uint64_t(1) << 20) && stat.size / qMax<zip_uint64_t>(stat.comp_size, 1) > zip_uint64_t(limits.maxRatio))
            fail(QStringLiteral("The archive entry %1 expands %2 times, more than a table does")
                     .arg(name)
                     .arg(stat.size / qMax<zip_uint64_t>(stat.comp_size, 1)));
        total += stat.size;
        // Checked as the total grows, so the loop stops at the first entry that crosses the limit.
        if (total > zip_uint64_t(limits.maxTotalBytes))
            fail(QStringLiteral("The archive expands to more than %1 bytes").arg(limits.maxTotalBytes));
        sizes << stat.size;
    }
    const QStorageInfo storage(targetFolder);
    // Checked only when QStorageInfo can read the volume. The total includes entries that
    // Overwrite::Never will later skip.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && total > zip_uint64_t(storage.bytesAvailable()))
        fail(QStringLiteral("The archive expands to %1 bytes; %2 has %3 free")
                 .arg(total)
                 .arg(targetFolder)
                 .arg(storage.bytesAvailable()));
    return sizes;
}

// The entry's target inside the folder, or empty when the name would escape it.
QString safeTarget(const QDir& folder, const QString& name)
{
    // With the folder /data, "../x" cleans to /x, which lacks the "/data/" prefix and gives an
    // empty result, while "a/../b" becomes /data/b and is kept. The trailing slash stops /data2/f
    // from passing as a path inside /data.
    const QString target = QDir::cleanPath(folder.absoluteFilePath(name));
    const QString root = QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/');
    return target.startsWith(root) ? target : QString();
}
} // namespace

void createArchive(const QString& zipPath, const QString& baseFolder, const QStringList& relativeFiles,
                   const Progress& progress)
{
    // Built aside and moved into place: a failed run leaves no half archive.
    const QString partial = zipPath + QStringLiteral(".part");
    // Removes a .part file left over from an earlier run.
    QFile::remove(partial);
    int error = 0;
    Archive archive;
    archive.handle = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive.handle)
        fail(QStringLiteral("Cannot create %1: %2").arg(zipPath, zipErrorText(error)));
    const QDir base(baseFolder);
    int done = 0;
    for (const QString& name : relativeFiles) {
        // Reported before each file with the count taken before it, so the first file reports 0
        // percent. A false result cancels the whole archive.
        if (!report(progress, name, done++, int(relativeFiles.size())))
            fail(QStringLiteral("Cancelled"));
        zip_source_t* source = zip_source_file(archive.handle, QFile::encodeName(base.filePath(name)).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("Cannot read %1: %2").arg(name, QString::fromUtf8(zip_strerror(archive.handle))));
        // With ZIP_FL_OVERWRITE, a name listed twice replaces its earlier entry instead of
        // failing. When the add fails, the source still belongs to the caller, so it is freed
        // here.
        const zip_int64_t index = zip_file_add(archive.handle, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(QStringLiteral("Cannot add %1: %2").arg(name, QString::fromUtf8(zip_strerror(archive.handle))));
        }
        zip_set_file_compression(archive.handle, zip_uint64_t(index), ZIP_CM_DEFLATE, kCompressionLevel);
    }
    // zip_close is where libzip writes the archive to the .part file.
    if (zip_close(archive.handle) < 0)
        fail(QStringLiteral("Cannot write %1: %2").arg(zipPath, QString::fromUtf8(zip_strerror(archive.handle))));
    // Cleared so that the destructor does not discard a handle that zip_close has already
    // released.
    archive.handle = nullptr;
    // A last 100 percent report; its cancel answer is ignored at this point.
    report(progress, QString(), 1, 1);
    // Replaces an older archive of that name in one step: there is always one or the other.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(zipPath).constData()) != 0)
        fail(QStringLiteral("Cannot write %1").arg(zipPath));
}

QStringList entryNames(const QString& zipPath)
{
    int error = 0;
    Archive archive;
    archive.handle = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive.handle)
        fail(QStringLiteral("Cannot open %1: %2").arg(zipPath, zipErrorText(error)));
    QStringList names;
    // A negative count makes the loop run zero times, so an empty list is returned.
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive.handle, zip_uint64_t(i), 0));
    return names;
}

QStringList extractAll(const QString& zipPath, const QString& targetFolder, Overwrite overwrite, const Progress& progress,
                       const ExtractLimits& limits)
{
    int error = 0;
    Archive archive;
    archive.handle = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!archive.handle)
        fail(QStringLiteral("Cannot open %1: %2").arg(zipPath, zipErrorText(error)));
    const QDir folder(targetFolder);
    QStringList written;
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    // Runs before anything is written. The declared sizes are kept by index for the read loop
    // below.
    const QList<zip_uint64_t> declared = checkDirectory(archive.handle, count, targetFolder, limits);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.handle, zip_uint64_t(i), 0));
        // Cancelling stops the loop but keeps the files already written and returns their names;
        // the final report still runs.
        if (!report(progress, name, int(i), int(count)))
            break;
        // Names ending in "/" are folder entries. Folders are created as the files inside them
        // need them.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const QString target = safeTarget(folder, name);
        if (target.isEmpty())
            fail(QStringLiteral("The archive entry %1 points outside the folder").arg(name));
        // An existing file is skipped without being listed in written.
        if (overwrite == Overwrite::Never && QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t* entry = zip_fopen_index(archive.handle, zip_uint64_t(i), 0);
        if (!entry)
            fail(QStringLiteral("Cannot read %1: %2").arg(name, QString::fromUtf8(zip_strerror(archive.handle))));
        // QSaveFile writes to a temporary file and replaces the target only on commit. After
        // cancelWriting or a failed commit, an existing file stays as it was.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(entry);
            fail(QStringLiteral("Cannot write %1").arg(target));
        }
        char buffer[65536];
        zip_int64_t n = 0;
        zip_uint64_t unpacked = 0;
        while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0) {
            unpacked += zip_uint64_t(n);
            // Stops at the first chunk that pushes the count past the declared size, and that
            // chunk is not written.
            if (unpacked > declared[i]) {
                zip_fclose(entry);
                out.cancelWriting();
                fail(QStringLiteral("The archive entry %1 is larger than its directory says").arg(name));
            }
            // A failed write makes commit() return false below.
            out.write(buffer, n);
        }
        zip_fclose(entry);
        // A negative n is zip_fread's error. Either error fails the whole extraction, and the
        // files written before it stay in place.
        if (n < 0 || !out.commit())
            fail(QStringLiteral("Cannot extract %1").arg(name));
        // Names are listed as they appear in the archive, not as target paths.
        written << name;
    }
    report(progress, QString(), 1, 1);
    return written;
}

} // namespace wg::archive
