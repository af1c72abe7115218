/*
 * Opens two connections to one database, each with its own FLIGHT table over the single seeded
 * row, so one side can lock the record the other tries to edit or delete. The cases check how long
 * EditWithRetry and DeleteWithRetry wait, when they show the lock message, and how the stamp
 * routines SetModifiedBy and UpdateCurSync write their fields. Sleeper and clock overrides replace
 * real waits and the current time, and TearDown resets them.
 */
#include "datacore/lockretry.h"
#include "datacore/stamps.h"
#include "platform/db/table.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/clock.h"
#include "support/backends.h"
#include "support/sampletables.h"

#include <QElapsedTimer>
#include <QTimeZone>

using namespace wg;
using namespace wg::db;

namespace {

// The message shown once the retries run out on a lock.
const QString kLockedMessage = QStringLiteral("Record is locked by another user. Try again later.");

class LockRetry : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Builds nothing more when the backend was skipped or the base setup failed.
        if (IsSkipped() || HasFailure())
            return;
        test::createFlightTables(db());
        test::insertRow(db(), QStringLiteral("FLIGHT"), {{QStringLiteral("Log_No"), QStringLiteral("1")}});
        m_other = connectAgain();
        mine = std::make_unique<Table>(&db(), QStringLiteral("FLIGHT"));
        theirs = std::make_unique<Table>(m_other.get(), QStringLiteral("FLIGHT"));
        mine->open();
        theirs->open();
    }
    void TearDown() override
    {
        // The tables are released before m_other, since theirs runs on that connection.
        mine.reset();
        theirs.reset();
        m_other.reset();
        os::Clock::reset();
        BackendTest::TearDown();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<Connection> m_other;
    std::unique_ptr<Table> mine;
    std::unique_ptr<Table> theirs;
};

TEST_P(LockRetry, LockedRecordWaitsAboutTwoSecondsThenSaysSo)
{
    theirs->edit();
    QElapsedTimer timer;
    timer.start();
    // Two attempts sleep 1000 ms each, about 2000 ms in all, which the bounds below allow for
    // timing slack.
    EXPECT_FALSE(EditWithRetry(*mine, 2, true));
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, 1900);
    EXPECT_LT(waited, 5000);
    EXPECT_EQ(mine->state(), Table::State::Browse);
    EXPECT_EQ(dialogs.texts(), QStringList{kLockedMessage});
    EXPECT_FALSE(dialogs.busy()) << "the hourglass is gone again";

    theirs->post();
    // Once the other side posts, the first attempt succeeds and no further message appears.
    EXPECT_TRUE(EditWithRetry(*mine, 2, true));
    EXPECT_EQ(mine->state(), Table::State::Edit);
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_P(LockRetry, RetriesAsOftenAsAskedAndOnlyForLocks)
{
    int sleeps = 0;
    os::Clock::setSleeper([&sleeps](int ms) {
        EXPECT_EQ(ms, 1000);
        ++sleeps;
    });
    theirs->edit();
    struct Case {
        int attempts;
        int expectedSleeps;
    };
    // Each failed attempt sleeps 1000 ms, with at least one wait: 0 and 1 attempts both sleep
    // once, and 3 attempts sleep three times.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        sleeps = 0;
        EXPECT_FALSE(EditWithRetry(*mine, c.attempts, false));
        EXPECT_EQ(sleeps, c.expectedSleeps) << c.attempts;
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "no message when not asked";

    // Freed between two attempts: the second one succeeds.
    sleeps = 0;
    // The sleeper frees the lock during the first wait, so the second attempt deletes the only
    // row.
    os::Clock::setSleeper([this, &sleeps](int) {
        if (++sleeps == 1)
            theirs->cancel();
    });
    EXPECT_TRUE(DeleteWithRetry(*mine, 2, true));
    EXPECT_EQ(sleeps, 1);
    EXPECT_TRUE(mine->isEmpty());

    // Any other error passes at once, without waiting.
    sleeps = 0;
    // With the single row deleted, editing fails with an error other than a lock, which is
    // rethrown.
    EXPECT_THROW(EditWithRetry(*mine, 2, true), DbError);
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(dialogs.busy());
}

TEST_P(LockRetry, StampsAndChangeMarker)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(14, 5, 9), Qt::UTC);
    os::Clock::setUtcNow([now] { return now; });
    mine->edit();
    // An empty name stamps "(unknown)", and a padded name is stored trimmed.
    SetModifiedBy(*mine, QString());
    mine->post();
    EXPECT_EQ(mine->field(QStringLiteral("ModifiedBy"))->asString(), QStringLiteral("(unknown)"));
    EXPECT_EQ(mine->field(QStringLiteral("Modified"))->asDateTime(), now);
    mine->edit();
    SetModifiedBy(*mine, QStringLiteral("  JSMITH "));
    mine->post();
    EXPECT_EQ(mine->field(QStringLiteral("ModifiedBy"))->asString(), QStringLiteral("JSMITH"));

    schema::createTable(db(), QStringLiteral("CURSYNC"), parseFieldList(QStringLiteral("Last_PilotLog_Update,TIMESTAMP,8,0;")));
    Table sync(&db(), QStringLiteral("CurSync.adt"));
    sync.open();
    UpdateCurSync(sync);
    os::Clock::setUtcNow([now] { return now.addSecs(60); });
    // The second call moves the stamp on the existing row instead of adding another.
    UpdateCurSync(sync);
    EXPECT_EQ(sync.recordCount(), 1);
    EXPECT_EQ(sync.field(QStringLiteral("Last_PilotLog_Update"))->asDateTime(), now.addSecs(60));

    // Locked elsewhere: the stamp moves all the same, without a message. A stamp left alone would
    // leave other workstations showing currency from before the change.
    os::Clock::setSleeper([](int) {});
    // The other connection holds the sync row in edit; the no-op sleeper keeps the retries from
    // waiting real seconds.
    Table elsewhere(m_other.get(), QStringLiteral("CURSYNC"));
    elsewhere.open();
    elsewhere.edit();
    os::Clock::setUtcNow([now] { return now.addSecs(120); });
    UpdateCurSync(sync);
    EXPECT_EQ(sync.field(QStringLiteral("Last_PilotLog_Update"))->asDateTime(), now.addSecs(120));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    elsewhere.cancel();
    // The locked case added no second row.
    EXPECT_EQ(sync.recordCount(), 1);
}

WG_BOTH_BACKENDS(LockRetry);

} // namespace
