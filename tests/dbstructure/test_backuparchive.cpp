/*
 * Tests BackupArchive, which writes a location into a zip archive with a JSON manifest listing
 * each table's file, checksum and row count, and restores such an archive into a folder or over a
 * location. The tests also cover the limits that archive extraction enforces. The Backups fixture
 * builds the structure from the shipped .ads file, adds three pilots and names an archive path.
 * contents() turns a whole location into a map of CSV text so that locations compare in one step.
 * edited() unpacks the archive, lets a lambda change its files and packs them again, which yields
 * archives that Restore must refuse with a RuleError while the data stays as it was.
 */
#include "dbstructure/aliasregistry.h"
#include "dbstructure/backuparchive.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/tableexport.h"
#include "dbstructure/verifystructure.h"
#include "platform/archive/ziparchive.h"
#include "platform/db/datasettings.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/os/folders.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace wg;

namespace {

class Backups : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The config folder is moved into the scratch area before the alias is set, and TearDown
        // undoes this with os::Folders::reset.
        os::Folders::setConfigFolder(QDir(scratchFolder()).filePath(QStringLiteral("config")));
        SetAliasPath(QStringLiteral("WINGLDGR"), location(), TableType::ADT);
        // With true the tables are built from the shipped structure file; the assertion stops the
        // fixture before PILOTS is written if that fails.
        ASSERT_TRUE(VerifyDatabaseStructure(QStringLiteral("WINGLDGR"), QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads"),
                                            true, &db()));
        for (int i = 0; i < 3; ++i) {
            db::Table pilots(&db(), QStringLiteral("PILOTS"));
            pilots.open();
            pilots.append();
            pilots.field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P%1").arg(i));
            // The apostrophe makes the CSV export and the restore carry a quote character in the
            // compared data.
            pilots.field(QStringLiteral("Last_Name"))->setValue(QStringLiteral("O'Name %1").arg(i));
            pilots.field(QStringLiteral("Med_Date"))->setValue(QDate(2026, 1, 1 + i));
            pilots.post();
        }
        archive = QDir(scratchFolder()).filePath(QStringLiteral("WG20261213.WGM"));
    }
    void TearDown() override
    {
        os::Folders::reset();
        BackendTest::TearDown();
    }

    // Every table of a location as CSV, by name.
    static QMap<QString, QString> contents(db::Connection& connection)
    {
        QMap<QString, QString> tables;
        // Every table the schema lists is included, so a table added or lost by a restore changes
        // the map.
        for (const QString& table : db::schema::tableNames(connection)) {
            QString text;
            QTextStream out(&text);
            ExportTable(connection, table, out);
            out.flush();
            tables.insert(table, text);
        }
        return tables;
    }
    QString newFolder(const char* name)
    {
        // The folder path ends in a slash, the form a folder location takes here.
        const QString folder = QDir(scratchFolder()).filePath(QString::fromLatin1(name)) + QLatin1Char('/');
        QDir().mkpath(folder);
        return folder;
    }
    // The archive unpacked, changed by the edit and packed again.
    QString edited(const char* name, const std::function<void(const QString& folder)>& edit)
    {
        const QString folder = newFolder(name);
        archive::extractAll(archive, folder, archive::Overwrite::Always);
        edit(folder);
        const QString path = QDir(scratchFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".WGM"));
        // Only the plain files at the top of the folder are packed again, under the name given
        // plus .WGM.
        archive::createArchive(path, folder, QDir(folder).entryList(QDir::Files));
        return path;
    }

    QString archive;
};

} // namespace

