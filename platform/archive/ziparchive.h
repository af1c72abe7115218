#pragma once

#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace wg::archive {

enum class Overwrite { Never, Always };

// Progress of an archive run: the item at hand and the share done; returning false
// from `proceed` stops the run.
struct Progress {
    std::function<void(const QString& item, int percent)> onItem;
    std::function<bool()> proceed;
};

// Writes a zip archive of the files (paths relative to the base folder, stored with
// those names). Throws std::runtime_error with the reason when it cannot.
void createArchive(const QString& zipPath, const QString& baseFolder, const QStringList& relativeFiles,
                   const Progress& progress = {});

// The names of the archive's entries.
QStringList entryNames(const QString& zipPath);

// What an archive may unpack to. Its directory is checked against them before anything is
// written: the number of entries, each entry's declared size and compression ratio, and the
// declared total against this cap and the target's free space.
struct ExtractLimits {
    qint64 maxEntries = 10000;
    qint64 maxTotalBytes = qint64(64) << 30;
    // Deflate reaches about 1000:1 on repeated bytes (some 200:1 at the fastest level that
    // backups use); tables of records shrink a few times. Entries under a mebibyte may shrink
    // as far as they like.
    qint64 maxRatio = 100;
};

// Extracts every entry into the folder; with Overwrite::Never an existing file stays
// as it is. Returns the names written. Entries that would land outside the folder are
// refused, as is an archive whose directory exceeds the limits; no entry is written past
// the size its directory declares. Throws std::runtime_error when the archive cannot be
// read or is refused.
QStringList extractAll(const QString& zipPath, const QString& targetFolder, Overwrite overwrite,
                       const Progress& progress = {}, const ExtractLimits& limits = {});

} // namespace wg::archive
