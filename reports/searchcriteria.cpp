/*
 * Fills and reads back the search fields that a report's filter panels edit. Each Set method takes
 * a panel choice and a typed value, writes the field's operator, expression and description, and
 * marks the field active. A choice it does not know clears the field instead. TextOf and NumberOf
 * turn a field back into its panel choice and value. FilterLines prints each active field for the
 * report heading, using its description or, without one, the alias, operator text and expression.
 */
#include "searchcriteria.h"

#include "datacore/options.h"
#include "platform/db/field.h"

#include <QLocale>

#include <array>

namespace wg {

namespace {

QString shortDate(const QDate& day)
{
    // Dates are written at midnight in the user's date format from Options, so a range and its
    // description show the same text.
    return db::formatDateTimeValue(QDateTime(day, QTime(0, 0)), Options().DateFmt);
}

// Clearing leaves op and alias as they were; only active, expression and description change.
void clearCriterion(SearchField& field)
{
    field.active = false;
    field.expression.clear();
    field.description.clear();
}

// The numeric panel's choices in the order it lists them.
constexpr std::array<SearchOperator, 8> numberOperators{
    SearchOperator::Equal,   SearchOperator::NotEqual,       SearchOperator::Less,  SearchOperator::LessOrEqual,
    SearchOperator::Greater, SearchOperator::GreaterOrEqual, SearchOperator::Blank, SearchOperator::NotBlank};

// The blank forms carry no typed value: SetNumber stores the single blank and NumberOf returns
// empty text.
bool isBlankForm(SearchOperator op) { return op == SearchOperator::Blank || op == SearchOperator::NotBlank; }

// A query cannot compare with an empty expression, so the blank forms carry one blank.
const QString blankExpression = QStringLiteral(" ");

} // namespace

QString SearchCriteria::OperatorText(SearchOperator op)
{
    // FilterLines uses this text for fields that have no description.
    switch (op) {
    case SearchOperator::Equal:
        return tr("is equal to");
    case SearchOperator::NotEqual:
        return tr("is not equal to");
    case SearchOperator::Less:
        return tr("is less than");
    case SearchOperator::LessOrEqual:
        return tr("is less than or equal to");
    case SearchOperator::Greater:
        return tr("is greater than");
    case SearchOperator::GreaterOrEqual:
        return tr("is greater than or equal to");
    case SearchOperator::Like:
        return tr("is like");
    case SearchOperator::NotLike:
        return tr("is not like");
    case SearchOperator::Between:
        return tr("is between");
    case SearchOperator::NotBetween:
        return tr("is not between");
    case SearchOperator::InList:
        return tr("is in list");
    case SearchOperator::NotInList:
        return tr("is not in list");
    case SearchOperator::Blank:
        return tr("is blank");
    case SearchOperator::NotBlank:
        return tr("is not blank");
    }
    return {};
}

void SearchCriteria::SetDateRange(SearchField& field, bool within, TDateFilter filter, const QDate& today)
{
    // A filter with no range clears the field rather than leaving an old range active.
    if (filter.NoRange()) {
        clearCriterion(field);
        return;
    }
    // Compute turns the choice into from and to against today, and the expression becomes
    // "from,to" in short dates.
    filter.Compute(today);
    field.op = within ? SearchOperator::Between : SearchOperator::NotBetween;
    field.expression = shortDate(filter.from) + QLatin1Char(',') + shortDate(filter.to);
    field.description = DateDescription(field.alias, within, filter);
    field.active = true;
}

QString SearchCriteria::DateDescription(const QString& alias, bool within, const TDateFilter& filter)
{
    // QT_TR_NOOP only marks these words for translation; tr() translates them where they are used.
    static const char* const quarters[] = {QT_TR_NOOP("1st"), QT_TR_NOOP("2nd"), QT_TR_NOOP("3rd"),
                                           QT_TR_NOOP("4th")};
    // Within gives "alias is between ...", and not within gives "alias is not between ...".
    const QString start = alias + tr(" is") + (within ? QStringLiteral(" ") : tr(" not "));
    const QDate& from = filter.from;
    const QString year = QString::number(from.year());
    switch (filter.choice) {
    case TDateFilter::FixedRange:
        return start + tr("between ") + shortDate(from) + tr(" and ") + shortDate(filter.to);
    case TDateFilter::ThisQuarter:
    case TDateFilter::FirstQuarter:
    case TDateFilter::FirstQuarter + 1:
    case TDateFilter::FirstQuarter + 2:
    case TDateFilter::FourthQuarter:
    case TDateFilter::LastQuarter:
    case TDateFilter::FirstQuarterOf:
    case TDateFilter::FirstQuarterOf + 1:
    case TDateFilter::FirstQuarterOf + 2:
    case TDateFilter::FourthQuarterOf:
        // The quarter comes from the start date, not from the choice: month 7 gives (7-1)/3 = 2,
        // the 3rd quarter.
        return start + tr("in ") + tr(quarters[(from.month() - 1) / 3]) + tr(" quarter, ") + year;
    case TDateFilter::ThisYear:
    case TDateFilter::LastYear:
    case TDateFilter::CalendarYear:
        return start + tr("in calendar year ") + year;
    case TDateFilter::PastDays:
        return start + tr("within past ") + QString::number(filter.count) + tr(" days");
    case TDateFilter::PastMonths:
        return start + tr("within past ") + QString::number(filter.count) + tr(" months");
    case TDateFilter::PastYears:
        return start + tr("within past ") + QString::number(filter.count) + tr(" years");
    case TDateFilter::NextDays:
        return start + tr("within next ") + QString::number(filter.count) + tr(" days");
    case TDateFilter::NextMonths:
        return start + tr("within next ") + QString::number(filter.count) + tr(" months");
    case TDateFilter::NextYears:
        return start + tr("within next ") + QString::number(filter.count) + tr(" years");
    default:
        // Any other choice is printed as a single month in the C locale, so the month name stays
        // in English, for example March for month 3.
        return start + tr("in ") + QLocale::c().toString(from, QStringLiteral("MMMM, yyyy"));
    }
}

QStringList SearchCriteria::TextChoiceTexts()
{
    return {tr("begins with"), tr("does not begin with"), tr("contains"), tr("does not contain"),
            tr("is in list"),  tr("is not in list"),      tr("is blank"), tr("is not blank")};
}

void SearchCriteria::SetText(SearchField& field, TextChoice choice, const QString& value)
{
    // The value is trimmed first, so surrounding spaces never reach the stored pattern.
    const QString text = value.trimmed();
    field.active = true;
    switch (choice) {
    case BeginsWith:
        field.op = SearchOperator::Like;
        field.expression = text;
        field.description = field.alias + tr(" begins with ") + text;
        break;
    case NotBeginsWith:
        field.op = SearchOperator::NotLike;
        field.expression = text;
        field.description = field.alias + tr(" does not begin with ") + text;
        break;
    case Contains:
        field.op = SearchOperator::Like;
        // Contains stores "%abc%" for abc, while begins-with stores abc bare; TextOf tells them
        // apart by the leading %.
        field.expression = QLatin1Char('%') + text + QLatin1Char('%');
        field.description = field.alias + tr(" contains ") + text;
        break;
    case NotContains:
        field.op = SearchOperator::NotLike;
        field.expression = QLatin1Char('%') + text + QLatin1Char('%');
        field.description = field.alias + tr(" does not contain ") + text;
        break;
    case InList:
    case NotInList: {
        QStringList items;
        // List items are trimmed and empty ones dropped, so " a, ,b " becomes "a,b".
        for (const QString& item : text.split(QLatin1Char(','))) {
            const QString trimmed = item.trimmed();
            if (!trimmed.isEmpty())
                items << trimmed;
        }
        field.op = choice == InList ? SearchOperator::InList : SearchOperator::NotInList;
        field.expression = items.join(QLatin1Char(','));
        // Lists and blank forms clear the description, so FilterLines builds their line from the
        // operator text.
        field.description.clear();
        break;
    }
    case IsBlank:
    case NotBlank:
        field.op = choice == IsBlank ? SearchOperator::Blank : SearchOperator::NotBlank;
        field.expression = blankExpression;
        field.description.clear();
        break;
    }
}

std::pair<SearchCriteria::TextChoice, QString> SearchCriteria::TextOf(const SearchField& field)
{
    // One trailing % is cut first, so "%abc%" and "abc%" both lose it before the leading % decides
    // Contains.
    QString text = field.expression;
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    switch (field.op) {
    case SearchOperator::Like:
    case SearchOperator::NotLike: {
        const bool like = field.op == SearchOperator::Like;
        if (text.startsWith(QLatin1Char('%')))
            return {like ? Contains : NotContains, text.mid(1)};
        return {like ? BeginsWith : NotBeginsWith, text};
    }
    case SearchOperator::InList:
        return {InList, text};
    case SearchOperator::NotInList:
        return {NotInList, text};
    case SearchOperator::Blank:
        return {IsBlank, QString()};
    case SearchOperator::NotBlank:
        return {NotBlank, QString()};
    // Any other operator, such as a numeric one, reads back as begins-with with its expression.
    default:
        return {BeginsWith, text};
    }
}

QStringList SearchCriteria::NumberChoiceTexts()
{
    return {tr("is equal to"),     tr("is not equal to"),             tr("is less than"), tr("is less than or equal to"),
            tr("is greater than"), tr("is greater than or equal to"), tr("is blank"),     tr("is not blank")};
}

void SearchCriteria::SetNumber(SearchField& field, int choice, const QString& value)
{
    // A choice the panel does not offer falls back to its first.
    const SearchOperator op = choice >= 0 && choice < int(numberOperators.size()) ? numberOperators[choice]
                                                                                  : numberOperators[0];
    field.op = op;
    // Blank forms store the single blank and ignore what was typed.
    field.expression = isBlankForm(op) ? blankExpression : value.trimmed();
    field.description.clear();
    field.active = true;
}

std::pair<int, QString> SearchCriteria::NumberOf(const SearchField& field)
{
    // An operator missing from the numeric list, such as Like, reads back as choice 0, "is equal
    // to".
    int choice = 0;
    for (int i = 0; i < int(numberOperators.size()); ++i) {
        if (numberOperators[i] == field.op) {
            choice = i;
            break;
        }
    }
    return {choice, isBlankForm(field.op) ? QString() : field.expression};
}

void SearchCriteria::SetLogical(SearchField& field, int choice)
{
    // Only 0 (True) and 1 (False) set the field; any other choice clears it.
    if (choice != 0 && choice != 1) {
        clearCriterion(field);
        return;
    }
    const bool isTrue = choice == 0;
    field.op = SearchOperator::Equal;
    // The expression is the word True or False, compared with Equal.
    field.expression = isTrue ? QStringLiteral("True") : QStringLiteral("False");
    field.description = field.alias + (isTrue ? tr(" is True.") : tr(" is False."));
    field.active = true;
}

void SearchCriteria::SetComponent(SearchField& field, int choice)
{
    if (choice != 0 && choice != 1) {
        clearCriterion(field);
        return;
    }
    // Choice 0 means components and 1 means inspections; both are stored as True or False compared
    // with Equal.
    const bool components = choice == 0;
    field.op = SearchOperator::Equal;
    field.expression = components ? QStringLiteral("True") : QStringLiteral("False");
    field.description = components ? tr("Components only") : tr("Inspections only");
    field.active = true;
}

QStringList SearchCriteria::FilterLines(const QList<SearchField>& fields)
{
    QStringList lines;
    for (const SearchField& field : fields) {
        if (!field.active)
            continue;
        // A field with a description prints it as it is; otherwise the line reads like "Hours is
        // greater than 100".
        const QString text = !field.description.isEmpty()
            ? field.description
            : field.alias.trimmed() + QLatin1Char(' ') + OperatorText(field.op) + QLatin1Char(' ') + field.expression;
        // Only the first active field gets the FILTER: label; each later line is indented by 14
        // spaces instead.
        lines << (lines.isEmpty() ? tr("FILTER: ") : QString(14, QLatin1Char(' '))) + text;
    }
    return lines;
}

} // namespace wg
