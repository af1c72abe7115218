/*
 * Tests SearchCriteria, which turns the search panels' choices for date, text, number and logical
 * fields into an operator, an expression and a description on a SearchField. It also reads text
 * and number criteria back for their panels and builds the report's filter lines. Each setter is
 * applied to a field whose criterion is stale, so any part it fails to replace shows up. Date
 * ranges are worked out from one fixed today, so the expected ranges never drift, and the date
 * tests call InitOptions before any dates are formatted.
 */
#include "datacore/options.h"
#include "reports/searchcriteria.h"
#include "support/backends.h"

#include <gtest/gtest.h>

using namespace wg;

namespace wg {
// Failure messages name the operator instead of dumping its bytes.
inline void PrintTo(SearchOperator op, std::ostream* os) { *os << SearchCriteria::OperatorText(op).toStdString(); }
} // namespace wg

namespace {

// One fixed today for every date case, so relative ranges give the same dates whatever day the
// tests run.
const QDate today(2026, 3, 18);

// A field with a stale criterion, so that every setter has to replace all of it.
SearchField staleField(const QString& alias, SearchKind kind)
{
    // Every part is filled in and active is false, so a setter that leaves any part alone fails
    // the expectations that follow.
    SearchField field;
    field.table = QStringLiteral("FLTLEG");
    field.field = QStringLiteral("Col");
    field.alias = alias;
    field.kind = kind;
    field.op = SearchOperator::NotInList;
    field.expression = QStringLiteral("stale");
    field.description = QStringLiteral("stale description");
    field.active = false;
    return field;
}

TEST(SearchCriteria, OperatorTexts)
{
    const std::pair<SearchOperator, const char*> cases[] = {
        {SearchOperator::Equal, "is equal to"},
        {SearchOperator::NotEqual, "is not equal to"},
        {SearchOperator::Less, "is less than"},
        {SearchOperator::LessOrEqual, "is less than or equal to"},
        {SearchOperator::Greater, "is greater than"},
        {SearchOperator::GreaterOrEqual, "is greater than or equal to"},
        {SearchOperator::Like, "is like"},
        {SearchOperator::NotLike, "is not like"},
        {SearchOperator::Between, "is between"},
        {SearchOperator::NotBetween, "is not between"},
        {SearchOperator::InList, "is in list"},
        {SearchOperator::NotInList, "is not in list"},
        {SearchOperator::Blank, "is blank"},
        {SearchOperator::NotBlank, "is not blank"},
    };
    for (const auto& [op, text] : cases)
        EXPECT_EQ(SearchCriteria::OperatorText(op), QString::fromLatin1(text));
}

// choice is a TDateFilter choice. count is a number of days, months or years, or the year itself,
// depending on the choice.
struct DateCase {
    int choice;
    int count;
    bool within;
    const char* expression;
    const char* description; // after the alias
};

TEST(SearchCriteria, DateRangesBecomeExpressionsAndDescriptions)
{
    InitOptions();
    // Offsets from FirstQuarter and FirstQuarterOf pick later quarters: +2 is the third and +1 the
    // second. Past and next ranges include today, so the past 30 days start 29 days before it. The
    // past 3 months start on the first day of the month two months back, the next 2 months end on
    // the last day of next month, and the next 1 years end at this year's end.
    const DateCase cases[] = {
        {TDateFilter::ThisMonth, 1, true, "03/01/2026,03/31/2026", " is in March, 2026"},
        {TDateFilter::ThisQuarter, 1, true, "01/01/2026,03/31/2026", " is in 1st quarter, 2026"},
        {TDateFilter::FirstQuarter + 2, 1, false, "07/01/2026,09/30/2026", " is not in 3rd quarter, 2026"},
        {TDateFilter::ThisYear, 1, false, "01/01/2026,12/31/2026", " is not in calendar year 2026"},
        {TDateFilter::LastMonth, 1, true, "02/01/2026,02/28/2026", " is in February, 2026"},
        {TDateFilter::LastQuarter, 1, true, "10/01/2025,12/31/2025", " is in 4th quarter, 2025"},
        {TDateFilter::LastYear, 1, true, "01/01/2025,12/31/2025", " is in calendar year 2025"},
        {TDateFilter::PastDays, 30, true, "02/17/2026,03/18/2026", " is within past 30 days"},
        {TDateFilter::PastMonths, 3, true, "01/01/2026,03/18/2026", " is within past 3 months"},
        {TDateFilter::PastYears, 2, false, "01/01/2025,03/18/2026", " is not within past 2 years"},
        {TDateFilter::CalendarYear, 2019, true, "01/01/2019,12/31/2019", " is in calendar year 2019"},
        {TDateFilter::FirstQuarterOf + 1, 2022, true, "04/01/2022,06/30/2022", " is in 2nd quarter, 2022"},
        {TDateFilter::DecemberOf, 2021, true, "12/01/2021,12/31/2021", " is in December, 2021"},
        {TDateFilter::NextDays, 7, true, "03/18/2026,03/24/2026", " is within next 7 days"},
        {TDateFilter::NextMonths, 2, true, "03/18/2026,04/30/2026", " is within next 2 months"},
        {TDateFilter::NextYears, 1, false, "03/18/2026,12/31/2026", " is not within next 1 years"},
    };
    for (const DateCase& c : cases) {
        SearchField field = staleField(QStringLiteral("Departure Date"), SearchKind::Date);
        TDateFilter filter;
        filter.choice = c.choice;
        filter.count = c.count;
        // within true gives Between and false gives NotBetween; the field becomes active either
        // way.
        SearchCriteria::SetDateRange(field, c.within, filter, today);
        EXPECT_TRUE(field.active) << "choice " << c.choice;
        EXPECT_EQ(field.op, c.within ? SearchOperator::Between : SearchOperator::NotBetween) << "choice " << c.choice;
        EXPECT_EQ(field.expression, QString::fromLatin1(c.expression)) << "choice " << c.choice;
        EXPECT_EQ(field.description, QStringLiteral("Departure Date") + QString::fromLatin1(c.description))
            << "choice " << c.choice;
    }
}

TEST(SearchCriteria, AFixedRangeKeepsItsDatesAndAllDatesClears)
{
    InitOptions();
    SearchField field = staleField(QStringLiteral("Departure Date"), SearchKind::Date);
    TDateFilter fixed;
    fixed.choice = TDateFilter::FixedRange;
    fixed.from = QDate(2025, 11, 3);
    fixed.to = QDate(2026, 1, 9);
    // A fixed range keeps its own from and to, and its description names both dates instead of a
    // period.
    SearchCriteria::SetDateRange(field, false, fixed, today);
    EXPECT_TRUE(field.active);
    EXPECT_EQ(field.op, SearchOperator::NotBetween);
    EXPECT_EQ(field.expression, QStringLiteral("11/03/2025,01/09/2026"));
    EXPECT_EQ(field.description, QStringLiteral("Departure Date is not between 11/03/2025 and 01/09/2026"));

    // A default TDateFilter means all dates: the field goes inactive and both texts are emptied.
    SearchCriteria::SetDateRange(field, true, TDateFilter{}, today);
    EXPECT_FALSE(field.active);
    EXPECT_TRUE(field.expression.isEmpty());
    EXPECT_TRUE(field.description.isEmpty());
}

struct TextCase {
    SearchCriteria::TextChoice choice;
    const char* value;
    SearchOperator op;
    const char* expression;
    const char* description;
    const char* shown; // what the panel shows again
};

TEST(SearchCriteria, TextChoicesSetTheCriterionAndShowAgain)
{
    using C = SearchCriteria;
    // Values are trimmed. Begins-with stores the bare value, while contains wraps it in %. List
    // entries are trimmed and empty ones dropped. Both blank choices ignore the value and store a
    // single space. Only the begins and contains choices get a description.
    const TextCase cases[] = {
        {C::BeginsWith, "  N12 ", SearchOperator::Like, "N12", "Tail Number begins with N12", "N12"},
        {C::NotBeginsWith, "N12", SearchOperator::NotLike, "N12", "Tail Number does not begin with N12", "N12"},
        {C::Contains, " 45 ", SearchOperator::Like, "%45%", "Tail Number contains 45", "45"},
        {C::NotContains, "45", SearchOperator::NotLike, "%45%", "Tail Number does not contain 45", "45"},
        {C::InList, " N1, ,N2 ,,N3 ", SearchOperator::InList, "N1,N2,N3", "", "N1,N2,N3"},
        {C::NotInList, "N1", SearchOperator::NotInList, "N1", "", "N1"},
        {C::IsBlank, "ignored", SearchOperator::Blank, " ", "", ""},
        {C::NotBlank, "", SearchOperator::NotBlank, " ", "", ""},
    };
    for (const TextCase& c : cases) {
        SearchField field = staleField(QStringLiteral("Tail Number"), SearchKind::Text);
        SearchCriteria::SetText(field, c.choice, QString::fromLatin1(c.value));
        EXPECT_TRUE(field.active) << "choice " << c.choice;
        EXPECT_EQ(field.op, c.op) << "choice " << c.choice;
        EXPECT_EQ(field.expression, QString::fromLatin1(c.expression)) << "choice " << c.choice;
        EXPECT_EQ(field.description, QString::fromLatin1(c.description)) << "choice " << c.choice;
        EXPECT_EQ(SearchCriteria::TextOf(field), std::make_pair(c.choice, QString::fromLatin1(c.shown)))
            << "choice " << c.choice;
    }
}

TEST(SearchCriteria, TextPanelReadsCriteriaItDidNotWrite)
{
    using C = SearchCriteria;
    struct Case {
        SearchOperator op;
        const char* expression;
        C::TextChoice choice;
        const char* shown;
    };
    // TextOf goes by the operator and where the % sits. Like or NotLike with only a trailing %
    // reads as begins, and NotLike with only a leading % reads as does not contain. Equal and
    // Between, which have no text choice, fall back to begins with and show the whole expression.
    const Case cases[] = {
        {SearchOperator::Like, "N12%", C::BeginsWith, "N12"},
        {SearchOperator::NotLike, "N12%", C::NotBeginsWith, "N12"},
        {SearchOperator::NotLike, "%45", C::NotContains, "45"},
        {SearchOperator::Blank, "x", C::IsBlank, ""},
        {SearchOperator::Equal, "N12", C::BeginsWith, "N12"},
        {SearchOperator::Between, "a,b", C::BeginsWith, "a,b"},
    };
    for (const Case& c : cases) {
        SearchField field;
        field.op = c.op;
        field.expression = QString::fromLatin1(c.expression);
        EXPECT_EQ(SearchCriteria::TextOf(field), std::make_pair(c.choice, QString::fromLatin1(c.shown)))
            << c.expression;
    }
}

TEST(SearchCriteria, TextPanelChoices)
{
    EXPECT_EQ(SearchCriteria::TextChoiceTexts(),
              (QStringList{QStringLiteral("begins with"), QStringLiteral("does not begin with"),
                           QStringLiteral("contains"), QStringLiteral("does not contain"), QStringLiteral("is in list"),
                           QStringLiteral("is not in list"), QStringLiteral("is blank"), QStringLiteral("is not blank")}));
}

TEST(SearchCriteria, NumberChoicesMapToOperatorsInThePanelsOrder)
{
    // The panel's order: six comparisons, then the two blank choices at 6 and 7.
    const SearchOperator ops[] = {SearchOperator::Equal,   SearchOperator::NotEqual,       SearchOperator::Less,
                                  SearchOperator::LessOrEqual, SearchOperator::Greater, SearchOperator::GreaterOrEqual,
                                  SearchOperator::Blank,   SearchOperator::NotBlank};
    const QStringList texts = SearchCriteria::NumberChoiceTexts();
    ASSERT_EQ(texts.size(), 8);
    for (int choice = 0; choice < 8; ++choice) {
        const bool blank = choice >= 6;
        SearchField field = staleField(QStringLiteral("Hours"), SearchKind::Number);
        // The value is trimmed. Blank choices store a single space and read back an empty value.
        SearchCriteria::SetNumber(field, choice, QStringLiteral(" 12.5 "));
        EXPECT_TRUE(field.active) << "choice " << choice;
        EXPECT_EQ(field.op, ops[choice]) << "choice " << choice;
        EXPECT_EQ(field.expression, blank ? QStringLiteral(" ") : QStringLiteral("12.5")) << "choice " << choice;
        EXPECT_TRUE(field.description.isEmpty()) << "choice " << choice;
        // Each number choice's label is the same text that OperatorText gives for the operator it
        // sets.
        EXPECT_EQ(texts[choice], SearchCriteria::OperatorText(field.op)) << "the panel says what the filter line says";
        EXPECT_EQ(SearchCriteria::NumberOf(field), std::make_pair(choice, blank ? QString() : QStringLiteral("12.5")))
            << "choice " << choice;
    }

    // Like, which the number panel has no choice for, reads back as choice 0, equal to, with its
    // expression kept.
    SearchField like;
    like.op = SearchOperator::Like;
    like.expression = QStringLiteral("7");
    EXPECT_EQ(SearchCriteria::NumberOf(like), std::make_pair(0, QStringLiteral("7")));
}

TEST(SearchCriteria, LogicalAndComponentPanels)
{
    struct Case {
        // Both setters share one signature, so a single table drives them both.
        void (*set)(SearchField&, int);
        int choice;
        bool active;
        const char* expression;
        const char* description;
    };
    // Choice 0 is True, 1 is False and 2 clears the criterion. Logical descriptions end with a
    // period, while component descriptions name what is kept.
    const Case cases[] = {
        {&SearchCriteria::SetLogical, 0, true, "True", "Night Landing is True."},
        {&SearchCriteria::SetLogical, 1, true, "False", "Night Landing is False."},
        {&SearchCriteria::SetLogical, 2, false, "", ""},
        {&SearchCriteria::SetComponent, 0, true, "True", "Components only"},
        {&SearchCriteria::SetComponent, 1, true, "False", "Inspections only"},
        {&SearchCriteria::SetComponent, 2, false, "", ""},
    };
    for (const Case& c : cases) {
        SearchField field = staleField(QStringLiteral("Night Landing"), SearchKind::Logical);
        // Starts active so that choice 2 has to turn it off.
        field.active = true;
        c.set(field, c.choice);
        EXPECT_EQ(field.active, c.active) << c.description;
        EXPECT_EQ(field.expression, QString::fromLatin1(c.expression)) << c.description;
        EXPECT_EQ(field.description, QString::fromLatin1(c.description)) << c.description;
        // The operator is checked only for active fields.
        if (c.active) {
            EXPECT_EQ(field.op, SearchOperator::Equal) << c.description;
        }
    }
}

TEST(SearchCriteria, AnUntouchedFieldLeavesNoFilterLine)
{
    InitOptions();
    SearchField date = staleField(QStringLiteral("Departure Date"), SearchKind::Date);
    TDateFilter past;
    past.choice = TDateFilter::PastDays;
    past.count = 30;
    SearchCriteria::SetDateRange(date, true, past, today);
    // A default field is inactive, so it gives no filter line.
    SearchField untouched;
    untouched.alias = QStringLiteral("Tail Number");

    EXPECT_EQ(SearchCriteria::FilterLines({date, untouched}),
              QStringList{QStringLiteral("FILTER: Departure Date is within past 30 days")});
    EXPECT_TRUE(SearchCriteria::FilterLines({untouched}).isEmpty());
}

TEST(SearchCriteria, FurtherFilterLinesLineUpUnderTheFirst)
{
    SearchField tail = staleField(QStringLiteral("Tail Number"), SearchKind::Text);
    SearchCriteria::SetText(tail, SearchCriteria::BeginsWith, QStringLiteral("N1"));
    // Stays inactive from staleField, so FilterLines skips it and leaves no gap between lines.
    SearchField inactive = staleField(QStringLiteral("Remarks"), SearchKind::Text);
    // The spaces around this alias are trimmed away in the line.
    SearchField hours = staleField(QStringLiteral(" Hours "), SearchKind::Number);
    // Number choice 4 is greater than.
    SearchCriteria::SetNumber(hours, 4, QStringLiteral("100"));
    SearchField base = staleField(QStringLiteral("Base"), SearchKind::Text);
    // The list is stored without the space after the comma and is shown that way.
    SearchCriteria::SetText(base, SearchCriteria::InList, QStringLiteral("KSEA, KPDX"));

    // Each line after the first starts with 14 spaces in place of the FILTER prefix. Fields with
    // an empty description get their line from the alias, the operator text and the expression.
    const QString indent(14, QLatin1Char(' '));
    EXPECT_EQ(SearchCriteria::FilterLines({tail, inactive, hours, base}),
              (QStringList{QStringLiteral("FILTER: Tail Number begins with N1"),
                           indent + QStringLiteral("Hours is greater than 100"),
                           indent + QStringLiteral("Base is in list KSEA,KPDX")}));
}

} // namespace
