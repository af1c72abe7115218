/*
 * Checks loading, saving and applying the program options held in Options(), through the OpsModule
 * fixture. TearDown restores the defaults with InitOptions and applies them again, so the formats
 * and idle minutes one case saves do not carry into the next. The cases cover an empty OPTIONS
 * table, the immediate effect of a save, tables opened after a save, a second module beside the
 * first, a record locked elsewhere and a missing table.
 */
#include "datacore/commonroutines.h"
#include "datacore/lockretry.h"
#include "datacore/options.h"
#include "datacore/windowmodule.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "support/opsmodule.h"

using namespace wg;
using namespace wg::db;

namespace {

class ProgramOptions : public test::OpsModule {
protected:
    void TearDown() override
    {
        InitOptions();
        if (ops) // a skipped case never built the module
            ApplyOptions(*ops);
        OpsModule::TearDown();
    }
    // Counts rows through a freshly opened table, so it sees what is stored rather than anything
    // the module holds.
    int storedRecords()
    {
        Table options(&db(), QStringLiteral("OPTIONS"));
        options.open();
        return options.recordCount();
    }
};

TEST_P(ProgramOptions, AnEmptyTableRunsOnTheDefaultsAndTheFirstSaveCreatesTheRecord)
{
    Options().CompanyName = QStringLiteral("changed in memory");
    // Loading from an empty table overwrites in-memory changes with the defaults and writes
    // nothing.
    LoadOptions(*ops);
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Generic Charter Inc"));
    EXPECT_EQ(Options().Medical[TOptionsRec::Private][3], 24);
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][2], 0) << "a second-class medical gives no ATP privilege";
    EXPECT_EQ(Options().DistUnits, DistanceUnit::StatuteMiles);
    EXPECT_EQ(storedRecords(), 0);

    Options().CompanyName = QStringLiteral("Alpine Air Charter");
    Options().DistUnits = DistanceUnit::Kilometres;
    Options().Medical[TOptionsRec::ATP][1] = 12;
    Options().APIdleMins = 0;
    // The first save appends the one record.
    SaveOptions(*ops);
    EXPECT_EQ(storedRecords(), 1);
    SaveOptions(*ops);
    EXPECT_EQ(storedRecords(), 1) << "later saves edit the one record";

    // Resetting to the defaults before reloading means the values read back must come from the
    // table.
    InitOptions();
    LoadOptions(*ops);
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Alpine Air Charter"));
    EXPECT_EQ(Options().DistUnits, DistanceUnit::Kilometres);
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][1], 12);
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][2], 0);
    EXPECT_EQ(Options().APIdleMins, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(ProgramOptions, SavedOptionsApplyAtOnce)
{
    Options().DateFmt = QStringLiteral("dd/mm/yyyy");
    Options().RoundingFactor = 3;
    Options().DBIdleMins = 7;
    SaveOptions(*ops);
    // With RoundingFactor 3, 63 minutes rounds up to 66 while 62 rounds down to 60, exactly one
    // hour.
    EXPECT_EQ(RoundToTenths(63), 66);
    EXPECT_DOUBLE_EQ(RoundToTenths(62) / 60.0, 1.0);
    EXPECT_EQ(ops->DBIdleMins, 7);
    // The session's date format writes the year as ccyy.
    EXPECT_EQ(Session::dateFormat(), QStringLiteral("dd/mm/ccyy"));

    ASSERT_TRUE(ops->OpenPilotGroup(true));
    Table& log = ops->table(QStringLiteral("tblPilotLog"));
    // ApplyDisplayFormats gives date fields the date format and timestamp fields the date format
    // plus hh:mm.
    ops->ApplyDisplayFormats(Options().DateFmt, Options().TimeFmt);
    EXPECT_EQ(log.field(QStringLiteral("Dep_Date"))->displayFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(log.field(QStringLiteral("Out_TS"))->displayFormat(), QStringLiteral("dd/mm/yyyy hh:mm"));
}

TEST_P(ProgramOptions, TablesOpenedAfterASaveShowDatesInTheSavedFormat)
{
    const QDate day(2026, 1, 31);
    addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("VC_Date"), day},
                        {QStringLiteral("Modified"), QDateTime(day, QTime(7, 40), Qt::UTC)}});
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("Brooks")},
                      {QStringLiteral("Med_Date"), day}});
    Options().DateFmt = QStringLiteral("dd/mm/yyyy");
    SaveOptions(*ops);

    // Opened later, the tables' fields were never given a format of their own.
    ASSERT_TRUE(ops->OpenAircraftGroup(true));
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    Table& aircraft = ops->table(QStringLiteral("tblAircraft"));
    // 31 January shows as 31/01/2026, and the timestamp adds its 07:40.
    EXPECT_EQ(aircraft.field(QStringLiteral("VC_Date"))->displayText(), QStringLiteral("31/01/2026"));
    EXPECT_EQ(aircraft.field(QStringLiteral("Modified"))->displayText(), QStringLiteral("31/01/2026 07:40"));
    EXPECT_EQ(ops->table(QStringLiteral("tblPilots")).field(QStringLiteral("Med_Date"))->displayText(),
              QStringLiteral("31/01/2026"));
}

// A window's own module shares the program's options: opening one resets nothing, and a
// change reaches it while it is open.
TEST_P(ProgramOptions, AWindowsModuleKeepsTheProgramsOptions)
{
    Options().DateFmt = QStringLiteral("dd/mm/yyyy");
    Options().DBIdleMins = 7;
    SaveOptions(*ops);
    const std::unique_ptr<TdmOps> beside = NewModuleBeside();
    // ConnectModuleBeside links the second module to the first, so later saves reach it as well.
    ConnectModuleBeside(*beside, *ops);
    EXPECT_EQ(Options().DateFmt, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(Options().DBIdleMins, 7);
    EXPECT_EQ(beside->DBIdleMins, 7);
    // and follows what is saved, or toggled, while it is open
    Options().DBIdleMins = 9;
    SaveOptions(*ops);
    EXPECT_EQ(beside->DBIdleMins, 9);
}

TEST_P(ProgramOptions, ARecordLockedElsewhereStoresNothing)
{
    SaveOptions(*ops);
    const auto other = connectAgain();
    Table elsewhere(other.get(), QStringLiteral("OPTIONS"));
    elsewhere.open();
    elsewhere.edit();
    Options().CompanyName = QStringLiteral("Not stored");
    // With the record locked, the save shows the lock message and stores nothing, so reloading
    // gives back the default company name.
    SaveOptions(*ops);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record is locked by another user. Try again later.")});
    elsewhere.cancel();
    LoadOptions(*ops);
    EXPECT_EQ(Options().CompanyName, QStringLiteral("Generic Charter Inc"));
}

TEST_P(ProgramOptions, AnUnreadableTableKeepsTheDefaultsWithItsMessage)
{
    // Dropping OPTIONS makes both reading and writing fail with their numbered messages, while the
    // defaults stay in memory (TL_Cnt 90).
    schema::dropTable(db(), QStringLiteral("OPTIONS"));
    LoadOptions(*ops);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("[2000] Error reading OPTIONS file.")});
    EXPECT_EQ(Options().TL_Cnt, 90);
    dialogs.clear();
    SaveOptions(*ops);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("[2001] Error writing OPTIONS file.")});
}

WG_BOTH_BACKENDS(ProgramOptions);

} // namespace
