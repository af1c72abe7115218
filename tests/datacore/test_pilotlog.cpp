/*
 * Drives the pilot-log rules by setting fields on a new entry and reading the fields they derive:
 * block and flight time, zulu timestamps, the day and night split, takeoff and landing counts by
 * daylight, distance, approaches and the CFT flag. SetUp adds two airports one degree apart on the
 * meridian, opens the pilot group, adds P1 and starts an entry through tblPilotLogInsert dated 21
 * June 2001 in zone 0. Each set is followed at once by a read, so the rules run as each field
 * changes.
 */
#include "datacore/geodesy.h"
#include "datacore/options.h"
#include "datacore/pilotlogrules.h"
#include "support/opsmodule.h"

using namespace wg;
using namespace wg::db;

namespace {

// A pilot's logbook over airports on the Greenwich meridian (zone 0, so local times
// are zulu) and two unknown to the airport list.
class PilotLogEntries : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        addAirport(QStringLiteral("EGAA"), 40.0, 0.0);
        addAirport(QStringLiteral("EGBB"), 41.0, 0.0);
        ASSERT_TRUE(ops->OpenPilotGroup(true));
        addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
        log = &ops->table(QStringLiteral("tblPilotLog"));
        ops->pilotLog().tblPilotLogInsert();
        set("Dep_Date", QDate(2001, 6, 21));
        set("Zone", 0);
    }

    // Writes straight to AIRPORTS through a table of its own, outside the module's groups.
    void addAirport(const QString& id, double latitude, double longitude)
    {
        Table airports(&db(), QStringLiteral("AIRPORTS"));
        airports.open();
        airports.append();
        airports.field(QStringLiteral("ID"))->setValue(id);
        airports.field(QStringLiteral("Lat"))->setValue(latitude);
        airports.field(QStringLiteral("Long"))->setValue(longitude);
        airports.post();
    }

    void set(const char* field, const QVariant& value) { log->field(QString::fromLatin1(field))->setValue(value); }
    QVariant value(const char* field) const { return log->field(QString::fromLatin1(field))->value(); }
    double hours(const char* field) const { return log->field(QString::fromLatin1(field))->asFloat(); }
    bool empty(const char* field) const { return log->field(QString::fromLatin1(field))->isNull(); }

    // Seconds of the day of the sunset at the place on the entry's date.
    static QTime sunsetAt(double latitude) { return QTime::fromMSecsSinceStartOfDay(SunTimes(QDate(2001, 6, 21), 0, latitude, 0).sunset * 1000); }

    // Points into the module's log table and is valid only while ops exists.
    Table* log = nullptr;
};

TEST_P(PilotLogEntries, NewEntriesTakeTheirDefaults)
{
    EXPECT_EQ(value("Pilot_No"), QVariant(QStringLiteral("P1")));
    EXPECT_EQ(log->field(QStringLiteral("Entry_No"))->asString().size(), 15);
    EXPECT_EQ(value("Type_Of_Time"), QVariant(QStringLiteral("NCT")));
    EXPECT_FALSE(log->field(QStringLiteral("CFT"))->asBoolean());
    EXPECT_EQ(value("Seat"), QVariant(QStringLiteral("PIC")));
    EXPECT_FALSE(log->field(QStringLiteral("InitializationRecord"))->asBoolean());
    log->cancel();
    EXPECT_THROW(log->append(), SilentAbort) << "entries are added only through the module";
    // The ltInitial tag makes new entries initialization records; the tag goes back to ltAll
    // afterwards.
    ops->SetLogbookTag(TLogbookTag::ltInitial);
    ops->pilotLog().tblPilotLogInsert();
    EXPECT_TRUE(log->field(QStringLiteral("InitializationRecord"))->asBoolean());
    log->cancel();
    ops->SetLogbookTag(TLogbookTag::ltAll);
}

TEST_P(PilotLogEntries, ClockTimesRollOverMidnight)
{
    set("Time_Out", QTime(23, 0));
    set("Time_In", QTime(1, 0));
    // An in time earlier than the out time counts as the next day: 23:00 to 01:00 is 2.0 hours,
    // with In_TS on 22 June.
    EXPECT_DOUBLE_EQ(hours("Block_Time"), 2.0);
    EXPECT_EQ(value("In_TS").toDateTime(), QDateTime(QDate(2001, 6, 22), QTime(1, 0), Qt::UTC));
    EXPECT_EQ(value("Out_TS").toDateTime(), QDateTime(QDate(2001, 6, 21), QTime(23, 0), Qt::UTC));

    set("Time_Off", QTime(23, 50));
    set("Time_On", QTime(0, 20));
    set("Time_Out", QTime(23, 40));
    set("Time_In", QTime(0, 30));
    // Flight time runs 23:50 to 00:20, 30 minutes = 0.5; block time runs 23:40 to 00:30, 50
    // minutes, stored as 0.8.
    EXPECT_DOUBLE_EQ(hours("Flit_Time"), 0.5);
    EXPECT_DOUBLE_EQ(hours("Block_Time"), 0.8);
    EXPECT_EQ(value("In_TS").toDateTime(), QDateTime(QDate(2001, 6, 22), QTime(0, 30), Qt::UTC));

    // The zone turns local times into zulu.
    set("Zone", 5);
    // Zone 5 adds five hours: 23:40 local becomes 04:40 zulu on the next day.
    EXPECT_EQ(value("Out_TS").toDateTime(), QDateTime(QDate(2001, 6, 22), QTime(4, 40), Qt::UTC));
    // Without an in time nothing is recomputed.
    set("Time_In", QVariant());
    set("Time_Out", QTime(10, 0));
    EXPECT_DOUBLE_EQ(hours("Block_Time"), 0.8);
}

