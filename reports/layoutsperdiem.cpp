/*
 * Builds the per diem summary. Rows are grouped by Pilot_No, and each detail line lists a trip's
 * date, flight, tail, route, paid hours, domestic and international hours with their rates, and
 * the per diem paid. Each pilot closes with a per diem total. The pilot footer then runs two
 * sub-reports on the pilot's rows from the shared PilotDetailRows: the pilot's overnights with
 * their pay, and the trip pay totalled per aircraft with a grand total. The row sources hold
 * details by shared pointer, so the detail rows live as long as the layout.
 */
#include "layoutkit.h"
#include "standardlayouts.h"

namespace wg {

using report::Item;
using report::Row;
using report::TextStyle;

namespace {

// Month and day only, two digits each; a null or invalid date gives empty text.
QString monthDay(const QVariant& value)
{
    const QDate d = value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("MM/dd")) : QString();
}

// The alignment of every numeric column in this layout.
Qt::Alignment right() { return Qt::AlignRight | Qt::AlignTop; }

} // namespace

std::shared_ptr<report::BandReport> StandardLayouts::PerDiem(const LayoutContext& context,
                                                             std::shared_ptr<const PilotDetailRows> details)
{
    auto r = std::make_shared<report::BandReport>();
    r->name = QStringLiteral("rptPerDiem");
    const qreal width = LayoutKit::printableWidth(*r);
    LayoutKit::addHeading(*r, context.companyName, tr("Per Diem Summary"));
    const TextStyle plain = LayoutKit::text(8);
    const TextStyle bold = LayoutKit::text(8, true);
    // Shared by both sub-report row sources to pick out this pilot's rows.
    const auto pilotNo = [](const Row& row) { return row.value(QStringLiteral("Pilot_No")); };

    report::Group pilot;
    pilot.keyColumn = QStringLiteral("Pilot_No");
    auto& h = pilot.header.items;
    h << Item::box(QRectF(0, 4, width, 16), QColor(0xE8, 0xE8, 0xE8), QColor())
      << Item::field(QRectF(4, 5, 300, 14), QStringLiteral("PilotName"), LayoutKit::text(11, true))
      << Item::label(QRectF(4, 24, 40, 12), tr("Filter:"), bold)
      << Item::label(QRectF(44, 24, width - 44, 12), context.headerLines.join(QLatin1Char('\n')).trimmed(), plain).stretching();
    // Titles containing "\n" take two lines; addTitles makes each box 20 high at 8 points so both
    // lines fit above the rule at 62.
    LayoutKit::addTitles(pilot.header, 40,
                         {{0, 36, tr("Date")},
                          {38, 58, tr("Flight #")},
                          {98, 50, tr("Tail #")},
                          {150, 120, tr("Route")},
                          {272, 40, tr("Paid\nHours"), true},
                          {316, 90, tr("Domestic\nHours -- Rate"), true},
                          {410, 90, tr("International\nHours -- Rate"), true},
                          {500, 40, tr("Per Diem"), true}});
    h << Item::line(QPointF(0, 62), QPointF(width, 62));
    // The height of 65 leaves 3 points below the rule at 62.
    pilot.header.height = 65;

    auto& d = r->detail.items;
    d << Item::field(QRectF(0, 0, 36, 11), QStringLiteral("Trip_Date"), plain, monthDay)
      << Item::field(QRectF(38, 0, 58, 11), QStringLiteral("Log_No"), plain)
      << Item::field(QRectF(98, 0, 50, 11), QStringLiteral("Acft_ID"), plain)
      << Item::field(QRectF(150, 0, 120, 11), QStringLiteral("Route"), plain).stretching()
      << Item::calculated(
             QRectF(272, 0, 40, 11),
             [](const Row& row) {
                 // Paid hours are domestic plus international, with nulls read as 0, so 2.5 and
                 // 1.0 print "3.5".
                 return row.value(QStringLiteral("PD_Dom_Hrs")).toDouble() + row.value(QStringLiteral("PD_Intl_Hrs")).toDouble();
             },
             plain, LayoutKit::signedHours, right())
      << Item::field(QRectF(316, 0, 36, 11), QStringLiteral("PD_Dom_Hrs"), plain, LayoutKit::signedHours, right())
      << Item::field(QRectF(356, 0, 50, 11), QStringLiteral("PD_Dom_Rate"), plain, LayoutKit::money, right())
      << Item::field(QRectF(410, 0, 36, 11), QStringLiteral("PD_Intl_Hrs"), plain, LayoutKit::signedHours, right())
      << Item::field(QRectF(450, 0, 50, 11), QStringLiteral("PD_Intl_Rate"), plain, LayoutKit::money, right())
      << Item::field(QRectF(500, 0, 40, 11), QStringLiteral("PD_Tot_Pay"), plain, LayoutKit::money, right());
    r->detail.height = 12;

    auto& f = pilot.footer.items;
    // The pilot's total is a sum item over PD_Tot_Pay, shown in money format under a short rule.
    f << Item::line(QPointF(440, 1), QPointF(width, 1)) << Item::label(QRectF(400, 3, 90, 12), tr("Per Diem"), bold, right())
      << Item::sum(QRectF(480, 3, 60, 12), QStringLiteral("PD_Tot_Pay"), bold, LayoutKit::money);
    pilot.footer.height = 18;

    // The overnights of the pilot's legs.
    auto nights = std::make_shared<report::BandReport>();
    // The overnights list has a title band, one line per leg and a summary band with its totals.
    nights->title.items << Item::label(QRectF(0, 2, 200, 12), tr("Overnights"), LayoutKit::text(9, true));
    nights->title.height = 15;
    auto& n = nights->detail.items;
    n << Item::field(QRectF(0, 0, 50, 11), QStringLiteral("Dep_Date"), plain, LayoutKit::date)
      << Item::calculated(
             QRectF(54, 0, 150, 11),
             [](const Row& row) {
                 // Both parts are trimmed, and the comma is dropped when the state is blank, so
                 // "Denver " and "CO" print "Denver, CO" and a blank state prints just "Denver".
                 const QString city = row.value(QStringLiteral("City")).toString().trimmed();
                 const QString state = row.value(QStringLiteral("State")).toString().trimmed();
                 return state.isEmpty() ? city : city + QStringLiteral(", ") + state;
             },
             plain)
             .stretching()
      << Item::field(QRectF(208, 0, 50, 11), QStringLiteral("Tail_No"), plain)
      << Item::field(QRectF(262, 0, 60, 11), QStringLiteral("FltLog_No"), plain)
      << Item::field(QRectF(326, 0, 24, 11), QStringLiteral("PD_Overnights"), plain, LayoutKit::count, right())
      << Item::label(QRectF(354, 0, 40, 11), tr("Nights @"), plain)
      << Item::field(QRectF(394, 0, 50, 11), QStringLiteral("PD_Ov_Rate"), plain, LayoutKit::money, right())
      << Item::calculated(
             QRectF(480, 0, 60, 11),
             [](const Row& row) {
                 // Overnight pay is nights times rate, so 2 nights at 85.00 print "$170.00".
                 return row.value(QStringLiteral("PD_Overnights")).toDouble() * row.value(QStringLiteral("PD_Ov_Rate")).toDouble();
             },
             plain, LayoutKit::money, right());
    nights->detail.height = 12;
    Item totalNights = Item::sum(QRectF(326, 2, 24, 12), QStringLiteral("PD_Overnights"), bold, LayoutKit::count);
    // Sums a computed value instead of a column. Its calc is the same product as the line above,
    // so the total matches the lines' pay column.
    Item totalPay = Item::sum(QRectF(480, 2, 60, 12), {}, bold, LayoutKit::money);
    totalPay.calc = [](const Row& row) {
        return row.value(QStringLiteral("PD_Overnights")).toDouble() * row.value(QStringLiteral("PD_Ov_Rate")).toDouble();
    };
    nights->summary.items << Item::line(QPointF(326, 1), QPointF(540, 1))
                          << Item::label(QRectF(200, 2, 120, 12), tr("Overnights"), bold, right()) << totalNights << totalPay;
    // The summary band holds the rule, the caption and the two totals.
    nights->summary.height = 18;

    // The pay per aircraft: one line per aircraft and the total.
    auto aircraft = std::make_shared<report::BandReport>();
    aircraft->title.items << Item::label(QRectF(0, 2, 200, 12), tr("Per Diem by Aircraft"), LayoutKit::text(9, true));
    aircraft->title.height = 15;
    // A trip's total is its per diem pay plus its overnight pay; nulls read as 0.
    const report::Calculation totalOfTrip = [](const Row& row) {
        return row.value(QStringLiteral("PD_Tot_Pay")).toDouble() + row.value(QStringLiteral("PD_Tot_Ov")).toDouble();
    };
    report::Group byAircraft;
    // Rows are grouped by Acft_No, but only the footer is filled, so each aircraft prints as one
    // line: its Acft_ID and its trip total.
    byAircraft.keyColumn = QStringLiteral("Acft_No");
    Item acftSum = Item::sum(QRectF(480, 0, 60, 11), {}, plain, LayoutKit::money);
    acftSum.calc = totalOfTrip;
    byAircraft.footer.items << Item::field(QRectF(0, 0, 100, 11), QStringLiteral("Acft_ID"), plain) << acftSum;
    byAircraft.footer.height = 12;
    aircraft->groups << byAircraft;
    // Formats with two decimals and no thousands separators, so 1234.5 prints "$1234.50", unlike
    // the money columns above.
    Item grandTotal = Item::sum(QRectF(460, 2, 80, 12), {}, bold,
                                [](const QVariant& v) { return QStringLiteral("$") + QString::number(v.toDouble(), 'f', 2); });
    grandTotal.calc = totalOfTrip;
    aircraft->summary.items << Item::line(QPointF(440, 1), QPointF(540, 1))
                            << Item::label(QRectF(380, 2, 80, 12), tr("TOTAL"), bold, right()) << grandTotal;
    aircraft->summary.height = 22;

    // Both sub-reports take their rows from details, using the current pilot row's Pilot_No as the
    // key.
    pilot.footer.subReports
        << report::SubReport{nights, [details, pilotNo](const Row& p) { return details->perDiemLegs.rowsOf(pilotNo(p)); }, 0}
        << report::SubReport{aircraft, [details, pilotNo](const Row& p) { return details->perDiemTrips.rowsOf(pilotNo(p)); }, 0};
    r->groups << pilot;
    LayoutKit::addFooter(*r);
    return r;
}

} // namespace wg
