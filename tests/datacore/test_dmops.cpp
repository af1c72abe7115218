/*
 * Exercises the operations module through the OpsModule fixture, where each case opens a table
 * group, seeds rows with addPilot or addLogEntry, then drives the module's tables and checks their
 * state, stamps and signals. The cases cover counted group opening, detail tables following their
 * master, sticky multi-record editing, idle auto-posting counted in ticks, inserts allowed only
 * through the module, keyboard stepping of date, time and number fields, window notifications,
 * CURSYNC stamping and the life of the session tables. Clock overrides through os::Clock make the
 * stamps predictable.
 */
#include "platform/db/schema.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "support/opsmodule.h"

#include <QDir>
#include <QTimeZone>

using namespace wg;
using namespace wg::db;

namespace {

using test::OpsModule;

// Opening is counted: after two opens the first close still returns true and leaves tblPilots
// active, while the second close returns false and deactivates both the pilots table and its log
// detail.
TEST_P(OpsModule, AGroupOpenedTwiceClosesAfterTheSecondClose)
{
    EXPECT_TRUE(ops->OpenPilotGroup(true));
    EXPECT_TRUE(ops->OpenPilotGroup(true));
    EXPECT_TRUE(ops->OpenPilotGroup(false));
    EXPECT_TRUE(ops->table(QStringLiteral("tblPilots")).isActive());
    EXPECT_FALSE(ops->OpenPilotGroup(false));
    EXPECT_FALSE(ops->table(QStringLiteral("tblPilots")).isActive());
    EXPECT_FALSE(ops->table(QStringLiteral("tblPilotLog")).isActive());

    EXPECT_TRUE(ops->OpenFlightGroup(true));
    EXPECT_TRUE(ops->OpenAircraftGroup(true));
    EXPECT_TRUE(ops->OpenAirports(true));
    // DisconnectData closes the open groups whatever their counts, and afterwards an open request
    // fails.
    ops->DisconnectData();
    EXPECT_FALSE(ops->table(QStringLiteral("tblFltLog")).isActive());
    EXPECT_FALSE(ops->OpenFlightGroup(true)) << "no connection, no group";
}

// After P1 gets an entry and P2 is added, the log shows only P2's details; locating P1 brings back
// its one entry, carrying P1's number, "(unknown)" as ModifiedBy and a filled Modified stamp.
TEST_P(OpsModule, DetailsFollowTheirMasterAndPostsAreStamped)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    addLogEntry(QStringLiteral("E1"), QDate(2026, 1, 5));
    addPilot(QStringLiteral("P2"), QStringLiteral("Adams"));
    EXPECT_TRUE(ops->table(QStringLiteral("tblPilotLog")).isEmpty()) << "the new pilot has no entries";
    Table& pilots = ops->table(QStringLiteral("tblPilots"));
    EXPECT_TRUE(pilots.locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    Table& log = ops->table(QStringLiteral("tblPilotLog"));
    EXPECT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.field(QStringLiteral("Pilot_No"))->asString(), QStringLiteral("P1"));
    EXPECT_EQ(log.field(QStringLiteral("ModifiedBy"))->asString(), QStringLiteral("(unknown)"));
    EXPECT_FALSE(log.field(QStringLiteral("Modified"))->isNull());

    // A logbook post marks the currency results stale.
    Table& sync = ops->table(QStringLiteral("tblCurSync"));
    // Refreshing makes the sync table read the row that the post wrote.
    sync.refresh();
    EXPECT_EQ(sync.recordCount(), 1);
    EXPECT_FALSE(sync.field(QStringLiteral("Last_PilotLog_Update"))->isNull());
}

// Runs the same steps with MultiRecordEdit on and off: with the sticky flag set, moving from E1 to
// E2 posts the change to E1 and, only when multi is on, reopens edit on E2.
TEST_P(OpsModule, MultiRecordEditingCarriesTheEditToTheNextRecord)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    for (int day = 1; day <= 3; ++day)
        addLogEntry(QStringLiteral("E%1").arg(day), QDate(2026, 1, day));
    Table& log = ops->table(QStringLiteral("tblPilotLog"));

    for (const bool multi : {true, false}) {
        ops->MultiRecordEdit = multi;
        log.first();
        log.edit();
        ops->SetStickyEdit(log, true);
        log.field(QStringLiteral("Notes"))->setValue(QStringLiteral("changed"));
        log.next();
        EXPECT_EQ(log.state(), multi ? Table::State::Edit : Table::State::Browse) << multi;
        EXPECT_EQ(log.field(QStringLiteral("Entry_No"))->asString(), QStringLiteral("E2"));
        // Cancelling the edit on E2 before clearing the sticky flag makes the next pass start from
        // browse.
        log.cancel();
        ops->SetStickyEdit(log, false);
        log.first();
        EXPECT_EQ(log.field(QStringLiteral("Notes"))->asString(), QStringLiteral("changed")) << "moving posted it";
    }
}

