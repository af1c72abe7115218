#include "recordaudit.h"
#include "sharedrecords.h"

#include "dbstructure/aliasregistry.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "schema/tables.h"
#include "support/backends.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <iostream>
#include <random>

using namespace wg;
using namespace wg::test;

namespace {

// The data's programs killed (SIGKILL) at random moments of their work; after each kill the
// data opens, its structure is whole, and its records are consistent.
class KilledPrograms : public SharedRecordsTest {
protected:
    void SetUp() override
    {
        SharedRecordsTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        std::random_device seed;
        const unsigned s = seed();
        random.seed(s);
        RecordProperty("seed", std::to_string(s));
    }

    // What a workstation finds after a kill: the data opens, its structure is the structure
    // file's, and every flight is wholly closed or wholly open with the totals to match.
    void expectWholeData(const std::string& when)
    {
        std::unique_ptr<db::Connection> data;
        ASSERT_NO_THROW(data = open()) << when;
        EXPECT_TRUE(VerifyDatabaseStructure(kDataAlias, kStructureFile, false, data.get())) << when;
        const QStringList faults = AuditRecords(*data, reference);
        EXPECT_TRUE(faults.isEmpty()) << when << ": " << faults.join(QStringLiteral("; ")).toStdString();
    }

    // Runs the command to its end once, to learn how long a whole run takes.
    void timeWholeRun(const QStringList& args)
    {
        QElapsedTimer timer;
        timer.start();
        const ProgramRun::Result r = wgcli.run(args);
        EXPECT_EQ(r.status, 0) << r.errorText().toStdString();
        wholeRun = std::max(wholeRun, timer.elapsed());
    }

    // Starts the command and kills it at a random moment up to a little past the time a whole
    // run takes (a run that ends first makes that time longer); true when it was killed.
    // Returns once the killed program's session is gone, as another workstation would find.
    bool killPartWay(const QStringList& args, std::string* when)
    {
        std::uniform_int_distribution<qint64> moment(0, wholeRun * 5 / 4);
        const qint64 delay = moment(random);
        QElapsedTimer timer;
        const auto process = wgcli.start(args);
        timer.start();
        EXPECT_TRUE(process->waitForStarted());
        const bool finished = process->waitForFinished(int(delay));
        if (finished)
            wholeRun = std::max(wholeRun, timer.elapsed());
        else
            process->kill();
        process->waitForFinished();
        QElapsedTimer gone;
        gone.start();
        while (db::Connection::connectedUserCount(data()) > 0 && gone.elapsed() < 10000)
            QThread::msleep(20);
        *when = QStringLiteral("%1 killed after %2 ms").arg(args.join(QLatin1Char(' '))).arg(delay).toStdString();
        return !finished;
    }

    QStringList withData(const QStringList& args) const { return QStringList{QStringLiteral("--data"), data()} + args; }

    static void report(const char* what, int kills, int rounds)
    {
        std::cout << "[ figures  ] " << what << ": " << kills << " killed part-way of " << rounds << " runs\n";
    }

    std::mt19937 random;
    qint64 wholeRun = 0;
};

// Most runs are killed part-way; the floor leaves room for a slow first timing.
constexpr int kKilledShare = 4;

TEST_P(KilledPrograms, FlightClosesAndReopensLeaveEveryFlightWhole)
{
    const QStringList close = withData({QStringLiteral("close"), QStringLiteral("--all")});
    const QStringList reopen = withData({QStringLiteral("reopen"), QStringLiteral("--all")});
    timeWholeRun(close);
    timeWholeRun(reopen);
    const int rounds = RoundsFromEnvironment("WG_KILL_ROUNDS", 100);
    int kills = 0;
    QSet<int> closedCounts;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        std::string when;
        kills += killPartWay(round % 2 ? reopen : close, &when);
        expectWholeData(when);
        const QMap<QString, bool> flags = ClosedFlags(*open());
        closedCounts.insert(int(std::count(flags.cbegin(), flags.cend(), true)));
    }
    report("flight close and reopen", kills, rounds);
    EXPECT_GT(kills, rounds / kKilledShare);
    EXPECT_GE(closedCounts.size(), 3) << "kills came between the flights of a run, not only before or after";
}

