/*
 * Tests DataManager against a private program folder that holds the shipped files, with the data
 * alias pointed at the test location. checkFiles connects, builds missing tables from the
 * structure file, updates the revision and logs each step. It returns the revision it found, which
 * is 0 for an empty location, or -1 when it fails. packFiles packs and reindexes each table, logs
 * its name first, and throws when another connection holds a table. The tests without a backend
 * check the refusal text for other users and OperationMarker, which keeps DM.TXT in a folder
 * location for its own lifetime.
 */
#include "dbstructure/aliasregistry.h"
#include "dbstructure/datamanager.h"
#include "dbstructure/revisionupdate.h"
#include "platform/db/dberror.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/os/folders.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>

using namespace wg;

namespace {

class DataManagerWork : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The program folder receives the shipped files, among them wingldgr.ads, which the
        // broken-structure test overwrites.
        program = usePrivateFolders(ShippedFiles::Yes);
        SetAliasPath(kDataAlias, location(), TableType::ADT);
    }
    LogLine log()
    {
        // Each line checkFiles or packFiles reports is collected in order, so tests can check both
        // the presence and the position of a line.
        return [this](const QString& line) { lines << line; };
    }

    QString program;
    QStringList lines;
};

TEST_P(DataManagerWork, CheckFilesBuildsAnEmptyLocationFromRevisionZeroAndStampsTheCurrentOne)
{
    EXPECT_EQ(DataManager::checkFiles(location(), program, log()), 0);

    const auto data = connectAgain();
    EXPECT_EQ(ReadDBRevision(*data, location()), CurrentDBRevision);
    EXPECT_TRUE(db::schema::tableExists(*data, QStringLiteral("PILOTS")));
    EXPECT_TRUE(db::schema::tableExists(*data, QStringLiteral("AIRPORTS")));
    // The connection line says whether the location is local or on a server, which depends on the
    // backend.
    const QString side = GetParam() == test::TestBackend::SQLite ? QStringLiteral("...Local") : QStringLiteral("...Remote");
    for (const QString& expected : {QStringLiteral("Connecting to server..."), side,
                                    QStringLiteral("Verifying presence of List files..."),
                                    QStringLiteral("Checking data revision number..."),
                                    QStringLiteral("Disconnecting from server...")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString();

    // A second check finds everything in place.
    lines.clear();
    // The second call finds the current revision already stamped and returns it instead of 0.
    EXPECT_EQ(DataManager::checkFiles(location(), program, log()), CurrentDBRevision);
}

TEST_P(DataManagerWork, ABrokenStructureFileIsLoggedAndTheRevisionIsLeftAlone)
{
    QFile broken(QDir(program).filePath(QStringLiteral("wingldgr.ads")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An unknown field type makes the table check throw, which is logged as one line.
    broken.write("TABLE_BEGIN\nTABLE Pilots.adt\nFIELD Pilot_No,NOSUCHTYPE,15,0;\n");
    broken.close();

    EXPECT_EQ(DataManager::checkFiles(location(), program, log()), -1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Exception occured during table check!")));
    // After the failure the revision step is skipped, but the connection is still closed, and that
    // is the last line logged.
    EXPECT_FALSE(lines.contains(QStringLiteral("Checking data revision number...")));
    EXPECT_EQ(lines.last(), QStringLiteral("Disconnecting from server..."));
}

TEST_P(DataManagerWork, PackingGoesThroughEveryTableAndKeepsTheRows)
{
    DataManager::checkFiles(location(), program, log());
    {
        db::Table pilots(&db(), QStringLiteral("PILOTS"));
        pilots.open();
        for (int i = 0; i < 3; ++i) {
            pilots.append();
            pilots.field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P%1").arg(i));
            pilots.post();
        }
        pilots.first();
        // The deleted row must not come back after packing, so two of the three rows remain.
        pilots.deleteRecord();
    }
    lines.clear();
    DataManager::packFiles(location(), log());

    const auto data = connectAgain();
    const QStringList tables = db::schema::tableNames(*data);
    for (const QString& table : tables)
        EXPECT_TRUE(lines.contains(QStringLiteral("Packing & Reindexing %1...").arg(table))) << table.toStdString();
    EXPECT_EQ(data->scalar(QStringLiteral("SELECT COUNT(*) FROM \"PILOTS\"")).toInt(), 2);
}

TEST_P(DataManagerWork, PackingStopsAtATableSomeoneElseIsUsing)
{
    DataManager::checkFiles(location(), program, log());
    const auto other = connectAgain();
    // Holding PILOTS from a second connection makes packing fail at that table; the last line
    // logged names it.
    other->acquireTable(QStringLiteral("PILOTS"), false);

    lines.clear();
    EXPECT_THROW(DataManager::packFiles(location(), log()), db::DbError);
    EXPECT_EQ(lines.last(), QStringLiteral("Packing & Reindexing PILOTS..."));
    other->releaseTable(QStringLiteral("PILOTS"), false);
}

WG_BOTH_BACKENDS(DataManagerWork);

TEST(DataManager, AnUnreachableLocationIsLoggedWithItsNumberedLine)
{
    QStringList lines;
    // Nothing listens on port 1, so the connection fails and -1 is returned after two lines.
    EXPECT_EQ(DataManager::checkFiles(QStringLiteral("postgresql://127.0.0.1:1/nowhere"), QDir::tempPath(),
                                      [&lines](const QString& line) { lines << line; }),
              -1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Connecting to server..."),
                                  QStringLiteral("[1000] Unable to connect to server. See your system administrator.")}));
}

TEST(DataManager, OtherUsersAreToldInTheSingularOrPluralAndAnUnknownCountLetsTheCommandRun)
{
    const struct {
        int others;
        const char* refusal;
    } cases[] = {
        {-1, ""},
        {0, ""},
        {1, "There is 1 Wingledger user online. You must shut down Wingledger on all workstations before running this function."},
        {3, "There are 3 Wingledger users online. You must shut down Wingledger on all workstations before running this function."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataManager::usersOnlineRefusal(c.others), QString::fromLatin1(c.refusal)) << c.others;
}

TEST(DataManager, TheMarkerLastsAsLongAsTheCommand)
{
    QTemporaryDir folder;
    const QString marker = QDir(folder.path()).filePath(QStringLiteral("DM.TXT"));
    {
        // The marker file exists only while the object lives and is removed when it goes out of
        // scope.
        OperationMarker running(folder.path() + QLatin1Char('/'));
        EXPECT_TRUE(QFile::exists(marker));
    }
    EXPECT_FALSE(QFile::exists(marker));
    // A server location has no folder, so constructing the marker must not create or leave a file.
    OperationMarker server(QStringLiteral("postgresql://127.0.0.1/wg")); // no folder, nothing to leave
}

} // namespace
