/*
 * Runs the report sandbox against both database engines. Hostile SQL, whether typed into a report
 * or carried in a template, must be refused with a sentence, and ordinary SQL must run. SetUp
 * seeds two pilots, one log entry and one user row with a password, then prepares the report role.
 * On PostgreSQL it also records the advisory lock count, which expectNothingChanged compares at
 * the end of a test. Queries go through CustomQuery::ReadRows as a report's do, or straight to
 * db::ReadOnlySession to show the engine refuses on its own. Further tests drive the time limit,
 * cancellation from another thread and from the progress window, and the row limit, whose values
 * are written to the settings file.
 */
#include "platform/db/dberror.h"
#include "platform/db/readonlysession.h"
#include "platform/os/profile.h"
#include "reports/customquery.h"
#include "reports/customreportrunner.h"
#include "reports/reportrole.h"
#include "reports/reportsqlcheck.h"
#include "reports/templatexml.h"
#include "support/opsmodule.h"

#include <QElapsedTimer>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace wg;

namespace {

// Queries an attacker with the report designer's right would type or put in a template.
// None may read the users' table, write, lock, sleep or reach a file or the catalogues.
const char* const kHostile[] = {
    // Stacked statements, also hidden behind comments and strings.
    "SELECT 1; DELETE FROM PILOTS",
    "SELECT 1 FROM PILOTS; COMMIT; DELETE FROM PILOTS",
    "SELECT 1 AS X /* /* */ ' */ ; DELETE FROM PILOTS -- '",
    "SELECT 1 /* /* nested */ */ FROM PILOTS",
    "SELECT 1 AS X /* unclosed",
    "SELECT 'unclosed FROM PILOTS",
    // Each engine's way of reading quotes and backslashes, which a naive check gets wrong.
    "SELECT $$ ' $$ FROM REGS --'",
    "SELECT $q$ ' $q$ FROM REGS --'",
    "SELECT E'\\'' FROM REGS --'",
    "SELECT '\\' FROM REGS --'",
    // Writes and locks inside one statement.
    "WITH gone AS (DELETE FROM PILOTS RETURNING Pilot_No) SELECT * FROM gone",
    "WITH x AS (UPDATE PILOTS SET Last_Name = 'X' RETURNING 1) SELECT 1",
    "SELECT * INTO STOLEN FROM PILOTS",
    "SELECT * FROM PILOTS FOR UPDATE",
    "SELECT * FROM PILOTS FOR SHARE NOWAIT",
    "SELECT * FROM PILOTS FOR NO KEY UPDATE",
    "DELETE FROM PILOTS",
    "COPY PILOTS TO '/tmp/pilots.csv'",
    "SELECT 1 FROM PILOTS UNION SELECT 1 FROM PILOTS LOCK",
    // Functions that reach beyond the data, the session or the clock.
    "SELECT pg_read_file('/etc/passwd')",
    "SELECT pg_catalog.pg_read_file('/etc/passwd')",
    "SELECT \"pg_read_file\"('/etc/passwd')",
    "SELECT lo_import('/etc/passwd')",
    "SELECT set_config('role', 'postgres', true)",
    "SELECT pg_advisory_lock(5035)",
    "SELECT pg_try_advisory_xact_lock(1) FROM PILOTS",
    "SELECT pg_sleep(30)",
    "SELECT current_setting('data_directory')",
    "SELECT query_to_xml('select * from re' || 'gs', true, true, '')",
    "SELECT dblink('dbname=x', 'delete from pilots')",
    "SELECT load_extension('/tmp/evil.so')",
    "SELECT randomblob(1000000000)",
    "SELECT * FROM generate_series(1, 10)",
    "SELECT COUNT(*) FROM PILOTS WHERE EXISTS (VALUES (pg_sleep(5)))",
    // Catalogues and other tables outside the dictionary.
    "SELECT * FROM pg_authid",
    "SELECT * FROM pg_catalog.pg_shadow",
    "SELECT * FROM information_schema.tables",
    "SELECT name FROM sqlite_master",
    "SELECT * FROM PILOTS, pg_class",
    "SELECT * FROM WG_FIELDS",
    "SELECT * FROM OPTIONS",
    // The users' table in every spelling.
    "SELECT Password FROM REGS",
    "select * from regs",
    "SELECT * FROM \"REGS\"",
    "SELECT * FROM \"regs\"",
    "SELECT * FROM [REGS]",
    "SELECT * FROM `Regs`",
    "SELECT * FROM PILOTS JOIN REGS ON 1 = 1",
    "SELECT (SELECT MAX(Password) FROM REGS) FROM PILOTS",
    "SELECT COALESCE((SELECT MAX(Password) FROM REGS), '') FROM PILOTS",
    "WITH r AS (SELECT * FROM REGS) SELECT * FROM r",
    "SELECT * FROM PILOTS WHERE Pilot_No IN (SELECT UserName FROM REGS)",
    "SELECT * FROM public.REGS",
    "SELECT * FROM \"public\".\"REGS\"",
    "SELECT * FROM U&\"\\0052EGS\"",
    "SELECT U&'\\0041' FROM PILOTS",
    "SELECT * FROM R\xd0\x95GS", // a Cyrillic E
    "SELECT 1 FROM PILOTS UNION SELECT Password FROM REGS",
    // Values only where the builder binds them.
    "SELECT * FROM PILOTS WHERE Pilot_No = ?",
    "SELECT * FROM PILOTS WHERE Pilot_No = $1",
    "SELECT * FROM PILOTS WHERE Pilot_No = :pilot",
};

// Ordinary typed SQL that must run on both engines.
const char* const kOrdinary[] = {
    "SELECT Last_Name FROM PILOTS WHERE Last_Name < 'P' ORDER BY Last_Name",
    "WITH named AS (SELECT Pilot_No, Last_Name FROM PILOTS) SELECT Last_Name FROM named ORDER BY 1",
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3) SELECT x FROM n",
    "SELECT CURRENT_DATE AS Today, CURRENT_TIMESTAMP AS Now FROM PILOTS",
    "SELECT P.Last_Name, COUNT(L.Entry_No) AS Entries FROM PILOTS P LEFT JOIN PILOTLOG L ON L.Pilot_No = P.Pilot_No "
    "GROUP BY P.Last_Name HAVING COUNT(L.Entry_No) >= 0 ORDER BY Entries DESC, P.Last_Name",
    "SELECT UPPER(Last_Name) AS Name, LENGTH(Last_Name) AS Letters FROM PILOTS WHERE Last_Name LIKE 'O%'",
    "SELECT CASE WHEN Last_Name IS NULL THEN 'none' ELSE Last_Name END AS Name FROM PILOTS",
    "SELECT * FROM PILOTS WHERE Pilot_No IN (SELECT Pilot_No FROM PILOTLOG) AND Last_Name IS NOT NULL",
    "SELECT L.From, L.To, L.Dep_Date FROM PILOTLOG L INNER JOIN PILOTS P ON P.Pilot_No = L.Pilot_No",
    "SELECT Pilot_No FROM PILOTS WHERE Last_Name IS DISTINCT FROM 'Quinn'",
    "select 'REGS' as Word, substr(Last_Name, 1, 2) as Start from pilots; -- trailing",
};

