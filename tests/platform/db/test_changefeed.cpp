#include "platform/db/changefeed.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "support/backends.h"
#include "support/sampletables.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::db;

namespace {

// Another connection of the location learns which tables a write changed once it commits.
class ChangeFeedTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        test::createFlightTables(db());
        watcher = connectAgain();
        feed = std::make_unique<ChangeFeed>(*watcher);
        told = std::make_unique<QSignalSpy>(feed.get(), &ChangeFeed::tablesChanged);
    }
    void TearDown() override
    {
        told.reset();
        feed.reset();
        watcher.reset();
        BackendTest::TearDown();
    }

    // The tables told within the time a window has to show them (2 s), in one set.
    QSet<QString> toldWithin(int ms = 2000)
    {
        QSet<QString> tables;
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            feed->look();
            for (const QList<QVariant>& signal : std::as_const(*told))
                tables += signal.at(0).value<QSet<QString>>();
            told->clear();
            if (!tables.isEmpty())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100); // anything else of the same commit
            if (!tables.isEmpty())
                break;
        }
        return tables;
    }

    void addFlight(Connection& c, const QString& number)
    {
        Table flights(&c, QStringLiteral("FLIGHT"));
        flights.open();
        flights.append();
        flights.field(QStringLiteral("Log_No"))->setValue(number);
        flights.post();
    }

    std::unique_ptr<Connection> watcher;
    std::unique_ptr<ChangeFeed> feed;
    std::unique_ptr<QSignalSpy> told;
};

TEST_P(ChangeFeedTest, ACommittedWriteNamesItsTablesToTheOthersOnly)
{
    // Outside a transaction, at once.
    addFlight(db(), QStringLiteral("1"));
    EXPECT_EQ(toldWithin(), QSet<QString>{QStringLiteral("FLIGHT")});

    // Inside one, at its commit only, with every table it wrote.
    db().beginTransaction();
    addFlight(db(), QStringLiteral("2"));
    test::insertRow(db(), QStringLiteral("FLTLEG"), {{QStringLiteral("Log_No"), QStringLiteral("2")}});
    db().noteWrite(QStringLiteral("FLTLEG"));
    EXPECT_TRUE(toldWithin(700).isEmpty()) << "told before the commit";
    db().commit();
    EXPECT_EQ(toldWithin(), (QSet<QString>{QStringLiteral("FLIGHT"), QStringLiteral("FLTLEG")}));

    // A rolled-back write is nobody's news, and a connection's own writes are not told to it.
    db().beginTransaction();
    addFlight(db(), QStringLiteral("3"));
    db().rollback();
    addFlight(*watcher, QStringLiteral("4"));
    EXPECT_TRUE(toldWithin(1200).isEmpty());
}

// A commit whose announcement fails stores nothing and leaves no transaction open behind it.
TEST_P(ChangeFeedTest, AWriteWhoseAnnouncementFailsIsRolledBack)
{
    if (GetParam() != test::TestBackend::SQLite)
        GTEST_SKIP() << "a server's notification does not fail";
    db().run(QStringLiteral("DROP TABLE \"WG_CHANGES\""));
    db().beginTransaction();
    addFlight(db(), QStringLiteral("5"));
    EXPECT_THROW(db().commit(), DbError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(watcher->scalar(QStringLiteral("SELECT COUNT(*) FROM \"FLIGHT\"")).toInt(), 0);
    addFlight(*watcher, QStringLiteral("6")); // the folder is not left locked for writing
    EXPECT_EQ(watcher->scalar(QStringLiteral("SELECT COUNT(*) FROM \"FLIGHT\"")).toInt(), 1);
}

WG_BOTH_BACKENDS(ChangeFeedTest);

} // namespace
