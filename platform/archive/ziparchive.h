#pragma once

#include <QStringList>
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

// Extracts every entry into the folder; with Overwrite::Never an existing file stays
// as it is. Returns the names written. Entries that would land outside the folder are
// refused. Throws std::runtime_error when the archive cannot be read.
QStringList extractAll(const QString& zipPath, const QString& targetFolder, Overwrite overwrite,
                       const Progress& progress = {});

} // namespace wg::archive
