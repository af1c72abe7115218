/*
 * Checks the update that brings data written by older program revisions up to revision 19, on both
 * test backends. The fixture creates the shipped tables empty from the structure file, points the
 * WINGLDGR alias at them and collects the update's progress lines through a hook. The add, get and
 * count helpers write and read records through Table. Each test seeds the records an older
 * revision left, calls RevisionUpdate from a given starting revision and reads back the fields
 * that were filled, renamed or summed. Further tests cover renaming a flight number, reading the
 * stored revision, refusing a newer one and the high-cost season rules behind the per-diem steps.
 */
#include "dbstructure/aliasregistry.h"
#include "dbstructure/perdiemsummary.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/os/profile.h"
#include "support/backends.h"

#include <QDir>

// Readable values in failure messages.
static void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << (value.isNull() ? std::string("null") : value.toString().toStdString());
}

using namespace wg;
using namespace wg::db;

namespace {

using Values = std::vector<std::pair<const char*, QVariant>>;

QString str(const char* text) { return QString::fromLatin1(text); }
// Builds a UTC date-time, the form in which the stamp fields are compared.
QVariant stamp(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

// The per-table lines the update reports after its opening line, in this order, for a full run and
// for a short one alike.
const QStringList kTableReports{
    QStringLiteral("... -- updating AIRPORTS.ADT"), QStringLiteral("... -- updating PILOTS.ADT"),
    QStringLiteral("... -- updating PILOTLOG.ADT"), QStringLiteral("... -- updating RATINGS.ADT"),
    QStringLiteral("... -- updating SHIFTLOG.ADT"), QStringLiteral("... -- updating OPTIONS.ADT"),
    QStringLiteral("... -- updating FLTLEG.ADT"),   QStringLiteral("... -- updating FLTSQK.ADT"),
    QStringLiteral("... -- updating FLIGHT.ADT"),   QStringLiteral("... -- updating AIRCRAFT.ADT"),
    QStringLiteral("... -- updating ACFTINSP.ADT")};

// The shipped tables, empty, in a fresh location.
class RevisionUpdates : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The alias and the structure check keep their settings under this scratch config folder.
        os::Folders::setConfigFolder(QDir(scratchFolder()).filePath(QStringLiteral("config")));
        SetAliasPath(QStringLiteral("WINGLDGR"), location(), TableType::ADT);
        // Creates every shipped table from the source structure file at the backend's location; a
        // failure stops the test before any record is added.
        ASSERT_TRUE(VerifyDatabaseStructure(QStringLiteral("WINGLDGR"), QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads"),
                                            true, &db()));
        // Every progress text from the update lands in progress; TearDown clears the hook so it
        // does not outlive the fixture.
        SetRevisionProgressHook([this](const QString& text) { progress << text; });
    }
    void TearDown() override
    {
        SetRevisionProgressHook({});
        // The clock and the folders are reset before the backend is torn down, so later tests see
        // the real clock and folders.
        os::Clock::reset();
        os::Folders::reset();
        BackendTest::TearDown();
    }

    void add(const char* table, const Values& values)
    {
        Table t(&db(), str(table));
        t.open();
        t.append();
        // Values are set in list order, and the record is posted at once.
        for (const auto& [name, value] : values)
            t.field(str(name))->setValue(value);
        t.post();
    }

    // A field of the first record whose key field holds the key.
    QVariant get(const char* table, const char* keyField, const QString& key, const char* name)
    {
        Table t(&db(), str(table));
        t.setFilter(filterEquals(str(keyField), key));
        t.setFiltered(true);
        t.open();
        t.first();
        // A missing record fails the test but still returns a null value, so the checks that
        // follow report a mismatch instead of reading past the end.
        EXPECT_FALSE(t.eof()) << table << " " << keyField << " = " << key.toStdString();
        return t.eof() ? QVariant() : t.field(str(name))->value();
    }

    int count(const char* table, const QString& filter = {})
    {
        Table t(&db(), str(table));
        t.setFilter(filter);
        // An empty filter counts every record.
        t.setFiltered(!filter.isEmpty());
        t.open();
        return t.recordCount();
    }

    void update(int revision)
    {
        // Only this run's progress is kept, so tests can compare the whole list.
        progress.clear();
        RevisionUpdate(db(), location(), revision);
    }

    QStringList progress;
};

