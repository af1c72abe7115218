/*
 * Tests RefreshTimeZones on both backends against a TIMEZONE table that SetUp creates, with a
 * unique ShortName, a LongName and an Adjustment. The adjustment is the number of minutes to add
 * to local time to reach UTC: 300 for a zone at UTC-05:00 and -330 for one at UTC+05:30. Extra
 * rows named with " Daylight" appear only for zones that keep daylight saving. A non-interactive
 * call fills only an empty table and shows nothing. An interactive call refills a filled table, or
 * reports a table in use through the scripted dialogs with one beep.
 */
#include "datacore/timezonerefresh.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/dialogs/scripteddialogs.h"
#include "support/backends.h"

using namespace wg;
using namespace wg::db;

namespace {

class TimeZoneRefresh : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // When the base class skipped or failed, no connection can be used, so the table is not
        // created.
        if (IsSkipped() || HasFailure())
            return;
        schema::createTable(db(), QStringLiteral("TIMEZONE"),
                            parseFieldList(QStringLiteral("ShortName,CHARACTER,50,0;LongName,CHARACTER,100,0;"
                                                          "Adjustment,INTEGER,4,0;")));
        schema::createIndex(db(), QStringLiteral("TIMEZONE"), parseIndexDef(QStringLiteral("PRIMARY,SHORTNAME,,[UNIQUE]")));
    }

    int adjustment(const QString& name)
    {
        Table zones(&db(), QStringLiteral("TimeZone.ADT"));
        zones.open();
        // A missing row gives -9999, a value no test expects as a real adjustment, so an absent
        // zone can be told apart from one with a zero adjustment.
        return zones.locate(QStringLiteral("ShortName"), name) ? zones.field(QStringLiteral("Adjustment"))->asInteger() : -9999;
    }

    int count()
    {
        Table zones(&db(), QStringLiteral("TIMEZONE"));
        zones.open();
        return zones.recordCount();
    }

    ScriptedDialogs dialogs;
};

TEST_P(TimeZoneRefresh, FillsFromTheSystemDatabase)
{
    RefreshTimeZones(db(), false);
    EXPECT_GT(count(), 300);
    EXPECT_EQ(adjustment(QStringLiteral("America/New_York")), 300);
    EXPECT_EQ(adjustment(QStringLiteral("America/New_York Daylight")), 240);
    EXPECT_EQ(adjustment(QStringLiteral("Asia/Kolkata")), -330);
    // This zone keeps no daylight saving, so it has no Daylight row.
    EXPECT_EQ(adjustment(QStringLiteral("Asia/Kolkata Daylight")), -9999) << "no daylight entry where none is kept";
    EXPECT_EQ(adjustment(QStringLiteral("Australia/Sydney Daylight")), -660);
    Table zones(&db(), QStringLiteral("TIMEZONE"));
    zones.open();
    ASSERT_TRUE(zones.locate(QStringLiteral("ShortName"), QStringLiteral("America/New_York")));
    EXPECT_TRUE(zones.field(QStringLiteral("LongName"))->asString().startsWith(QLatin1String("(UTC-05:00)")));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_P(TimeZoneRefresh, OnlyAnInteractiveCallRefillsAFilledTable)
{
    {
        Table zones(&db(), QStringLiteral("TIMEZONE"));
        zones.open();
        zones.append();
        zones.field(QStringLiteral("ShortName"))->setValue(QStringLiteral("Old Zone"));
        zones.field(QStringLiteral("Adjustment"))->setValue(60);
        zones.post();
    }
    RefreshTimeZones(db(), false);
    EXPECT_EQ(count(), 1) << "a filled table is left alone";
    RefreshTimeZones(db(), true);
    EXPECT_GT(count(), 300);
    // The refill replaces all rows rather than adding to them, so the hand-made row is gone.
    EXPECT_EQ(adjustment(QStringLiteral("Old Zone")), -9999);
}

TEST_P(TimeZoneRefresh, ATableInUseIsReportedWhenInteractive)
{
    // A second connection holding the table open makes it in use for the refresh.
    const auto other = connectAgain();
    Table inUse(other.get(), QStringLiteral("TIMEZONE"));
    inUse.open();
    RefreshTimeZones(db(), false);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    RefreshTimeZones(db(), true);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Time zone table is in use. Try again later!")});
    EXPECT_EQ(dialogs.beeps(), 1);
    inUse.close();
    // Neither call could fill the table, so it is still empty.
    EXPECT_EQ(count(), 0);
}

WG_BOTH_BACKENDS(TimeZoneRefresh);

} // namespace
