/*
 * Tests the launch helpers: reading quote files of fixed-size records, matching typed airport
 * identifiers, stepping calendar months and years, splitting route text, and preparing launch
 * legs, flight numbers, aircraft status and routes in the database. The QuoteFile, calendar and
 * route text tests need no database. LaunchRecords builds on the FlightGroup fixture and runs on
 * both backends. Quote files are written into a temporary folder with QuoteRecord and WriteFile,
 * and a seeded fuzz run checks that reading never lists more than the whole records and never
 * fails.
 */
#include "flightfixture.h"
#include "quotefiles.h"

#include "aircraft/aircraftstatus.h"
#include "flights/launchrules.h"
#include "flights/quotefile.h"
#include "flights/routerules.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace wg;
using namespace wg::db;
using wg::test::QuoteRecord;
using wg::test::WriteFile;

namespace {

TEST(QuoteFile, TitlesSortedAndTheRouteUpToTheFirstEmptyIdentifier)
{
    QTemporaryDir dir;
    // Record 0's title has leading blanks, and record 1 has an empty second airport.
    const QString path = WriteFile(dir.path(), QuoteRecord("  Zephyr charter", {"KDEN", "ASE", "KDEN"})
                                            + QuoteRecord("Aspen ski trip", {"KBJC", "", "KASE"})
                                            + QByteArray(100, 'x')); // a short record ends the list
    const QuoteFile quotes(path);
    ASSERT_TRUE(quotes.readable());
    const QList<QuoteTitle> titles = quotes.titles();
    ASSERT_EQ(titles.size(), 2);
    // Titles are sorted by text, not by record, so the Aspen record, number 1, comes first; the
    // Zephyr title is trimmed of its leading blanks.
    EXPECT_EQ(titles[0].title, QStringLiteral("Aspen ski trip"));
    EXPECT_EQ(titles[0].record, 1);
    EXPECT_EQ(titles[1].title, QStringLiteral("Zephyr charter"));
    EXPECT_EQ(quotes.airports(0), (QStringList{"KDEN", "ASE", "KDEN"}));
    // Record 1 stops at its empty second airport, so the KASE after it is dropped.
    EXPECT_EQ(quotes.airports(1), QStringList{"KBJC"});
    EXPECT_TRUE(quotes.airports(2).isEmpty()) << "the short record is not read";
    // A negative index is out of range just like one past the last whole record, and a missing
    // file reads as not readable.
    EXPECT_TRUE(quotes.airports(-1).isEmpty());
    EXPECT_FALSE(QuoteFile(dir.filePath(QStringLiteral("missing.eqf"))).readable());
}

// Truncated and random files: whatever is listed comes from whole records, and nothing fails.
TEST(QuoteFile, TruncatedAndRandomFilesListOnlyWholeRecords)
{
    QTemporaryDir dir;
    // A fixed seed makes all 3000 runs repeat exactly.
    QRandomGenerator random(20261213);
    const QByteArray good = QuoteRecord("Good", {"KDEN", "KASE"}) + QuoteRecord("Also good", {"KASE", "KDEN"});
    for (int run = 0; run < 3000; ++run) {
        QByteArray bytes;
        // Even runs cut the two good records at a random length, from nothing to the whole; odd
        // runs fill 0 to just under three records' worth of random bytes.
        if (run % 2 == 0) {
            bytes = good.left(random.bounded(good.size() + 1));
        } else {
            bytes.resize(random.bounded(3 * QuoteFile::kRecordSize));
            for (char& byte : bytes)
                byte = static_cast<char>(random.bounded(256));
        }
        const QuoteFile quotes(WriteFile(dir.path(), bytes));
        const QList<QuoteTitle> titles = quotes.titles();
        // The title count is the number of whole records, so 2.5 records of bytes list two titles;
        // random whole records are listed too, but never a partial one.
        ASSERT_EQ(titles.size(), bytes.size() / QuoteFile::kRecordSize) << "run " << run;
        for (const QuoteTitle& title : titles) {
            ASSERT_LE(title.title.size(), QuoteFile::kTitleSize);
            const QStringList airports = quotes.airports(title.record);
            ASSERT_LE(airports.size(), QuoteFile::kRouteAirports);
            for (const QString& id : airports)
                ASSERT_TRUE(!id.isEmpty() && id.size() <= QuoteFile::kAirportSize) << "run " << run;
        }
        // The index equal to the title count lies past the last whole record.
        ASSERT_TRUE(quotes.airports(int(titles.size())).isEmpty());
    }
}

// A typed identifier matches as is, upper-cased (den finds KDEN), or with one letter in front (MUN
// finds MMUN, HNL finds PHNL); no match and an empty entry both give an empty string.
TEST(QuoteFile, AnIdentifierMatchesWithARegionLetterInFront)
{
    const QStringList list{"KDEN", "MMUN", "PHNL", "ASE"};
    // The matcher learns which identifiers exist only through this callback.
    const auto listed = [&list](const QString& id) { return list.contains(id); };
    const std::pair<const char*, const char*> cases[] = {
        {"KDEN", "KDEN"}, {"den", "KDEN"}, {"ASE", "ASE"}, {"MUN", "MMUN"}, {"HNL", "PHNL"}, {"XYZ", ""}, {"", ""}};
    for (const auto& [typed, found] : cases)
        EXPECT_EQ(MatchQuoteAirport(QString::fromLatin1(typed), listed), QString::fromLatin1(found)) << typed;
}

// A month step forward lands on the 1st and a step back on the month's last day: 31 January + 1
// gives 1 February, 31 March - 1 gives 29 February of leap 2024, and 5 January - 1 gives 31
// December 2023. A year step keeps the day unless it does not exist, so 29 February 2024 + 1 gives
// 28 February 2025.
TEST(LaunchCalendar, TheSpinnersStepMonthsAndYears)
{
    const std::tuple<QDate, int, QDate> months[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 1)},   {QDate(2024, 12, 10), 1, QDate(2025, 1, 1)},
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)}, {QDate(2024, 1, 5), -1, QDate(2023, 12, 31)}};
    for (const auto& [from, sign, to] : months)
        EXPECT_EQ(StepMonth(from, sign), to) << from.toString(Qt::ISODate).toStdString() << " " << sign;
    EXPECT_EQ(StepYear(QDate(2024, 2, 29), 1), QDate(2025, 2, 28));
    EXPECT_EQ(StepYear(QDate(2024, 7, 4), -1), QDate(2023, 7, 4));
}