// One record in every table, the way an old program left it.
TEST_P(RevisionUpdates, FromRevisionZeroEveryStepRunsAndTheRevisionIsStamped)
{
    // KABC has a season from November to March, CYYZ has nothing set, and KXYZ is already
    // international, to show that the fill leaves set values alone.
    add("AIRPORTS", {{"ID", "KABC"}, {"PD_HC1_Start", 11}, {"PD_HC1_End", 3}});
    add("AIRPORTS", {{"ID", "CYYZ"}});
    add("AIRPORTS", {{"ID", "KXYZ"}, {"PD_International", true}});
    // Old per-pilot check fields, which the update turns into a check ride.
    add("PILOTS", {{"Pilot_No", "P1"}, {"F135299_Date", QDate(2001, 3, 1)}, {"F135299_Due", QDate(2002, 3, 31)}});
    // Sunrise and sunset are stored as times; the update joins each one with the date of its out
    // stamp or in stamp.
    add("PILOTLOG", {{"Entry_No", "E1"},
                     {"Out_TS", stamp(2001, 5, 2, 13, 0)},
                     {"Dep_Sunrise", QTime(6, 10)},
                     {"In_TS", stamp(2001, 5, 3, 1, 0)},
                     {"Arr_Sunset", QTime(19, 45)},
                     {"CFT", true},
                     {"Apch_VOR", 1},
                     {"Apch_ILS", 2}});
    add("PILOTLOG", {{"Entry_No", "E2"}, {"Type_Of_Time", "91"}, {"Apch_GPS", 0}, {"Apch_ILS", 1}});
    add("RATINGS", {{"Rating_No", "R1"}, {"Check_Date_1", QDate(2001, 1, 15)}, {"Check_Date", QDate(2001, 2, 10)},
                    {"Valid_DM", "M"}, {"Valid_Count", 6}});
    add("SHIFTLOG", {{"Entry_No", "S1"}, {"Training", true}});
    // Only Max7D is set; the other limits are expected at their defaults below.
    add("OPTIONS", {{"CompanyName", "Acme"}, {"Max7D", 40}});
    // A closed flight whose customer name is in lower case with spaces; the update trims and
    // upper-cases it into Customer_No.
    add("FLIGHT", {{"Log_No", "1001"}, {"Closed", true}, {"Customer_Name", " acme air "}});
    // One January leg from KABC to CYYZ, from on time 10:00 to off time 12:00, so two hours count
    // toward per diem; 3 fuel units bought for 10 give a price of 3.33.
    add("FLTLEG", {{"Leg_No", "G1"},
                   {"Log_No", "1001"},
                   {"Leg", 1},
                   {"From", "KABC"},
                   {"To", "CYYZ"},
                   {"Dep_Date", QDate(2001, 1, 10)},
                   {"Zone", 5},
                   {"On_Date", QDate(2001, 1, 10)},
                   {"On_Time", QTime(10, 0)},
                   {"Off_Date", QDate(2001, 1, 10)},
                   {"Off_Time", QTime(12, 0)},
                   {"Out_TS", stamp(2001, 1, 10, 14, 50)},
                   {"Dep_Sunset", QTime(22, 5)},
                   {"C_Apch_GPS", 1},
                   {"C_Apch_VOR", 1},
                   {"A2_Apch_NDB", 1},
                   {"Fuel_Purchased", 3},
                   {"Fuel_Cost", 10},
                   {"PD_Overnights", 1}});
    add("FLTSQK", {{"SqkNo", "Q1"}, {"Log_No", "1001"}});
    // Q1 belongs to the closed flight 1001; Q2 names no flight but is already posted, and the
    // update clears that flag.
    add("FLTSQK", {{"SqkNo", "Q2"}, {"Log_No", "4711"}, {"Posted", true}});
    add("AIRCRAFT", {{"Acft_No", "A1"}, {"AF_Hrs", 99.0}});
    add("AIRCRAFT", {{"Acft_No", "A2"}, {"AF_Hrs", 50.0}, {"E1_Cycles", 7}});
    // Two log entries for A1, whose hours and cycles the update sums into the aircraft record.
    add("ACFTLOG", {{"ALog_No", "X1"}, {"Acft_No", "A1"}, {"AF_Hrs", 1.5}, {"E1_Cycles", 2}});
    add("ACFTLOG", {{"ALog_No", "X2"}, {"Acft_No", "A1"}, {"AF_Hrs", 2.0}, {"E1_Cycles", 3}});
    add("ACFTINSP", {{"Inspection_ID", "I1"}, {"Action", "ISP"}});
    add("ACFTINSP", {{"Inspection_ID", "I2"}, {"Action", "RPL"}});

    // An empty REV table and a folder with no DB.ini read as revision 0.
    ASSERT_EQ(ReadDBRevision(db(), location() + QStringLiteral("/none")), 0) << "no record and no DB.ini";
    update(0);
    // One opening line comes first, then one line per table in kTableReports order.
    EXPECT_EQ(progress, QStringList{QStringLiteral("...Updating from revision 0 to 19")} + kTableReports);
    EXPECT_EQ(ReadDBRevision(db(), location()), 19);
    // The revision is stored as a single REV record.
    EXPECT_EQ(count("REV"), 1);

    // KABC stays domestic and CYYZ becomes international, though neither had a value set.
    EXPECT_EQ(get("AIRPORTS", "ID", "KABC", "PD_International"), QVariant(false));
    EXPECT_EQ(get("AIRPORTS", "ID", "CYYZ", "PD_International"), QVariant(true));
    EXPECT_EQ(get("AIRPORTS", "ID", "KXYZ", "PD_International"), QVariant(true)) << "filled only when empty";

    EXPECT_EQ(count("CHKRIDES", filterEquals(str("Description"), str("Route Check (299)"))), 1);
    // Max24H is filled with 10 hours.
    EXPECT_EQ(get("PILOTS", "Pilot_No", "P1", "Max24H").toDouble(), 10.0);

    // 06:10 on the out stamp's date, 2 May; the sunset below takes the in stamp's date, 3 May.
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Dep_SR"), stamp(2001, 5, 2, 6, 10));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Arr_SS"), stamp(2001, 5, 3, 19, 45));
    // The CFT flag makes the entry 135 time.
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Type_Of_Time"), QVariant(str("135")));
    // E1 has both a VOR count and an ILS count and takes VOR; in E2 the ILS count wins over a zero
    // GPS count.
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Apch_Type"), QVariant(str("VOR")));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E2", "Apch_Type"), QVariant(str("ILS")));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E2", "Type_Of_Time"), QVariant(str("NCT"))) << "91 kept by the fill, then renamed";
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Training_Flight"), QVariant(false));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Seat"), QVariant(str("PIC")));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "InitializationRecord"), QVariant(false));

    // Check_Date_1 and Check_Date move into the A1 and A48 dates; the due date is six months on
    // from the earlier date, 15 January, at the end of July.
    EXPECT_EQ(get("RATINGS", "Rating_No", "R1", "Check_Date_A1"), QVariant(QDate(2001, 1, 15)));
    EXPECT_EQ(get("RATINGS", "Rating_No", "R1", "Check_Date_A48"), QVariant(QDate(2001, 2, 10)));
    EXPECT_EQ(get("RATINGS", "Rating_No", "R1", "Check_Due"), QVariant(QDate(2001, 7, 31)));
    // A shift's training flag becomes duty type TR.
    EXPECT_EQ(get("SHIFTLOG", "Entry_No", "S1", "Type_Of_Duty"), QVariant(str("TR")));

    // Every limit that was empty takes its default, and Max7D keeps its 40.
    for (const auto& [name, value] : {std::pair{"MaxDuty", 14}, {"Max7D", 40}, {"Max30D", 120}, {"MaxYR", 1200},
                                      {"MinRest", 13}, {"BlockPct", 80}, {"MinRestHrs", 10}})
        EXPECT_EQ(get("OPTIONS", "CompanyName", "Acme", name).toDouble(), value) << name;

    auto leg = [&](const char* name) { return get("FLTLEG", "Leg_No", "G1", name); };
    // The leg's sunset time is joined with the date of its out stamp.
    EXPECT_EQ(leg("Dep_SS"), stamp(2001, 1, 10, 22, 5));
    EXPECT_EQ(leg("Type_Of_Time"), QVariant(str("NCT")));
    EXPECT_EQ(leg("C_Apch_Type"), QVariant(str("GPS")));
    EXPECT_EQ(leg("A2_Apch_Type"), QVariant(str("NDB")));
    // No F approach counts were set, so that approach type stays empty.
    EXPECT_TRUE(leg("F_Apch_Type").isNull());
    // 10 divided by 3 is 3.333..., rounded to the cent.
    EXPECT_DOUBLE_EQ(leg("Fuel_Price").toDouble(), 3.33);
    EXPECT_EQ(leg("A1_Training"), QVariant(false));
    EXPECT_DOUBLE_EQ(leg("PD_Ov_Rate").toDouble(), 151.0) << "January, in the November..March season";
    // CYYZ at the arrival end makes the leg international.
    EXPECT_EQ(leg("PD_Intl_Leg"), QVariant(true));
    EXPECT_EQ(leg("F_NotFlying"), QVariant(false));
    EXPECT_EQ(leg("A1_On_Time"), QVariant(QTime(10, 0)));
    EXPECT_EQ(leg("C_Off_Date"), QVariant(QDate(2001, 1, 10)));
    // The leg had no customer number, so it takes its flight's.
    EXPECT_EQ(leg("Customer_No"), QVariant(str("ACME AIR")));

    // Q1's flight is closed, so Q1 is posted; Q2 names no flight and loses the posted flag it had.
    EXPECT_EQ(get("FLTSQK", "SqkNo", "Q1", "Posted"), QVariant(true));
    EXPECT_EQ(get("FLTSQK", "SqkNo", "Q2", "Posted"), QVariant(false));

    auto flight = [&](const char* name) { return get("FLIGHT", "Log_No", "1001", name); };
    // Seq_No and Flight_No both come from the log number 1001.
    EXPECT_EQ(flight("Seq_No").toInt(), 1001);
    EXPECT_EQ(flight("Flight_No"), QVariant(str("1001")));
    EXPECT_EQ(flight("Customer_No"), QVariant(str("ACME AIR")));
    EXPECT_EQ(flight("Trip_Date"), QVariant(QDate(2001, 1, 10)));
    // The route joins the airports of the legs in leg order.
    EXPECT_EQ(flight("Route"), QVariant(str("KABC-CYYZ")));
    // The two hours from on to off count as international because the leg reaches CYYZ.
    EXPECT_DOUBLE_EQ(flight("PD_Intl_Hrs").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(flight("PD_Dom_Hrs").toDouble(), 0.0);
    // Two hours at the international rate of 1.66 make 3.32.
    EXPECT_NEAR(flight("PD_Tot_Pay").toDouble(), 3.32, 1e-9);
    // One overnight at the season rate of 151.
    EXPECT_DOUBLE_EQ(flight("PD_Tot_Ov").toDouble(), 151.0);

    // 1.5 + 2.0 hours from A1's two log entries, and 2 + 3 cycles.
    EXPECT_DOUBLE_EQ(get("AIRCRAFT", "Acft_No", "A1", "AF_Hrs").toDouble(), 3.5);
    EXPECT_EQ(get("AIRCRAFT", "Acft_No", "A1", "E1_Cycles").toInt(), 5);
    EXPECT_DOUBLE_EQ(get("AIRCRAFT", "Acft_No", "A2", "AF_Hrs").toDouble(), 0.0) << "no log entries: zeros";
    EXPECT_EQ(get("AIRCRAFT", "Acft_No", "A2", "E1_Cycles").toInt(), 0);
    // An RPL inspection is marked as a component and an ISP inspection is not.
    EXPECT_EQ(get("ACFTINSP", "Inspection_ID", "I1", "Component"), QVariant(false));
    EXPECT_EQ(get("ACFTINSP", "Inspection_ID", "I2", "Component"), QVariant(true));
}