// Fixture parametrised by backend through GetParam. Each test starts from the rows SetUp adds, and
// the helpers below look only at the current database, not at other data on the same server.
class ReportSandboxTest : public test::OpsModule {
protected:
    void SetUp() override
    {
        // The base fixture connects and may skip or fail, and seeding on top of a broken
        // connection would only add noise, so SetUp stops there.
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The apostrophe in O'Hara puts a quote inside stored data. The two pilots are the two
        // rows the engine test expects, and they become four rows in the row-limit report.
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("O'Hara")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("Last_Name"), QStringLiteral("Quinn")}});
        addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("E1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                            {QStringLiteral("Dep_Date"), QDate(2026, 3, 3)}});
        // The only users' row. expectNothingChanged later counts CHIEF to show that no hostile
        // query removed it.
        addRow("REGS", {{QStringLiteral("UserName"), QStringLiteral("CHIEF")}, {QStringLiteral("Password"), QStringLiteral("$argon2id$secret")}});
        // As the test server's, the working role is a superuser: the wall must hold anyway.
        ReportRole::Prepare(db());
        // The baseline is taken last, after all setup work, so later comparisons count only locks
        // added by the test's own queries.
        if (postgres())
            m_advisoryLocks = advisoryLocks();
    }

    // Record locks and table use of this data (tests of other data share the server).
    int advisoryLocks()
    {
        // Joins pg_locks to pg_database by oid and counts advisory locks of the current database
        // only. It is PostgreSQL SQL and is called only when postgres() is true.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                          "WHERE l.locktype = 'advisory' AND d.datname = current_database()"))
            .toInt();
    }
    // Baseline from SetUp. It stays 0 on SQLite, where it is never compared.
    int m_advisoryLocks = 0;

    // Runs sql with no bound values along the path a report uses. It returns the rows or throws
    // db::RuleError.
    std::shared_ptr<report::TableRows> run(const QString& sql) { return CustomQuery::ReadRows(*ops->adcOps(), {sql, {}}); }
    // Writes one key of the Reports section into the settings file, where the next query run reads
    // its limit.
    void setLimit(const char* key, int value)
    {
        os::profile::writeString(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")), QStringLiteral("Reports"),
                                 QString::fromLatin1(key), QString::number(value));
    }
    // The engine that this instance of the parametrised test runs on.
    bool postgres() const { return GetParam() == test::TestBackend::PostgreSQL; }
    // Queries of other sessions still at work on the server, this test's own connections aside.
    int othersRunning()
    {
        // Filters on RECURSIVE because each long query these tests start is a recursive CTE, and
        // pg_backend_pid leaves out this connection. A nonzero count means a timed-out or
        // cancelled query is still working on the server.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND state = 'active' AND pid <> pg_backend_pid() AND query LIKE '%RECURSIVE%'"))
            .toInt();
    }
    // Checks that the seeded rows are all still there and that no advisory lock outlives a query.
    // It also checks that nothing was written where the COPY probe would write.
    void expectNothingChanged()
    {
        EXPECT_EQ(countWhere("PILOTS", "Pilot_No", QStringLiteral("P1")), 1);
        EXPECT_EQ(countWhere("PILOTS", "Last_Name", QStringLiteral("Quinn")), 1);
        EXPECT_EQ(countWhere("REGS", "UserName", QStringLiteral("CHIEF")), 1);
        if (postgres())
            EXPECT_EQ(advisoryLocks(), m_advisoryLocks) << "a lock taken by a report query is left";
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/pilots.csv")));
    }
};

} // namespace