TEST_P(Backups, EveryRowComesBackIntoAFolderAndIntoTheOriginalLocation)
{
    const QMap<QString, QString> before = contents(db());
    // The manifest lists one entry per table, the same count as the exported tables, and it is
    // stamped with the revision passed in.
    const BackupManifest manifest = BackupArchive::Write(db(), CurrentDBRevision, archive);
    EXPECT_EQ(manifest.tables.size(), before.size());
    EXPECT_EQ(manifest.revision, CurrentDBRevision);

    // Into a new folder (across engines when the data is on the server) ...
    const QString folder = newFolder("copy");
    // Restoring into an empty folder creates a location there that opens with
    // db::Connection::open.
    BackupArchive::Restore(archive, folder, CurrentDBRevision);
    {
        const auto copy = db::Connection::open(folder);
        EXPECT_EQ(contents(*copy), before);
    }

    // ... and over the original, changed since; the location keeps its own values.
    db::WriteDataSetting(db(), QStringLiteral("WGKey"), QStringLiteral("$argon2id$kept"));
    {
        db::Table pilots(&db(), QStringLiteral("PILOTS"));
        pilots.open();
        // Deletes the row the table is positioned on, so the original now differs from the
        // archive.
        pilots.deleteRecord();
    }
    const QString backAgain = QDir(scratchFolder()).filePath(QStringLiteral("again.WGM"));
    {
        const auto copy = db::Connection::open(folder);
        // The second archive is written from the copy, which never had the WGKey setting.
        BackupArchive::Write(*copy, CurrentDBRevision, backAgain);
    }
    const QString here = location();
    BackupArchive::Restore(backAgain, here, CurrentDBRevision);
    const auto restored = connectAgain();
    // The setting written after the backup survives the restore, while the rows come back as they
    // were.
    EXPECT_EQ(db::ReadDataSetting(*restored, QStringLiteral("WGKey")), QStringLiteral("$argon2id$kept"));
    EXPECT_EQ(contents(*restored), before);
}

TEST(BackupManifests, RowCountsAreWholeNumbersOfRows)
{
    // The JSON is built by hand so each case can put any raw text into the rows field.
    const auto manifest = [](const char* rows) {
        return QByteArray(R"({"format":"wingledger-backup","version":1,"revision":19,"tables":[)"
                          R"({"name":"PILOTS","file":"PILOTS.wgt","sha256":"","rows":)")
            + rows + "}]}";
    };
    EXPECT_EQ(BackupManifest::fromJson(manifest("3000")).tables.value(0).rows, 3000);
    // Rows must be a non-negative whole JSON number: an exponent, a negative value, a fraction, a
    // string and null each throw a RuleError.
    for (const char* rows : {"1e300", "-1", "2.5", "\"3\"", "null"})
        EXPECT_THROW(BackupManifest::fromJson(manifest(rows)), db::RuleError) << rows;
}

