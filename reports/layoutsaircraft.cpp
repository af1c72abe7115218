/*
 * Builds the landscape aircraft maintenance layout. Rows are grouped by Acft_ID, and each group
 * header shows the aircraft, its status, the filter text, its current times and the column titles.
 * Each detail line is one maintenance item with its last action and what remains until the next
 * one. Days, hours and cycles remaining below the inspection minimums in the options are
 * emphasised through ReportEmphasis, in colour when the parameters ask for it. today is captured
 * in the days column, so the layout counts days from the date it was built with.
 */
#include "datacore/options.h"
#include "layoutkit.h"
#include "reportemphasis.h"
#include "standardlayouts.h"

namespace wg {

using report::Item;
using report::Row;
using report::TextStyle;

std::shared_ptr<report::BandReport> StandardLayouts::AircraftMaintenance(const LayoutContext& context, const QDate& today)
{
    auto r = std::make_shared<report::BandReport>();
    r->name = QStringLiteral("rptAcftMaint");
    // Set before printableWidth and addHeading, because both measure the page as it is at the time
    // of the call.
    r->page.orientation = QPageLayout::Landscape;
    const qreal width = LayoutKit::printableWidth(*r);
    LayoutKit::addHeading(*r, context.companyName, tr("Aircraft Maintenance Report"));
    const TOptionsRec& o = context.options;
    const bool useColor = context.params.useColor;
    const TextStyle plain = LayoutKit::text(8);
    const TextStyle bold = LayoutKit::text(9, true);

    report::Group aircraft;
    aircraft.keyColumn = QStringLiteral("Acft_ID");
    auto& h = aircraft.header.items;
    h << Item::box(QRectF(0, 4, width, 16), QColor(0xE8, 0xE8, 0xE8), QColor())
      << Item::label(QRectF(4, 6, 50, 12), tr("Aircraft:"), bold)
      << Item::field(QRectF(56, 6, 90, 12), QStringLiteral("Acft_ID"), LayoutKit::text(10, true))
      << Item::field(QRectF(150, 6, 150, 12), QStringLiteral("Acft_Type"), LayoutKit::text(9))
      << Item::label(QRectF(310, 6, 45, 12), tr("Status:"), bold)
      << Item::field(QRectF(356, 6, 100, 12), QStringLiteral("Status"), LayoutKit::text(9), [](const QVariant& v) {
             // Status 1 prints MEL, 2 prints Grounded, and anything else, null included, prints
             // Airworthy.
             switch (v.toInt()) {
             case 1:
                 return tr("MEL");
             case 2:
                 return tr("Grounded");
             default:
                 return tr("Airworthy");
             }
         });
    // The filter lines are joined with newlines and trimmed, so a blank filter leaves the label
    // empty.
    h << Item::label(QRectF(4, 24, 40, 12), tr("Filter:"), bold)
      << Item::label(QRectF(44, 24, width - 44, 12), context.headerLines.join(QLatin1Char('\n')).trimmed(), plain)
             .stretching();
    // Times: airframe, four engines and the Hobbs meter, hours / counts.
    h << Item::label(QRectF(4, 40, 64, 12), tr("Acft Times: "), bold);
    // Each entry is a caption, its hours column and its count column. Hobbs has no count, so it
    // shows hours only.
    const struct {
        const char* text;
        const char* hours;
        const char* counts;
    } times[] = {{"Airframe", "AF_Hrs", "AF_Ldgs"}, {"Engine 1", "E1_Hrs", "E1_Cycles"}, {"Engine 2", "E2_Hrs", "E2_Cycles"},
                 {"Engine 3", "E3_Hrs", "E3_Cycles"}, {"Engine 4", "E4_Hrs", "E4_Cycles"}, {"Hobbs", "Hobbs_Hrs", nullptr}};
    qreal left = 70;
    for (const auto& t : times) {
        const QString hours = QString::fromLatin1(t.hours);
        const QString counts = t.counts ? QString::fromLatin1(t.counts) : QString();
        h << Item::label(QRectF(left, 40, 50, 12), tr(t.text), LayoutKit::text(8, true))
          << Item::calculated(
                 QRectF(left, 52, 100, 12),
                 [hours, counts](const Row& row) {
                     // Missing readings print as zero, so a row with only 1234.56 hours prints
                     // "1234.6 / 0"; with 812 landings it prints "1234.6 / 812".
                     const QString text = LayoutKit::hours(row.value(hours).isNull() ? QVariant(0.0) : row.value(hours));
                     return counts.isEmpty() ? text
                                             : text + QStringLiteral(" / ")
                                                   + LayoutKit::count(row.value(counts).isNull() ? QVariant(0) : row.value(counts));
                 },
                 plain);
        // Each block is 105 wide, so the six blocks start at 70, 175, 280, 385, 490 and 595.
        left += 105;
    }
    // Starts the titles below the times row, which ends at 64.
    const qreal top = 70;
    h << Item::label(QRectF(250, top, 140, 12), tr("Last Action"), LayoutKit::text(8, true), Qt::AlignHCenter)
      << Item::label(QRectF(420, top, 170, 12), tr("Next Action Due In..."), LayoutKit::text(8, true), Qt::AlignHCenter)
      << Item::line(QPointF(250, top + 12), QPointF(390, top + 12)) << Item::line(QPointF(420, top + 12), QPointF(590, top + 12));
    LayoutKit::addTitles(aircraft.header, top + 2,
                         {{0, 60, tr("GAMA Index")},
                          {62, 130, tr("Description")},
                          {196, 50, tr("Action")},
                          {250, 56, tr("Date")},
                          {308, 40, tr("Hours"), true},
                          {350, 40, tr("Cycles"), true},
                          {420, 50, tr("Days"), true},
                          {480, 50, tr("Hours"), true},
                          {540, 50, tr("Cycles"), true}});
    h << Item::line(QPointF(0, top + 24), QPointF(width, top + 24));
    // The header height of 97 leaves 3 points below the rule at top + 24.
    aircraft.header.height = top + 27;
    aircraft.footer.height = 8;
    r->groups << aircraft;

    auto& d = r->detail.items;
    d << Item::field(QRectF(0, 0, 60, 11), QStringLiteral("GAMA_Index"), plain)
      << Item::field(QRectF(62, 0, 130, 11), QStringLiteral("Comp_Name"), plain).stretching()
      << Item::field(QRectF(196, 0, 50, 11), QStringLiteral("Action"), plain)
      << Item::field(QRectF(250, 0, 56, 11), QStringLiteral("Insp_Date"), plain, LayoutKit::date)
      << Item::field(QRectF(308, 0, 40, 11), QStringLiteral("Insp_Hrs"), plain, LayoutKit::hours, Qt::AlignRight | Qt::AlignTop)
      << Item::field(QRectF(350, 0, 40, 11), QStringLiteral("Insp_Cyc"), plain, LayoutKit::count, Qt::AlignRight | Qt::AlignTop);
    // Whole days from today to the due date, truncated toward zero; empty without a due date.
    const int daysMin = o.IsDaysMin;
    d << Item::calculated(
             QRectF(420, 0, 50, 11),
             [today](const Row& row) {
                 const QDate due = row.value(QStringLiteral("Insp_Due_Date")).toDate();
                 // daysTo goes negative once the due date has passed, so an item due three days
                 // ago shows -3 and is then below any positive minimum.
                 return due.isValid() ? QVariant(qint64(today.daysTo(due))) : QVariant();
             },
             plain, LayoutKit::count, Qt::AlignRight | Qt::AlignTop)
             .styled([daysMin, useColor](const QVariant& v, const Row&, TextStyle& style) {
                 // A missing due date is never emphasised.
                 ReportEmphasis::BelowMinimum(style, !v.isNull() && v.toLongLong() < daysMin, useColor);
             });
    const double hrsMin = o.IsHrsMin;
    const int cycMin = o.IsCycMin;
    d << Item::field(QRectF(480, 0, 50, 11), QStringLiteral("Hrs_Rem"), plain, LayoutKit::hours, Qt::AlignRight | Qt::AlignTop)
             .styled([hrsMin, useColor](const QVariant& v, const Row&, TextStyle& style) {
                 // Compares the remaining hours as a decimal against the option; null is not
                 // emphasised.
                 ReportEmphasis::BelowMinimum(style, !v.isNull() && v.toDouble() < hrsMin, useColor);
             })
      << Item::field(QRectF(540, 0, 50, 11), QStringLiteral("Cyc_Rem"), plain, LayoutKit::count, Qt::AlignRight | Qt::AlignTop)
             .styled([cycMin, useColor](const QVariant& v, const Row&, TextStyle& style) {
                 // Compares the remaining cycles as a whole number against the option; null is not
                 // emphasised.
                 ReportEmphasis::BelowMinimum(style, !v.isNull() && v.toInt() < cycMin, useColor);
             });
    r->detail.height = 12;
    // Added after the detail band; like the heading, it is sized from the landscape width set
    // above.
    LayoutKit::addFooter(*r);
    return r;
}

} // namespace wg
