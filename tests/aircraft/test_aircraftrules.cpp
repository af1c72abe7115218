/*
 * Tests the aircraft rules. Log entries must move aircraft totals and item hours by exactly their
 * change. Items fall due by calendar and hours, and squawk deadlines follow the MEL category. A
 * renamed aircraft's number must reach the dependent tables, and erasing an aircraft must be all
 * or nothing. The fixture stores aircraft A1 with 100 airframe hours and three items at 50 hours
 * each, for systems 0, 1 and 5. Later checks read totals back through separate Table objects on
 * the stored tables, so they see what was written, not an edit buffer.
 */
#include "aircraft/acftlogsums.h"
#include "aircraft/acftlogtotals.h"
#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "aircraft/acftinsprules.h"
#include "aircraft/squawkrules.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "support/opsmodule.h"

#include <QScopeGuard>
#include <random>

using namespace wg;
using namespace wg::db;

namespace {

// One aircraft with an airframe item, an engine 1 item and an APU item, the group open.
class AircraftGroup : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // 1 May 2024, moving on a millisecond a reading so that record keys differ.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addMSecs(++tick);
        });
        rules = InstallAircraftRules(*ops);
        ASSERT_TRUE(ops->OpenAircraftGroup(true));
        aircraft = &ops->table(QStringLiteral("tblAircraft"));
        rules.aircraft->tblAircraftInsert();
        aircraft->field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1"));
        aircraft->field(QStringLiteral("AF_Hrs"))->setValue(100.0);
        aircraft->post();
        // Systems 0, 1 and 5 are the ones the log cases credit with airframe, engine 1 and APU
        // time.
        for (int system : {0, 1, 5})
            addItem(system, 50.0);
    }

    void addItem(int system, double hours)
    {
        Table& items = ops->table(QStringLiteral("tblAcftInsp"));
        rules.inspections->tblAcftInspInsert();
        items.field(QStringLiteral("System_No"))->setValue(system);
        items.field(QStringLiteral("Comp_Hrs"))->setValue(hours);
        items.field(QStringLiteral("Freq_Hrs"))->setValue(100.0);
        items.post();
    }

    Table& log() { return ops->table(QStringLiteral("tblAcftLog")); }

    void addEntry(const QVariantMap& values)
    {
        rules.log->tblAcftLogInsert();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            log().field(it.key())->setValue(it.value());
        log().post();
    }

    // Reads the stored AIRCRAFT row afresh each call, so it sees totals written by the log rules.
    double total(const char* field)
    {
        Table t(&db(), QStringLiteral("AIRCRAFT"));
        t.open();
        t.locate(QStringLiteral("Acft_No"), QStringLiteral("A1"));
        return t.field(QString::fromLatin1(field))->asFloat();
    }

    // Returns the first item of the system; the fixture stores exactly one per system.
    double itemHours(int system)
    {
        Table t(&db(), QStringLiteral("ACFTINSP"));
        t.setFilter(QStringLiteral("System_No = %1").arg(system));
        t.setFiltered(true);
        t.open();
        return t.field(QStringLiteral("Comp_Hrs"))->asFloat();
    }

    AircraftSubsystem rules;
    Table* aircraft = nullptr;
};

// Each case starts from one stored entry (when it has one) and changes it.
struct LogChange {
    const char* name;
    QVariantMap stored;   // empty: no entry before
    enum Action { Insert, Edit, Delete } action;
    QVariantMap values;   // what the insert or edit types
    double airframe;      // change of AF_Hrs and of the airframe item
    double engine1;       // change of E1_Hrs and of the engine item
    double apu;           // change of the APU item
    int landings;
};

