#pragma once

#include "platform/report/reportdocument.h"

#include <QDate>

namespace wg {

struct StandardReportParameters;

// How a value is emphasised as it prints on a standard report.
class ReportEmphasis {
public:
    enum class Due { Current, GraceMonth, Expired };

    // Expired when the date is more than 30 days before the currency day, in its grace month
    // when before it at all.
    static Due DueState(const QDate& due, const QDate& currencyDay);

    // A due date: bold and underlined when expired, bold in its grace month, coloured when
    // colouring is on.
    static void Date(report::TextStyle& style, const QDate& due, const StandardReportParameters& params);
    // A count or a remaining figure below its minimum: bold, underlined, red with colouring.
    static void BelowMinimum(report::TextStyle& style, bool below, bool useColor);
    // A block time: bold from the percentage of its limit, underlined at the limit, red with
    // colouring when either applies. A limit of 0 emphasises nothing.
    static void BlockTime(report::TextStyle& style, double hours, double limit, int percent, bool useColor);
};

} // namespace wg
