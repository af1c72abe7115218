/*
 * Tests how a standard report request becomes SQL, parameters and heading lines, and how report
 * cells get their emphasis. BuildSql puts filter lines directly after the line of the report's SQL
 * that reads WHERE, and binds every picked value as a parameter in placeholder order. The
 * Parameters and Fetch pair writes the chosen values out as "Name=value" strings and reads them
 * back. HeaderLines turns the same choices into report headings. ReportEmphasis sets bold,
 * underline and colour on a TextStyle from a due date or a block time measured against its limit.
 * The helpers row and afterWhere build a report row and pick out the lines BuildSql inserted.
 */
#include "datacore/options.h"
#include "platform/report/reportdocument.h"
#include "reports/reportemphasis.h"
#include "reports/reportparameters.h"
#include "reports/standardreportchoices.h"

#include <gtest/gtest.h>

using namespace wg;

namespace {

// WHERE sits on a line of its own, so the inserted filters go between it and the report's own
// condition "(Inactive = FALSE)".
const QString kPilotSql = QStringLiteral("SELECT Pilot_No, Last_Name AS Name\nFROM PILOTS\nWHERE\n(Inactive = FALSE)\nORDER BY Last_Name");
// The lower-case "where" shows that the WHERE line is matched without regard to case, here and in
// afterWhere.
const QString kAcftSql = QStringLiteral("SELECT *\nFROM AIRCRAFT Acft JOIN ACFTINSP Insp ON Insp.Acft_No = Acft.Acft_No\nwhere\n(1 = 1)");

// Builds a report row with only the id, SQL and list page set. The list page picks the filter
// column: the default "lpPilots" filters on Pilot_No, and "lpAircraft" filters on Acft.Acft_No.
StandardReportRow row(const char* id, const QString& sql, const char* listPage = "lpPilots")
{
    StandardReportRow r;
    r.reportId = QString::fromLatin1(id);
    r.sql = sql;
    r.listPage = QString::fromLatin1(listPage);
    return r;
}

// Returns every line after the first line that is WHERE once trimmed and upper-cased. It returns
// an empty list when there is none, so a comparison against the expected filter lines fails
// instead of indexing past the end.
QStringList afterWhere(const ReportSql& sql)
{
    const QStringList lines = sql.lines();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().toUpper() == QLatin1String("WHERE"))
            return lines.mid(i + 1);
    return {};
}

} // namespace

TEST(StandardReportSql, EveryPilotSelectedInsertsNoPilotFilter)
{
    StandardReportChoices choices;
    choices.allSelected = true;
    // With allSelected set, no pilot list is inserted, so the text comes back unchanged and
    // nothing is bound.
    const ReportSql sql = StandardReportRequest::BuildSql(row("ridCurrency", kPilotSql), choices, QDate(2026, 5, 1));
    EXPECT_EQ(sql.text(), kPilotSql);
    EXPECT_TRUE(sql.parameters().isEmpty());
}

TEST(StandardReportSql, AircraftLimitsComeFirstThenTheAircraftThenTheReportsOwnConditions)
{
    StandardReportChoices choices;
    choices.selected = {QStringLiteral("A1"), QStringLiteral("A2")};
    choices.daysLimitOn = true;
    choices.daysLimit = 30;
    choices.cyclesLimitOn = true;
    choices.cyclesLimit = 50;
    // The report date is 2026-05-01 and daysLimit is 30, so the due-date bound is 2026-05-31,
    // bound as an ISO string. The cycle limit 50 and one placeholder for each aircraft follow in
    // order.
    const ReportSql sql = StandardReportRequest::BuildSql(row("ridAcftMaint", kAcftSql, "lpAircraft"), choices, QDate(2026, 5, 1));
    // These strings must match exactly, including the trailing "AND " with its space on the first
    // line and "AND" without one on the second.
    EXPECT_EQ(afterWhere(sql), (QStringList{QStringLiteral("((Insp_Due_Date <= ?) OR (Cyc_Rem <= ?)) AND "),
                                            QStringLiteral("(Acft.Acft_No in (?,?)) AND"), QStringLiteral("(1 = 1)")}));
    EXPECT_EQ(sql.parameters(), (QVariantList{QStringLiteral("2026-05-31"), 50, QStringLiteral("A1"), QStringLiteral("A2")}));
}

