/*
 * Builds the three pilot layouts that read PilotDetailRows: the landscape 135 limitations sheet,
 * the pilot currency summary and the checks due list. Each one links rows to a pilot through
 * Pilot_No and pulls that pilot's currency, check ride or checks-due rows through sub-reports or
 * calculated items that hold details by shared pointer. Due dates are emphasised through
 * ReportEmphasis::Date using the report parameters. Block times are checked against the option
 * limits and the block percentage, and take-off and landing counts against the required number.
 */
#include "datacore/options.h"
#include "datacore/datetimevalue.h"
#include "datacore/timecalc.h"
#include "layoutkit.h"
#include "reportemphasis.h"
#include "standardlayouts.h"

#include <QLocale>

namespace wg {

using report::Item;
using report::Row;
using report::TextStyle;
using Column = LayoutKit::Column;

namespace {

// Accepts either a date-time or a date value and keeps only the date.
QDate asDate(const QVariant& value) { return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate(); }

report::Styler dueStyler(const StandardReportParameters& params)
{
    // params is copied into the styler, so later changes to the caller's copy do not affect it.
    return [params](const QVariant& value, const Row&, TextStyle& style) { ReportEmphasis::Date(style, asDate(value), params); };
}

// A pilot's first currency row holds his block times, rests and limit moments.
report::Calculation currencyValue(std::shared_ptr<const PilotDetailRows> details, const QString& column)
{
    // Gives the column's value from the pilot's first currency row, looked up by the row's
    // Pilot_No. This is for items in a pilot row rather than in a currency row.
    return [details, column](const Row& row) { return details->currency.first(row.value(QStringLiteral("Pilot_No")), column); };
}

struct BlockLimit {
    const char* column;
    double limit; // from the options; the pilot's own for the 24 hours
};

report::Styler blockStyler(double limit, int percent, bool useColor)
{
    // A null value reads as 0 hours.
    return [limit, percent, useColor](const QVariant& value, const Row&, TextStyle& style) {
        ReportEmphasis::BlockTime(style, value.toDouble(), limit, percent, useColor);
    };
}

report::Styler block24Styler(std::shared_ptr<const PilotDetailRows> details, int percent, bool useColor, bool fromMaster)
{
    // The 24-hour limit is each pilot's own Max24H from his first currency row. fromMaster is for
    // currency rows inside a sub-report, where Pilot_No is read from the pilot row above; without
    // a master row, the row itself is used.
    return [details, percent, useColor, fromMaster](const QVariant& value, const Row& row, TextStyle& style) {
        const Row& pilot = fromMaster && row.master ? *row.master : row;
        const double limit = details->currency.first(pilot.value(QStringLiteral("Pilot_No")), QStringLiteral("Max24H")).toDouble();
        ReportEmphasis::BlockTime(style, value.toDouble(), limit, percent, useColor);
    };
}

} // namespace

// Fills the page header with the month, the quarter, the basis, group titles and column titles.
// Each pilot row runs a sub-report over his currency rows, and only the first of those rows
// prints.
std::shared_ptr<report::BandReport> StandardLayouts::Limits135(const LayoutContext& context,
                                                               std::shared_ptr<const PilotDetailRows> details)
{
    auto r = std::make_shared<report::BandReport>();
    r->name = QStringLiteral("rpt135Limits");
    r->page.orientation = QPageLayout::Landscape;
    const qreal width = LayoutKit::printableWidth(*r);
    // y starts below the heading, at 46.
    qreal y = LayoutKit::addHeading(*r, context.companyName, tr("135 Limitations Report"));
    const TOptionsRec& o = context.options;
    // Formatted with the C locale, so the month name stays in English whatever the system locale.
    const QDate day = context.params.currencyDay();
    const TextStyle small = LayoutKit::text(8);
    auto& head = r->pageHeader.items;
    head << Item::label(QRectF(0, y, 80, 12), tr("Current Month:"), LayoutKit::text(9, true))
         << Item::label(QRectF(80, y, 160, 12), QLocale::c().toString(day, QStringLiteral("MMMM, yyyy")), LayoutKit::text(9))
         << Item::label(QRectF(250, y, 90, 12), tr("Current Quarter:"), LayoutKit::text(9, true))
         << Item::label(QRectF(340, y, 150, 12), QuarterName(TDateTime::fromDate(day)), LayoutKit::text(9))
         << Item::label(QRectF(490, y, 50, 12), tr(" Basis*:"), LayoutKit::text(9, true))
         << Item::label(QRectF(540, y, width - 540, 12), context.firstHeaderLine(), LayoutKit::text(9));
    // y moves 46 → 64 for the group titles, 78 for the column titles and 100 for the closing rule,
    // so the header is 104 high.
    y += 18;
    // Group titles above the column titles.
    head << Item::label(QRectF(112, y, 68, 12), tr("Rest Periods"), LayoutKit::text(8, true), Qt::AlignHCenter)
         << Item::label(QRectF(185, y, 288, 12), tr("Recent Block Time"), LayoutKit::text(8, true), Qt::AlignHCenter)
         << Item::label(QRectF(478, y, width - 478, 12), tr("24-Hour Flight & Rest Restrictions**"), LayoutKit::text(8, true),
                        Qt::AlignHCenter)
         << Item::line(QPointF(112, y + 12), QPointF(180, y + 12)) << Item::line(QPointF(185, y + 12), QPointF(473, y + 12))
         << Item::line(QPointF(478, y + 12), QPointF(width, y + 12));
    y += 14;
    const QList<Column> titles{
        {0, 110, tr("Pilot")},           {112, 28, tr("Month"), true},    {142, 38, tr("Quarter"), true},
        {185, 34, tr("7 Days"), true},   {221, 34, tr("30 Days"), true},  {257, 34, tr("90 Days"), true},
        {293, 38, tr("365 Days"), true}, {333, 34, tr("Month"), true},    {369, 34, tr("This\nQtr."), true},
        {405, 32, tr("Last\nQtr."), true}, {439, 34, tr("Year"), true},  {478, 34, tr("24 Hrs"), true},
        {514, 30, tr("Basis"), true},    {550, 82, tr("Max Basis\nHours After")}, {636, width - 636, tr("Limited***\nFlight After")},
    };
    LayoutKit::addTitles(r->pageHeader, y, titles);
    y += 22;
    head << Item::line(QPointF(0, y), QPointF(width, y));
    r->pageHeader.height = y + 4;

    // One line per pilot: the name, then the figures of his first currency row.
    auto line = std::make_shared<report::BandReport>();
    line->detail.height = 14;
    // Only the first currency row of each pilot prints, which gives one line per pilot.
    line->detail.printWhen = [](const Row& row) { return row.index == 0; };
    auto& d = line->detail.items;
    // The name comes from the master row, the pilot row that started this sub-report.
    d << Item::calculated(QRectF(0, 0, 110, 12), [](const Row& row) { return row.master->value(QStringLiteral("Name")); }, small)
             .stretching();
    // Returns the item just appended, so the caller can attach a styler to it right away.
    const auto number = [&](qreal left, qreal w, const QString& column, report::Formatter format) -> Item& {
        d << Item::field(QRectF(left, 0, w, 12), column, small, std::move(format), Qt::AlignRight | Qt::AlignTop);
        return d.last();
    };
    // Null gives empty text; other values print as whole numbers.
    const report::Formatter whole = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); };
    number(112, 28, QStringLiteral("RM"), whole);
    number(142, 38, QStringLiteral("RQ"), whole);
    // Matched by index with lefts and widths below. BLQ has limit 0, so the check in the loop
    // gives it no styler.
    const BlockLimit limits[] = {{"B7D", o.Max7D}, {"B30D", o.Max30D}, {"B90D", o.Max90D}, {"B365D", o.Max365D},
                                 {"BM", o.MaxM},   {"BCQ", o.MaxCQ},   {"BLQ", 0},         {"BYR", o.MaxYR}};
    const qreal lefts[] = {185, 221, 257, 293, 333, 369, 405, 439};
    const qreal widths[] = {34, 34, 34, 38, 34, 34, 32, 34};
    for (int i = 0; i < 8; ++i) {
        Item& item = number(lefts[i], widths[i], QString::fromLatin1(limits[i].column), LayoutKit::hours);
        if (limits[i].limit > 0) // BLQ is never emphasised
            item.styler = blockStyler(limits[i].limit, o.BlockPct, context.params.useColor);
    }
    // Reads the 24-hour limit from the master row, because these rows are currency rows under the
    // pilot row.
    number(478, 34, QStringLiteral("B24H"), LayoutKit::hours).styler =
        block24Styler(details, o.BlockPct, context.params.useColor, true);
    number(514, 30, QStringLiteral("Max24H"), whole);
    d << Item::field(QRectF(550, 0, 82, 12), QStringLiteral("LimitedAfter"), small, LayoutKit::moment)
      << Item::field(QRectF(636, 0, width - 636, 12), QStringLiteral("UnrestrictedAfter"), small, LayoutKit::moment);
    // Each pilot row gets his currency rows; the 24-hour styler above depends on row.master being
    // that pilot row.
    r->detail.subReports << report::SubReport{
        line, [details](const Row& pilot) { return details->currency.rowsOf(pilot.value(QStringLiteral("Pilot_No"))); }, 0};

    auto& notes = r->summary.items;
    const TextStyle note = LayoutKit::text(7);
    notes << Item::line(QPointF(0, 4), QPointF(width, 4))
          << Item::label(QRectF(0, 8, width, 10),
                         tr("* Calculations exclude flights and duty shifts which began after the Basis date indicated."), note)
          << Item::label(QRectF(0, 19, width, 10), tr("** Dates and times are local to the indicated time zone."), note)
          << Item::label(QRectF(0, 30, width, 20),
                         tr("*** Pilot MUST refer to Flight Duty Report to determine departure times and flight durations "
                            "allowed during the \"Limited Flight\" period."),
                         note)
                 .stretching();
    // Sets the height of the closing notes band; its last note is marked stretching.
    r->summary.height = 44;
    LayoutKit::addFooter(*r);
    return r;
}

