/*
 * Checks that TDateFilter turns a choice and a count, taken against a given today, into a from and
 * to date and a description. It also checks that a fixed range keeps its dates and that a default
 * filter has no range. It checks that the SQL condition is spliced in after the first WHERE line,
 * with the dates bound as parameters, and it checks the two lists of choice texts. Compute must
 * run before from, to and Description are read.
 */
#include "datacore/options.h"
#include "reports/datefilter.h"
#include "reports/reportsql.h"

#include <gtest/gtest.h>

using namespace wg;

namespace {

// One table row. What count means depends on the choice: days, months or years back or ahead, or a
// year number for the "of" choices.
struct RangeCase {
    int choice;
    int count;
    QDate today;
    QDate from;
    QDate to;
    const char* description;
};

TEST(DateFilter, ChoicesBecomeRangesAndDescriptions)
{
    InitOptions();
    const QDate feb(2024, 2, 14);
    // Quarters and months are consecutive enum values, so FirstQuarter + 2 is the third quarter.
    // Past ranges end today and count today as one day: Past 30 Days from Feb 14 starts Feb 14
    // minus 29, which is Jan 16. Past 3 Months starts on the 1st of the month two back (Dec 1),
    // and Past 2 Years starts on Jan 1 of last year. Next ranges start today but are described by
    // today's month.
    const RangeCase cases[] = {
        {TDateFilter::ThisMonth, 1, feb, {2024, 2, 1}, {2024, 2, 29}, "February, 2024"},
        {TDateFilter::ThisQuarter, 1, feb, {2024, 1, 1}, {2024, 3, 31}, "First Quarter 2024"},
        {TDateFilter::ThisYear, 1, feb, {2024, 1, 1}, {2024, 12, 31}, "Calendar Year 2024"},
        {TDateFilter::FirstQuarter + 2, 1, feb, {2024, 7, 1}, {2024, 9, 30}, "Third Quarter 2024"},
        {TDateFilter::LastMonth, 1, QDate(2024, 1, 10), {2023, 12, 1}, {2023, 12, 31}, "December, 2023"},
        {TDateFilter::LastQuarter, 1, feb, {2023, 10, 1}, {2023, 12, 31}, "Fourth Quarter 2023"},
        {TDateFilter::LastYear, 1, feb, {2023, 1, 1}, {2023, 12, 31}, "Calendar Year 2023"},
        {TDateFilter::PastDays, 1, feb, feb, feb, "Past 1 Days"},
        {TDateFilter::PastDays, 30, feb, {2024, 1, 16}, feb, "Past 30 Days"},
        {TDateFilter::PastMonths, 3, feb, {2023, 12, 1}, feb, "Past 3 Months"},
        {TDateFilter::PastYears, 2, feb, {2023, 1, 1}, feb, "Past 2 Years"},
        {TDateFilter::CalendarYear, 2019, feb, {2019, 1, 1}, {2019, 12, 31}, "Calendar Year 2019"},
        {TDateFilter::FourthQuarterOf, 2022, feb, {2022, 10, 1}, {2022, 12, 31}, "Fourth Quarter 2022"},
        {TDateFilter::JanuaryOf + 2, 2021, feb, {2021, 3, 1}, {2021, 3, 31}, "March, 2021"},
        {TDateFilter::NextDays, 7, feb, feb, {2024, 2, 20}, "February, 2024"},
        {TDateFilter::NextMonths, 1, feb, feb, {2024, 2, 29}, "February, 2024"},
        {TDateFilter::NextYears, 2, feb, feb, {2025, 12, 31}, "February, 2024"},
    };
    for (const RangeCase& c : cases) {
        TDateFilter filter;
        filter.choice = c.choice;
        filter.count = c.count;
        filter.Compute(c.today);
        EXPECT_EQ(filter.from, c.from) << "choice " << c.choice;
        EXPECT_EQ(filter.to, c.to) << "choice " << c.choice;
        EXPECT_EQ(filter.Description(), QString::fromLatin1(c.description)) << "choice " << c.choice;
        // Compute fills in dates but never rewrites a relative choice into a fixed one.
        EXPECT_EQ(filter.choice, c.choice) << "the choice stays the user's";
    }
}

TEST(DateFilter, AChoiceOfThisYearsQuarterShowsItsYearInTheCount)
{
    TDateFilter filter;
    filter.choice = TDateFilter::LastQuarter;
    // Last Quarter from Feb 2024 is Q4 2023, so Compute writes 2023 into count.
    filter.Compute(QDate(2024, 2, 14));
    EXPECT_EQ(filter.count, 2023);
}

TEST(DateFilter, AFixedRangeKeepsItsDatesAndAllDatesHasNone)
{
    InitOptions();
    TDateFilter fixed;
    fixed.choice = TDateFilter::FixedRange;
    fixed.from = QDate(2024, 3, 5);
    fixed.to = QDate(2024, 4, 9);
    fixed.Compute(QDate(2024, 6, 1));
    // A fixed range is described with its own dates in MM/DD/YYYY form.
    EXPECT_EQ(fixed.Description(), QStringLiteral("Dates between 03/05/2024 and 04/09/2024"));
    TDateFilter all;
    EXPECT_TRUE(all.NoRange());
    EXPECT_TRUE(all.Description().isEmpty());
}

TEST(DateFilter, TheConditionGoesAfterTheFirstWhereLine)
{
    TDateFilter filter;
    filter.choice = TDateFilter::CalendarYear;
    filter.count = 2023;
    filter.Compute(QDate(2024, 2, 14));
    // The first WHERE line is lowercase and padded with spaces, and a second WHERE follows.
    // Matching ignores case and padding, and only the first one gets the condition.
    ReportSql sql(QStringLiteral("SELECT * FROM FLTLEG\n  where \nClosed = TRUE\nWHERE"));
    filter.InsertSqlCondition(sql, QStringLiteral("FLTLEG"), QStringLiteral("Dep_Date"));
    // The condition becomes a new line right after the WHERE line, and the dates go in as ISO
    // strings, in from-then-to order.
    EXPECT_EQ(sql.lines().value(2), QStringLiteral("(FLTLEG.Dep_Date BETWEEN ? AND ?) AND"));
    EXPECT_EQ(sql.parameters(), (QVariantList{QStringLiteral("2023-01-01"), QStringLiteral("2023-12-31")}));
    EXPECT_EQ(sql.lines().size(), 5) << "only after the first";

    // With no WHERE line the SQL and the parameters stay untouched.
    ReportSql withoutWhere(QStringLiteral("SELECT * FROM FLTLEG"));
    filter.InsertSqlCondition(withoutWhere, QStringLiteral("FLTLEG"), QStringLiteral("Dep_Date"));
    EXPECT_EQ(withoutWhere.lines().size(), 1) << "no WHERE line, no condition";
    EXPECT_TRUE(withoutWhere.parameters().isEmpty());
}

TEST(DateFilter, TheChoicesOffered)
{
    // A choice's index in the list equals its enum value. The search list adds three choices at
    // the end, the last being "Next ... year".
    const QStringList standard = TDateFilter::choiceTexts(false);
    ASSERT_EQ(standard.size(), 32);
    EXPECT_EQ(standard[TDateFilter::JanuaryOf + 2], QStringLiteral("March ..."));
    const QStringList search = TDateFilter::choiceTexts(true);
    ASSERT_EQ(search.size(), 35);
    EXPECT_EQ(search.last(), QStringLiteral("Next ... year"));
}

} // namespace
