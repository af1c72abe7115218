#pragma once

#include "platform/archive/ziparchive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>

namespace wg {

namespace db {
class Connection;
}

// What a backup holds: its tables with their row counts and checksums, and the revision of
// the data it was made from.
struct BackupManifest {
    struct Table {
        QString name;
        QString file;
        qint64 rows = 0;
        QByteArray sha256; // hex
    };
    int revision = 0;
    QDateTime created; // UTC
    QList<Table> tables;

    QByteArray toJson() const;
    // Throws db::RuleError when the text is not a manifest.
    static BackupManifest fromJson(const QByteArray& json);
};

// The backup archive: a standard zip of every table of the data as a portable table file,
// with a manifest. It does not depend on the engine: a backup of a server database restores
// into a local folder and the other way round.
class BackupArchive {
    Q_DECLARE_TR_FUNCTIONS(BackupArchive)
public:
    static inline const QString kManifest = QStringLiteral("manifest.json");

    // Writes the archive; a cancelled or failed backup leaves no archive behind. Throws
    // db::RuleError (cancelled) or the error met.
    static BackupManifest Write(db::Connection& data, int revision, const QString& archivePath,
                                const archive::Progress& progress = {});

    // Checks the archive whole (its entries, manifest, checksums and revision) before anything
    // is changed, reads it into a new database beside the data, and only then puts that in
    // place of the old one in one step. A refused or failed restore leaves the data as it was.
    static BackupManifest Restore(const QString& archivePath, const QString& location, int programRevision,
                                  const archive::Progress& progress = {});
};

} // namespace wg