// Runs the same idle checks on a table the module owns and on an outside table reached through the
// items source.
TEST_P(OpsModule, IdleEditsArePostedAfterTheirOwnQuietTimeWithOneBeep)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    // The module's own source, and a list dialog's source over a table object of its own.
    Table customers(ops->adcOps(), QStringLiteral("CUSTOMERS"));
    customers.open();
    DataSource itemsSource(&customers);
    // Registering the items source is what lets PostIdleEdits see the customers table, which the
    // module does not own.
    ops->setItemsSource(&itemsSource);
    customers.append();
    customers.field(QStringLiteral("Customer_No"))->setValue(QStringLiteral("C1"));
    customers.post();
    const struct {
        Table* table;
        const char* field;
    } cases[] = {{&ops->table(QStringLiteral("tblPilots")), "First_Name"}, {&customers, "Contact"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table->tableName().toStdString());
        Table& t = *c.table;
        Field* typed = t.field(QString::fromLatin1(c.field));
        dialogs.clear();
        ops->DBIdleMins = 1; // 12 ticks of 5 seconds
        t.edit();
        typed->setValue(QStringLiteral("Ann"));
        // Eleven ticks stay below the twelve that one minute needs, so nothing posts.
        for (int tick = 0; tick < 11; ++tick)
            EXPECT_FALSE(ops->PostIdleEdits());
        typed->setValue(QStringLiteral("Anne")); // typing restarts the count
        // After the restart, twelve quiet ticks return false and the next call posts, so the post
        // lands on the thirteenth call.
        for (int tick = 0; tick < 12; ++tick)
            EXPECT_FALSE(ops->PostIdleEdits()) << tick;
        EXPECT_TRUE(ops->PostIdleEdits());
        EXPECT_EQ(t.state(), Table::State::Browse);
        EXPECT_EQ(typed->asString(), QStringLiteral("Anne"));
        // Each auto-post gives one beep, and AutoPosting is false again once the post has
        // finished.
        EXPECT_EQ(dialogs.beeps(), 1);
        EXPECT_FALSE(ops->AutoPosting);

        // A record posted by hand leaves no count behind for the next edit.
        t.edit();
        // Ten ticks build a partial count; the manual post has to discard it, or the next edit
        // would post after only two more ticks.
        for (int tick = 0; tick < 10; ++tick)
            ops->PostIdleEdits();
        t.post();
        t.edit();
        for (int tick = 0; tick < 12; ++tick)
            EXPECT_FALSE(ops->PostIdleEdits()) << "the count carried across edits at tick " << tick;
        t.cancel();

        ops->DBIdleMins = 0;
        t.edit();
        EXPECT_TRUE(ops->PostIdleEdits()) << "0 minutes posts at the next tick";
    }
    // Unregisters the source before customers and itemsSource leave scope at the end of the test.
    ops->setItemsSource(nullptr);
}