// The cases run in sequence in one test and share the log. For example, 0.05 hours alone moves
// nothing, but 0.05 with one landing moves AF_Hrs and item 0 by 0.05 and landings by 1. An edit
// from 1.5 to 2.0 moves only the 0.5 difference.
const LogChange kLogChanges[] = {
    {"EditedFrom1_5To2_0", {{"AF_Hrs", 1.5}}, LogChange::Edit, {{"AF_Hrs", 2.0}}, 0.5, 0, 0, 0},
    {"RemarksMoveNothing", {{"AF_Hrs", 1.5}}, LogChange::Edit, {{"Remarks", "Checked"}}, 0, 0, 0, 0},
    {"HundredthsAloneAreNotApplied", {}, LogChange::Insert, {{"AF_Hrs", 0.05}}, 0, 0, 0, 0},
    {"HundredthsWithACycleAreApplied", {}, LogChange::Insert, {{"AF_Hrs", 0.05}, {"AF_Ldgs", 1}}, 0.05, 0, 0, 1},
    {"DeletedEntrySubtractsFromItsSystem", {{"AF_Hrs", 2.3}}, LogChange::Delete, {}, -2.3, 0, 0, 0},
    {"ApuTouchesSystemFiveOnly", {}, LogChange::Insert, {{"APU_Hrs", 1.2}, {"APU_Cycles", 1}}, 0, 0, 1.2, 0},
    {"EngineAndAirframeTogether", {}, LogChange::Insert, {{"AF_Hrs", 1.1}, {"E1_Hrs", 1.1}, {"AF_Ldgs", 2}}, 1.1, 1.1, 0, 2},
    {"TenthsDifferenceIsApplied", {{"AF_Hrs", 0.2}}, LogChange::Edit, {{"AF_Hrs", 0.3}}, 0.1, 0, 0, 0},
};

TEST_P(AircraftGroup, LogChangesMoveTotalsByTheirDifferenceOnce)
{
    for (const LogChange& c : kLogChanges) {
        SCOPED_TRACE(c.name);
        // The stored entry is posted before the snapshot below, so its own effect is excluded and
        // only the change under test is measured.
        if (!c.stored.isEmpty())
            addEntry(c.stored);
        const double af = total("AF_Hrs"), e1 = total("E1_Hrs"), ldgs = total("AF_Ldgs");
        const double items[] = {itemHours(0), itemHours(1), itemHours(5)};
        switch (c.action) {
        case LogChange::Insert:
            addEntry(c.values);
            break;
        case LogChange::Edit:
            // Edit and Delete act on the log's current record, which is the entry just stored when
            // the case has one.
            log().edit();
            for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
                log().field(it.key())->setValue(it.value());
            log().post();
            break;
        case LogChange::Delete:
            log().deleteRecord();
            break;
        }
        EXPECT_NEAR(total("AF_Hrs") - af, c.airframe, 1e-9);
        EXPECT_NEAR(total("E1_Hrs") - e1, c.engine1, 1e-9);
        EXPECT_EQ(total("AF_Ldgs") - ldgs, c.landings);
        EXPECT_NEAR(itemHours(0) - items[0], c.airframe, 1e-9);
        EXPECT_NEAR(itemHours(1) - items[1], c.engine1, 1e-9);
        EXPECT_NEAR(itemHours(5) - items[2], c.apu, 1e-9);
    }
}

// Another connection holds A1's AIRCRAFT row in edit. The post throws RuleError, the entry stays
// in edit and neither the total nor the item moves. After the hold is cancelled, the same post
// adds 1.0 to reach 101.
TEST_P(AircraftGroup, ARefusedTotalLeavesTheEntryUnpostedAndNothingMoved)
{
    // Another workstation holds the aircraft in edit: the totals cannot be applied.
    auto other = connectAgain();
    Table held(other.get(), QStringLiteral("AIRCRAFT"));
    held.open();
    held.edit();
    rules.log->tblAcftLogInsert();
    log().field(QStringLiteral("AF_Hrs"))->setValue(1.0);
    EXPECT_THROW(log().post(), RuleError);
    EXPECT_TRUE(log().isEditing()) << "the entry stays to be posted again";
    held.cancel();
    EXPECT_DOUBLE_EQ(total("AF_Hrs"), 100.0);
    EXPECT_DOUBLE_EQ(itemHours(0), 50.0);
    log().post();
    EXPECT_DOUBLE_EQ(total("AF_Hrs"), 101.0);
}

