/*
 * Starts two or four wgcli runs on the same data at once and checks what the overlapping runs
 * leave behind. together() starts every process before it waits on any, so the runs overlap. Each
 * test repeats its race for the fixture's rounds (WG_RACE_ROUNDS, default 20), then counts stored
 * records with countWhere() or reads them directly. file() writes the CSV input that imports read,
 * and legsOf() builds leg rows for one flight. Refused runs are tallied and printed as figures.
 * Only the plain logbook import and the four closes also expect every run to succeed.
 */
#include "sharedrecords.h"

#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <QFile>
#include <iostream>

using namespace wg;
using namespace wg::test;

namespace {

// Two wgcli runs started together, as two workstations send them; each race is run many times
// and counted, and nothing it leaves may be stranded, disagree or be stored twice.
class Races : public SharedRecordsTest {
protected:
    // A file of the scratch folder with the text, for a run that reads it.
    QString file(const QString& name, const QByteArray& text)
    {
        // Truncate makes a name written again, as legs.csv is each round, hold only the new text
        // and no tail of an earlier one.
        const QString path = QDir(scratchFolder()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    // The runs started at once, each waited for.
    std::vector<ProgramRun::Result> together(const std::vector<QStringList>& runs)
    {
        // The first loop starts every process and only the second loop waits, which is what makes
        // the runs overlap; waiting inside the first loop would run them one after another.
        // Results come back in the order of runs, so results[0] belongs to the first command.
        std::vector<std::unique_ptr<QProcess>> started;
        for (const QStringList& args : runs)
            started.push_back(wgcli.start(QStringList{QStringLiteral("--data"), data()} + args));
        std::vector<ProgramRun::Result> results;
        for (auto& process : started)
            results.push_back(ProgramRun::finish(*process));
        return results;
    }

    // Opens its own connection, so the count sees what the finished runs committed, and counts the
    // records whose field equals the value.
    int countWhere(QLatin1StringView table, QLatin1StringView field, const QString& value)
    {
        const auto connection = open();
        db::Table t(connection.get(), table);
        t.setFilter(db::filterEquals(field, value));
        t.setFiltered(true);
        t.open();
        return t.recordCount();
    }

    // Rows of one flight's legs under a header line; legsOf("F5", 3) gives three identical rows
    // for F5 on 2024-04-20 with pilot P1, each of 0.5 hours and one landing and cycle.
    static QByteArray legsOf(const QByteArray& flightNo, int count)
    {
        QByteArray csv = "Log_No,Dep_Date,Captain,Flit_Time,Block_Time,AF_Hrs,AF_Ldgs,E1_Hrs,E1_Cycles\n";
        for (int l = 0; l < count; ++l)
            csv += flightNo + ",2024-04-20,P1,0.5,0.5,0.5,1,0.5,1\n";
        return csv;
    }

    const int rounds = RoundsFromEnvironment("WG_RACE_ROUNDS", 20);
};

TEST_P(Races, PlainImportsOfLogbookRowsAtOnceAreAllKept)
{
    // 25 rows in each of two files makes every round add 50 logbook rows, so 20 rounds must add
    // 1000.
    QByteArray rows = "Pilot_No,Dep_Date,Day_Hrs\n";
    for (int r = 0; r < 25; ++r)
        rows += "P1,2024-05-01,1.0\n";
    const QString first = file(QStringLiteral("a.csv"), rows);
    const QString second = file(QStringLiteral("b.csv"), rows);
    // Counting first lets the expected total ignore whatever logbook rows the shared records
    // already hold.
    const int before = open()->scalar(QStringLiteral("SELECT COUNT(*) FROM \"PILOTLOG\"")).toInt();
    int refused = 0;
    for (int round = 0; round < rounds; ++round)
        for (const ProgramRun::Result& r : together({{QStringLiteral("import"), QStringLiteral("PILOTLOG"), first},
                                                      {QStringLiteral("import"), QStringLiteral("PILOTLOG"), second}})) {
            refused += r.status != 0;
            EXPECT_EQ(r.status, 0) << r.errorText().toStdString();
        }
    // An exact total: a refused import falls short and a doubled one overshoots.
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT COUNT(*) FROM \"PILOTLOG\"")).toInt(), before + rounds * 50);
    std::cout << "[ figures  ] " << rounds << " pairs of logbook imports at once: " << refused << " refused\n";
}

