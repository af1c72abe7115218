/*
 * Checks FlightDutySheet's per-day totals and the FlightDutyRecord report built on it. The sheet
 * tests add shifts and flights to one month. They then read per-day values, the sheet, quarter and
 * year totals, rest counts and the bars drawn for each day, calling finishShifts before bars and
 * rests are read. The record tests store pilots and shift-log rows through the ops fixture, build
 * the report's SQL from a pick list, print it and read the texts on the first page. A last test
 * runs one query with bound dates against each backend.
 */
#include "datacore/options.h"
#include "datacore/timecalc.h"
#include "support/opsmodule.h"
#include "reports/flightdutyrecord.h"
#include "reports/flightdutysheet.h"
#include "reports/reportrows.h"
#include "reports/reportsql.h"
#include "reports/standardreportchoices.h"

#include <gtest/gtest.h>

using namespace wg;
using Sheet = FlightDutySheet;

namespace {

// Every helper time falls in 2026, the year each sheet below is built for; the minute defaults to
// zero.
TDateTime at(int month, int day, int hour, int minute = 0)
{
    return TDateTime::fromParts(QDate(2026, month, day), QTime(hour, minute));
}

// Defaults to the "135" time type with no delay; both char literals are read as Latin-1.
DutyFlight flight(TDateTime out, TDateTime in, const char* type = "135", const char* delay = "")
{
    DutyFlight f;
    f.out = out;
    f.in = in;
    f.timeType = QString::fromLatin1(type);
    f.delay = QString::fromLatin1(delay);
    return f;
}

class FlightDutySheetTest : public ::testing::Test {
protected:
    // Options and the rounding threshold are reset before every test, so tenths rounding such as
    // 1:04 becoming 1.1 hours never depends on an earlier test.
    void SetUp() override
    {
        InitOptions();
        SetRoundingThreshold(4);
    }
};

} // namespace

TEST_F(FlightDutySheetTest, AShiftAcrossMidnightIsSplitIntoTwoDays)
{
    // With both trailing flags true the sheet counts hours in tenths and keeps delay codes; the
    // second test shows both false giving plain minutes and no codes.
    Sheet sheet(2026, 11, Options(), true, true);
    // 20:00 on the 3rd to 04:00 on the 4th, eight hours across midnight.
    sheet.addShift({at(11, 3, 20), at(11, 4, 4), QStringLiteral("FL")});
    sheet.finishShifts();
    // One bar per day part, the later day's bar first: the 4th from minute 0 to 240, the 3rd from
    // minute 1200 (20 x 60) to the day's end.
    ASSERT_EQ(sheet.bars().size(), 2);
    EXPECT_EQ(sheet.bars()[0].day, 4);
    EXPECT_EQ(sheet.bars()[0].toMinute, 240);
    EXPECT_EQ(sheet.bars()[1].day, 3);
    EXPECT_EQ(sheet.bars()[1].fromMinute, 20 * 60);
    EXPECT_EQ(RoundToTenths(sheet.value(3, Sheet::Duty)), 240) << "4.0 hours on the 3rd";
    EXPECT_EQ(sheet.value(4, Sheet::Duty), 240) << "4.0 hours on the 4th";
    EXPECT_EQ(sheet.value(Sheet::SheetTotal, Sheet::Duty), 239 + 240);
    // The quarter takes the whole 480-minute shift rather than the per-day split.
    EXPECT_EQ(sheet.value(Sheet::QuarterToDate, Sheet::Duty), 480) << "the whole shift in the quarter";
    EXPECT_EQ(sheet.bars()[0].kind, Sheet::BarKind::FlightDuty);
}

TEST_F(FlightDutySheetTest, FlightMinutesInTenthsOrHoursAndMinutes)
{
    Sheet tenths(2026, 11, Options(), true, true);
    // 10:00 to 11:04 is 64 minutes. In tenths that is 1.1 hours, stored as 66, and the ATC delay
    // shows as code 2 on the bar.
    tenths.addFlight(flight(at(11, 5, 10), at(11, 5, 11, 4), "135", "ATC"));
    EXPECT_EQ(tenths.value(5, Sheet::Part135), 66) << "1:04 counts as 1.1 hours";
    EXPECT_EQ(tenths.value(5, Sheet::Flight), 66);
    ASSERT_EQ(tenths.bars().size(), 1);
    EXPECT_EQ(tenths.bars()[0].delayCode, QStringLiteral("2"));

    Sheet minutes(2026, 11, Options(), false, false);
    // The same 64 minutes under NCT land in the non-commercial column unrounded.
    minutes.addFlight(flight(at(11, 5, 10), at(11, 5, 11, 4), "NCT", "ATC"));
    EXPECT_EQ(minutes.value(5, Sheet::NonCommercial), 64);
    EXPECT_TRUE(minutes.bars()[0].delayCode.isEmpty()) << "no delay codes in the second custom format";
}