// Data shaped as revisions 17 and 18 left it.
class RecentRevisions : public RevisionUpdates {
protected:
    void SetUp() override
    {
        RevisionUpdates::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Each seeded record lacks what the steps before 17 would fill, so the checks can tell
        // which steps ran.
        add("AIRPORTS", {{"ID", "KABC"}});
        add("PILOTLOG", {{"Entry_No", "E1"}});
        // Flight 7 is closed and has a customer name; flight 8 has only an old customer number and
        // no name.
        add("FLIGHT", {{"Log_No", "7"}, {"Closed", true}, {"Customer_Name", "Acme"}});
        add("FLIGHT", {{"Log_No", "8"}, {"Customer_No", "OLD"}});
        add("FLTLEG", {{"Leg_No", "G1"}, {"Log_No", "7"}, {"Leg", 1}, {"On_Time", QTime(9, 0)}});
        // G2 already has a customer number of its own.
        add("FLTLEG", {{"Leg_No", "G2"}, {"Log_No", "7"}, {"Leg", 2}, {"Customer_No", "OTHER"}});
        add("FLTSQK", {{"SqkNo", "Q1"}, {"Log_No", "7"}});
    }
};

TEST_P(RecentRevisions, Revision18SetsOnlyTheCustomerNumbers)
{
    // From 18 only the customer step runs, yet the progress still reports every table.
    update(18);
    EXPECT_EQ(progress, QStringList{QStringLiteral("...Updating from revision 18 to 19")} + kTableReports);
    EXPECT_EQ(ReadDBRevision(db(), location()), 19);
    EXPECT_EQ(get("FLIGHT", "Log_No", "7", "Customer_No"), QVariant(str("ACME")));
    EXPECT_TRUE(get("FLIGHT", "Log_No", "8", "Customer_No").isNull()) << "set, even to nothing";
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G1", "Customer_No"), QVariant(str("ACME")));
    // A leg's own customer number is kept; only empty ones take the flight's.
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G2", "Customer_No"), QVariant(str("OTHER")));

    // The fields of earlier steps stay empty.
    EXPECT_TRUE(get("PILOTLOG", "Entry_No", "E1", "Seat").isNull());
    EXPECT_TRUE(get("FLTSQK", "SqkNo", "Q1", "Posted").isNull());
    EXPECT_TRUE(get("AIRPORTS", "ID", "KABC", "PD_International").isNull());
    EXPECT_TRUE(get("FLTLEG", "Leg_No", "G1", "C_On_Time").isNull());
}