TEST_P(PilotLogEntries, DayAndNightHoursFollowEachOther)
{
    set("Time_Out", QTime(10, 0));
    set("Time_In", QTime(12, 0));
    set("Nit_Hrs", 0.5);
    set("Block_Time", 2.0);
    // A block of 2.0 with 0.5 night leaves 1.5 day; setting day to the full 2.0 empties night, and
    // night 0.7 leaves day 1.3.
    EXPECT_DOUBLE_EQ(hours("Day_Hrs"), 1.5);
    set("Day_Hrs", 2.0);
    EXPECT_TRUE(empty("Nit_Hrs"));
    set("Nit_Hrs", 0.7);
    EXPECT_DOUBLE_EQ(hours("Day_Hrs"), 1.3);
}

TEST_P(PilotLogEntries, DaylightDecidesTakeoffsLandingsAndHours)
{
    set("From", QStringLiteral("EGAA"));
    set("To", QStringLiteral("EGBB"));
    set("Time_Out", QTime(10, 0));
    set("Time_In", QTime(11, 30));
    // At 40N and 41N on the meridian, 10:00 to 11:30 is daylight: one day takeoff and landing, 1.5
    // day hours, and one degree of distance.
    EXPECT_EQ(value("Day_TO"), QVariant(1));
    EXPECT_EQ(value("Day_Ldg"), QVariant(1));
    EXPECT_TRUE(empty("Nit_TO") && empty("Nit_Ldg") && empty("Nit_Hrs"));
    EXPECT_DOUBLE_EQ(hours("Day_Hrs"), 1.5);
    EXPECT_NEAR(hours("Distance"), 69.1, 1e-9) << "statute miles by default";
    EXPECT_EQ(log->field(QStringLiteral("GCDist"))->asString(), QStringLiteral("69.1 sm"));

    // Departing at night: every hour is night.
    set("Time_Out", QTime(2, 0));
    set("Time_In", QTime(3, 0));
    // A 02:00 departure is before the daylight window, so the whole block counts as night.
    EXPECT_EQ(value("Nit_TO"), QVariant(1));
    EXPECT_TRUE(empty("Day_TO") && empty("Day_Hrs"));
    EXPECT_DOUBLE_EQ(hours("Nit_Hrs"), 1.0);

    // Fifty minutes after sunset is still day for logging; seventy is not.
    const QTime sunset = sunsetAt(40.0);
    set("Time_In", sunset.addSecs(60 * 60));
    set("Time_Out", sunset.addSecs(50 * 60));
    EXPECT_EQ(value("Day_TO"), QVariant(1));
    set("Time_Out", sunset.addSecs(70 * 60));
    set("Time_In", sunset.addSecs(130 * 60));
    EXPECT_EQ(value("Nit_TO"), QVariant(1));
}

TEST_P(PilotLogEntries, UnknownAirportsLeaveDistanceAndWindowsButClearTheCounts)
{
    set("From", QStringLiteral("EGAA"));
    set("To", QStringLiteral("EGBB"));
    set("Time_Out", QTime(10, 0));
    set("Time_In", QTime(11, 0));
    // Keeps the window start from an entry between known airports, to check later that the
    // unknown-airport entry leaves the posted one alone.
    const QVariant windowStart = value("Dep_SR");
    log->post();

    ops->pilotLog().tblPilotLogInsert();
    set("From", QStringLiteral("XXXX"));
    set("To", QStringLiteral("YYYY"));
    set("Time_Out", QTime(10, 0));
    set("Time_In", QTime(11, 0));
    // Unknown IDs leave distance and the window empty and clear all four counts.
    EXPECT_TRUE(empty("Distance"));
    EXPECT_TRUE(empty("Dep_SR"));
    EXPECT_TRUE(empty("Day_TO") && empty("Nit_TO") && empty("Day_Ldg") && empty("Nit_Ldg"));
    log->cancel();
    log->first();
    // Cancelling discards the new entry, and the posted one still has its window start.
    EXPECT_EQ(value("Dep_SR"), windowStart);
}

TEST_P(PilotLogEntries, ApproachesAndTheCommercialFlag)
{
    set("Apch_ILS", 1);
    set("Apch_VOR", 2);
    // Apch is the sum of the approach fields, 1 + 2 = 3; CFT is true only for OCT among the three
    // types tried.
    EXPECT_EQ(value("Apch"), QVariant(3));
    set("Type_Of_Time", QStringLiteral("OCT"));
    EXPECT_TRUE(log->field(QStringLiteral("CFT"))->asBoolean());
    set("Type_Of_Time", QStringLiteral("NCT"));
    EXPECT_FALSE(log->field(QStringLiteral("CFT"))->asBoolean());
    set("Type_Of_Time", QStringLiteral("91N"));
    EXPECT_FALSE(log->field(QStringLiteral("CFT"))->asBoolean());
}

TEST_P(PilotLogEntries, RulesAreSilentWhileCodeUpdates)
{
    // CodeUpdate and Closing each keep the rules from running; each is cleared again so later
    // writes run the rules.
    ops->CodeUpdate = true;
    set("Time_Out", QTime(10, 0));
    set("Time_In", QTime(12, 0));
    EXPECT_TRUE(empty("Block_Time"));
    ops->CodeUpdate = false;
    ops->Closing = true;
    set("Apch_ILS", 2);
    EXPECT_TRUE(empty("Apch"));
    ops->Closing = false;
}

WG_BOTH_BACKENDS(PilotLogEntries);

} // namespace
