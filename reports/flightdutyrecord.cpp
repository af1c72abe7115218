/*
 * Lays out a monthly flight and duty record, one landscape page per pilot. Print reads the
 * settings from the report parameters and runs the pilot query. readRecords then reads, in one
 * pass, every shift and logbook flight that overlaps the sheet's period, keyed by trimmed
 * upper-case Pilot_No. For each pilot, Print fills a fresh FlightDutySheet with shifts, calls
 * finishShifts, then adds flights, and DrawSheet paints the sheet's bars, values and totals onto a
 * new page. Pages are handed to pageReady as each one is drawn.
 */
#include "flightdutyrecord.h"

#include "currency/fieldreader.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/timecalc.h"
#include "flightdutysheet.h"
#include "platform/db/dialect.h"
#include "platform/report/pagecanvas.h"
#include "reportparameters.h"
#include "reportrows.h"
#include "schema/tables.h"

#include <QLocale>

namespace wg {

using namespace tbl;
using Sheet = FlightDutySheet;

namespace {

// Converts a moment to the storage form of a timestamp, so that it compares with stored values in
// the SQL bounds below.
QVariant stored(TDateTime moment) { return db::Dialect::toStorage(db::FieldType::Timestamp, moment.toQt()); }

struct PilotRecords {
    QList<DutyShift> shifts;
    QList<DutyFlight> flights;
};

// Every pilot's shifts and logbook entries that reach into the sheet's periods, local to the zone.
QHash<QString, PilotRecords> readRecords(db::Connection& data, const Sheet& sheet, int zone)
{
    QHash<QString, PilotRecords> records;
    // Stored timestamps are converted to local time by applying the zone with the opposite sign to
    // the one used for the bounds; a null value becomes a default TDateTime.
    const auto local = [zone](const QVariant& zulu) {
        return zulu.isNull() ? TDateTime() : AddZoneHours(-zone, TDateTime::fromQt(zulu.toDateTime()));
    };
    // The scan window, from scanStart to sheetEnd, is converted back to stored time. A row is read
    // when it ends after the start and begins before the end, so shifts and flights straddling
    // either edge are included.
    const QVariantList bounds{stored(AddZoneHours(zone, sheet.scanStart())), stored(AddZoneHours(zone, sheet.sheetEnd()))};
    FieldReader(data, SHIFTLOG::TableName,
                {SHIFTLOG::Pilot_No, SHIFTLOG::On_Duty, SHIFTLOG::Off_Duty, SHIFTLOG::Type_Of_Duty},
                QStringLiteral("WHERE Off_Duty > ? AND On_Duty < ? ORDER BY Pilot_No, On_Date, On_Time, WG_ROWID"))
        .forEach(bounds, [&](const QVariantList& v) {
            // The key is trimmed and upper-cased to match the lookup in Print; the ORDER BY keeps
            // each pilot's shifts appended in chronological order.
            records[v[0].toString().trimmed().toUpper()].shifts.append({local(v[1]), local(v[2]), v[3].toString()});
        });
    FieldReader(data, PILOTLOG::TableName,
                {PILOTLOG::Pilot_No, PILOTLOG::Out_TS, PILOTLOG::In_TS, PILOTLOG::Type_Of_Time, PILOTLOG::Delay,
                 PILOTLOG::Day_TO, PILOTLOG::Nit_TO, PILOTLOG::Day_Ldg, PILOTLOG::Nit_Ldg, PILOTLOG::Apch, PILOTLOG::Hold,
                 PILOTLOG::IFR_Hrs, PILOTLOG::InitializationRecord},
                QStringLiteral("WHERE In_TS > ? AND Out_TS < ? ORDER BY Pilot_No, Dep_Date, Time_Out, WG_ROWID"))
        .forEach(bounds, [&](const QVariantList& v) {
            // Indices follow the field list, so v[12] is InitializationRecord; adding a field in
            // the middle would shift every index below.
            if (v[12].toBool())
                return; // initialization entries carry totals, not flights
            DutyFlight f;
            f.out = local(v[1]);
            f.in = local(v[2]);
            f.timeType = v[3].toString();
            f.delay = v[4].toString();
            f.dayTakeOffs = v[5].toInt();
            f.nightTakeOffs = v[6].toInt();
            f.dayLandings = v[7].toInt();
            f.nightLandings = v[8].toInt();
            f.approaches = v[9].toInt();
            f.holds = v[10].toInt();
            f.ifrHours = v[11].toDouble();
            records[v[0].toString().trimmed().toUpper()].flights.append(f);
        });
    return records;
}

// Chart geometry, inches on the landscape sheet.
constexpr qreal kChartLeft = 0.825;
// A full day spans 1440 × 0.00443016 ≈ 6.38 in, so xOf(1440) ≈ 7.204 in, just left of the first
// value column's 7.56 in right edge.
constexpr qreal kInchesPerMinute = 0.00443016;
constexpr qreal kChartRight = 10.5;
qreal xOf(double minute) { return kChartLeft + kInchesPerMinute * minute; }
// Day n's row lies between yOf(n - 1) and yOf(n), with day 0's line at 0.9 in and 0.2 in per row,
// so yOf(n - 0.5) is the row's middle. Row 35, the last total row, ends at 7.9 in.
qreal yOf(double day) { return 0.9 + 0.2 * day; }

QFont font(const char* family, qreal points, bool bold = false)
{
    QFont f{QString::fromLatin1(family)};
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString hoursText(int minutes, bool tenths)
{
    // Zero prints blank, so empty days and totals leave their cells empty.
    if (minutes == 0)
        return {};
    return tenths ? QString::number(RoundToTenths(minutes) / 60.0, 'f', 1) : FormatDuration(QStringLiteral("###:##"), minutes, true).trimmed();
}

QString countText(int count) { return count == 0 ? QString() : QString::number(count); }

struct ValueColumn {
    qreal right;
    const char* top;
    const char* bottom;
    std::function<QString(const Sheet&, int row, bool tenths)> text;
};

std::function<QString(const Sheet&, int, bool)> hoursOf(Sheet::Value v)
{
    return [v](const Sheet& s, int row, bool tenths) { return hoursText(s.value(row, v), tenths); };
}
// ValueCount serves as "no second value"; otherwise the two values are summed, e.g. day and night
// landings.
std::function<QString(const Sheet&, int, bool)> countOf(Sheet::Value a, Sheet::Value b = Sheet::ValueCount)
{
    return [a, b](const Sheet& s, int row, bool) {
        return countText(s.value(row, a) + (b == Sheet::ValueCount ? 0 : s.value(row, b)));
    };
}

QList<ValueColumn> valueColumns(int format)
{
    // Custom2 has four columns and labels OtherCommercial as Part 91. The other formats have
    // eight, plus two counts: Custom1 sums take-offs and landings, and the default shows day and
    // night landings.
    if (format == FlightDutyRecord::Custom2)
        return {{7.56, "Part", "135", hoursOf(Sheet::Part135)},
                {7.935, "Part", " 91", hoursOf(Sheet::OtherCommercial)},
                {8.31, "Duty", "Hrs", hoursOf(Sheet::Duty)},
                {8.685, "Flt", "Hrs", hoursOf(Sheet::Flight)}};
    QList<ValueColumn> columns{{7.56, "Part", "135", hoursOf(Sheet::Part135)},
                               {7.935, "Oth", "Com", hoursOf(Sheet::OtherCommercial)},
                               {8.31, "Non", "Com", hoursOf(Sheet::NonCommercial)},
                               {8.685, "Dty", "Hrs", hoursOf(Sheet::Duty)},
                               {9.06, "Flt", "Hrs", hoursOf(Sheet::Flight)},
                               {9.35, "Inst", "App", countOf(Sheet::Approaches)},
                               {9.675, "Inst", "Hld", countOf(Sheet::Holds)},
                               {10.0, "Inst", "Nav", hoursOf(Sheet::Instrument)}};
    if (format == FlightDutyRecord::Custom1)
        columns << ValueColumn{10.2375, "", "T", countOf(Sheet::DayTakeOffs, Sheet::NightTakeOffs)}
                << ValueColumn{10.475, "", "L", countOf(Sheet::DayLandings, Sheet::NightLandings)};
    else
        columns << ValueColumn{10.2375, "", "D", countOf(Sheet::DayLandings)}
                << ValueColumn{10.475, "", "N", countOf(Sheet::NightLandings)};
    return columns;
}

// Colours are indexed by the kind's enum value, the same slots that Settings::Read fills and the
// legend draws in order.
int colourIndex(const FlightDutyRecord::Settings& settings, Sheet::BarKind kind) { return settings.colours[std::size_t(kind)]; }

} // namespace

FlightDutyRecord::Settings FlightDutyRecord::Settings::Read(const QString& title, int format, const QStringList& p,
                                                            const QDate& today)
{
    Settings s;
    // A blank or whitespace-only title keeps the default title.
    if (!title.trimmed().isEmpty())
        s.title = title;
    s.format = std::clamp(format, 0, 2);
    // Tenths is the default; any other non-empty ETimeFmt selects hours and minutes.
    s.tenths = ParameterValue(p, QStringLiteral("ETimeFmt")).isEmpty()
               || ParameterValue(p, QStringLiteral("ETimeFmt")) == QLatin1String("Tenths");
    s.zone = ParameterInt(p, QStringLiteral("DutyZone"), s.zone);
    s.month = ParameterInt(p, QStringLiteral("DutyMonth"), today.month());
    s.year = ParameterInt(p, QStringLiteral("DutyYear"), today.year());
    // Month and year fall back together, e.g. DutyMonth 13 in the parameters gives today's month
    // and today's year, not just today's month.
    if (s.month < 1 || s.month > 12 || s.year < 1900 || s.year > 9999) {
        s.month = today.month();
        s.year = today.year();
    }
    const char* names[] = {"P135Color", "OCColor", "P91Color", "FlightDutyColor", "TrainingDutyColor", "NonflightDutyColor"};
    for (std::size_t i = 0; i < 6; ++i)
        s.colours[i] = std::clamp(ParameterInt(p, QString::fromLatin1(names[i]), s.colours[i]), 0, 15);
    return s;
}

std::shared_ptr<report::Document> FlightDutyRecord::Print(TdmOps& ops, const QString& title, int format,
                                                          const ReportSql& pilotSql, const QStringList& parameters,
                                                          const QDate& today, const report::BandLayout::PageReady& pageReady)
{
    const Settings settings = Settings::Read(title, format, parameters, today);
    const std::shared_ptr<report::TableRows> pilots = QueryRows(*ops.adcOps(), pilotSql.text(), pilotSql.parameters());
    // An empty pilot list shows a warning and returns null, so callers must handle a null
    // document.
    if (pilots->size() == 0) {
        ShowWarning(tr("Nothing to print!"));
        return nullptr;
    }
    // This sheet only supplies the scan window for reading; each pilot gets a fresh sheet below,
    // since a sheet accumulates what is added to it.
    const Sheet frame(settings.year, settings.month, Options(), settings.tenths, settings.format != Custom2);
    const QHash<QString, PilotRecords> records = readRecords(*ops.adcOps(), frame, settings.zone);

    report::PageSetup page;
    page.orientation = QPageLayout::Landscape;
    page.margin = 0;
    auto document = std::make_shared<report::Document>(page, settings.title);
    for (qsizetype i = 0; i < pilots->size(); ++i) {
        Sheet sheet(settings.year, settings.month, Options(), settings.tenths, settings.format != Custom2);
        // A pilot with no rows gets empty records, and still receives a blank sheet with the name
        // filled in.
        const PilotRecords pilot = records.value(pilots->value(i, QStringLiteral("Pilot_No")).toString().trimmed().toUpper());
        for (const DutyShift& shift : pilot.shifts)
            sheet.addShift(shift);
        sheet.finishShifts();
        for (const DutyFlight& flight : pilot.flights)
            sheet.addFlight(flight);
        DrawSheet(document->newPage(), sheet, settings, pilots->value(i, QStringLiteral("Name")).toString());
        // The document is finished before the last pageReady call, so the callback sees the
        // complete document on that call; the index passed is the page just drawn.
        if (i + 1 == pilots->size())
            document->finish();
        if (pageReady)
            pageReady(*document, document->pageCount() - 1);
    }
    return document;
}

void FlightDutyRecord::DrawSheet(report::Page& page, const Sheet& sheet, const Settings& settings, const QString& pilotName)
{
    report::PageCanvas canvas(page);
    const qreal chartEnd = xOf(24 * 60);
    const QColor black(Qt::black);

    // Title, legend and headings.
    canvas.setFont(font("Times", 14, true));
    canvas.textCentre(xOf(12 * 60), 0.12, settings.title);
    canvas.setFont(font("Times", 8));
    const char* legend[] = {"Part 135", settings.format == Custom2 ? "Part 91" : "Other Com", "Non-Com",
                            "Flight Duty", "Training Duty", "Non-Flight Duty"};
    for (int i = 0; i < 6; ++i) {
        // The legend is laid out in two rows of three, 1.5 in apart, starting at 6.0 in.
        const qreal x = 6.0 + 1.5 * (i % 3);
        const qreal y = 0.1 + 0.17 * (i / 3);
        canvas.fillRect(QRectF(x, y + 0.02, 0.25, 0.1), StandardColour(settings.colours[std::size_t(i)]), black);
        canvas.textLeft(x + 0.32, y, tr(legend[i]));
    }
    if (settings.format != Custom2) {
        canvas.setFont(font("Arial", 7));
        canvas.textLeft(6.0, 0.44, tr("Delays: 1=Weather, 2=ATC, 3=Passenger, 4=Other"));
    }
    canvas.setFont(font("Times", 10));
    canvas.textCentre(xOf(12 * 60), 0.42, tr("Time (Zone=%1)").arg(settings.zone));
    canvas.textRight(0.775, 0.68, tr("Day"));
    canvas.setFont(font("Times", 8));
    for (int hour = 1; hour <= 23; ++hour)
        canvas.textCentre(xOf(hour * 60), 0.72, QString::number(hour));
    const QList<ValueColumn> columns = valueColumns(settings.format);
    for (const ValueColumn& c : columns) {
        canvas.textRight(c.right, 0.56, QString::fromLatin1(c.top));
        canvas.textRight(c.right, 0.70, QString::fromLatin1(c.bottom));
    }
    // The heading is centred between the two right-aligned edges and shifted left by 0.09 in so
    // that it sits over the text rather than over the edges.
    if (settings.format != Custom2) // one heading over the last two columns
        canvas.textCentre((columns[columns.size() - 2].right + columns.last().right) / 2 - 0.09, 0.56,
                          QString::fromLatin1(settings.format == Custom1 ? "T&L" : "Ldgs"));

    // The chart: day lines, hour lines, the frame.
    canvas.line(kChartLeft, yOf(0), kChartRight, yOf(0), 1.0);
    for (int day = 1; day <= 31; ++day) {
        // Every seventh day line is heavier. The day number is drawn right-aligned in the margin,
        // centred in its row.
        canvas.line(kChartLeft, yOf(day), kChartRight, yOf(day), day % 7 == 0 ? 0.8 : 0.4);
        canvas.setFont(font("Times", 10));
        canvas.textRight(0.775, yOf(day - 0.5) - 0.08, QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
    }
    for (int hour = 1; hour <= 23; ++hour)
        canvas.line(xOf(hour * 60), yOf(0), xOf(hour * 60), yOf(31), hour % 6 == 0 ? 0.6 : 0.25);
    canvas.line(kChartLeft, yOf(0), kChartLeft, yOf(31), 1.0);
    canvas.line(chartEnd, yOf(0), chartEnd, yOf(31), 1.0);
    // Only the right edge of the frame continues down through the four total rows; the rows' own
    // lines start at 7.185 in, just right of the chart's end.
    canvas.line(kChartRight, yOf(0), kChartRight, yOf(35), 1.0);
    for (int row = 32; row <= 35; ++row)
        canvas.line(7.185, yOf(row), kChartRight, yOf(row), row == 32 ? 1.0 : 0.4);

    // Bars, each in its kind's colour with a black outline; delay codes after a flight's end.
    for (const Sheet::Bar& bar : sheet.bars()) {
        // Flight kinds (those up to NonCommercial) get a bar 0.6 row tall, and duty kinds get one
        // 0.2 row tall centred in the row. For example, a flight on day 3 spans from yOf(2.2) =
        // 1.34 in to yOf(2.8) = 1.46 in, and a duty bar spans 1.38–1.42 in.
        const bool flight = bar.kind <= Sheet::BarKind::NonCommercial;
        const qreal top = yOf(bar.day - (flight ? 0.8 : 0.6));
        const qreal bottom = yOf(bar.day - (flight ? 0.2 : 0.4));
        const qreal left = xOf(bar.fromMinute);
        // The 0.01 in minimum keeps zero-length bars visible.
        const qreal width = std::max(0.01, xOf(bar.toMinute) - left);
        canvas.fillRect(QRectF(left, top, width, bottom - top), StandardColour(colourIndex(settings, bar.kind)), black);
        if (!bar.delayCode.isEmpty()) {
            canvas.setFont(font("Arial", 7));
            canvas.textLeft(left + width + 0.02, top - 0.02, bar.delayCode);
        }
    }

    // The day columns and the four total rows.
    canvas.setFont(font("Times", 8));
    for (int row = 1; row <= 35; ++row) {
        // Day rows past the month's end are skipped, e.g. rows 29–31 in a 28-day February; rows
        // 32–35 are the total rows and are always drawn from sheet.value.
        if (row > sheet.lastDay().day() && row <= 31)
            continue;
        for (const ValueColumn& c : columns)
            canvas.textRight(c.right, yOf(row - 0.5) - 0.07, c.text(sheet, row, settings.tenths));
    }
    canvas.setFont(font("Times", 10));
    const char* totals[] = {"Total this sheet:", "Total this quarter to date:", "Total last quarter:", "Total this year to date:"};
    for (int i = 0; i < 4; ++i)
        canvas.textRight(7.15, yOf(32 + i - 0.5) - 0.08, tr(totals[i]));

    // The foot: pilot, month, quarter, rests, signature.
    const QDate first = sheet.firstDay();
    static const char* quarters[] = {"First", "Second", "Third", "Fourth"};
    const auto labelled = [&canvas](qreal x, qreal y, const QString& label, const QString& value, qreal valueAt) {
        canvas.setFont(font("Times", 10, true));
        canvas.textLeft(x, y, label);
        canvas.setFont(font("Times", 10));
        canvas.textLeft(valueAt, y, value);
    };
    labelled(0.2, yOf(31.5) - 0.08, tr("Pilot:"), pilotName, 0.85);
    // The C locale keeps the month name in English whatever the system locale is.
    labelled(0.2, yOf(32.5) - 0.08, tr("Month:"), QLocale::c().toString(first, QStringLiteral("MMMM, yyyy")), 0.85);
    // (month - 1) / 3 picks the quarter, e.g. August gives 7 / 3 = 2, which is "Third".
    labelled(0.2, yOf(33.5) - 0.08, tr("Quarter:"),
             QStringLiteral("%1 Qtr, %2").arg(tr(quarters[(first.month() - 1) / 3])).arg(first.year()), 0.85);
    labelled(2.6, yOf(31.5) - 0.08, tr("Rest periods this month:"), QString::number(sheet.restsThisMonth()), 4.4);
    labelled(2.6, yOf(32.5) - 0.08, tr("Rest periods this quarter:"), QString::number(sheet.restsThisQuarter()), 4.4);
    canvas.setFont(font("Times", 10, true));
    canvas.textLeft(0.2, yOf(34.5) - 0.08, tr("Signature:"));
    canvas.line(1.0, yOf(34.5) + 0.08, 4.2, yOf(34.5) + 0.08, 0.6);
    canvas.textLeft(4.5, yOf(34.5) - 0.08, tr("Date:"));
    canvas.line(4.95, yOf(34.5) + 0.08, 6.9, yOf(34.5) + 0.08, 0.6);
}

} // namespace wg
