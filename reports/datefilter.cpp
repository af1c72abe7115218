/*
 * Turns a date filter's choice and count into a first and last date, a heading line and an SQL
 * range condition. Compute maps choices of this or last year's quarters and years to explicit year
 * choices and fills from and to. It then puts the user's choice back. Description and
 * InsertSqlCondition only read the from and to that Compute or a fixed range left.
 */
#include "datefilter.h"

#include "reportsql.h"

#include "datacore/options.h"
#include "platform/db/field.h"

#include <QLocale>

namespace wg {

namespace {
// Quarter 2 starts in month 3*(2-1)+1 = 4, April.
QDate quarterStart(int year, int quarter) { return QDate(year, 3 * (quarter - 1) + 1, 1); }
QDate monthEnd(const QDate& day) { return QDate(day.year(), day.month(), day.daysInMonth()); }
int quarterOf(const QDate& day) { return (day.month() - 1) / 3 + 1; }
} // namespace

// The list's order must match the Choice numbers: 16 to 19 are the quarter-of-year texts and 20 to
// 31 the months added below. 32 to 34 are appended only with withNext.
QStringList TDateFilter::choiceTexts(bool withNext)
{
    QStringList texts{tr("All Dates"),     tr("Fixed range..."), tr("This month"),     tr("This quarter"),
                      tr("This year"),     tr("First quarter"),  tr("Second quarter"), tr("Third quarter"),
                      tr("Fourth quarter"), tr("Last month"),    tr("Last quarter"),   tr("Last year"),
                      tr("Past ... days"), tr("Past ... months"), tr("Past ... years"), tr("Calendar year ..."),
                      tr("First quarter ..."), tr("Second quarter ..."), tr("Third quarter ..."),
                      tr("Fourth quarter ...")};
    for (int month = 1; month <= 12; ++month)
        texts << QLocale::c().standaloneMonthName(month, QLocale::LongFormat) + QStringLiteral(" ...");
    if (withNext)
        texts << tr("Next ... days") << tr("Next ... months") << tr("Next ... year");
    return texts;
}

void TDateFilter::takeAsYearChoice(const QDate& today)
{
    switch (choice) {
    case ThisQuarter:
        // Today 2024-05-10 lies in quarter 2, so the choice becomes FirstQuarterOf + 1 with count
        // 2024.
        choice = FirstQuarterOf + quarterOf(today) - 1;
        count = today.year();
        break;
    case ThisYear:
        choice = CalendarYear;
        count = today.year();
        break;
    case LastQuarter: {
        // The start of this quarter moved back three months, so a January or February day rolls
        // back a year. For 2024-02-01 this gives 2023-10-01, FourthQuarterOf, count 2023.
        const QDate before = quarterStart(today.year(), quarterOf(today)).addMonths(-3);
        choice = FirstQuarterOf + quarterOf(before) - 1;
        count = before.year();
        break;
    }
    case LastYear:
        choice = CalendarYear;
        count = today.year() - 1;
        break;
    default:
        if (choice >= FirstQuarter && choice <= FourthQuarter) {
            choice = FirstQuarterOf + choice - FirstQuarter;
            count = today.year();
        }
        break;
    }
}

void TDateFilter::Compute(const QDate& today)
{
    const int picked = choice;
    takeAsYearChoice(today);
    // Counts below 1 act as 1 for the relative choices; the year choices use count itself.
    const int n = std::max(1, count);
    switch (choice) {
    case AllDates:
    case FixedRange:
        break;
    case ThisMonth:
        from = QDate(today.year(), today.month(), 1);
        to = monthEnd(today);
        break;
    case LastMonth:
        from = QDate(today.year(), today.month(), 1).addMonths(-1);
        to = monthEnd(from);
        break;
    case PastDays:
        // The range includes today: Past 7 days on the 10th runs from the 4th to the 10th.
        from = today.addDays(-(n - 1));
        to = today;
        break;
    case PastMonths:
        from = QDate(today.year(), today.month(), 1).addMonths(-(n - 1));
        to = today;
        break;
    case PastYears:
        from = QDate(today.year() - n + 1, 1, 1);
        to = today;
        break;
    case CalendarYear:
        from = QDate(count, 1, 1);
        to = QDate(count, 12, 31);
        break;
    case NextDays:
        from = today;
        to = today.addDays(n - 1);
        break;
    case NextMonths:
        from = today;
        // Ends on the last day of the nth month counting this one: 2 months from 2024-05-10 ends
        // 2024-06-30.
        to = monthEnd(QDate(today.year(), today.month(), 1).addMonths(n - 1));
        break;
    case NextYears:
        from = today;
        to = QDate(today.year() + n - 1, 12, 31);
        break;
    default:
        if (choice >= FirstQuarterOf && choice <= FourthQuarterOf) {
            from = quarterStart(count, choice - FirstQuarterOf + 1);
            // Two months on from the quarter's first day, then to that month's end: quarter 3 runs
            // 1 July to 30 September.
            to = monthEnd(from.addMonths(2));
        } else if (choice >= JanuaryOf && choice <= DecemberOf) {
            from = QDate(count, choice - JanuaryOf + 1, 1);
            to = monthEnd(from);
        }
        break;
    }
    // The choice stays the one the user picked; only its count shows the year it stood for.
    choice = picked;
}

QString TDateFilter::Description() const
{
    static const char* const quarters[] = {QT_TR_NOOP("First Quarter "), QT_TR_NOOP("Second Quarter "),
                                           QT_TR_NOOP("Third Quarter "), QT_TR_NOOP("Fourth Quarter ")};
    const auto shortDate = [](const QDate& day) {
        return db::formatDateTimeValue(QDateTime(day, QTime(0, 0)), Options().DateFmt);
    };
    switch (choice) {
    case AllDates:
        return {};
    case FixedRange:
        return tr("Dates between ") + shortDate(from) + tr(" and ") + shortDate(to);
    case ThisYear:
    case LastYear:
    case CalendarYear:
        return tr("Calendar Year ") + QString::number(from.year());
    case PastDays:
        return tr("Past %1 Days").arg(count);
    case PastMonths:
        return tr("Past %1 Months").arg(count);
    case PastYears:
        return tr("Past %1 Years").arg(count);
    default:
        // Every quarter choice is named by the quarter and year of from.
        if (choice == ThisQuarter || choice == LastQuarter || (choice >= FirstQuarter && choice <= FourthQuarter)
            || (choice >= FirstQuarterOf && choice <= FourthQuarterOf))
            return tr(quarters[quarterOf(from) - 1]) + QString::number(from.year());
        // This and last month, the named months and the next-period choices all print from's month
        // and year, in English.
        return QLocale::c().toString(from, QStringLiteral("MMMM, yyyy"));
    }
}

void TDateFilter::InsertSqlCondition(ReportSql& sql, const QString& table, const QString& field) const
{
    if (NoRange())
        return;
    // The dates are bound as ISO text; the trailing AND joins this condition to those already
    // after WHERE.
    sql.insertAfterWhere(QStringLiteral("(%1.%2 BETWEEN ? AND ?) AND").arg(table, field),
                         {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
}

} // namespace wg