TEST_P(AircraftGroup, TotalsFollowTheLogThroughRandomChanges)
{
    // A fixed seed makes the 1000 changes repeat exactly. Hours run from -0.5 to 4.0 in tenths, so
    // the hundredths rule never comes into play.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> tenths(-5, 40), cycles(0, 3), pick(0, 9);
    const int kChanges = 1000;
    for (int i = 0; i < kChanges; ++i) {
        const int what = pick(random);
        // Picks 0 to 4 insert, 5 to 7 edit and 8 to 9 delete. An empty log always inserts, since
        // edit and delete need a record.
        if (what < 5 || log().isEmpty()) {
            addEntry({{QStringLiteral("AF_Hrs"), tenths(random) / 10.0}, {QStringLiteral("E1_Hrs"), tenths(random) / 10.0},
                      {QStringLiteral("AF_Ldgs"), cycles(random)}});
        } else if (what < 8) {
            log().first();
            for (int skip = pick(random); skip > 0 && !log().eof(); --skip)
                log().next();
            // When the skip ran past the end, the last entry is edited instead.
            if (log().eof())
                log().last();
            log().edit();
            log().field(QStringLiteral("AF_Hrs"))->setValue(tenths(random) / 10.0);
            log().field(QStringLiteral("AF_Ldgs"))->setValue(cycles(random));
            log().post();
        } else {
            log().first();
            log().deleteRecord();
        }
    }
    // A recount from the log.
    Table entries(&db(), QStringLiteral("ACFTLOG"));
    entries.open();
    double airframe = 0, engine = 0;
    int landings = 0;
    for (entries.first(); !entries.eof(); entries.next()) {
        airframe += entries.field(QStringLiteral("AF_Hrs"))->asFloat();
        engine += entries.field(QStringLiteral("E1_Hrs"))->asFloat();
        landings += entries.field(QStringLiteral("AF_Ldgs"))->asInteger();
    }
    EXPECT_NEAR(total("AF_Hrs"), 100.0 + airframe, 1e-6);
    EXPECT_NEAR(total("E1_Hrs"), engine, 1e-6);
    EXPECT_EQ(total("AF_Ldgs"), landings);
    EXPECT_NEAR(itemHours(0), 50.0 + airframe, 1e-6);
    EXPECT_NEAR(itemHours(1), 50.0 + engine, 1e-6);
}

TEST_P(AircraftGroup, SumsThroughADayReadItInTheSessionDateFormat)
{
    // One landing each day, with 1, 2 and 4 hours. Summing through 2 April gives 1.0 hour, through
    // 3 April 3.0, and through 30 April all three entries, 7.0 hours.
    const std::pair<QDate, double> entries[] = {{QDate(2024, 4, 2), 1.0}, {QDate(2024, 4, 3), 2.0}, {QDate(2024, 4, 4), 4.0}};
    for (const auto& [day, hours] : entries)
        addEntry({{QStringLiteral("Date"), day}, {QStringLiteral("AF_Hrs"), hours}, {QStringLiteral("AF_Ldgs"), 1}});
    Session::setDateFormat(QStringLiteral("dd/mm/ccyy"));
    // Restores the default format even when an expectation fails, so later tests read dates
    // normally.
    const auto restore = qScopeGuard([] { Session::setDateFormat(Session::defaultDateFormat()); });
    // Written month first, 2 and 3 April would read as 4 February and 4 March, and 30 April not at all.
    const struct {
        QDate through;
        double hours;
        int landings;
    } cases[] = {{QDate(2024, 4, 2), 1.0, 1}, {QDate(2024, 4, 3), 3.0, 2}, {QDate(2024, 4, 30), 7.0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.through.toString(Qt::ISODate).toStdString());
        const AcftLogSums sums = SumAcftLog(db(), QStringLiteral("A1"), c.through);
        EXPECT_DOUBLE_EQ(sums.hours[0], c.hours);
        EXPECT_EQ(sums.cycles[0], c.landings);
    }
}

struct DueCase {
    const char* name;
    QDate inspDate;
    int freqInt;
    const char* freqDM;
    double inspHrs, freqHrs, compHrs;
    QDate dueDate;   // invalid: empty
    QVariant dueHrs; // null: empty
    QVariant hrsRem;
};