TEST_P(Backups, DamagedForeignAndNewerArchivesAreRefusedAndTheDataStays)
{
    BackupArchive::Write(db(), CurrentDBRevision, archive);
    QFile whole(archive);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    const auto writeFile = [this](const char* name, const QByteArray& data) {
        const QString path = QDir(scratchFolder()).filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    };
    QByteArray flipped = bytes;
    // XOR with a nonzero byte always changes the middle byte of the archive.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    const QString newer = edited("newer", [](const QString& folder) {
        QFile m(QDir(folder).filePath(BackupArchive::kManifest));
        ASSERT_TRUE(m.open(QIODevice::ReadWrite));
        QByteArray json = m.readAll();
        // The text replaced assumes the manifest writes a space after the colon; if the text is
        // not found, the archive keeps its revision and is not newer.
        json.replace(QByteArray("\"revision\": ") + QByteArray::number(CurrentDBRevision), "\"revision\": 99");
        m.resize(0);
        m.write(json);
    });
    const QString tampered = edited("tampered", [](const QString& folder) {
        QFile t(QDir(folder).filePath(QStringLiteral("PILOTS.wgt")));
        ASSERT_TRUE(t.open(QIODevice::Append));
        t.write("x");
    });
    // The last table's count is wrong: the restore fails after the other tables were read,
    // and what it had read is dropped with it.
    const QString miscounted = edited("miscounted", [](const QString& folder) {
        QFile m(QDir(folder).filePath(BackupArchive::kManifest));
        ASSERT_TRUE(m.open(QIODevice::ReadOnly));
        BackupManifest manifest = BackupManifest::fromJson(m.readAll());
        m.close();
        // The row count goes up by one in the last table only, so all the tables before it are
        // read before the mismatch shows.
        manifest.tables.last().rows += 1;
        ASSERT_TRUE(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
        m.write(manifest.toJson());
    });
    const QString escaping = edited("escaping", [this](const QString& folder) {
        // The table file is copied one level above the unpacked folder, so the entry named
        // ../EVIL.wgt, taken relative to that folder, finds real content when packed.
        QFile::copy(QDir(folder).filePath(QStringLiteral("PILOTS.wgt")), QDir(scratchFolder()).filePath(QStringLiteral("EVIL.wgt")));
        Q_UNUSED(folder);
    });
    // The escaping entry is added by name, as a hostile archive would hold it.
    archive::createArchive(escaping, QDir(scratchFolder()).filePath(QStringLiteral("escaping")),
                           {BackupArchive::kManifest, QStringLiteral("../EVIL.wgt")});
    ASSERT_TRUE(archive::entryNames(escaping).contains(QStringLiteral("../EVIL.wgt")));

    // An empty reason is contained in every message, so for those cases only the message's start
    // is checked.
    const std::pair<QString, const char*> cases[] = {
        {writeFile("flipped.WGM", flipped), ""},
        {writeFile("truncated.WGM", bytes.left(bytes.size() / 3)), ""},
        {newer, "newer than this program's"},
        {tampered, "checksum differs"},
        {escaping, "which is no table of a backup"},
        {writeFile("empty.WGM", QByteArray()), ""},
    };
    const QMap<QString, QString> before = contents(db());
    for (const auto& [path, reason] : cases) {
        try {
            BackupArchive::Restore(path, location(), CurrentDBRevision);
            ADD_FAILURE() << "restored " << path.toStdString();
        } catch (const db::RuleError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The backup "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(reason))) << reason << ": " << e.message().toStdString();
        }
    }
    try {
        BackupArchive::Restore(miscounted, location(), CurrentDBRevision);
        ADD_FAILURE() << "restored a miscounted table";
    } catch (const db::RuleError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("rows, not"))) << e.message().toStdString();
    }
    if (GetParam() == test::TestBackend::SQLite) {
        // A reader in the middle of its work keeps the old journal: the data is in use.
        const auto reader = connectAgain();
        // A statement that is half read holds its snapshot of the data, so the restore cannot
        // replace the file under it.
        QSqlQuery& reading = reader->run(QStringLiteral("SELECT * FROM \"PILOTS\""));
        ASSERT_TRUE(reading.next()); // a statement half read holds its snapshot
        // This deletion is committed and stays, which changes what the data should look like
        // afterwards.
        db().run(QStringLiteral("DELETE FROM \"PILOTS\" WHERE \"PILOT_NO\" = 'P0'"));
        try {
            BackupArchive::Restore(archive, location(), CurrentDBRevision);
            ADD_FAILURE() << "restored under a reader";
        } catch (const db::RuleError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("the data is in use"))) << e.message().toStdString();
        }
        reading.finish();
    }
    const auto after = connectAgain();
    QMap<QString, QString> expected = before;
    // On SQLite the deletion above stands, so the expected data is read afresh; a restore that had
    // gone through would have brought P0 back.
    if (GetParam() == test::TestBackend::SQLite)
        expected = contents(db());
    EXPECT_EQ(contents(*after), expected);
}

