/*
 * Tests locking between separate programs and connections on one local folder, and the refusal of
 * folders on network file systems. TwoPrograms starts the helper program named by WG_LOCKHOLDER on
 * the test folder and waits for its "holding" line before checking refusals. Killing the helper
 * must free what it held, because it gets no chance to clean up. The other tests take and give
 * back table locks on two connections directly, or replace SqliteDialect's file-system probe so
 * that a folder looks remote.
 */
#include "platform/db/sqlitedialect.h"
#include "platform/db/table.h"
#include "support/sampletables.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::db;

namespace {

// Programs on one local folder: another process holds a lock, this one is refused with
// the same errors as a second connection, and gets the lock once the holder is killed.
class TwoPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One FLIGHT row "100" gives the helper and the test a record to contend for.
        ASSERT_TRUE(m_folder.isValid());
        const auto c = Connection::openLocalFolder(m_folder.path());
        test::createFlightTables(*c);
        test::insertRow(*c, QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QStringLiteral("100")}});
    }

    void TearDown() override
    {
        // Kill a helper still running after a failed test, so that no process outlives the test.
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished();
        }
    }

    // The helper gets the folder and a mode. Each read waits up to 10 seconds for its "holding"
    // line and shows the helper's error output if none comes.
    void startHolder(const char* mode)
    {
        m_holder.start(QStringLiteral(WG_LOCKHOLDER), {m_folder.path(), QString::fromLatin1(mode)});
        ASSERT_TRUE(m_holder.waitForStarted());
        while (!m_holder.canReadLine())
            ASSERT_TRUE(m_holder.waitForReadyRead(10000)) << m_holder.readAllStandardError().toStdString();
        ASSERT_EQ(m_holder.readLine().trimmed(), QByteArray("holding"));
    }

    void killHolder()
    {
        m_holder.kill(); // SIGKILL: nothing of the holder runs to give its locks back
        ASSERT_TRUE(m_holder.waitForFinished());
    }

    // Returns the code of the DbError the action throws, or 0 if it succeeds, so an expected code
    // fails whenever the action is allowed.
    static int refusal(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const DbError& e) {
            return e.code();
        }
        return 0;
    }

    QTemporaryDir m_folder;
    QProcess m_holder;
};

TEST_F(TwoPrograms, ARecordInEditElsewhereIsRefusedUntilItsProgramDies)
{
    startHolder("record");
    const auto c = Connection::openLocalFolder(m_folder.path());
    Table flights(c.get(), QStringLiteral("FLIGHT"));
    flights.open();
    // While the helper holds the record, edit and delete are both refused, and so is exclusive use
    // of the table.
    EXPECT_EQ(refusal([&] { flights.edit(); }), ErrorCode::RecordLocked);
    EXPECT_EQ(refusal([&] { flights.deleteRecord(); }), ErrorCode::RecordLocked);
    Table exclusive(c.get(), QStringLiteral("FLIGHT"));
    exclusive.setExclusive(true);
    EXPECT_EQ(refusal([&] { exclusive.open(); }), ErrorCode::TableInUse);

    killHolder();
    flights.edit();
    EXPECT_EQ(flights.state(), Table::State::Edit);
    flights.cancel();
    flights.close();
    EXPECT_NO_THROW(exclusive.open());
}

TEST_F(TwoPrograms, ExclusiveUseElsewhereRefusesSharedUseUntilItsProgramDies)
{
    startHolder("exclusive");
    const auto c = Connection::openLocalFolder(m_folder.path());
    Table flights(c.get(), QStringLiteral("FLIGHT"));
    EXPECT_EQ(refusal([&] { flights.open(); }), ErrorCode::TableInUse);
    Table legs(c.get(), QStringLiteral("FLTLEG"));
    EXPECT_NO_THROW(legs.open()) << "only the one table is held";

    killHolder();
    EXPECT_NO_THROW(flights.open());
}

TEST(LocalFolder, StepsDownFromExclusiveToTheSharedUseItStillHolds)
{
    QTemporaryDir folder;
    const auto mine = Connection::openLocalFolder(folder.path());
    const auto theirs = Connection::openLocalFolder(folder.path());
    // Locks are taken by name, and no FLIGHT table exists in this folder. mine holds both shared
    // and exclusive use, so releasing exclusive steps it down to shared.
    mine->acquireTable(QStringLiteral("FLIGHT"), false);
    mine->acquireTable(QStringLiteral("FLIGHT"), true);
    EXPECT_THROW(theirs->acquireTable(QStringLiteral("FLIGHT"), false), DbError);
    mine->releaseTable(QStringLiteral("FLIGHT"), true);
    EXPECT_NO_THROW(theirs->acquireTable(QStringLiteral("FLIGHT"), false));
    EXPECT_THROW(theirs->acquireTable(QStringLiteral("FLIGHT"), true), DbError) << "the shared use stays";
    mine->releaseTable(QStringLiteral("FLIGHT"), false);
    // theirs already holds shared use and can now add exclusive use on top of it.
    EXPECT_NO_THROW(theirs->acquireTable(QStringLiteral("FLIGHT"), true));
}

TEST(LocalFolder, FileSystemKinds)
{
    // Local types and plain fuse or fuseblk count as local. Network types count as network in any
    // letter case, as "NFS" shows, and so do the fuse subtypes sshfs and rclone.
    const std::pair<const char*, bool> kinds[] = {
        {"ext4", false}, {"xfs", false},  {"tmpfs", false},     {"fuseblk", false},  {"fuse", false},
        {"nfs", true},   {"nfs4", true},  {"cifs", true},       {"smb2", true},      {"9p", true},
        {"ceph", true},  {"NFS", true},   {"fuse.sshfs", true}, {"fuse.rclone", true}};
    for (const auto& [type, network] : kinds)
        EXPECT_EQ(SqliteDialect::isNetworkFileSystem(QString::fromLatin1(type)), network) << type;
}

TEST(LocalFolder, AFolderOnANetworkFileSystemIsRefusedWithThePostgreSqlSetup)
{
    QTemporaryDir folder;
    QString probed;
    // The replaced probe reports cifs for any folder and records the path it was asked about.
    SqliteDialect::setFileSystemProbe([&probed](const QString& path) {
        probed = path;
        return QStringLiteral("cifs");
    });
    // Restores the default probe however the test exits.
    const auto restoreProbe = qScopeGuard([] { SqliteDialect::setFileSystemProbe({}); });
    try {
        Connection::openLocalFolder(folder.path());
        ADD_FAILURE() << "a network folder was opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.userMessage().contains(QLatin1String("network file system"))) << e.what();
        EXPECT_TRUE(e.userMessage().contains(QLatin1String("postgresql://host[:port]/database"))) << e.what();
    }
    // The probe sees the absolute folder path, and the refusal comes before the database file is
    // written.
    EXPECT_EQ(probed, QDir(folder.path()).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(Connection::databaseFileName())))
        << "nothing is written there";
    SqliteDialect::setFileSystemProbe([](const QString&) { return QStringLiteral("ext4"); });
    EXPECT_NO_THROW(Connection::openLocalFolder(folder.path()));
    SqliteDialect::setFileSystemProbe({});
    // With the default probe back, the real temporary folder must read as local.
    EXPECT_FALSE(SqliteDialect::isNetworkFileSystem(SqliteDialect::fileSystemType(folder.path()))) << "the test folder is local";
}

} // namespace