TEST_P(RecentRevisions, Revision17AlsoFillsTheSeatAndPostsSquawks)
{
    // From 17 the seat, initialization and posting fills run along with the customer step, but the
    // training fill does not.
    update(17);
    EXPECT_EQ(get("FLIGHT", "Log_No", "7", "Customer_No"), QVariant(str("ACME")));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "Seat"), QVariant(str("PIC")));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "InitializationRecord"), QVariant(false));
    EXPECT_EQ(get("FLTSQK", "SqkNo", "Q1", "Posted"), QVariant(true));

    EXPECT_TRUE(get("PILOTLOG", "Entry_No", "E1", "Training_Flight").isNull());
    EXPECT_TRUE(get("FLTLEG", "Leg_No", "G1", "C_On_Time").isNull()) << "the bound-17 step needs a lower revision";
    EXPECT_EQ(ReadDBRevision(db(), location()), 19);
}

TEST_P(RevisionUpdates, OldPilotChecksBecomeCheckRidesOnlyWhileThereAreNone)
{
    const QDateTime now(QDate(2020, 6, 1), QTime(12, 30), Qt::UTC);
    // A fixed clock, so the Modified stamp of the new rides can be compared exactly.
    os::Clock::setUtcNow([now] { return now; });
    add("PILOTS", {{"Pilot_No", "P1"},
                   {"F135297_Date", QDate(2001, 2, 1)},
                   {"F135297_Due", QDate(2001, 8, 31)},
                   {"F135297G_Date", QDate(2001, 4, 5)}});
    // P2 has a due date but no check date and yields no ride, so only P1's two checks become
    // rides.
    add("PILOTS", {{"Pilot_No", "P2"}, {"F135299_Due", QDate(2002, 1, 31)}});

    update(8);
    ASSERT_EQ(count("CHKRIDES"), 2);
    Table rides(&db(), QStringLiteral("CHKRIDES"));
    rides.setFilter(filterEquals(QStringLiteral("Description"), QStringLiteral("Instrument Check (297)")));
    rides.setFiltered(true);
    rides.open();
    ASSERT_FALSE(rides.eof());
    EXPECT_EQ(rides.field(QStringLiteral("Pilot_No"))->asString(), QStringLiteral("P1"));
    EXPECT_EQ(rides.field(QStringLiteral("Check_Date"))->asDate(), QDate(2001, 2, 1));
    EXPECT_EQ(rides.field(QStringLiteral("Check_Due"))->asDate(), QDate(2001, 8, 31));
    // An instrument check is valid for six months.
    EXPECT_EQ(rides.field(QStringLiteral("Valid_Count"))->asInteger(), 6);
    EXPECT_EQ(rides.field(QStringLiteral("Valid_DM"))->asString(), QStringLiteral("M"));
    // Each ride gets a 15-character key, and the keys of the two rides differ.
    EXPECT_EQ(rides.field(QStringLiteral("ChkRide_No"))->asString().size(), 15);
    EXPECT_EQ(rides.field(QStringLiteral("Modified"))->asDateTime(), now);
    const QString firstKey = rides.field(QStringLiteral("ChkRide_No"))->asString();
    rides.close();

    // The autopilot check has a date but no due date, and is valid for twelve months.
    EXPECT_TRUE(get("CHKRIDES", "Description", "Autopilot Check (297-G)", "Check_Due").isNull());
    EXPECT_EQ(get("CHKRIDES", "Description", "Autopilot Check (297-G)", "Valid_Count").toInt(), 12);
    EXPECT_NE(get("CHKRIDES", "Description", "Autopilot Check (297-G)", "ChkRide_No").toString(), firstKey);

    // A second run finds check rides present and adds none, although the pilots still hold their
    // old fields.
    update(8);
    EXPECT_EQ(count("CHKRIDES"), 2) << "a second run adds none";
}