TEST_P(AircraftGroup, ItemsFallDueByDateHoursAndCycles)
{
    // 31 January plus one month is clamped to the month end: 28 February, or 29 in 2024. Twelve
    // months from 15 March is due at the end of March. A zero interval leaves no due date. Due
    // hours are Insp_Hrs plus Freq_Hrs, 1300. The remainder is 1300 - 1250.5 = 49.5, and 1350
    // hours shows 0.0, not -50.
    const DueCase cases[] = {
        {"MonthFrom31January", QDate(2023, 1, 31), 1, "M", 0, 0, 0, QDate(2023, 2, 28), {}, {}},
        {"MonthFrom31JanuaryLeap", QDate(2024, 1, 31), 1, "M", 0, 0, 0, QDate(2024, 2, 29), {}, {}},
        {"TwelveMonthsEndOfMonth", QDate(2024, 3, 15), 12, "M", 0, 0, 0, QDate(2025, 3, 31), {}, {}},
        {"ThirtyDays", QDate(2024, 3, 15), 30, "D", 0, 0, 0, QDate(2024, 4, 14), {}, {}},
        {"NoCalendarLimit", QDate(2024, 3, 15), 0, "M", 0, 0, 0, QDate(), {}, {}},
        {"Hours1300NothingRemaining", QDate(), 0, "M", 1200, 100, 1350, QDate(), 1300.0, 0.0},
        {"HoursRemaining", QDate(), 0, "M", 1200, 100, 1250.5, QDate(), 1300.0, 49.5},
    };
    Table& items = ops->table(QStringLiteral("tblAcftInsp"));
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        rules.inspections->tblAcftInspInsert();
        items.field(QStringLiteral("System_No"))->setValue(0);
        items.field(QStringLiteral("Insp_Date"))->setValue(c.inspDate.isValid() ? QVariant(c.inspDate) : QVariant());
        items.field(QStringLiteral("Freq_DM"))->setValue(QString::fromLatin1(c.freqDM));
        items.field(QStringLiteral("Freq_Int"))->setValue(c.freqInt);
        items.field(QStringLiteral("Insp_Hrs"))->setValue(c.inspHrs);
        items.field(QStringLiteral("Freq_Hrs"))->setValue(c.freqHrs);
        items.field(QStringLiteral("Comp_Hrs"))->setValue(c.compHrs);
        // Checked before the post, while the record is still being edited: the rules recompute as
        // each field is set.
        EXPECT_EQ(items.field(QStringLiteral("Insp_Due_Date"))->asDate(), c.dueDate);
        EXPECT_EQ(items.field(QStringLiteral("Insp_Due_Hrs"))->value(), c.dueHrs);
        EXPECT_EQ(items.field(QStringLiteral("Hrs_Rem"))->value(), c.hrsRem);
        EXPECT_TRUE(items.field(QStringLiteral("Hrs_Rem"))->isReadOnly()) << "computed fields stay read-only";
        items.post();
        if (c.dueDate.isValid())
            EXPECT_EQ(items.field(QStringLiteral("Days_Rem"))->asInteger(), QDate(2024, 5, 1).daysTo(c.dueDate));
        else
            EXPECT_TRUE(items.field(QStringLiteral("Days_Rem"))->isNull());
    }
}

TEST_P(AircraftGroup, SquawkDeadlinesFollowTheMelCategory)
{
    Table& squawks = ops->table(QStringLiteral("tblSquawk"));
    rules.squawks->tblSquawkInsert();
    // A new squawk takes the aircraft's 100 airframe hours and category "-".
    EXPECT_EQ(squawks.field(QStringLiteral("Hours_Noted"))->asFloat(), 100.0);
    EXPECT_EQ(squawks.field(QStringLiteral("MEL_Category"))->asString(), QStringLiteral("-"));
    squawks.field(QStringLiteral("Date_Noted"))->setValue(QDate(2024, 6, 10));
    squawks.field(QStringLiteral("MEL_Category"))->setValue(QStringLiteral("C"));
    // From 10 June, category C is due 11 days later and B 4 days later.
    EXPECT_EQ(squawks.field(QStringLiteral("MEL_Due_Date"))->asDate(), QDate(2024, 6, 21));
    squawks.field(QStringLiteral("MEL_Category"))->setValue(QStringLiteral("B"));
    EXPECT_EQ(squawks.field(QStringLiteral("MEL_Due_Date"))->asDate(), QDate(2024, 6, 14));
    squawks.field(QStringLiteral("MEL_Category"))->setValue(QStringLiteral("-"));
    // Going back to "-" clears the interval and both deadlines.
    EXPECT_TRUE(squawks.field(QStringLiteral("MEL_Interval"))->isNull());
    EXPECT_TRUE(squawks.field(QStringLiteral("MEL_Due_Date"))->isNull());
    EXPECT_TRUE(squawks.field(QStringLiteral("MEL_Due_Hrs"))->isNull());
    squawks.field(QStringLiteral("MEL_Category"))->setValue(QStringLiteral("A"));
    squawks.field(QStringLiteral("Hours_Noted"))->setValue(1000.0);
    // With MEL_DH "H" the interval counts hours: 1000 + 25 = 1025, and no due date is set.
    squawks.field(QStringLiteral("MEL_DH"))->setValue(QStringLiteral("H"));
    squawks.field(QStringLiteral("MEL_Interval"))->setValue(25);
    EXPECT_DOUBLE_EQ(squawks.field(QStringLiteral("MEL_Due_Hrs"))->asFloat(), 1025.0);
    EXPECT_TRUE(squawks.field(QStringLiteral("MEL_Due_Date"))->isNull());
    squawks.post();
    EXPECT_EQ(squawks.field(QStringLiteral("Squawk_No"))->asString(), QStringLiteral("Shop"));
}