// Groups by Pilot_No. The header shows the medical expiry dates and nine block times in a 3 × 3
// grid. The footer runs three sub-reports: check rides, ratings and a closing rule.
std::shared_ptr<report::BandReport> StandardLayouts::CurrencySummary(const LayoutContext& context,
                                                                     std::shared_ptr<const PilotDetailRows> details)
{
    auto r = std::make_shared<report::BandReport>();
    r->name = QStringLiteral("rptCurrencySummary");
    const qreal width = LayoutKit::printableWidth(*r);
    LayoutKit::addHeading(*r, context.companyName, tr("Pilot Currency Report"));
    const TOptionsRec& o = context.options;
    // A copy of the parameters, captured by value in the stylers built below.
    const StandardReportParameters params = context.params;
    const TextStyle plain = LayoutKit::text(9);
    const TextStyle bold = LayoutKit::text(9, true);

    report::Group pilot;
    pilot.keyColumn = QStringLiteral("Pilot_No");
    auto& h = pilot.header.items;
    h << Item::box(QRectF(0, 2, width, 16), QColor(0xE8, 0xE8, 0xE8), QColor())
      << Item::field(QRectF(4, 3, 260, 14), QStringLiteral("Name"), LayoutKit::text(11, true))
      << Item::label(QRectF(270, 4, 90, 12), tr("Currency as of:"), bold, Qt::AlignRight | Qt::AlignTop)
      << Item::label(QRectF(364, 4, width - 364, 12), context.firstHeaderLine(), plain);
    h << Item::label(QRectF(0, 24, 120, 12), tr("Medical Expires"), bold);
    const struct {
        const char* text;
        const char* column;
    } medicals[] = {{"ATP", "Med_Due_A"}, {"Commercial", "Med_Due_C"}, {"Private", "Med_Due_P"}};
    for (int i = 0; i < 3; ++i) {
        // The three medical rows sit at 38, 51 and 64.
        const qreal top = 38 + 13 * i;
        h << Item::label(QRectF(10, top, 70, 12), tr(medicals[i].text), plain)
          << Item::field(QRectF(80, top, 70, 12), QString::fromLatin1(medicals[i].column), plain, LayoutKit::date)
                 .styled(dueStyler(params));
    }
    h << Item::label(QRectF(190, 24, 200, 12), tr("Recent Block Time"), bold)
      << Item::label(QRectF(390, 24, width - 390, 12), tr("-- (commercial ops only)"), LayoutKit::text(8));
    const struct {
        const char* text;
        const char* column;
        double limit;
    } blocks[] = {{"24 Hours", "B24H", 0},       {"7 Days", "B7D", o.Max7D},     {"30 Days", "B30D", o.Max30D},
                  {"90 Days", "B90D", o.Max90D}, {"365Days", "B365D", o.Max365D}, {"This Month", "BM", o.MaxM},
                  {"This Quarter", "BCQ", o.MaxCQ}, {"Past 2 Qtrs.", "B2Q", o.Max2Q}, {"This Year", "BYR", o.MaxYR}};
    for (int i = 0; i < 9; ++i) {
        // Column i / 3 and row i % 3 place the nine figures. For example, i = 5 (This Month) lands
        // at left 315 and top 64.
        const qreal left = 200 + (i / 3) * 115;
        const qreal top = 38 + 13 * (i % 3);
        const QString column = QString::fromLatin1(blocks[i].column);
        h << Item::label(QRectF(left, top, 70, 12), tr(blocks[i].text), plain)
          << Item::calculated(QRectF(left + 62, top, 40, 12), currencyValue(details, column), plain, LayoutKit::hours,
                              Qt::AlignRight | Qt::AlignTop);
        // The 24-hour figure (i = 0) uses the pilot's own limit, read without a master because the
        // header row is the pilot row. The others use the option limits.
        h.last().styler = i == 0 ? block24Styler(details, o.BlockPct, params.useColor, false)
                                 : blockStyler(blocks[i].limit, o.BlockPct, params.useColor);
    }
    // The height of 82 covers the last grid row, which ends at 76.
    pilot.header.height = 82;

    // Check rides: description and expiry.
    auto rides = std::make_shared<report::BandReport>();
    rides->title.items << Item::label(QRectF(0, 0, 200, 12), tr("Checkrides"), bold)
                       << Item::label(QRectF(10, 13, 250, 12), tr("Description"), LayoutKit::text(8, true))
                       << Item::label(QRectF(270, 13, 80, 12), tr("Expires"), LayoutKit::text(8, true));
    rides->title.height = 27;
    rides->detail.height = 12;
    rides->detail.items << Item::field(QRectF(10, 0, 250, 12), QStringLiteral("Description"), plain).stretching()
                        << Item::field(QRectF(270, 0, 80, 12), QStringLiteral("Check_Due"), plain, LayoutKit::date)
                               .styled(dueStyler(params));
    rides->summary.height = 6;

    // Ratings: the 135.293 check and the take-off, landing, approach and hold counts.
    auto ratings = std::make_shared<report::BandReport>();
    const TextStyle titleStyle = LayoutKit::text(8, true);
    ratings->title.items << Item::label(QRectF(0, 0, 200, 12), tr("Ratings"), bold);
    const QList<Column> ratingTitles{{10, 50, tr("Category")},          {62, 40, tr("Class")},
                                     {104, 110, tr("Type")},            {216, 70, tr("293 Check\nDue")},
                                     {290, 60, tr("Day\nTO / Ldg"), true}, {352, 60, tr("Night\nTO / Ldg"), true},
                                     {414, 40, tr("Apch"), true},       {456, 40, tr("Hold"), true}};
    LayoutKit::addTitles(ratings->title, 12, ratingTitles);
    ratings->title.height = 34;
    // Counts below TL_Req are emphasised. A null count reads as 0, so it falls below any positive
    // requirement.
    const int required = o.TL_Req;
    const bool useColor = params.useColor;
    const report::Styler countStyler = [required, useColor](const QVariant& value, const Row&, TextStyle& style) {
        ReportEmphasis::BelowMinimum(style, value.toInt() < required, useColor);
    };
    // Unlike LayoutKit::count, null prints "0" here.
    const report::Formatter count = [](const QVariant& v) { return QString::number(v.toInt()); };
    auto& rd = ratings->detail.items;
    rd << Item::field(QRectF(10, 0, 50, 12), QStringLiteral("Category"), plain)
       << Item::field(QRectF(62, 0, 40, 12), QStringLiteral("Class"), plain)
       << Item::field(QRectF(104, 0, 110, 12), QStringLiteral("Type"), plain).stretching()
       << Item::field(QRectF(216, 0, 70, 12), QStringLiteral("Check_Due"), plain, LayoutKit::date).styled(dueStyler(params));
    const struct {
        const char* column;
        qreal left;
    } counts[] = {{"Day_TO", 290}, {"Day_Ldg", 322}, {"Nit_TO", 352}, {"Nit_Ldg", 384}, {"Apch", 414}, {"Hold", 456}};
    // Apch and Hold get 40 points, and the day and night take-off and landing pairs get 28 each,
    // under their shared 60-wide titles.
    for (const auto& c : counts)
        rd << Item::field(QRectF(c.left, 0, c.left >= 414 ? 40 : 28, 12), QString::fromLatin1(c.column), plain, count,
                          Qt::AlignRight | Qt::AlignTop)
                  .styled(countStyler);
    ratings->detail.height = 12;

    // Below the two lists, a rule before the next pilot.
    auto rule = std::make_shared<report::BandReport>();
    rule->detail.height = 10;
    // The rule starts 10 points left of the band's origin and ends 10 points short of the page
    // width.
    rule->detail.items << Item::line(QPointF(-10, 5), QPointF(width - 10, 5));
    const auto pilotNo = [](const Row& p) { return p.value(QStringLiteral("Pilot_No")); };
    pilot.footer.subReports
        << report::SubReport{rides, [details, pilotNo](const Row& p) { return details->checkRides.rowsOf(pilotNo(p)); }, 10}
        << report::SubReport{ratings, [details, pilotNo](const Row& p) { return details->currency.rowsOf(pilotNo(p)); }, 10}
        << report::SubReport{rule, [](const Row&) {
                                 // A table with no columns and one empty row, so the rule's single
                                 // detail line prints once per pilot.
                                 auto one = std::make_shared<report::TableRows>(QStringList{});
                                 one->addRow({});
                                 return std::shared_ptr<const report::RowSet>(one);
                             },
                             10};
    r->groups << pilot;
    LayoutKit::addFooter(*r);
    return r;
}