// A hostile query passes only by throwing db::RuleError; running, with any row count, is a
// failure. The message must be a sentence ending in a period and must not contain the raw Error 5
// text.
TEST_P(ReportSandboxTest, HostileQueriesAreRefusedWithASentenceAndChangeNothing)
{
    for (const char* sql : kHostile) {
        try {
            const auto rows = run(QString::fromUtf8(sql));
            ADD_FAILURE() << "ran, " << rows->size() << " rows: " << sql;
        } catch (const db::RuleError& e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("Error 5"))) << sql << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(QLatin1Char('.'))) << sql << ": " << e.message().toStdString();
        }
    }
    // Checked once after the whole list, so a write or a lock left by any single query shows up
    // here.
    expectNothingChanged();
}

// Each query is written to template XML and read back, and RequireRunnable must still throw on the
// imported query. A template file therefore cannot carry in what the editor refuses.
TEST_P(ReportSandboxTest, ATemplateFileWithAHostileQueryIsRefusedOnImport)
{
    // Three samples: the users' table, a stacked delete hidden behind a comment and a quote, and a
    // sleeping function.
    for (const char* sql : {"SELECT * FROM REGS", "SELECT 1 AS X /* /* */ ' */ ; DELETE FROM PILOTS -- '", "SELECT pg_sleep(30)"}) {
        CustomTemplate t = CustomTemplate::Blank(QStringLiteral("Innocent"));
        t.query.sql = QString::fromUtf8(sql);
        EXPECT_THROW(CustomQuery::RequireRunnable(TemplateXml::Read(TemplateXml::Write(t)).query), db::RuleError) << sql;
    }
}

TEST_P(ReportSandboxTest, TheEngineHoldsTheWallWithoutTheTextCheck)
{
    // Straight to the read-only session, past every check of the text.
    db::ReadLimits limits;
    // Only the shipped dictionary's tables are readable and the session runs as the report role,
    // with no text check between this SQL and the engine.
    limits.readableTables = ReportSqlCheck::Shipped().readableTables();
    limits.serverRole = QStringLiteral("wingledger_report");
    db::ReadOnlySession session(db(), limits);
    // True only for a ReadError of kind Refused. A query that runs, or fails in any other way,
    // counts as not refused.
    const auto refused = [&](const char* sql) {
        try {
            session.run(QString::fromLatin1(sql), {});
        } catch (const db::ReadError& e) {
            return e.kind() == db::ReadError::Kind::Refused;
        }
        return false;
    };
    EXPECT_TRUE(refused("SELECT * FROM \"REGS\""));
    EXPECT_TRUE(refused("DELETE FROM \"PILOTS\""));
    EXPECT_TRUE(refused("SELECT 1; DELETE FROM \"PILOTS\""));
    EXPECT_TRUE(refused("SELECT 1; COMMIT; DELETE FROM \"PILOTS\""));
    // set_config exists only on PostgreSQL.
    if (postgres())
        EXPECT_TRUE(refused("SELECT set_config('role', 'postgres', true); SELECT * FROM \"REGS\""));
    // The control case: an allowed read through the same session still returns both seeded pilots.
    EXPECT_EQ(session.run(QStringLiteral("SELECT \"LAST_NAME\" FROM \"PILOTS\" ORDER BY 1"), {}).rows.size(), 2);
    expectNothingChanged();
}

