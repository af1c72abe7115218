// Rendering standard reports to PDF for 100 pilots over a year: the per diem summary of
// 15,000 trips with 5,000 overnight legs, and the pilot currency of 25,000 logbook entries,
// its currency computed first as the dialog does. Each run is the query, the layout and the
// PDF file; the counters split it and tell when a preview could show the first page. SQLite,
// and with WG_BENCH_PG_URI set also PostgreSQL, directly and over the network.

#include "benchdata.h"
#include "currency/dmcurrency.h"
#include "datacore/options.h"
#include "platform/report/pagerenderer.h"
#include "reports/standardreports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

using namespace wg;

namespace {

// 100 pilots times 150 trips and 250 legs give the 15,000 trips and 25,000 logbook entries; kAsOf,
// the last hour of the year, is the currency date.
constexpr int kPilots = 100;
constexpr int kTripsPerPilot = 150;
constexpr int kLegsPerPilot = 250;
const QDate kYearStart(2026, 1, 1);
const QDateTime kAsOf(QDate(2026, 12, 31), QTime(23, 0), Qt::UTC);

// Wraps i into 0 to 99 and pads to three digits: pilotNo(1234) is "P034".
QString pilotNo(int i) { return QStringLiteral("P%1").arg(i % kPilots, 3, 10, QLatin1Char('0')); }

// A year of flying for each pilot: trips with their pay, logbook legs (every fifth with an
// overnight), a few check rides.
class FlyingYear : public bench::BenchData {
public:
    explicit FlyingYear(bench::Where where)
        : BenchData(where)
    {
        connect();
        insertRows("AIRPORTS", {QStringLiteral("Arpt_No"), QStringLiteral("ID"), QStringLiteral("City"), QStringLiteral("State")}, 4,
                   [](int i) {
                       static const char* const ids[] = {"KBOS", "KALB", "KJFK", "KPWM"};
                       return QVariantList{i + 1, QString::fromLatin1(ids[i]), QStringLiteral("City %1").arg(i), QStringLiteral("MA")};
                   });
        insertRows("AIRCRAFT", {QStringLiteral("Acft_No"), QStringLiteral("Acft_ID"), QStringLiteral("Category"), QStringLiteral("Class"),
                                QStringLiteral("Acft_Type")},
                   5, [](int i) {
                       return QVariantList{QStringLiteral("A%1").arg(i), QStringLiteral("N%1WL").arg(100 + i), QStringLiteral("AIR"),
                                           QStringLiteral("MEL"), QStringLiteral("BE20")};
                   });
        insertRows("PILOTS", {QStringLiteral("Pilot_No"), QStringLiteral("Last_Name"), QStringLiteral("First_Name"),
                              QStringLiteral("Med_Date"), QStringLiteral("Med_Class"), QStringLiteral("Max24H"), QStringLiteral("Inactive")},
                   kPilots, [](int i) {
                       return QVariantList{pilotNo(i), QStringLiteral("Pilot%1").arg(i), QStringLiteral("First"),
                                           kYearStart.addDays(i), 1, 8.0, false};
                   });
        // Three check rides per pilot, labelled (0), (1) and (2) by i / kPilots, due 200 to 499
        // days after kYearStart, so some fall due in the next year.
        insertRows("CHKRIDES", {QStringLiteral("ChkRide_No"), QStringLiteral("Pilot_No"), QStringLiteral("Description"),
                                QStringLiteral("Check_Due")},
                   kPilots * 3, [](int i) {
                       return QVariantList{QStringLiteral("C%1").arg(i), pilotNo(i), QStringLiteral("135.293 (%1)").arg(i / kPilots),
                                           kYearStart.addDays(200 + i % 300)};
                   });
        // i / kPilots is the trip's rank, 0 to 149; rank 149 lands on day 149 * 365 / 150 = 362,
        // and every pilot's trip of the same rank shares Log_No and date.
        insertRows("PDLOG",
                   {QStringLiteral("Entry_No"), QStringLiteral("Pilot_No"), QStringLiteral("Log_No"), QStringLiteral("Acft_No"),
                    QStringLiteral("Trip_Date"), QStringLiteral("Route"), QStringLiteral("PD_Dom_Hrs"), QStringLiteral("PD_Dom_Rate"),
                    QStringLiteral("PD_Tot_Pay"), QStringLiteral("PD_Tot_Ov"), QStringLiteral("PD_Day_Pay")},
                   kPilots * kTripsPerPilot, [](int i) {
                       return QVariantList{QStringLiteral("D%1").arg(i), pilotNo(i), QStringLiteral("L%1").arg(i / kPilots),
                                           QStringLiteral("A%1").arg(i % 5), kYearStart.addDays((i / kPilots) * 365 / kTripsPerPilot),
                                           QStringLiteral("KBOS-KALB-KJFK-KBOS"), 9.5, 4.25, 40.38, 0.0, 25.0};
                   });
        insertRows("PILOTLOG",
                   {QStringLiteral("Entry_No"), QStringLiteral("Pilot_No"), QStringLiteral("Acft_No"), QStringLiteral("FltLog_No"),
                    QStringLiteral("Dep_Date"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Time_Out"),
                    QStringLiteral("Out_TS"), QStringLiteral("In_TS"), QStringLiteral("Type_Of_Time"), QStringLiteral("Day_TO"),
                    QStringLiteral("Day_Ldg"), QStringLiteral("Apch"), QStringLiteral("PD_Overnights"), QStringLiteral("PD_Ov_Rate"),
                    QStringLiteral("PD_Trip_Date")},
                   kPilots * kLegsPerPilot, [](int i) {
                       // The qint64 cast keeps the seconds from overflowing int: the last leg,
                       // rank 249, reaches 249 * 365 * 86400 = 7,852,464,000 before dividing by
                       // 250, about 363.5 days after 13:00 on kYearStart.
                       const QDateTime out = QDateTime(kYearStart, QTime(13, 0), Qt::UTC).addSecs(qint64(i / kPilots) * 365 * 86400 / kLegsPerPilot);
                       // Apch cycles 0, 1, 2 with i, and PD_Overnights is 1 only on ranks
                       // divisible by five, 50 per pilot and 5,000 in all.
                       return QVariantList{QStringLiteral("E%1").arg(i), pilotNo(i), QStringLiteral("A%1").arg(i % 5),
                                           QStringLiteral("L%1").arg(i / kPilots), out.date(), QStringLiteral("KBOS"), QStringLiteral("KALB"),
                                           out.time(), out, out.addSecs(5400), QStringLiteral("135"), 1, 1, i % 3,
                                           (i / kPilots) % 5 == 0 ? 1 : 0, 35.0, out.date()};
                   });
    }
};

// Reads the report list from the build's bin folder once, on the first call, and returns a
// reference into that static list; an unknown id throws.
const StandardReportRow& reportRow(const QString& id)
{
    static const QList<StandardReportRow> rows = StandardReports::ReadList(QStringLiteral(WG_BINARY_DIR "/bin"));
    for (const StandardReportRow& row : rows)
        if (row.reportId == id)
            return row;
    throw std::runtime_error("no such report");
}

void ReportToPdf(benchmark::State& state, bench::Where where, const char* reportId)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(false);
    InitOptions();
    FlyingYear data(where);
    TdmCurrency currency(data.ops);
    const StandardReportRow& row = reportRow(QString::fromLatin1(reportId));
    // All pilots, currency as of kAsOf and trips of calendar year 2026: with CalendarYear the
    // count field holds the year.
    StandardReportChoices choices;
    choices.allSelected = true;
    choices.currencyAsOf = kAsOf;
    choices.tripDates.choice = TDateFilter::CalendarYear;
    choices.tripDates.count = kYearStart.year();
    // Each iteration overwrites the same PDF in the data's folder; its size is read once after the
    // loop.
    const QString pdf = QDir(data.folder.path()).filePath(QStringLiteral("report.pdf"));
    qsizetype pages = 0;
    qint64 layoutMs = 0;
    qint64 firstPageMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const bench::CountWork counted(state, data);
        // Restarted each run, so both elapsed readings below count from the start of this run.
        clock.start();
        // Clearing the cache makes every run compute currency again instead of reusing the
        // previous run's results.
        currency.ResetCurrencyCache();
        const auto document = StandardReports::Run(data.ops, currency, row, choices, kAsOf.date(),
                                                   [&](const report::Document&, qsizetype page) {
                                                       if (page == 0)
                                                           firstPageMs += clock.elapsed();
                                                   });
        // A null document ends the case with an error instead of timing an empty report.
        if (!document) {
            state.SkipWithError("nothing printed");
            return;
        }
        // Read before writePdf, so layoutMs holds the query and the layout but not the file.
        layoutMs += clock.elapsed();
        report::writePdf(*document, pdf);
        // Only the last run's page count is kept.
        pages = document->pageCount();
    }
    state.counters["pages"] = double(pages);
    // Until a preview could show the first page; the query and layout part of each run (the
    // rest is writing the PDF).
    state.counters["first_page_ms"] = double(firstPageMs) / double(state.iterations());
    state.counters["layout_ms"] = double(layoutMs) / double(state.iterations());
    // Size of the file the last run wrote.
    state.counters["pdf_kB"] = double(QFileInfo(pdf).size()) / 1024.0;
}

} // namespace

// Three timed runs each of the per diem and the currency report.
BENCHMARK_CAPTURE(ReportToPdf, perdiem_sqlite, bench::Where::SQLite, "ridPerDiem")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReportToPdf, currency_sqlite, bench::Where::SQLite, "ridCurrency")->Unit(benchmark::kMillisecond)->Iterations(3);
WG_BENCH_ON_SERVER(ReportToPdf, perdiem_postgres, ->Unit(benchmark::kMillisecond)->Iterations(3), "ridPerDiem");
WG_BENCH_ON_SERVER(ReportToPdf, currency_postgres, ->Unit(benchmark::kMillisecond)->Iterations(3), "ridCurrency");

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication on the offscreen platform, chosen before it is constructed, lays out and
    // renders pages without a display.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