// Blanks and commas both separate, runs of them and trailing commas add no empty identifiers, and
// double quotes keep "A B" whole with its blank.
TEST(RouteText, CommasAndBlanksSeparateAndQuotesKeepAnIdentifierWhole)
{
    EXPECT_EQ(RouteAirports(QStringLiteral("KDEN,KASE,KDEN")), (QStringList{"KDEN", "KASE", "KDEN"}));
    EXPECT_EQ(RouteAirports(QStringLiteral(" KDEN  KASE,\"A B\",,")), (QStringList{"KDEN", "KASE", "A B"}));
    EXPECT_TRUE(RouteAirports(QString()).isEmpty());
}

class LaunchRecords : public test::FlightGroup {};

// Each preparation replaces the contents of tblNewLog with one leg per adjacent pair of airports,
// numbered from 1, each carrying the given date and Hobbs start. Three airports therefore make two
// legs, and one airport makes none. UpdateLaunchLegs then changes the date and aircraft of the
// existing legs but keeps fields it is not given, such as FO.
TEST_P(LaunchRecords, ARouteBecomesOneLegPerPairOfAirports)
{
    Table& launch = ops->table(QStringLiteral("tblNewLog"));
    launch.open();
    PrepareLaunchLegs(*ops, {"KDEN", "KASE"}, {QStringLiteral("A1"), 100.0}, QDate(2024, 5, 2));
    PrepareLaunchLegs(*ops, {"KDEN", "KASE", "KDEN"}, {QStringLiteral("A1"), 120.5}, QDate(2024, 5, 3));
    ASSERT_EQ(launch.recordCount(), 2) << "a second preparation replaces the first";
    QStringList legs;
    for (launch.first(); !launch.eof(); launch.next()) {
        legs << QStringLiteral("%1 %2-%3").arg(launch.field(QStringLiteral("Leg"))->asInteger())
                    .arg(launch.field(QStringLiteral("From"))->asString(), launch.field(QStringLiteral("To"))->asString());
        EXPECT_EQ(launch.field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 5, 3));
        EXPECT_DOUBLE_EQ(launch.field(QStringLiteral("Hobbs_Start"))->asFloat(), 120.5);
    }
    EXPECT_EQ(legs, (QStringList{"1 KDEN-KASE", "2 KASE-KDEN"}));
    launch.first();
    launch.edit();
    launch.field(QStringLiteral("FO"))->setValue(QStringLiteral("P1"));
    launch.post();
    UpdateLaunchLegs(*ops, {QStringLiteral("A2"), 7.0}, QDate(2024, 5, 9));
    launch.first();
    EXPECT_EQ(launch.field(QStringLiteral("FO"))->asString(), QStringLiteral("P1")) << "a new date keeps the crew";
    EXPECT_EQ(launch.field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 5, 9));
    EXPECT_EQ(launch.field(QStringLiteral("Acft_No"))->asString(), QStringLiteral("A2"));
    PrepareLaunchLegs(*ops, {"KDEN"}, {QStringLiteral("A1"), 0.0}, QDate(2024, 5, 3));
    EXPECT_TRUE(launch.isEmpty()) << "one airport is no leg";
    launch.close();
}