TEST_F(FlightDutySheetTest, AFlightAcrossMidnightCountsEachPartOnItsDayAndZonesShiftTheDays)
{
    Sheet sheet(2026, 11, Options(), true, true);
    // 23:00 on the 9th to 01:30 on the 10th splits as 60 minutes on the 9th and 90 on the 10th,
    // 150 for the sheet.
    DutyFlight f = flight(at(11, 9, 23, 0), at(11, 10, 1, 30), "91", "WEA");
    f.dayTakeOffs = 1;
    f.nightLandings = 1;
    sheet.addFlight(f);
    EXPECT_EQ(sheet.value(10, Sheet::OtherCommercial), 90);
    EXPECT_EQ(sheet.value(9, Sheet::OtherCommercial), 60);
    EXPECT_EQ(sheet.value(9, Sheet::DayTakeOffs), 1) << "take-offs on the out day";
    EXPECT_EQ(sheet.value(10, Sheet::NightLandings), 1) << "landings on the in day";
    EXPECT_EQ(sheet.value(Sheet::SheetTotal, Sheet::Flight), 150);

    // The last flight of October ending after midnight local adds only its November part.
    sheet.addFlight(flight(at(10, 31, 22, 0), at(11, 1, 0, 30)));
    EXPECT_EQ(sheet.value(1, Sheet::Part135), 30);
    // The year total still takes the flight's full 150 minutes, 22:00 to 00:30.
    EXPECT_EQ(sheet.value(Sheet::YearToDate, Sheet::Part135), 150 - 150 + 150 - 90 - 60 + 150) << "whole flight in the year";
}

TEST_F(FlightDutySheetTest, AnEmptyMonthStillCountsItsRestsAndLeavesDay31OfThirtyDayMonthsEmpty)
{
    Sheet sheet(2026, 11, Options(), true, true);
    // With no shifts added, finishShifts still counts each day as a rest: 30 in November, and 31 +
    // 30 = 61 from October 1.
    sheet.finishShifts();
    EXPECT_EQ(sheet.restsThisMonth(), 30);
    EXPECT_EQ(sheet.restsThisQuarter(), 61) << "October 1 to November 30";
    EXPECT_EQ(sheet.lastDay(), QDate(2026, 11, 30));
    // A shift running into December 1st must not put a bar on a 31st that November lacks.
    sheet.addShift({at(11, 30, 22), at(12, 1, 6), QStringLiteral("TR")});
    for (const Sheet::Bar& bar : sheet.bars())
        EXPECT_NE(bar.day, 31);
}

namespace {

class FlightDutyRecordTest : public test::OpsModule {
protected:
    // Writes a SHIFTLOG row of duty type FL with zulu on and off times; On_Date is the zulu date.
    void addShift(const QString& pilot, const QDateTime& onZulu, const QDateTime& offZulu)
    {
        // The static counter keeps Entry_No unique (S1, S2, ...) across every call in the run,
        // across tests and backends alike.
        static int n = 0;
        addRow("SHIFTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("S%1").arg(++n)},
                            {QStringLiteral("Pilot_No"), pilot},
                            {QStringLiteral("On_Date"), onZulu.date()},
                            {QStringLiteral("Type_Of_Duty"), QStringLiteral("FL")},
                            {QStringLiteral("On_Duty"), onZulu},
                            {QStringLiteral("Off_Duty"), offZulu}});
    }
    // Collects the text of every item on the first page only; callers assert a one-page document
    // first.
    QStringList pageTexts(const report::Document& doc)
    {
        QStringList texts;
        for (const report::PageItem& item : doc.pages().at(0).items())
            texts << item.text;
        return texts;
    }
};

} // namespace

