#include "backuparchive.h"

#include "platform/db/connection.h"
#include "platform/db/datasettings.h"
#include "platform/db/dberror.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/tablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

#include <openssl/evp.h>

namespace wg {

namespace {

constexpr int kFormat = 1;

// OpenSSL's SHA-256 uses the processor's own instructions: checking a large backup costs
// a fraction of reading it.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::RuleError(BackupArchive::tr("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (qint64 read; (read = file.read(buffer.data(), buffer.size())) > 0;)
        EVP_DigestUpdate(context.get(), buffer.constData(), size_t(read));
    if (file.error() != QFileDevice::NoError)
        throw db::RuleError(BackupArchive::tr("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

// Flushes a file to the disk (and its folder's entry), so that a rename after it never
// exposes a file the disk does not hold whole.
void syncFile(const QString& path)
{
    for (const QString& name : {path, QFileInfo(path).absolutePath()}) {
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0) {
            if (fd >= 0)
                ::close(fd);
            throw db::RuleError(BackupArchive::tr("%1 cannot be written to the disk").arg(QDir::toNativeSeparators(name)));
        }
        ::close(fd);
    }
}

qint64 rowCount(db::Connection& connection, const QString& table)
{
    return connection.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::Dialect::quoteIdent(table))).toLongLong();
}

void step(const archive::Progress& progress, const QString& item, int done, int total)
{
    if (progress.onItem)
        progress.onItem(item, total > 0 ? done * 100 / total : 100);
    if (progress.proceed && !progress.proceed())
        throw db::RuleError(BackupArchive::tr("Cancelled."));
}

// The names a backup may hold: its manifest and table files, never a folder.
bool plainEntry(const QString& name)
{
    static const QRegularExpression table(QStringLiteral("^[A-Z0-9_]{1,60}\\.wgt$"));
    return name == BackupArchive::kManifest || table.match(name).hasMatch();
}

[[noreturn]] void refuse(const QString& archivePath, const QString& reason)
{
    throw db::RuleError(BackupArchive::tr("The backup %1 cannot be restored: %2").arg(QDir::toNativeSeparators(archivePath), reason));
}

// The tables of the checked archive, read into an empty database.
void readTables(const BackupManifest& manifest, const QString& folder, db::Connection& target, const archive::Progress& progress)
{
    int done = 0;
    for (const BackupManifest::Table& t : manifest.tables) {
        step(progress, t.name, done++, int(manifest.tables.size()));
        // The manifest's checked name, not whatever the file itself says.
        const QString name = db::tablefile::importTable(QDir(folder).filePath(t.file), target, t.name);
        if (rowCount(target, name) != t.rows)
            throw db::RuleError(BackupArchive::tr("%1 holds %2 rows, not %3.").arg(t.name).arg(rowCount(target, name)).arg(t.rows));
    }
}

} // namespace

QByteArray BackupManifest::toJson() const
{
    QJsonArray list;
    for (const Table& t : tables)
        list.append(QJsonObject{{QStringLiteral("name"), t.name}, {QStringLiteral("file"), t.file},
                                {QStringLiteral("rows"), t.rows}, {QStringLiteral("sha256"), QString::fromLatin1(t.sha256)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("wingledger-backup")},
                                     {QStringLiteral("version"), kFormat},
                                     {QStringLiteral("revision"), revision},
                                     {QStringLiteral("created"), created.toString(Qt::ISODate)},
                                     {QStringLiteral("tables"), list}})
        .toJson();
}

BackupManifest BackupManifest::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = doc.object();
    if (error.error != QJsonParseError::NoError || root.value(QStringLiteral("format")).toString() != QLatin1String("wingledger-backup"))
        throw db::RuleError(BackupArchive::tr("its manifest is damaged"));
    if (root.value(QStringLiteral("version")).toInt() != kFormat)
        throw db::RuleError(BackupArchive::tr("it was written by a newer version of the program"));
    BackupManifest m;
    m.revision = root.value(QStringLiteral("revision")).toInt(-1);
    m.created = QDateTime::fromString(root.value(QStringLiteral("created")).toString(), Qt::ISODate);
    for (const QJsonValue& v : root.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject o = v.toObject();
        m.tables.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("file")).toString(),
                         o.value(QStringLiteral("rows")).toInteger(-1), o.value(QStringLiteral("sha256")).toString().toLatin1()});
    }
    const auto miscounted = [](const Table& t) { return t.rows < 0; };
    if (m.revision < 0 || m.tables.isEmpty() || std::any_of(m.tables.cbegin(), m.tables.cend(), miscounted))
        throw db::RuleError(BackupArchive::tr("its manifest is damaged"));
    return m;
}