TEST_P(RevisionUpdates, RatingDueDatesFollowTheEarliestCheck)
{
    struct Case {
        const char* rating;
        Values values;
        QVariant due;
    };
    // Days case: the earlier of its dates is 10 February, and 30 days on is 12 March. Filled case:
    // the earliest date is 1 December 2000; with no Valid_DM the twelve are months, ending at 31
    // December 2001. Without Check_Date the A48 date stays empty and the preset 2009 due date is
    // cleared. Without a count no due date is set.
    const Case cases[] = {
        {"months to the month's end",
         {{"Check_Date_1", QDate(2001, 1, 15)}, {"Check_Date", QDate(2001, 2, 10)}, {"Valid_DM", "M"}, {"Valid_Count", 6}},
         QDate(2001, 7, 31)},
        {"days from the earliest",
         {{"Check_Date_1", QDate(2001, 3, 1)}, {"Check_Date", QDate(2001, 2, 10)}, {"Valid_DM", "D"}, {"Valid_Count", 30}},
         QDate(2001, 3, 12)},
        {"a filled date is kept",
         {{"Check_Date_1", QDate(2001, 3, 1)}, {"Check_Date_B", QDate(2000, 12, 1)}, {"Check_Date", QDate(2001, 2, 10)},
          {"Valid_Count", 12}},
         QDate(2001, 12, 31)},
        {"no date to fill A48 from",
         {{"Check_Date_1", QDate(2001, 3, 1)}, {"Check_Due", QDate(2009, 1, 1)}, {"Valid_DM", "M"}, {"Valid_Count", 12}},
         QVariant()},
        {"a zero count", {{"Check_Date_1", QDate(2001, 3, 1)}, {"Check_Date", QDate(2001, 3, 1)}, {"Valid_DM", "M"}}, QVariant()},
    };
    for (const Case& c : cases) {
        Table t(&db(), QStringLiteral("RATINGS"));
        t.open();
        t.append();
        // Rating_No holds only 15 characters, so the case names are cut to that both when writing
        // and when reading.
        t.field(QStringLiteral("Rating_No"))->setValue(str(c.rating).left(15));
        for (const auto& [name, value] : c.values)
            t.field(str(name))->setValue(value);
        t.post();
    }
    // Starting at 4 runs the due-date step.
    update(4);
    for (const Case& c : cases)
        EXPECT_EQ(get("RATINGS", "Rating_No", str(c.rating).left(15), "Check_Due"), c.due) << c.rating;
}

TEST_P(RevisionUpdates, FlightsTakeTheirFlightNumbersAndTheirRecordsFollow)
{
    // 0012 has no flight number, only sequence 12; flights 1 and 2 both have flight number 100,
    // one with a leading space, and flight 2 is closed.
    add("FLIGHT", {{"Log_No", "0012"}, {"Seq_No", 12}, {"Acft_No", "N12"}});
    add("FLIGHT", {{"Log_No", "1"}, {"Flight_No", "100"}, {"Acft_No", "N1"}});
    add("FLIGHT", {{"Log_No", "2"}, {"Flight_No", " 100"}, {"Acft_No", "N2"}, {"Closed", true}});
    add("FLIGHT", {{"Log_No", "3"}, {"Seq_No", 3}, {"Acft_No", "N3"}});
    add("FLTLEG", {{"Leg_No", "G1"}, {"Log_No", "1"}, {"Leg", 1}});
    add("FLTLEG", {{"Leg_No", "G2"}, {"Log_No", "2"}, {"Leg", 1}});
    add("FLTLEG", {{"Leg_No", "G12"}, {"Log_No", "0012"}, {"Leg", 1}});
    add("FLTSQK", {{"SqkNo", "Q2"}, {"Log_No", "2"}});
    add("PILOTLOG", {{"Entry_No", "E1"}, {"FltLog_No", "1"}});
    add("PILOTLOG", {{"Entry_No", "E2"}, {"FltLog_No", "2"}});
    add("SQUAWK", {{"SqkNo", "K2"}, {"Log_No", "2"}});

    // From 6 each flight's log number becomes its flight number, and the flight's records follow.
    update(6);
    const QString one = get("FLIGHT", "Acft_No", "N1", "Log_No").toString();
    const QString two = get("FLIGHT", "Acft_No", "N2", "Log_No").toString();
    // The two flights that both ask for 100 end as 100 and 100-1, in either order.
    EXPECT_TRUE((one == QLatin1String("100") && two == QLatin1String("100-1")) ||
                (one == QLatin1String("100-1") && two == QLatin1String("100")))
        << one.toStdString() << " " << two.toStdString();
    EXPECT_EQ(get("FLIGHT", "Acft_No", "N12", "Log_No"), QVariant(str("12"))) << "Flight_No filled from Seq_No";
    EXPECT_EQ(get("FLIGHT", "Acft_No", "N3", "Log_No"), QVariant(str("3")));
    EXPECT_EQ(count("FLIGHT"), 4);

    // Legs follow their flight whether it is open or closed.
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G1", "Log_No"), QVariant(one));
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G2", "Log_No"), QVariant(two));
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G12", "Log_No"), QVariant(str("12")));
    EXPECT_EQ(get("FLTSQK", "SqkNo", "Q2", "Log_No"), QVariant(two));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E2", "FltLog_No"), QVariant(two)) << "closed flight";
    EXPECT_EQ(get("SQUAWK", "SqkNo", "K2", "Log_No"), QVariant(two));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E1", "FltLog_No"), QVariant(str("1"))) << "open flight";
}