TEST(StandardReportSql, PerDiemTripDatesStandAbovePilotsWithTheTablePrefix)
{
    StandardReportChoices choices;
    choices.selected = {QStringLiteral("P1")};
    choices.tripDates.choice = TDateFilter::LastYear;
    // LastYear computed from 2026-05-01 gives the calendar year 2025, bound as 2025-01-01 and
    // 2025-12-31.
    choices.tripDates.Compute(QDate(2026, 5, 1));
    const ReportSql sql = StandardReportRequest::BuildSql(row("ridPerDiem", kPilotSql), choices, QDate(2026, 5, 1));
    // Only the first two inserted lines are compared. Both carry the PDLOG prefix that the per
    // diem report needs.
    EXPECT_EQ(afterWhere(sql).mid(0, 2), (QStringList{QStringLiteral("(PDLOG.Trip_Date BETWEEN ? AND ?) AND"),
                                                      QStringLiteral("(PDLOG.Pilot_No in (?)) AND")}));
    EXPECT_EQ(sql.parameters(), (QVariantList{QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), QStringLiteral("P1")}));
}

TEST(StandardReportSql, PicksAreBoundValuesAndAQueryWithoutWhereGetsNoFilter)
{
    StandardReportChoices choices;
    // A value full of quotes and SQL. It must reach the query only as a bound parameter, never as
    // text.
    const QString hostile = QStringLiteral("O'Brien') OR 1=1; DROP TABLE PILOTS; --");
    choices.selected = {hostile};
    choices.actionOn = true;
    choices.action = QStringLiteral("INS' OR 'a'='a");
    const ReportSql sql = StandardReportRequest::BuildSql(row("ridAcftMaint", kAcftSql, "lpAircraft"), choices, QDate(2026, 5, 1));
    EXPECT_FALSE(sql.text().contains(QLatin1String("O'Brien")));
    EXPECT_FALSE(sql.text().contains(QLatin1String("'a'='a")));
    // The action limit is bound before the picked aircraft, following the order of the inserted
    // lines.
    EXPECT_EQ(sql.parameters(), (QVariantList{choices.action, hostile}));

    // A query with no WHERE line gets no filter and no parameters, even though picks and an action
    // are set.
    const ReportSql none =
        StandardReportRequest::BuildSql(row("ridCurrency", QStringLiteral("SELECT * FROM PILOTS")), choices, QDate(2026, 5, 1));
    EXPECT_EQ(none.text(), QStringLiteral("SELECT * FROM PILOTS"));
    EXPECT_TRUE(none.parameters().isEmpty());
}