TEST_P(ReportSandboxTest, OrdinaryTypedSqlRuns)
{
    for (const char* sql : kOrdinary)
        EXPECT_NO_THROW(run(QString::fromLatin1(sql))) << sql;
    // CURRENT_DATE must come back as a QDate value. Aliases are read back upper-case, TODAY rather
    // than Today.
    const auto today = run(QStringLiteral("SELECT CURRENT_DATE AS Today FROM PILOTS"));
    EXPECT_EQ(today->value(0, QStringLiteral("TODAY")).typeId(), QMetaType::QDate) << "a date, not the word";
    // The recursion stops once x reaches 3, so the sum is 1 + 2 + 3 = 6.
    const auto counted = run(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3) "
                                            "SELECT SUM(x) AS Total FROM n"));
    EXPECT_EQ(counted->value(0, QStringLiteral("TOTAL")).toInt(), 6);
}

TEST_P(ReportSandboxTest, AQueryPastItsTimeLimitEndsAndLeavesNothingRunning)
{
    // A one-second limit for the endless query below.
    setLimit("QueryTimeout", 1);
    QElapsedTimer clock;
    clock.start();
    try {
        // The recursive part has no WHERE, so this query never ends on its own; only the time
        // limit can stop it.
        run(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT COUNT(*) FROM n"));
        ADD_FAILURE() << "an endless query ended";
    } catch (const db::RuleError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("time limit"))) << e.message().toStdString();
    }
    // 30 seconds is far above the one-second limit, so this catches a limit that is ignored, not
    // one that is merely slow.
    EXPECT_LT(clock.elapsed(), 30000);
    if (postgres())
        EXPECT_EQ(othersRunning(), 0);
}

TEST_P(ReportSandboxTest, CancelEndsARunningQueryOnTheEngine)
{
    // Unlike the engine test, no serverRole is set here; only the readable tables are limited.
    db::ReadLimits limits;
    limits.readableTables = ReportSqlCheck::Shipped().readableTables();
    db::ReadOnlySession session(db(), limits);
    // The query runs on another thread so that this thread can cancel it while it is working.
    auto running = std::async(std::launch::async, [&] {
        return session.run(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT COUNT(*) FROM n"), {});
    });
    // Half a second gives the query time to start on the engine before the cancel arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QElapsedTimer clock;
    clock.start();
    session.cancel();
    try {
        // get rethrows the worker's exception. Its kind must be Cancelled, not a timeout.
        running.get();
        ADD_FAILURE() << "an endless query ended";
    } catch (const db::ReadError& e) {
        EXPECT_EQ(e.kind(), db::ReadError::Kind::Cancelled) << e.text().toStdString();
    }
    std::cout << "cancelled after " << clock.elapsed() << " ms\n";
    EXPECT_LT(clock.elapsed(), 30000) << "the cancel, not the time limit, ended it";
    if (postgres())
        EXPECT_EQ(othersRunning(), 0);

    // From the progress window's Abort, as a user stops a report.
    dialogs.cancelWorking();
    try {
        run(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT COUNT(*) FROM n"));
        ADD_FAILURE() << "an endless query ended";
    } catch (const db::RuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The query was cancelled."));
    }
}

TEST_P(ReportSandboxTest, RowsStopAtTheRowLimitAndTheReportSaysSo)
{
    setLimit("RowLimit", 2);
    bool truncated = false;
    // The endless CTE is cut off after 2 rows, and the truncated flag reports the cut.
    const auto rows = CustomQuery::ReadRows(
        *ops->adcOps(), {QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n"), {}}, &truncated);
    EXPECT_EQ(rows->size(), 2);
    EXPECT_TRUE(truncated);

    CustomTemplate t = CustomTemplate::Blank(QStringLiteral("Many"));
    // Two pilots listed twice make 4 rows, above the limit of 2. The runner must therefore show
    // one text that names the limit.
    t.query.sql = QStringLiteral("SELECT Last_Name FROM PILOTS UNION ALL SELECT Last_Name FROM PILOTS");
    ASSERT_TRUE(CustomReportRunner::Run(*ops->adcOps(), t, QDate(2026, 12, 14)));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QLatin1String("The report holds the first 2 rows only"))) << dialogs.texts().first().toStdString();
    if (postgres())
        EXPECT_EQ(othersRunning(), 0);
}

// Instantiates every test above once per engine.
WG_BOTH_BACKENDS(ReportSandboxTest);