TEST_P(RevisionUpdates, RenamingAFlightNumberIsAllOrNothing)
{
    // Records of flight 7 in each table that holds a flight number, plus a leg of flight 9 that
    // must not move.
    add("FLTLEG", {{"Leg_No", "G7"}, {"Log_No", "7"}});
    add("FLTLEG", {{"Leg_No", "G9"}, {"Log_No", "9"}});
    add("FLTSQK", {{"SqkNo", "Q7"}, {"Log_No", "7"}});
    add("PILOTLOG", {{"Entry_No", "E7"}, {"FltLog_No", "7"}});
    add("SHIFTLOG", {{"Entry_No", "S7"}, {"FltLog_No", "7"}});
    add("ACFTLOG", {{"ALog_No", "X7"}, {"FltLog_No", "7"}});
    add("SQUAWK", {{"SqkNo", "K7"}, {"Log_No", "7"}});

    {
        // Another workstation holds a pilot log entry in edit: nothing moves, and no error.
        auto other = connectAgain();
        // A second connection holding one PILOTLOG record in edit blocks the whole rename.
        Table held(other.get(), QStringLiteral("PILOTLOG"));
        held.open();
        held.edit();
        EXPECT_NO_THROW(RenameFlightLogNumber(db(), QStringLiteral("7"), QStringLiteral("8"), true));
        // The leg and the squawk also stay at 7, so the rename moved nothing at all.
        EXPECT_EQ(get("FLTLEG", "Leg_No", "G7", "Log_No"), QVariant(str("7")));
        EXPECT_EQ(get("FLTSQK", "SqkNo", "Q7", "Log_No"), QVariant(str("7")));
        held.cancel();
    }

    // With false the crew tables are left alone: the leg and the flight squawk move, but the pilot
    // log entry does not.
    RenameFlightLogNumber(db(), QStringLiteral("7"), QStringLiteral("8"), false);
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G7", "Log_No"), QVariant(str("8")));
    EXPECT_EQ(get("FLTSQK", "SqkNo", "Q7", "Log_No"), QVariant(str("8")));
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E7", "FltLog_No"), QVariant(str("7"))) << "an open flight's crew records stay";

    // With true the pilot, shift and aircraft log entries and the squawk follow; the leg already
    // at 8 stays there, and flight 9's leg is untouched.
    RenameFlightLogNumber(db(), QStringLiteral("7"), QStringLiteral("8"), true);
    EXPECT_EQ(get("PILOTLOG", "Entry_No", "E7", "FltLog_No"), QVariant(str("8")));
    EXPECT_EQ(get("SHIFTLOG", "Entry_No", "S7", "FltLog_No"), QVariant(str("8")));
    EXPECT_EQ(get("ACFTLOG", "ALog_No", "X7", "FltLog_No"), QVariant(str("8")));
    EXPECT_EQ(get("SQUAWK", "SqkNo", "K7", "Log_No"), QVariant(str("8")));
    EXPECT_EQ(get("FLTLEG", "Leg_No", "G9", "Log_No"), QVariant(str("9")));
}

TEST_P(RevisionUpdates, LegsTakeTheOvernightRateAndInternationalStatusOfTheirAirports)
{
    // KSEA's season runs from November to March and KBOS's is June alone; CYYZ has no season.
    add("AIRPORTS", {{"ID", "KSEA"}, {"PD_HC1_Start", 11}, {"PD_HC1_End", 3}});
    add("AIRPORTS", {{"ID", "KBOS"}, {"PD_HC2_Start", 6}, {"PD_HC2_End", 6}});
    add("AIRPORTS", {{"ID", "CYYZ"}});
    struct Case {
        const char* leg;
        const char* from;
        const char* to;
        QDate departed;
        QVariant presetRate;
        QVariant presetIntl;
        QVariant rate;
        QVariant intl;
    };
    const QVariant none;
    // The rate comes from the departure airport in the departure month: 151 in season, 81 outside
    // it, and 151 from international CYYZ. A leg is international if either end is. A preset rate
    // is kept, but a preset flag is recomputed when both airports are known. An unknown departure
    // leaves the rate empty.
    const Case cases[] = {
        {"season January", "KSEA", "KBOS", QDate(2001, 1, 20), none, none, 151.0, false},
        {"off season June", "KSEA", "KBOS", QDate(2001, 6, 20), none, none, 81.0, false},
        {"one-month season", "KBOS", "KSEA", QDate(2001, 6, 20), none, none, 151.0, false},
        {"international", "CYYZ", "KBOS", QDate(2001, 6, 20), none, none, 151.0, true},
        {"to international", "KSEA", "CYYZ", QDate(2001, 6, 20), none, none, 81.0, true},
        {"rate kept", "KSEA", "KBOS", QDate(2001, 1, 20), 99.0, true, 99.0, false},
        {"unknown departure", "XXXX", "CYYZ", QDate(2001, 1, 20), none, none, none, true},
        {"unknown arrival", "KSEA", "XXXX", QDate(2001, 6, 20), none, true, 81.0, true},
    };
    for (const Case& c : cases)
        add("FLTLEG", {{"Leg_No", str(c.leg).left(15)},
                       {"From", c.from},
                       {"To", c.to},
                       {"Dep_Date", c.departed},
                       {"PD_Ov_Rate", c.presetRate},
                       {"PD_Intl_Leg", c.presetIntl}});
    // Starting at 13 runs the overnight rate and international steps.
    update(13);
    for (const Case& c : cases) {
        EXPECT_EQ(get("FLTLEG", "Leg_No", str(c.leg).left(15), "PD_Ov_Rate"), c.rate) << c.leg;
        EXPECT_EQ(get("FLTLEG", "Leg_No", str(c.leg).left(15), "PD_Intl_Leg"), c.intl) << c.leg;
    }
}

