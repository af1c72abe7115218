/*
 * Turns report values into TextStyle emphasis. DueState classifies a due date against the currency
 * day, and Date, BelowMinimum and BlockTime set bold, underline and colour on the caller's style.
 * Each setter writes the colour in every case, so a reused style never keeps an earlier colour.
 */
#include "reportemphasis.h"

#include "reportparameters.h"

namespace wg {

ReportEmphasis::Due ReportEmphasis::DueState(const QDate& due, const QDate& currencyDay)
{
    // An invalid date on either side counts as current.
    if (!due.isValid() || !currencyDay.isValid())
        return Due::Current;
    // Example: on the due day itself the state is Current; from one to 30 days after, GraceMonth;
    // from 31 days after, Expired.
    if (due.addDays(30) < currencyDay)
        return Due::Expired;
    return due < currencyDay ? Due::GraceMonth : Due::Current;
}

void ReportEmphasis::Date(report::TextStyle& style, const QDate& due, const StandardReportParameters& params)
{
    switch (DueState(due, params.currencyDay())) {
    case Due::Expired:
        style.font.setBold(true);
        style.font.setUnderline(true);
        // With colouring off, the emphasis rests on bold and underline in black.
        style.colour = params.useColor ? StandardColour(params.expiredColor) : QColor(Qt::black);
        break;
    case Due::GraceMonth:
        style.font.setBold(true);
        style.colour = params.useColor ? StandardColour(params.graceColor) : QColor(Qt::black);
        break;
    case Due::Current:
        style.colour = Qt::black;
        break;
    }
}

void ReportEmphasis::BelowMinimum(report::TextStyle& style, bool below, bool useColor)
{
    style.font.setBold(below);
    style.font.setUnderline(below);
    style.colour = below && useColor ? QColor(Qt::red) : QColor(Qt::black);
}

void ReportEmphasis::BlockTime(report::TextStyle& style, double hours, double limit, int percent, bool useColor)
{
    // Example: with limit 100 and percent 80, 80 hours prints bold and 100 hours bold and
    // underlined; either is red only when useColor is set.
    const bool nearLimit = limit > 0 && hours >= limit * percent / 100.0;
    const bool atLimit = limit > 0 && hours >= limit;
    style.font.setBold(nearLimit || atLimit);
    style.font.setUnderline(atLimit);
    style.colour = (nearLimit || atLimit) && useColor ? QColor(Qt::red) : QColor(Qt::black);
}

} // namespace wg
