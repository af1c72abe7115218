#pragma once

#include "datefilter.h"

#include <QCoreApplication>
#include <QStringList>

namespace wg {

// How a custom report's search field compares its column with the expression.
enum class SearchOperator {
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, // numbers, dates, logicals
    Like, NotLike,                                               // text: "%" stands for any text
    Between, NotBetween,                                         // expression "from,to"
    InList, NotInList,                                           // expression "a,b,c"
    Blank, NotBlank                                              // expression " "
};

// The kind of column a search field narrows, which decides its panel in the search dialog.
enum class SearchKind { Text, Number, Date, Logical };

// One search criterion of a custom report: the column, its operator and expression as the
// report's query uses them, and the readable description a search panel leaves for the
// printed filter lines. An inactive field narrows nothing.
struct SearchField {
    QString table;
    QString field;
    QString alias; // the dictionary's friendly name
    SearchKind kind = SearchKind::Text;
    SearchOperator op = SearchOperator::Equal;
    QString expression;
    QString description;
    bool active = false;
    bool autoSearch = false; // asked for each time the report runs
    bool mandatory = false;

    friend bool operator==(const SearchField&, const SearchField&) = default;
};

// The panels of the search dialog as rules: each turns what the user chose into the
// field's operator, expression and description, and back.
class SearchCriteria {
    Q_DECLARE_TR_FUNCTIONS(SearchCriteria)
public:
    // The operator in words, as the default filter line shows it ("is equal to", ...).
    static QString OperatorText(SearchOperator op);

    // Date panel: "is within" (or not) the range of the filter, computed as of today.
    // Choice 0 clears the criterion.
    static void SetDateRange(SearchField& field, bool within, TDateFilter filter, const QDate& today);
    // "<alias> is[ not] in 1st quarter, 2026", "... within past 30 days", ...
    static QString DateDescription(const QString& alias, bool within, const TDateFilter& filter);

    // Text panel choices, in the order the panel lists them.
    enum TextChoice { BeginsWith, NotBeginsWith, Contains, NotContains, InList, NotInList, IsBlank, NotBlank };
    static QStringList TextChoiceTexts();
    static void SetText(SearchField& field, TextChoice choice, const QString& value);
    // What the panel shows for the field's current criterion.
    static std::pair<TextChoice, QString> TextOf(const SearchField& field);

    // Numeric panel: choices in the panel's order, mapped to Equal .. GreaterOrEqual, Blank,
    // NotBlank. No description is stored.
    static QStringList NumberChoiceTexts();
    static void SetNumber(SearchField& field, int choice, const QString& value);
    static std::pair<int, QString> NumberOf(const SearchField& field);

    // Logical panel: 0 True, 1 False, 2 Either (clears). Component panel (the COMPONENT
    // field): 0 Components, 1 Inspections, 2 Both (clears).
    static void SetLogical(SearchField& field, int choice);
    static void SetComponent(SearchField& field, int choice);

    // The lines the filter memo prints: per active field its description, or else alias,
    // operator text and expression; the first line starts "FILTER: ", the others with 14
    // blanks so that the criteria line up.
    static QStringList FilterLines(const QList<SearchField>& fields);
};

} // namespace wg