TEST(StandardReportRequest, ParametersAndHeadingLinesReadBackAsTheyWereChosen)
{
    InitOptions();
    StandardReportChoices choices;
    // The as-of time is given in UTC. It must read back with the same date and clock time.
    choices.currencyAsOf = QDateTime(QDate(2026, 3, 9), QTime(14, 30), Qt::UTC);
    choices.currencyZone = 5;
    choices.graceColor = 11;
    choices.useColor = false;
    choices.showMinutes = true;
    // JanuaryOf + 1 with count 2026 names February 2026, so the range is 2026-02-01 to 2026-02-28.
    choices.tripDates.choice = TDateFilter::JanuaryOf + 1;
    choices.tripDates.count = 2026;
    choices.tripDates.Compute(QDate(2026, 5, 1));
    const StandardReportParameters p = StandardReportParameters::Fetch(StandardReportRequest::Parameters(choices));
    EXPECT_EQ(p.currencyAsOf, QDateTime(QDate(2026, 3, 9), QTime(14, 30)));
    EXPECT_EQ(p.graceColor, 11);
    // expiredColor was never set, so 9 is the value Fetch yields when no choice is given.
    EXPECT_EQ(p.expiredColor, 9);
    EXPECT_FALSE(p.useColor);
    // Choosing minutes reads back as tenths being false.
    EXPECT_FALSE(p.tenths);
    EXPECT_EQ(p.startDate, QDate(2026, 2, 1));
    EXPECT_EQ(p.endDate, QDate(2026, 2, 28));
    // The currency month ends on the last day of the as-of month: from 2026-03-09 that is
    // 2026-03-31.
    EXPECT_EQ(p.currencyMonthEnd(), QDate(2026, 3, 31));
    // The currency heading is the as-of time as MM/dd/yyyy HH:mm with its zone, followed by the
    // trip month as "Month, yyyy".
    EXPECT_EQ(StandardReportRequest::HeaderLines(QStringLiteral("ridCurrency"), choices),
              (QStringList{QStringLiteral("03/09/2026 14:30 Zone 5"), QStringLiteral("February, 2026")}));
    EXPECT_EQ(StandardReportRequest::HeaderLines(QStringLiteral("ridChecksDue"), choices).value(0),
              QStringLiteral("Checks expiring during or before March, 2026"));

    // Fetch reads "Name=value" strings. A value that is not a number is ignored, and every field
    // left unnamed keeps its default.
    const StandardReportParameters defaults = StandardReportParameters::Fetch({QStringLiteral("GraceColor=lime")});
    EXPECT_EQ(defaults.graceColor, 10) << "a value that is not a number keeps the default";
    EXPECT_EQ(defaults.currencyAsOf, QDateTime(QDate(1999, 4, 7), QTime(0, 0)));
}

TEST(ReportEmphasis, DueDatesInTheirGraceMonthAndExpired)
{
    StandardReportParameters p;
    p.currencyAsOf = QDateTime(QDate(2026, 6, 15), QTime(8, 0));
    p.useColor = true;
    struct Case {
        int daysBefore;
        bool bold, underline;
        QColor colour;
    } cases[] = {{-5, false, false, Qt::black},         {0, false, false, Qt::black},
                 {10, true, false, StandardColour(10)}, {30, true, false, StandardColour(10)},
                 {31, true, true, StandardColour(9)}};
    for (const Case& c : cases) {
        report::TextStyle style;
        ReportEmphasis::Date(style, p.currencyDay().addDays(-c.daysBefore), p);
        EXPECT_EQ(style.font.bold(), c.bold) << c.daysBefore;
        EXPECT_EQ(style.font.underline(), c.underline) << c.daysBefore;
        EXPECT_EQ(style.colour, c.colour) << c.daysBefore;
    }
    p.useColor = false;
    report::TextStyle style;
    ReportEmphasis::Date(style, p.currencyDay().addDays(-31), p);
    EXPECT_TRUE(style.font.bold() && style.font.underline());
    EXPECT_EQ(style.colour, QColor(Qt::black)) << "without colouring only bold and underline";
}

TEST(ReportEmphasis, BlockTimesAtTheirLimitAndItsPercentage)
{
    struct Case {
        double hours;
        bool bold, underline;
    } cases[] = {{7.9, false, false}, {8.0, true, false}, {9.9, true, false}, {10.0, true, true}, {12.0, true, true}};
    for (const Case& c : cases) {
        report::TextStyle style;
        ReportEmphasis::BlockTime(style, c.hours, 10.0, 80, true);
        EXPECT_EQ(style.font.bold(), c.bold) << c.hours;
        EXPECT_EQ(style.font.underline(), c.underline) << c.hours;
        EXPECT_EQ(style.colour, c.bold ? QColor(Qt::red) : QColor(Qt::black)) << c.hours;
    }
    report::TextStyle none;
    // A limit of 0 gives no emphasis at all, even for 500 hours.
    ReportEmphasis::BlockTime(none, 500, 0, 80, true);
    EXPECT_FALSE(none.font.bold()) << "no limit, no emphasis";
    report::TextStyle below;
    // BelowMinimum with these flags gives bold and underline in black.
    ReportEmphasis::BelowMinimum(below, true, false);
    EXPECT_TRUE(below.font.bold() && below.font.underline());
    EXPECT_EQ(below.colour, QColor(Qt::black));
}