// Changing Acft_No from A1 to B2 must leave no A1 rows and at least one B2 row in each of the five
// tables, including FLIGHT and PILOTLOG, which are written directly by addRow.
TEST_P(AircraftGroup, ARenamedAircraftCarriesItsNumberEverywhere)
{
    addEntry({{QStringLiteral("AF_Hrs"), 1.0}});
    rules.squawks->tblSquawkInsert();
    ops->table(QStringLiteral("tblSquawk")).post();
    addRow("FLIGHT", {{QStringLiteral("Log_No"), QStringLiteral("F1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}});
    addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("E1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}});
    aircraft->edit();
    aircraft->field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("B2"));
    aircraft->post();
    for (const char* table : {"ACFTLOG", "ACFTINSP", "SQUAWK", "FLIGHT", "PILOTLOG"}) {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        EXPECT_FALSE(t.locate(QStringLiteral("Acft_No"), QStringLiteral("A1"))) << table;
        EXPECT_TRUE(t.locate(QStringLiteral("Acft_No"), QStringLiteral("B2"))) << table;
    }
}

TEST_P(AircraftGroup, ErasingAnAircraftIsAllOrNothing)
{
    addEntry({{QStringLiteral("AF_Hrs"), 1.0}});
    rules.squawks->tblSquawkInsert();
    ops->table(QStringLiteral("tblSquawk")).post();
    addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("E1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")}});
    // A PILOTLOG row referencing A1 refuses the erase with a message. zapTable then empties
    // PILOTLOG so only the held squawk can stop the next attempt.
    EXPECT_FALSE(rules.aircraft->tblAircraftCascadeDelete());
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Item is referenced elsewhere in the database. Unable to erase"));
    schema::zapTable(db(), QStringLiteral("PILOTLOG"));

    // A squawk held by another workstation fails the erase after the log went: all comes back.
    auto other = connectAgain();
    Table held(other.get(), QStringLiteral("SQUAWK"));
    held.open();
    held.edit();
    // The hold makes the erase fail after the log rows are gone. Every table still has its rows,
    // and the total stays 101, the starting 100 plus the 1.0 entry.
    EXPECT_FALSE(rules.aircraft->tblAircraftCascadeDelete());
    held.cancel();
    for (const char* table : {"AIRCRAFT", "ACFTLOG", "ACFTINSP", "SQUAWK"}) {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        EXPECT_FALSE(t.isEmpty()) << table;
    }
    EXPECT_DOUBLE_EQ(total("AF_Hrs"), 101.0);
    EXPECT_TRUE(rules.aircraft->tblAircraftCascadeDelete());
    for (const char* table : {"AIRCRAFT", "ACFTLOG", "ACFTINSP", "SQUAWK"}) {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        EXPECT_TRUE(t.isEmpty()) << table;
    }
}

TEST(EngineColumns, FollowTheEngineCount)
{
    // A row for each engine count, 0 to 4. Column 1 shows even with no engines; column n shows
    // when n is at most the engine count.
    const int visible[5][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}};
    for (int engines = 0; engines <= 4; ++engines)
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(EngineColumnVisible(column, engines), visible[engines][column - 1] == 1) << engines << " " << column;
}

WG_BOTH_BACKENDS(AircraftGroup);

} // namespace