TEST_P(Races, ClosesOfFlightsOfOneAircraftAtOnceAreNeitherRefusedNorWrong)
{
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        // F1, F3 on A1 and F2, F4 on A2; every flight open again between rounds.
        for (const ProgramRun::Result& r : together({{QStringLiteral("close"), QStringLiteral("F1")},
                                                      {QStringLiteral("close"), QStringLiteral("F3")},
                                                      {QStringLiteral("close"), QStringLiteral("F2")},
                                                      {QStringLiteral("close"), QStringLiteral("F4")}})) {
            refused += r.status != 0;
            EXPECT_EQ(r.status, 0) << r.errorText().toStdString();
        }
        // The audit runs after every round, so a wrong total is tied to the round that made it.
        const auto connection = open();
        const QStringList faults = AuditRecords(*connection, reference);
        ASSERT_TRUE(faults.isEmpty()) << "round " << round << ": " << faults.join(QStringLiteral("; ")).toStdString();
        // Reopening every flight lets the next round race four closes of open flights again.
        ASSERT_EQ(cli({QStringLiteral("reopen"), QStringLiteral("--all")}).status, 0);
    }
    std::cout << "[ figures  ] " << rounds << " rounds of four closes at once, two aircraft: " << refused << " refused\n";
}

TEST_P(Races, LegsImportedWhileTheFlightClosesArePostedOrRefused)
{
    int posted = 0, refusedImports = 0, refusedCloses = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString legs = file(QStringLiteral("legs.csv"), legsOf("F5", 3));
        // Either the import's three legs are all there afterwards or none are; a partial import
        // shows up as a count in between.
        const int legsBefore = countWhere(tbl::FLTLEG::TableName, tbl::FLTLEG::Log_No, QStringLiteral("F5"));
        const auto results = together({{QStringLiteral("import"), QStringLiteral("FLTLEG"), legs, QStringLiteral("--rules")},
                                       {QStringLiteral("close"), QStringLiteral("F5")}});
        refusedImports += results[0].status != 0;
        refusedCloses += results[1].status != 0;
        const int legsAfter = countWhere(tbl::FLTLEG::TableName, tbl::FLTLEG::Log_No, QStringLiteral("F5"));
        EXPECT_TRUE(legsAfter == legsBefore || legsAfter == legsBefore + 3) << "an import is all or nothing";
        // F5's airframe postings must equal its legs when it ended closed and be zero when it
        // stayed open. For example, a close that ran before the import landed posts none of the
        // new legs, and the import must then have been refused or left unposted.
        const bool closed = ClosedFlags(*open()).value(QStringLiteral("F5"));
        const int airframe = countWhere(tbl::ACFTLOG::TableName, tbl::ACFTLOG::FltLog_No, QStringLiteral("F5"));
        ASSERT_EQ(airframe, closed ? legsAfter : 0) << "round " << round << ": the closed flight's legs are its postings";
        posted += closed;
        // Reopening returns F5 to open, so the next round races a close again, and the airframe
        // count of an open flight is checked as zero.
        if (closed)
            ASSERT_EQ(cli({QStringLiteral("reopen"), QStringLiteral("F5")}).status, 0);
    }
    std::cout << "[ figures  ] " << rounds << " leg imports racing a close: " << posted << " closes, " << refusedCloses
              << " closes and " << refusedImports << " imports refused\n";
}

TEST_P(Races, LegImportsIntoOneFlightAtOnceNumberEveryLegOnce)
{
    // Both runs import the same three legs into F6.
    const QString legs = file(QStringLiteral("legs.csv"), legsOf("F6", 3));
    int refused = 0;
    for (int round = 0; round < rounds; ++round)
        for (const ProgramRun::Result& r : together({{QStringLiteral("import"), QStringLiteral("FLTLEG"), legs, QStringLiteral("--rules")},
                                                      {QStringLiteral("import"), QStringLiteral("FLTLEG"), legs, QStringLiteral("--rules")}}))
            refused += r.status != 0;
    const auto connection = open();
    db::Table t(connection.get(), tbl::FLTLEG::TableName);
    t.setFilter(db::filterEquals(tbl::FLTLEG::Log_No, QStringLiteral("F6")));
    t.setFiltered(true);
    t.open();
    QList<int> numbers;
    for (t.first(); !t.eof(); t.next())
        numbers << t.field(tbl::FLTLEG::Leg)->asInteger();
    // Sorted leg numbers must run 1, 2, 3 … with no gaps, which catches two imports taking the
    // same number.
    std::sort(numbers.begin(), numbers.end());
    QList<int> expected;
    for (int n = 1; n <= numbers.size(); ++n)
        expected << n;
    EXPECT_EQ(numbers, expected) << "no leg number twice, none left out";
    // The formula takes F6 to start with two legs, and each accepted import adds three. With 20
    // rounds and none refused, that is 2 + 40 × 3 = 122 legs.
    EXPECT_EQ(numbers.size(), 2 + (2 * rounds - refused) * 3);
    std::cout << "[ figures  ] " << rounds << " pairs of leg imports into one flight: " << refused << " refused\n";
}

WG_BOTH_BACKENDS(Races);

} // namespace