BackupManifest BackupArchive::Write(db::Connection& data, int revision, const QString& archivePath, const archive::Progress& progress)
{
    QTemporaryDir work;
    if (!work.isValid())
        throw db::RuleError(tr("No room for the backup's work files: %1").arg(work.errorString()));
    BackupManifest manifest;
    manifest.revision = revision;
    manifest.created = QDateTime::currentDateTimeUtc();
    const QStringList tables = db::schema::tableNames(data);
    // A table a restore would refuse by its name (brought in from an old file name) refuses
    // the backup now, not when it is needed.
    for (const QString& table : tables)
        if (!plainEntry(db::tablefile::fileName(table)))
            throw db::RuleError(tr("The table %1 has a name a backup cannot hold; nothing was backed up.").arg(table));
    QStringList files;
    const auto exportAll = [&](db::Connection& source) {
        int done = 0;
        for (const QString& table : tables) {
            step(progress, table, done++, int(tables.size()) * 2);
            const QString file = db::tablefile::fileName(table);
            const QString path = QDir(work.path()).filePath(file);
            db::tablefile::exportTable(source, table, path);
            // Counted in the file itself: what the archive holds is what a restore checks.
            const auto written = db::Connection::openTableFile(path);
            manifest.tables.append({table, file, rowCount(*written, table), fileHash(path)});
            files << file;
        }
    };
    // Every table as of one moment, even while others write.
    if (data.kind() == db::Connection::Kind::LocalFolder && !data.inTransaction()) {
        // The engine copies the whole file as of one moment; the tables are read from the copy.
        const QString snapshotFolder = QDir(work.path()).filePath(QStringLiteral("snapshot"));
        QDir().mkpath(snapshotFolder);
        data.finishStatements();
        data.run(QStringLiteral("VACUUM INTO ?"), {QDir(snapshotFolder).filePath(db::Connection::databaseFileName())});
        const auto snapshot = db::Connection::openLocalFolder(snapshotFolder);
        exportAll(*snapshot);
    } else {
        db::Transaction snapshot(data);
        if (data.backend() == db::Backend::PostgreSQL)
            data.run(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        exportAll(data);
        snapshot.rollback();
    }
    QFile manifestFile(QDir(work.path()).filePath(kManifest));
    if (!manifestFile.open(QIODevice::WriteOnly) || manifestFile.write(manifest.toJson()) < 0 || !manifestFile.flush())
        throw db::RuleError(tr("The backup's manifest cannot be written: %1").arg(manifestFile.errorString()));
    manifestFile.close();
    files.prepend(kManifest);
    archive::Progress zipping = progress;
    // The tables took the first half of the run; the zip takes the second.
    zipping.onItem = [&progress](const QString& item, int percent) {
        if (progress.onItem)
            progress.onItem(item, 50 + percent / 2);
    };
    try {
        archive::createArchive(archivePath, work.path(), files, zipping);
    } catch (const std::runtime_error& e) {
        throw db::RuleError(QString::fromStdString(e.what()));
    }
    if (progress.proceed && !progress.proceed()) {
        QFile::remove(archivePath);
        throw db::RuleError(tr("Cancelled."));
    }
    return manifest;
}

BackupManifest BackupArchive::Restore(const QString& archivePath, const QString& location, int programRevision,
                                      const archive::Progress& progress)
{
    QStringList entries;
    try {
        entries = archive::entryNames(archivePath);
    } catch (const std::runtime_error& e) {
        refuse(archivePath, QString::fromStdString(e.what()));
    }
    for (const QString& name : entries)
        if (!plainEntry(name))
            refuse(archivePath, tr("it holds \"%1\", which is no table of a backup").arg(name));
    if (!entries.contains(kManifest))
        refuse(archivePath, tr("it has no manifest"));

    QTemporaryDir work;
    if (!work.isValid())
        refuse(archivePath, work.errorString());
    try {
        archive::extractAll(archivePath, work.path(), archive::Overwrite::Always);
    } catch (const std::runtime_error& e) {
        refuse(archivePath, QString::fromStdString(e.what()));
    }
    QFile manifestFile(QDir(work.path()).filePath(kManifest));
    if (!manifestFile.open(QIODevice::ReadOnly))
        refuse(archivePath, tr("its manifest cannot be read"));
    BackupManifest manifest;
    try {
        manifest = BackupManifest::fromJson(manifestFile.readAll());
    } catch (const db::RuleError& e) {
        refuse(archivePath, e.message());
    }
    if (manifest.revision > programRevision)
        refuse(archivePath, tr("it comes from data of revision %1, newer than this program's %2").arg(manifest.revision).arg(programRevision));
    if (entries.size() != manifest.tables.size() + 1)
        refuse(archivePath, tr("its tables and its manifest differ"));
    for (const BackupManifest::Table& t : manifest.tables)
        if (!entries.contains(t.file) || t.file != db::tablefile::fileName(t.name))
            refuse(archivePath, tr("its manifest names %1, which it does not hold").arg(t.file));
    for (const BackupManifest::Table& t : manifest.tables)
        if (fileHash(QDir(work.path()).filePath(t.file)) != t.sha256)
            refuse(archivePath, tr("%1 is damaged (its checksum differs)").arg(t.file));

    if (db::Connection::isServerUri(location)) {
        // One transaction: the old tables go and the new ones come, or nothing changes.
        const auto server = db::Connection::openServer(location);
        db::Transaction transaction(*server);
        for (const QString& table : db::schema::tableNames(*server))
            db::schema::dropTable(*server, table);
        readTables(manifest, work.path(), *server, progress);
        transaction.commit();
        return manifest;
    }

    // A new database file beside the old one, renamed over it in one step once it is whole.
    const QDir folder(location);
    if (!folder.exists())
        refuse(archivePath, tr("the data folder %1 does not exist").arg(QDir::toNativeSeparators(location)));
    QTemporaryDir fresh(folder.filePath(QStringLiteral("restore-XXXXXX")));
    if (!fresh.isValid())
        refuse(archivePath, fresh.errorString());
    // The location's own values (the access administration key) stay with the location.
    QList<std::pair<QString, QString>> kept;
    if (QFileInfo::exists(folder.filePath(db::Connection::databaseFileName()))) {
        try {
            kept = db::DataSettings(*db::Connection::openLocalFolder(location));
        } catch (const db::DbError&) {
            // a damaged old file keeps nothing
        }
    }
    {
        // Nobody else sees the new file until it is renamed: it is written without a journal,
        // and made durable once, before the rename.
        const auto target = db::Connection::openLocalFolder(fresh.path());
        target->run(QStringLiteral("PRAGMA journal_mode=OFF"));
        target->run(QStringLiteral("PRAGMA synchronous=OFF"));
        target->run(QStringLiteral("PRAGMA cache_size=-262144"));
        readTables(manifest, work.path(), *target, progress);
        for (const auto& [name, value] : kept)
            db::WriteDataSetting(*target, name, value);
        target->finishStatements();
        target->run(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    syncFile(QDir(fresh.path()).filePath(db::Connection::databaseFileName()));
    const QString database = folder.filePath(db::Connection::databaseFileName());
    if (QFileInfo::exists(database)) {
        // The old file's journal is folded into it first, so that no left-over journal is ever
        // read against the new file. A journal that cannot be folded in belongs to someone
        // still working: refused. A damaged old file has no journal worth keeping.
        bool opened = false;
        try {
            const auto old = db::Connection::openLocalFolder(location);
            opened = true;
            QSqlQuery& checkpoint = old->run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            if (checkpoint.next() && checkpoint.value(0).toInt() != 0)
                refuse(archivePath, tr("the data is in use"));
        } catch (const db::DbError&) {
            if (opened)
                throw;
        }
        const QFileInfo journal(database + QStringLiteral("-wal"));
        if (opened && journal.exists() && journal.size() > 0)
            refuse(archivePath, tr("the data is in use"));
    }
    // Journals are moved aside, never deleted: the old data stays whole until the swap.
    for (const char* journal : {"-wal", "-shm"})
        if (QFileInfo::exists(database + QLatin1String(journal)))
            QFile::rename(database + QLatin1String(journal), QDir(fresh.path()).filePath(QStringLiteral("old") + QLatin1String(journal)));
    const QString restored = QDir(fresh.path()).filePath(db::Connection::databaseFileName());
    if (std::rename(QFile::encodeName(restored).constData(), QFile::encodeName(database).constData()) != 0)
        refuse(archivePath, tr("the restored data cannot be put in place of the old"));
    return manifest;
}

} // namespace wg