// Archives made to fill the disk are refused from their directory, before anything is written.
TEST(HostileArchives, AreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir folder(scratch.path());
    const auto writeFile = [&](const QString& name, const QByteArray& data) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    // A gibibyte of zeros (a sparse file: no disk spent) shrinks to some 4 MiB at the backups' level.
    {
        QFile zeros(folder.filePath(QStringLiteral("ZEROS.wgt")));
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        // Resizing an empty file to one gibibyte gives zeros without writing them, and they
        // compress far below the 5 MiB asserted below.
        ASSERT_TRUE(zeros.resize(qint64(1) << 30));
    }
    const QString bomb = folder.filePath(QStringLiteral("bomb.zip"));
    archive::createArchive(bomb, folder.path(), {QStringLiteral("ZEROS.wgt")});
    QFile::remove(folder.filePath(QStringLiteral("ZEROS.wgt")));
    EXPECT_LT(QFileInfo(bomb).size(), 5 << 20);

    // An entry whose directory says 1,000 bytes but holds 200,000.
    QByteArray noise;
    quint32 x = 2463534242u;
    for (int i = 0; i < 200000; ++i) {
        // Xorshift steps give bytes that barely compress, so the entry really holds about 200,000
        // bytes.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        noise.append(char(x));
    }
    writeFile(QStringLiteral("NOISE.wgt"), noise);
    const QString liar = folder.filePath(QStringLiteral("liar.zip"));
    archive::createArchive(liar, folder.path(), {QStringLiteral("NOISE.wgt")});
    {
        QFile f(liar);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Writes 1000 as the uncompressed size field, which sits 22 bytes into a ZIP local header
        // and 24 bytes into a central directory entry.
        const auto patch = [&bytes](const QByteArray& signature, int offset) {
            const qsizetype at = bytes.indexOf(signature);
            ASSERT_GE(at, 0);
            qToLittleEndian<quint32>(1000, bytes.data() + at + offset);
        };
        patch(QByteArrayLiteral("PK\x03\x04"), 22); // local header
        patch(QByteArrayLiteral("PK\x01\x02"), 24); // central directory
        f.seek(0);
        f.write(bytes);
    }
    // Six small entries, against limits of five entries and of 100 bytes in all.
    QStringList small;
    for (int i = 0; i < 6; ++i) {
        small << QStringLiteral("T%1.wgt").arg(i);
        // Six entries of 40 bytes are 240 bytes in all, over both the five-entry limit and the
        // 100-byte limit below.
        writeFile(small.last(), QByteArray(40, 'a' + char(i)));
    }
    const QString many = folder.filePath(QStringLiteral("many.zip"));
    archive::createArchive(many, folder.path(), small);
    // 100,000 empty entries, against the standard limits.
    QStringList empty;
    {
        const QDir emptyFolder(folder.filePath(QStringLiteral("empty")));
        ASSERT_TRUE(emptyFolder.mkpath(QStringLiteral(".")));
        for (int i = 0; i < 100000; ++i) {
            empty << QStringLiteral("empty/E%1").arg(i);
            QFile(folder.filePath(empty.last())).open(QIODevice::WriteOnly);
        }
    }
    const QString crowd = folder.filePath(QStringLiteral("crowd.zip"));
    archive::createArchive(crowd, folder.path(), empty);
    // Once the archive is written the empty files are no longer needed, so they are removed from
    // disk.
    ASSERT_TRUE(QDir(folder.filePath(QStringLiteral("empty"))).removeRecursively());

    // Each ExtractLimits keeps its defaults except the one field set, so each case trips one
    // limit; the default entry limit shows in the crowd case as 10000.
    archive::ExtractLimits fewEntries;
    fewEntries.maxEntries = 5;
    archive::ExtractLimits fewBytes;
    fewBytes.maxTotalBytes = 100;
    const struct {
        const char* what;
        QString path;
        archive::ExtractLimits limits;
        const char* reason;
    } cases[] = {
        {"zip bomb", bomb, {}, "expands"},
        {"an entry lying about its size", liar, {}, "larger than its directory says"},
        {"100,000 entries", crowd, {}, "holds 100000 entries, more than 10000"},
        {"too many entries", many, fewEntries, "more than 5"},
        {"too much in all", many, fewBytes, "more than 100 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir target;
        try {
            archive::extractAll(c.path, target.path(), archive::Overwrite::Always, {}, c.limits);
            ADD_FAILURE() << "extracted";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.reason))) << e.what();
        }
        // The limits are checked from the archive's directory before any entry is written, so a
        // refused archive leaves the target empty.
        EXPECT_TRUE(QDir(target.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "nothing written";
    }
    QTemporaryDir target;
    // With the default limits the six small entries extract, and each is returned.
    EXPECT_EQ(archive::extractAll(many, target.path(), archive::Overwrite::Always).size(), 6) << "within the limits";
}

TEST_P(Backups, ACancelledBackupLeavesNoArchive)
{
    int items = 0;
    archive::Progress progress;
    // The fifth call of proceed returns false, which cancels the backup partway through.
    progress.proceed = [&items] { return ++items < 5; };
    EXPECT_THROW(BackupArchive::Write(db(), CurrentDBRevision, archive, progress), db::RuleError);
    EXPECT_FALSE(QFileInfo::exists(archive));
    // Neither the archive nor its .part file is left behind after the cancel.
    EXPECT_FALSE(QFileInfo::exists(archive + QStringLiteral(".part")));
}

WG_BOTH_BACKENDS(Backups);