TEST_P(KilledPrograms, RestoresLeaveTheOldDataOrTheNew)
{
    for (const char* flight : {"F1", "F2", "F3"})
        ASSERT_EQ(cli({QStringLiteral("close"), QString::fromLatin1(flight)}).status, 0);
    const QString archive = QDir(scratchFolder()).filePath(QStringLiteral("WG.WGM"));
    ASSERT_EQ(cli({QStringLiteral("backup"), archive}).status, 0);
    const QMap<QString, bool> backedUp = ClosedFlags(*open());
    ASSERT_EQ(cli({QStringLiteral("close"), QStringLiteral("--all")}).status, 0);
    const QMap<QString, bool> current = ClosedFlags(*open());

    // The location is restore's own argument.
    const QStringList restore{QStringLiteral("restore"), archive, QStringLiteral("--to"), data()};
    timeWholeRun(restore);
    ASSERT_EQ(ClosedFlags(*open()), backedUp);
    ASSERT_EQ(cli({QStringLiteral("close"), QStringLiteral("--all")}).status, 0);
    const int rounds = RoundsFromEnvironment("WG_KILL_ROUNDS", 100);
    int kills = 0;
    int restored = 0;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        std::string when;
        kills += killPartWay(restore, &when);
        expectWholeData(when);
        const QMap<QString, bool> flags = ClosedFlags(*open());
        EXPECT_TRUE(flags == backedUp || flags == current) << when;
        if (flags == backedUp) {
            ++restored;
            ASSERT_EQ(cli({QStringLiteral("close"), QStringLiteral("--all")}).status, 0);
        }
    }
    report("restore", kills, rounds);
    std::cout << "[ figures  ] restore: " << restored << " runs had replaced the data when killed or done\n";
    EXPECT_GT(kills, rounds / kKilledShare);
}

// The data manager's check rebuilds a table whose stored fields differ from the structure
// file and updates an older revision; killed anywhere, the next check finishes the work.
TEST_P(KilledPrograms, StructureRebuildsAndRevisionUpdatesFinishOnTheNextCheck)
{
    for (const char* flight : {"F1", "F2", "F5"})
        ASSERT_EQ(cli({QStringLiteral("close"), QString::fromLatin1(flight)}).status, 0);
    const auto spoil = [this] {
        const auto data = open();
        // A field stored one character short makes the logbook's table differ from the file.
        data->run(QStringLiteral("UPDATE \"WG_FIELDS\" SET \"FIELD_LENGTH\" = \"FIELD_LENGTH\" - 1 "
                                 "WHERE \"TABLE_NAME\" = 'PILOTLOG' AND \"FIELD_NAME\" = 'Acft_No'"));
        db::Table revision(data.get(), tbl::REV::TableName);
        revision.open();
        revision.first();
        revision.edit();
        revision.field(tbl::REV::DBVersion)->setValue(13);
        revision.post();
    };
    const QStringList check = withData({QStringLiteral("check")});
    spoil();
    QElapsedTimer timer;
    timer.start();
    const ProgramRun::Result whole = wgcli.run(check);
    wholeRun = timer.elapsed();
    ASSERT_EQ(whole.status, 0) << whole.errorText().toStdString();
    ASSERT_TRUE(whole.out.contains(QStringLiteral("--table structure needs updating"))) << whole.out.toStdString();
    ASSERT_TRUE(whole.out.contains(QStringLiteral("Updating from revision 13"))) << whole.out.toStdString();
    const int rounds = std::max(10, RoundsFromEnvironment("WG_KILL_ROUNDS", 100) / 5);
    int kills = 0;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        spoil();
        std::string when;
        kills += killPartWay(check, &when);
        {
            std::unique_ptr<db::Connection> data;
            ASSERT_NO_THROW(data = open()) << when;
            const QStringList faults = AuditRecords(*data, reference);
            EXPECT_TRUE(faults.isEmpty()) << when << ": " << faults.join(QStringLiteral("; ")).toStdString();
        }
        const ProgramRun::Result finished = wgcli.run(check);
        EXPECT_EQ(finished.status, 0) << when << ": " << finished.errorText().toStdString();
        expectWholeData(when + ", then checked");
        EXPECT_EQ(ReadDBRevision(*open(), data()), CurrentDBRevision) << when;
    }
    report("structure rebuild and revision update", kills, rounds);
    EXPECT_GT(kills, rounds / kKilledShare);
}

WG_BOTH_BACKENDS(KilledPrograms);

} // namespace