// guardInserts makes a plain append throw SilentAbort and stay in Browse, while guardedInsert
// opens the insert, runs the callback to fill the fields and leaves the record in Insert for the
// caller to post.
TEST_P(OpsModule, GuardedInsertsOnlyThroughTheModule)
{
    ASSERT_TRUE(ops->OpenAircraftGroup(true));
    Table& aircraft = ops->table(QStringLiteral("tblAircraft"));
    ops->guardInserts(aircraft);
    EXPECT_THROW(aircraft.append(), SilentAbort);
    EXPECT_EQ(aircraft.state(), Table::State::Browse);
    ops->guardedInsert(aircraft, [&] { aircraft.field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1")); });
    EXPECT_EQ(aircraft.state(), Table::State::Insert);
    aircraft.post();
    EXPECT_EQ(aircraft.recordCount(), 1);
    EXPECT_THROW(aircraft.append(), SilentAbort) << "the permission does not outlive the insert";
}

// IncDecField acts only in edit mode; stepping Time_Out by -1 from 00:00 wraps to 23:59 without
// moving Dep_Date, and +1 wraps back to 00:00.
TEST_P(OpsModule, KeyboardSteppingAndCalcClick)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    addLogEntry(QStringLiteral("E1"), QDate(2026, 1, 5));
    Table& log = ops->table(QStringLiteral("tblPilotLog"));
    Field& out = *log.field(QStringLiteral("Time_Out"));
    Field& date = *log.field(QStringLiteral("Dep_Date"));
    Field& block = *log.field(QStringLiteral("Block_Time"));

    ops->IncDecField(date, +1, StepControl::DataEdit);
    EXPECT_EQ(date.asDate(), QDate(2026, 1, 5)) << "nothing while browsing";
    log.edit();
    out.setValue(QTime(0, 0));
    ops->IncDecField(out, -1, StepControl::PictureEntry);
    EXPECT_EQ(out.asTime(), QTime(23, 59));
    EXPECT_EQ(date.asDate(), QDate(2026, 1, 5)) << "the date stays";
    ops->IncDecField(out, +1, StepControl::PictureEntry);
    EXPECT_EQ(out.asTime(), QTime(0, 0));
    ops->IncDecField(date, -1, StepControl::DataEdit);
    EXPECT_EQ(date.asDate(), QDate(2026, 1, 4));
    block.setValue(1.0);
    // With a divisor of 10 one step is 0.1, so 1.0 becomes 1.1; the NumericEntry step of -1 then
    // brings it back to 1.0.
    ops->IncDecField(block, +1, StepControl::DataEdit, 10);
    EXPECT_DOUBLE_EQ(block.asFloat(), 1.1);
    ops->IncDecField(block, -1, StepControl::NumericEntry);
    EXPECT_NEAR(block.asFloat(), 1.0, 1e-9);
    // On a writable control CalcClick sets the field to 0.0 here; with the read-only flag set it
    // leaves the value unchanged.
    ops->CalcClick(block, false, true, 5.0);
    EXPECT_DOUBLE_EQ(block.asFloat(), 0.0);
    ops->CalcClick(block, true, false, 5.0);
    EXPECT_DOUBLE_EQ(block.asFloat(), 0.0) << "a read-only control is left alone";
    log.cancel();
}

// Edit-time changes never reach the window, but a post does; once the window object is destroyed
// Qt drops the connection, so the refresh calls nothing.
TEST_P(OpsModule, WindowsHearOfDataAfterTheModulesOwnHandlingWhileTheyExist)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    int dataChanges = 0;
    auto window = std::make_unique<QObject>();
    QObject::connect(ops.get(), &TdmOps::PilotsOnDataChange, window.get(), [&] { ++dataChanges; });
    Table& pilots = ops->table(QStringLiteral("tblPilots"));
    pilots.edit();
    pilots.field(QStringLiteral("First_Name"))->setValue(QStringLiteral("Ann"));
    EXPECT_EQ(dataChanges, 0) << "pilot data changes reach the window only while browsing";
    pilots.post();
    EXPECT_GT(dataChanges, 0);
    window.reset();
    dataChanges = 0;
    pilots.refresh();
    EXPECT_EQ(dataChanges, 0) << "a closed window hears nothing";
}

TEST_P(OpsModule, APilotPostMarksTheCurrencyResultsStale)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    Table& sync = ops->table(QStringLiteral("tblCurSync"));
    // setUtcNow replaces the clock source, so the stamp written by each post can be compared by
    // date.
    os::Clock::setUtcNow([] { return QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC); });
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    sync.refresh();
    ASSERT_EQ(sync.recordCount(), 1) << "posting a pilot alone stamps CURSYNC";
    os::Clock::setUtcNow([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC); });
    Table& pilots = ops->table(QStringLiteral("tblPilots"));
    pilots.edit();
    pilots.field(QStringLiteral("First_Name"))->setValue(QStringLiteral("Ann"));
    pilots.post();
    sync.refresh();
    EXPECT_EQ(sync.field(QStringLiteral("Last_PilotLog_Update"))->asDateTime().date(), QDate(2026, 3, 2));
}

// NewLog opens by name with the LEG index, and CURRENCY exists with its ByPilotType index, all on
// the session connection; once the module is destroyed, no wingldgr.db files remain in the session
// folder.
TEST_P(OpsModule, SessionTablesLiveWithTheModule)
{
    Table newLog(&ops->adcSession(), QStringLiteral("NewLog.ADT"));
    newLog.setIndexName(QStringLiteral("LEG"));
    newLog.open();
    EXPECT_TRUE(newLog.isEmpty());
    EXPECT_TRUE(schema::tableExists(ops->adcSession(), QStringLiteral("CURRENCY")));
    EXPECT_TRUE(schema::findIndex(ops->adcSession(), QStringLiteral("CURRENCY"), QStringLiteral("ByPilotType")).has_value());
    newLog.close();
    const QString session = os::Folders::sessionFolder();
    ops.reset();
    EXPECT_TRUE(QDir(session).entryList({QStringLiteral("wingldgr.db*")}, QDir::Files).isEmpty());
}

WG_BOTH_BACKENDS(OpsModule);

} // namespace