TEST_P(RevisionUpdates, PerDiemHoursAreSplitAtEachChangeOfStatus)
{
    // CCCC counts as international and the K airports as domestic.
    add("AIRPORTS", {{"ID", "KAAA"}});
    add("AIRPORTS", {{"ID", "KBBB"}});
    add("AIRPORTS", {{"ID", "CCCC"}});
    add("FLIGHT", {{"Log_No", "500"}});
    add("FLIGHT", {{"Log_No", "600"}});
    // Flight 700 has old summary values but no legs.
    add("FLIGHT", {{"Log_No", "700"}, {"Route", "old"}, {"PD_Dom_Hrs", 4.0}});
    // Zone 5: local times are five hours behind zulu. Domestic, domestic, international,
    // international, domestic; the last leg ends by its in stamp.
    struct Leg {
        int leg;
        const char* from;
        const char* to;
        QDate offDate;
        QTime offTime;
        int overnights;
    };
    // Each leg ends at its off time, and a new status begins where the leg before it ended; leg 5
    // has no off time and ends at the shared in stamp, 01:30 zulu on 3 June.
    const Leg legs[] = {
        {1, "KAAA", "KBBB", QDate(2001, 6, 1), QTime(9, 0), 0},  {2, "KBBB", "KAAA", QDate(2001, 6, 1), QTime(11, 30), 0},
        {3, "KAAA", "CCCC", QDate(2001, 6, 1), QTime(14, 0), 1}, {4, "CCCC", "KBBB", QDate(2001, 6, 2), QTime(17, 0), 2},
        {5, "KBBB", "KAAA", QDate(), QTime(), 0},
    };
    // Entered last leg first: the summary reads them in leg order.
    for (auto it = std::rbegin(legs); it != std::rend(legs); ++it) {
        const Leg& l = *it;
        add("FLTLEG", {{"Leg_No", QStringLiteral("L%1").arg(l.leg)},
                       {"Log_No", "500"},
                       {"Leg", l.leg},
                       {"From", l.from},
                       {"To", l.to},
                       {"Dep_Date", QDate(2001, 6, 1)},
                       {"Zone", 5},
                       {"On_Date", QDate(2001, 6, 1)},
                       {"On_Time", l.leg == 1 ? QVariant(QTime(8, 0)) : QVariant()},
                       {"Off_Date", l.offDate},
                       {"Off_Time", l.offTime},
                       {"In_TS", stamp(2001, 6, 3, 1, 30)},
                       {"PD_Overnights", l.overnights}});
    }
    // Without an on time the leg starts at its out stamp.
    add("FLTLEG", {{"Leg_No", "M1"}, {"Log_No", "600"}, {"Leg", 1}, {"From", "KAAA"}, {"To", "KBBB"},
                   {"Dep_Date", QDate(2001, 6, 5)}, {"Zone", 5}, {"Out_TS", stamp(2001, 6, 5, 10, 0)},
                   {"Off_Date", QDate(2001, 6, 5)}, {"Off_Time", QTime(8, 0)}});

    update(13);
    auto flight = [&](const char* log, const char* name) { return get("FLIGHT", "Log_No", str(log), name); };
    EXPECT_EQ(flight("500", "Trip_Date"), QVariant(QDate(2001, 6, 1)));
    EXPECT_EQ(flight("500", "Route"), QVariant(str("KAAA-KBBB-KAAA-CCCC-KBBB-KAAA")));
    EXPECT_DOUBLE_EQ(flight("500", "PD_Dom_Hrs").toDouble(), 7.0) << "13:00-16:30 and 22:00-01:30 zulu";
    EXPECT_DOUBLE_EQ(flight("500", "PD_Intl_Hrs").toDouble(), 29.5) << "16:30 to 22:00 the next day";
    // The domestic and international hourly rates are 1.41 and 1.66.
    EXPECT_DOUBLE_EQ(flight("500", "PD_Dom_Rate").toDouble(), 1.41);
    EXPECT_DOUBLE_EQ(flight("500", "PD_Intl_Rate").toDouble(), 1.66);
    // 7 × 1.41 + 29.5 × 1.66 = 9.87 + 48.97 = 58.84.
    EXPECT_NEAR(flight("500", "PD_Tot_Pay").toDouble(), 7.0 * 1.41 + 29.5 * 1.66, 1e-9);
    // Leg 3's overnight departs KAAA in June at 81, and leg 4's two depart international CCCC at
    // 151 each: 383 in all.
    EXPECT_DOUBLE_EQ(flight("500", "PD_Tot_Ov").toDouble(), 1 * 81.0 + 2 * 151.0);

    // From the out stamp at 10:00 zulu to the off time of 08:00 local, which is 13:00 zulu: three
    // domestic hours.
    EXPECT_DOUBLE_EQ(flight("600", "PD_Dom_Hrs").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(flight("600", "PD_Intl_Hrs").toDouble(), 0.0);

    EXPECT_EQ(flight("700", "Trip_Date"), QVariant(os::Clock::nowLocal().date())) << "no legs: today";
    // The old route and hours are cleared rather than kept.
    EXPECT_TRUE(flight("700", "Route").isNull());
    EXPECT_DOUBLE_EQ(flight("700", "PD_Dom_Hrs").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(flight("700", "PD_Tot_Pay").toDouble(), 0.0);
}

TEST_P(RevisionUpdates, FuelPriceIsRoundedToTheEvenCent)
{
    struct Case {
        const char* leg;
        double cost;
        double purchased;
        QVariant price;
    };
    // The price is cost over amount purchased, rounded to the cent with halves going to the even
    // cent: 2.55 / 2 = 1.275 becomes 1.28, 2.45 / 2 = 1.225 becomes 1.22, and 0.05 / 2 = 0.025
    // becomes 0.02. A zero purchase or a zero cost clears the old 9.99 instead of dividing.
    const Case cases[] = {
        {"exact", 10.0, 4.0, 2.5},      {"half up to even", 2.55, 2.0, 1.28}, {"half down to even", 2.45, 2.0, 1.22},
        {"tiny half", 0.05, 2.0, 0.02}, {"third", 1.0, 3.0, 0.33},             {"nothing bought", 10.0, 0.0, QVariant()},
        {"no cost", 0.0, 5.0, QVariant()},
    };
    for (const Case& c : cases)
        add("FLTLEG", {{"Leg_No", str(c.leg).left(15)}, {"Fuel_Cost", c.cost}, {"Fuel_Purchased", c.purchased},
                       {"Fuel_Price", 9.99}});
    // Starting at 12 runs the fuel price step.
    update(12);
    for (const Case& c : cases)
        EXPECT_EQ(get("FLTLEG", "Leg_No", str(c.leg).left(15), "Fuel_Price"), c.price) << c.leg;
}

TEST_P(RevisionUpdates, TheRevisionIsReadFromRevOrOnceFromDbIni)
{
    // Only the local SQLite backend has a data folder holding DB.ini; for the server backend the
    // file goes to the scratch folder, where it is not read.
    const bool local = GetParam() == test::TestBackend::SQLite;
    const QString ini = QDir(local ? location() : scratchFolder()).filePath(QStringLiteral("DB.ini"));
    ASSERT_TRUE(os::profile::writeString(ini, QStringLiteral("System"), QStringLiteral("DBVersion"), QStringLiteral("12")));

    // A server location has no data folder, so no DB.ini to fall back on.
    const int expected = local ? 12 : 0;
    EXPECT_EQ(ReadDBRevision(db(), location()), expected);
    os::profile::writeString(ini, QStringLiteral("System"), QStringLiteral("DBVersion"), QStringLiteral("5"));
    EXPECT_EQ(ReadDBRevision(db(), location()), expected) << "DB.ini is read only while Rev is empty";
    // The first read stored the revision as the one REV record, which is why later reads ignore
    // the file.
    EXPECT_EQ(count("REV"), 1);

    // The update starts from whatever revision was read and stamps 19 into the same single REV
    // record.
    update(expected);
    EXPECT_EQ(ReadDBRevision(db(), location()), 19);
    EXPECT_EQ(count("REV"), 1);

    const auto empty = Connection::openMemory();
    // An empty in-memory connection with no location reads as -1.
    EXPECT_EQ(ReadDBRevision(*empty, QString()), -1);
}

TEST_P(RevisionUpdates, ANewerRevisionIsLeftAlone)
{
    // A stored revision of 20, newer than 19.
    add("REV", {{"DBVersion", 20}});
    add("PILOTLOG", {{"Entry_No", "E1"}});
    // The update throws before any step runs, so the revision and the pilot log entry are
    // untouched.
    EXPECT_THROW(update(20), NewerDatabaseRevision);
    EXPECT_EQ(ReadDBRevision(db(), location()), 20);
    EXPECT_TRUE(get("PILOTLOG", "Entry_No", "E1", "Seat").isNull());
}

// The tests of each fixture run once for each test backend.
WG_BOTH_BACKENDS(RevisionUpdates);
WG_BOTH_BACKENDS(RecentRevisions);

TEST(RevisionHighCostSeason, MonthsInsideTheBoundsWrappingOverTheNewYear)
{
    struct Case {
        int month, start, end;
        bool in;
    };
    // Start 11 and end 3 wrap over the new year: January, March and November are in, June and
    // October are out. 4 to 4 holds April alone. A zero bound at either end means no season.
    const Case cases[] = {
        {1, 11, 3, true}, {3, 11, 3, true},  {11, 11, 3, true}, {6, 11, 3, false}, {10, 11, 3, false},
        {4, 4, 4, true},  {5, 4, 4, false},  {5, 4, 8, true},   {9, 4, 8, false},  {4, 0, 8, false},
        {4, 4, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InHighCostSeason(c.month, c.start, c.end), c.in) << c.month << " in " << c.start << ".." << c.end;
    // The second season, June to June, gives the high-cost rate in June even though the first
    // season, November to March, excludes it; zeros in its place leave the standard 81.
    EXPECT_EQ(OvernightRate(false, {11, 3, 6, 6}, 6, kHighCostOvernightRate, kStandardOvernightRate), 151.0) << "second season";
    EXPECT_EQ(OvernightRate(false, {11, 3, 0, 0}, 6, kHighCostOvernightRate, kStandardOvernightRate), 81.0);
}

} // namespace
