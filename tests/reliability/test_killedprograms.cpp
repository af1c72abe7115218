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

    // How long the command takes when left alone, in milliseconds.
    qint64 timeOf(const QStringList& args)
    {
        QElapsedTimer timer;
        timer.start();
        const ProgramRun::Result r = cli(args);
        EXPECT_EQ(r.status, 0) << r.errorText().toStdString();
        return timer.elapsed();
    }

    // Starts the command and kills it at a random moment up to a little past the time a whole
    // run takes; true when it was killed, false when it had finished first.
    bool killPartWay(const QStringList& args, qint64 wholeRun, std::string* when)
    {
        std::uniform_int_distribution<qint64> moment(0, wholeRun * 5 / 4);
        const qint64 delay = moment(random);
        const auto process = wgcli.start(QStringList{QStringLiteral("--data"), data()} + args);
        EXPECT_TRUE(process->waitForStarted());
        const bool finished = process->waitForFinished(int(delay));
        if (!finished) {
            process->kill();
            process->waitForFinished();
        }
        *when = QStringLiteral("%1 killed after %2 ms").arg(args.join(QLatin1Char(' '))).arg(delay).toStdString();
        return !finished;
    }

    static void report(const char* what, int kills, int rounds)
    {
        std::cout << "[ figures  ] " << what << ": " << kills << " killed part-way of " << rounds << " runs\n";
    }

    std::mt19937 random;
};

TEST_P(KilledPrograms, FlightClosesAndReopensLeaveEveryFlightWhole)
{
    const QStringList close{QStringLiteral("close"), QStringLiteral("--all")};
    const QStringList reopen{QStringLiteral("reopen"), QStringLiteral("--all")};
    const qint64 wholeRun = std::max(timeOf(close), timeOf(reopen));
    const int rounds = RoundsFromEnvironment("WG_KILL_ROUNDS", 100);
    int kills = 0;
    QSet<int> closedCounts;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        std::string when;
        kills += killPartWay(round % 2 ? reopen : close, wholeRun, &when);
        expectWholeData(when);
        const QMap<QString, bool> flags = ClosedFlags(*open());
        closedCounts.insert(int(std::count(flags.cbegin(), flags.cend(), true)));
    }
    report("flight close and reopen", kills, rounds);
    EXPECT_GT(kills, rounds / 2);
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

    const QStringList restore{QStringLiteral("restore"), archive, QStringLiteral("--to"), data()};
    const qint64 wholeRun = timeOf(restore);
    ASSERT_EQ(ClosedFlags(*open()), backedUp);
    ASSERT_EQ(cli({QStringLiteral("close"), QStringLiteral("--all")}).status, 0);
    const int rounds = RoundsFromEnvironment("WG_KILL_ROUNDS", 100);
    int kills = 0;
    int restored = 0;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        std::string when;
        // Restore is run by wgcli without --data: the location is its argument.
        std::uniform_int_distribution<qint64> moment(0, wholeRun * 5 / 4);
        const qint64 delay = moment(random);
        const auto process = wgcli.start(restore);
        ASSERT_TRUE(process->waitForStarted());
        if (!process->waitForFinished(int(delay))) {
            process->kill();
            process->waitForFinished();
            ++kills;
        }
        when = QStringLiteral("restore killed after %1 ms").arg(delay).toStdString();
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
    EXPECT_GT(kills, rounds / 2);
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
    const QStringList check{QStringLiteral("check")};
    spoil();
    QElapsedTimer timer;
    timer.start();
    const ProgramRun::Result whole = cli(check);
    const qint64 wholeRun = timer.elapsed();
    ASSERT_EQ(whole.status, 0) << whole.errorText().toStdString();
    ASSERT_TRUE(whole.out.contains(QStringLiteral("--table structure needs updating"))) << whole.out.toStdString();
    ASSERT_TRUE(whole.out.contains(QStringLiteral("Updating from revision 13"))) << whole.out.toStdString();
    const int rounds = std::max(10, RoundsFromEnvironment("WG_KILL_ROUNDS", 100) / 5);
    int kills = 0;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        spoil();
        std::string when;
        kills += killPartWay(check, wholeRun, &when);
        {
            std::unique_ptr<db::Connection> data;
            ASSERT_NO_THROW(data = open()) << when;
            const QStringList faults = AuditRecords(*data, reference);
            EXPECT_TRUE(faults.isEmpty()) << when << ": " << faults.join(QStringLiteral("; ")).toStdString();
        }
        const ProgramRun::Result finished = cli(check);
        EXPECT_EQ(finished.status, 0) << when << ": " << finished.errorText().toStdString();
        expectWholeData(when + ", then checked");
        EXPECT_EQ(ReadDBRevision(*open(), data()), CurrentDBRevision) << when;
    }
    report("structure rebuild and revision update", kills, rounds);
    EXPECT_GT(kills, rounds / 2);
}

WG_BOTH_BACKENDS(KilledPrograms);

} // namespace