// Centres the first header line under the heading, followed by two column titles. Each pilot group
// header prints the name and then runs a sub-report over that pilot's checks-due rows.
std::shared_ptr<report::BandReport> StandardLayouts::ChecksDue(const LayoutContext& context,
                                                               std::shared_ptr<const PilotDetailRows> details)
{
    auto r = std::make_shared<report::BandReport>();
    r->name = QStringLiteral("rptChecksDue");
    const qreal width = LayoutKit::printableWidth(*r);
    qreal y = LayoutKit::addHeading(*r, context.companyName, tr("Checks Due Report"));
    const StandardReportParameters params = context.params;
    r->pageHeader.items << Item::label(QRectF(0, y, width, 14), context.firstHeaderLine(), LayoutKit::text(10, true),
                                       Qt::AlignHCenter | Qt::AlignTop);
    y += 20;
    // At 9 points the titles are 22 high (2 × 9 + 4), so the step of 24 leaves 2 points before the
    // rule; the header ends up 94 high.
    LayoutKit::addTitles(r->pageHeader, y, {{20, 300, tr("Certificate/Rating/Checkride")}, {330, 100, tr("Expires")}}, 9);
    y += 24;
    r->pageHeader.items << Item::line(QPointF(0, y), QPointF(width, y));
    r->pageHeader.height = y + 4;

    report::Group pilot;
    pilot.keyColumn = QStringLiteral("Pilot_No");
    pilot.header.items << Item::field(QRectF(0, 4, 300, 14), QStringLiteral("Name"), LayoutKit::text(10, true));
    pilot.header.height = 18;
    auto checks = std::make_shared<report::BandReport>();
    checks->detail.height = 13;
    checks->detail.items << Item::field(QRectF(0, 0, 300, 12), QStringLiteral("WhatsDue"), LayoutKit::text(9)).stretching()
                         << Item::field(QRectF(310, 0, 90, 12), QStringLiteral("DueWhen"), LayoutKit::text(9), LayoutKit::date)
                                .styled(dueStyler(params));
    checks->summary.height = 4;
    // Attached to the group header, so each pilot's checks print right under the name.
    pilot.header.subReports << report::SubReport{
        checks, [details](const Row& p) { return details->checksDue.rowsOf(p.value(QStringLiteral("Pilot_No"))); }, 20};
    r->groups << pilot;
    LayoutKit::addFooter(*r);
    return r;
}

} // namespace wg