// Only numeric flight numbers count: with no flights, or only "ABC", the next is 1. With 99, 100
// and 7 the next is 101, because 100 is the highest by value even though "99" sorts after "100" as
// text.
TEST_P(LaunchRecords, TheNextFlightNumberFollowsTheHighestNumber)
{
    EXPECT_EQ(NextFlightNumber(db()), QStringLiteral("1"));
    addFlight(QStringLiteral("ABC"));
    EXPECT_EQ(NextFlightNumber(db()), QStringLiteral("1")) << "a lettered number starts again at 1";
    addFlight(QStringLiteral("99"));
    addFlight(QStringLiteral("100"));
    addFlight(QStringLiteral("7"));
    EXPECT_EQ(NextFlightNumber(db()), QStringLiteral("101")) << "by value, not by text";
    // FlightNumberTaken checks the exact number against existing flights.
    EXPECT_TRUE(FlightNumberTaken(db(), QStringLiteral("100")));
    EXPECT_FALSE(FlightNumberTaken(db(), QStringLiteral("101")));
}

TEST_P(LaunchRecords, AnAircraftsNearestInspectionAndOpenSquawks)
{
    addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A2")}});
    const QDate today(2024, 5, 1);
    const std::tuple<const char*, QVariant, QVariant, QVariant> items[] = {
        {"A2", today.addDays(-3), QVariant(), QVariant()},
        {"A2", today.addDays(40), 12.5, 300},
        {"A2", QVariant(), 80.0, 150},
        {"A1", today.addDays(10), QVariant(), QVariant()}};
    // Inspection IDs run from 11 to 14.
    int system = 10;
    for (const auto& [acft, due, hours, cycles] : items)
        addRow("ACFTINSP", {{QStringLiteral("Inspection_ID"), QString::number(++system)}, {QStringLiteral("Acft_No"), QString::fromLatin1(acft)},
                            {QStringLiteral("Insp_Due_Date"), due}, {QStringLiteral("Hrs_Rem"), hours},
                            {QStringLiteral("Cyc_Rem"), cycles}});
    addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S1")}, {QStringLiteral("Acft_No"), QStringLiteral("A2")}});
    addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S2")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                      {QStringLiteral("Date_Corrected"), today}});

    const QHash<QString, AircraftStatus> status = ReadAircraftStatus(db(), today);
    const AircraftStatus a2 = status.value(QStringLiteral("A2"));
    EXPECT_EQ(a2.daysRemaining, 0) << "an overdue inspection counts as 0 days";
    EXPECT_EQ(a2.hoursRemaining, 12.5);
    EXPECT_EQ(a2.cyclesRemaining, 150);
    EXPECT_TRUE(a2.openSquawks);
    const AircraftStatus a1 = status.value(QStringLiteral("A1"));
    EXPECT_EQ(a1.daysRemaining, 10);
    EXPECT_FALSE(a1.openSquawks) << "a corrected squawk is closed";
    EXPECT_EQ(VorCheckDue(QDate(2024, 4, 1)), QDate(2024, 5, 1));
    EXPECT_FALSE(VorCheckDue(QDate()).isValid());
}

// tblRoutesInsert trims and upper-cases the ID. A blank ID inserts nothing and starts no edit, a
// new ID appends a row with Entry_No filled in, and an ID already stored reports Exists without
// adding a row. An edit that changes the ID to one in use is refused at post with SilentAbort
// after the message; the edit is cancelled, and R2 stays stored unchanged.
TEST_P(LaunchRecords, RoutesAreCreatedByTheirIdOnce)
{
    Table& routes = ops->table(QStringLiteral("tblRoutes"));
    routes.open();
    EXPECT_EQ(rules.routes->tblRoutesInsert(QStringLiteral("   ")), RouteRules::Insert::Nothing);
    EXPECT_FALSE(routes.isEditing());
    ASSERT_EQ(rules.routes->tblRoutesInsert(QStringLiteral(" den-ase ")), RouteRules::Insert::Created);
    EXPECT_EQ(routes.field(QStringLiteral("Route_No"))->asString(), QStringLiteral("DEN-ASE"));
    EXPECT_FALSE(routes.field(QStringLiteral("Entry_No"))->asString().isEmpty());
    routes.field(QStringLiteral("Route"))->setValue(QStringLiteral("KDEN,KASE"));
    routes.post();
    EXPECT_EQ(rules.routes->tblRoutesInsert(QStringLiteral("den-ase")), RouteRules::Insert::Exists);
    EXPECT_EQ(routes.recordCount(), 1);

    // An ID changed into one in use is refused at the post, and the changes are dropped.
    ASSERT_EQ(rules.routes->tblRoutesInsert(QStringLiteral("R2")), RouteRules::Insert::Created);
    routes.post();
    routes.edit();
    routes.field(QStringLiteral("Route_No"))->setValue(QStringLiteral("DEN-ASE"));
    routes.field(QStringLiteral("Route"))->setValue(QStringLiteral("KBJC"));
    EXPECT_THROW(routes.post(), SilentAbort);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Route ID already defined!"));
    EXPECT_FALSE(routes.isEditing());
    EXPECT_EQ(countWhere("ROUTES", "Route_No", QStringLiteral("R2")), 1);
    EXPECT_EQ(countWhere("ROUTES", "Route", QStringLiteral("KBJC")), 0);
    routes.close();
}

// Instantiates the suite once for each database backend.
WG_BOTH_BACKENDS(LaunchRecords);

} // namespace
