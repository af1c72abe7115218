/*
 * Gives each parameterized test a fresh data location and one open connection to it: for SQLite a
 * temporary folder, for PostgreSQL a new database on the server named by WG_TEST_PG_URI. SetUp
 * chooses the location from the test parameter and opens m_db on it. connectAgain opens further
 * connections from the same location string. TearDown clears the folder overrides, closes m_db,
 * and then drops any server database this test created.
 */
#include "backends.h"

#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUrl>

namespace wg::test {

namespace {
QString serverUri() { return qEnvironmentVariable("WG_TEST_PG_URI"); }

// Keeps the scheme, credentials, host and port of the server URI and replaces only the path, so a
// URI ending in /postgres with database wgt_12_3 becomes one ending in /wgt_12_3.
QString withDatabase(const QString& uri, const QString& database)
{
    QUrl url(uri);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

// Counts the databases this process has made, so tests in one run get distinct names; the process
// id in the name keeps parallel runs apart.
int g_databaseCounter = 0;
} // namespace

std::string backendName(const ::testing::TestParamInfo<TestBackend>& info)
{
    return info.param == TestBackend::SQLite ? "SQLite" : "PostgreSQL";
}

void BackendTest::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    if (GetParam() == TestBackend::SQLite) {
        m_location = m_folder.path();
    } else {
        if (serverUri().isEmpty()) {
            if (qEnvironmentVariableIsSet("WG_REQUIRE_PG"))
                FAIL() << "WG_TEST_PG_URI is not set, and this run requires PostgreSQL";
            GTEST_SKIP() << "WG_TEST_PG_URI is not set";
        }
        // With process id 4711, the third PostgreSQL test of the run gets wgt_4711_3.
        m_serverDatabase = QStringLiteral("wgt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_databaseCounter);
        const auto admin = db::Connection::openServer(serverUri());
        // Removes any leftover database of the same name, for example from an earlier process that
        // had the same id; WITH (FORCE) ends sessions still attached to it.
        admin->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_serverDatabase));
        admin->run(QStringLiteral("CREATE DATABASE %1").arg(m_serverDatabase));
        m_location = withDatabase(serverUri(), m_serverDatabase);
    }
    m_db = db::Connection::open(m_location);
}

QString BackendTest::usePrivateFolders(ShippedFiles shipped)
{
    const QDir scratch(scratchFolder());
    const QString program = scratch.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    if (shipped == ShippedFiles::Yes)
        for (const char* file : {"wingldgr.ads", "DataTemp.zip"})
            QFile::copy(QStringLiteral(WG_BINARY_DIR "/bin/") + QLatin1String(file), QDir(program).filePath(QLatin1String(file)));
    os::Folders::setProgramFolder(program);
    os::Folders::setDataFolder(program);
    os::Folders::setSessionFolder(QDir(program).filePath(QStringLiteral("Session")));
    os::Folders::setConfigFolder(scratch.filePath(QStringLiteral("config")));
    return program;
}

void BackendTest::TearDown()
{
    os::Folders::reset();
    // The test's own connection closes before the drop below, so the drop never has to end it.
    m_db.reset();
    // Stays empty for SQLite cases and for skipped PostgreSQL cases, where no database was
    // created.
    if (!m_serverDatabase.isEmpty()) {
        const auto admin = db::Connection::openServer(serverUri());
        admin->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_serverDatabase));
    }
}

std::unique_ptr<db::Connection> BackendTest::connectAgain() const { return db::Connection::open(m_location); }

} // namespace wg::test