TEST_P(FlightDutyRecordTest, ZonesMoveShiftsOntoTheirLocalDaysAndPicksAreData)
{
    InitOptions();
    // Spliced into the text this would pick every pilot: bound, it is one odd pilot number.
    const QString hostile = QStringLiteral("a' OR 'a'='a");
    // The odd number is stored literally with an apostrophe in the last name; P2 is the pilot that
    // must stay out of the report.
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), hostile}, {QStringLiteral("Last_Name"), QStringLiteral("O'Hara")}});
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("Last_Name"), QStringLiteral("Other")}});
    // 01:00 to 09:00 zulu on the 4th is 20:00 on the 3rd to 04:00 on the 4th in zone 5.
    addShift(hostile, QDateTime(QDate(2026, 11, 4), QTime(1, 0), Qt::UTC), QDateTime(QDate(2026, 11, 4), QTime(9, 0), Qt::UTC));

    StandardReportChoices choices;
    // The pick list holds the literal number; BuildSql joins it with the row's SELECT into the
    // report's query.
    choices.selected = {hostile};
    StandardReportRow row;
    row.reportId = QStringLiteral("ridFltDuty");
    row.sql = QStringLiteral("SELECT Pilot_No, TRIM(Last_Name) AS Name\nFROM PILOTS\nWHERE\n(Inactive = FALSE OR Inactive IS NULL)\nORDER BY Last_Name");
    const ReportSql sql = StandardReportRequest::BuildSql(row, choices, QDate(2026, 11, 30));
    // Year, month and zone reach the report as name=value strings; zone 5 also gives the Time
    // (Zone=5) heading checked below.
    const QStringList params{QStringLiteral("DutyYear=2026"), QStringLiteral("DutyMonth=11"), QStringLiteral("DutyZone=5")};
    // Returns an empty result when nothing matches, as the second Print below shows.
    const auto doc = FlightDutyRecord::Print(*ops, {}, 0, sql, params, QDate(2026, 12, 13));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1) << "only the picked pilot";
    const QStringList texts = pageTexts(*doc);
    EXPECT_TRUE(texts.contains(QStringLiteral("O'Hara")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Time (Zone=5)")));
    // The eight-hour shift shows 4.0 duty hours once on the 3rd and once on the 4th.
    EXPECT_EQ(texts.count(QStringLiteral("4.0")), 2) << "4.0 duty hours on the 3rd and on the 4th";
    EXPECT_EQ(countWhere("PILOTS", "Pilot_No", QStringLiteral("P2")), 1) << "the pick was data, nothing else";

    choices.selected = {QStringLiteral("nobody")};
    // A pick that matches no pilot prints nothing and shows exactly one message.
    EXPECT_FALSE(FlightDutyRecord::Print(*ops, {}, 0, StandardReportRequest::BuildSql(row, choices, QDate(2026, 11, 30)),
                                         params, QDate(2026, 12, 13)));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Nothing to print!")});
}

TEST_P(FlightDutyRecordTest, ReportQueriesRunAlikeOnBothEngines)
{
    addRow("PDLOG", {{QStringLiteral("Entry_No"), QStringLiteral("D1")},
                     {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                     {QStringLiteral("Trip_Date"), QDate(2026, 2, 3)},
                     {QStringLiteral("Route"), QStringLiteral("KBOS-KALB")},
                     {QStringLiteral("PD_Tot_Pay"), 12.5}});
    // The date bounds are ISO strings bound to the placeholders.
    const auto rows = QueryRows(db(), QStringLiteral("SELECT P.Pilot_No, P.Trip_Date, P.Route, "
                                                     "(COALESCE(P.PD_Tot_Pay, 0) + 1) AS Total FROM PDLOG P "
                                                     "WHERE P.Trip_Date BETWEEN ? AND ? ORDER BY P.Pilot_No"),
                                {QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28")});
    // The single row is read back with column names in differing case (trip_date, Route, TOTAL),
    // and each must resolve.
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->value(0, QStringLiteral("trip_date")), QVariant(QDate(2026, 2, 3)));
    EXPECT_EQ(rows->value(0, QStringLiteral("Route")).toString(), QStringLiteral("KBOS-KALB"));
    // 12.5 + 1 = 13.5 through COALESCE.
    EXPECT_DOUBLE_EQ(rows->value(0, QStringLiteral("TOTAL")).toDouble(), 13.5);
}

// Runs each TEST_P case of the fixture on both backends.
WG_BOTH_BACKENDS(FlightDutyRecordTest);
