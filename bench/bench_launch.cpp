// Opening the launch wizard on 200 pilots (a year of logbook each, 20,000 entries) and 50
// aircraft (10 inspections and a squawk each), after the first currency compile of the day:
// the wizard reads the fleet's status, brings currency up to date (cached) and lists both.
// SQLite, and with WG_BENCH_PG_URI set also PostgreSQL, directly and over the network.

#include "aircraft/aircraftsubsystem.h"
#include "benchdata.h"
#include "currency/dmcurrency.h"
#include "flights/dlgnewlog.h"
#include "flights/flightssubsystem.h"
#include "flights/flightwindowrules.h"
#include "lists/airportrules.h"
#include "pilots/pilotssubsystem.h"
#include "platform/os/clock.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>

using namespace wg;

namespace {

constexpr int kPilots = 200;
constexpr int kAircraft = 50;
constexpr int kEntriesPerPilot = 100;
const QDate kToday(2026, 12, 1);

// Fills one database with the fleet and keeps the subsystems and rules the wizard needs; its
// destructor undoes the clock the constructor fixes.
class Fleet : public bench::BenchData {
public:
    explicit Fleet(bench::Where where)
        : BenchData(where)
    {
        // Flight rules take the aircraft and pilot subsystems, so those two are installed first,
        // and all rules go on ops before connect().
        aircraft = InstallAircraftRules(ops);
        pilots = InstallPilotRules(ops);
        flights = InstallFlightRules(ops, aircraft, pilots);
        airports = new AirportRules(ops); // owned by the module
        currency = new TdmCurrency(ops);
        connect();
        // Numbers wrap with the modulus and are zero-padded: acft(57) is "A007" and pilot(205) is
        // "P0005", so rows past the first 50 or 200 reuse existing aircraft and pilots.
        const auto acft = [](int i) { return QStringLiteral("A%1").arg(i % kAircraft, 3, 10, QLatin1Char('0')); };
        const auto pilot = [](int i) { return QStringLiteral("P%1").arg(i % kPilots, 4, 10, QLatin1Char('0')); };
        insertRows("AIRCRAFT",
                   {QStringLiteral("Acft_No"), QStringLiteral("Acft_ID"), QStringLiteral("Category"), QStringLiteral("Class"),
                    QStringLiteral("Acft_Type"), QStringLiteral("Req_Crew"), QStringLiteral("VC_Date")},
                   kAircraft, [&acft](int i) {
                       return QVariantList{acft(i), QStringLiteral("N%1WL").arg(i), QStringLiteral("AIR"), QStringLiteral("SEL"),
                                           QStringLiteral("C208B"), 2, kToday.addDays(-i)};
                   });
        // 500 inspections, ten per aircraft through acft(i); due dates run from 10 days before
        // kToday to 79 after (i % 90 - 10), so some are already overdue.
        insertRows("ACFTINSP",
                   {QStringLiteral("Inspection_ID"), QStringLiteral("Acft_No"), QStringLiteral("Insp_Due_Date"),
                    QStringLiteral("Hrs_Rem"), QStringLiteral("Cyc_Rem")},
                   kAircraft * 10, [&acft](int i) {
                       return QVariantList{QStringLiteral("I%1").arg(i), acft(i), kToday.addDays(i % 90 - 10), 10.0 + i % 200, i % 500};
                   });
        insertRows("SQUAWK", {QStringLiteral("SqkNo"), QStringLiteral("Acft_No")}, kAircraft,
                   [&acft](int i) { return QVariantList{QStringLiteral("S%1").arg(i), acft(i)}; });
        insertRows("PILOTS", {QStringLiteral("Pilot_No"), QStringLiteral("Last_Name"), QStringLiteral("First_Name"), QStringLiteral("Max24H")},
                   kPilots, [&pilot](int i) {
                       return QVariantList{pilot(i), QStringLiteral("Pilot%1").arg(i), QStringLiteral("Pat"), 8};
                   });
        insertRows("PILOTLOG",
                   {QStringLiteral("Entry_No"), QStringLiteral("Pilot_No"), QStringLiteral("Acft_No"), QStringLiteral("Dep_Date"),
                    QStringLiteral("Out_TS"), QStringLiteral("In_TS"), QStringLiteral("Type_Of_Time"), QStringLiteral("Day_TO"),
                    QStringLiteral("Day_Ldg")},
                   kPilots * kEntriesPerPilot, [&pilot, &acft](int i) {
                       // i / kPilots is the entry's rank for its pilot, 0 to 99; rank 99 gives -99
                       // * 365 / 100 = -361 days, so each pilot's entries sit about 3.65 days
                       // apart over the past year, out at 09:00 UTC and in 90 minutes later.
                       const QDateTime out(kToday.addDays(-(i / kPilots) * 365 / kEntriesPerPilot), QTime(9, 0), Qt::UTC);
                       return QVariantList{QStringLiteral("E%1").arg(i), pilot(i), acft(i), out.date(), out, out.addSecs(5400),
                                           QStringLiteral("135"), 1, 1};
                   });
        // From here on os::Clock reports kToday at 10:00 UTC, so currency and due dates are judged
        // against the same moment on every run.
        os::Clock::setLocalNow([] { return QDateTime(kToday, QTime(10, 0), Qt::UTC); });
    }
    // Restores the real clock so benchmarks that run after this one do not inherit the fixed time.
    ~Fleet() { os::Clock::reset(); }

    AircraftSubsystem aircraft;
    PilotsSubsystem pilots;
    FlightsSubsystem flights;
    AirportRules* airports = nullptr;
    TdmCurrency* currency = nullptr;
};

void OpenTheWizard(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(false);
    Fleet fleet(where);
    // One set of rules serves the untimed first dialog and every timed one, so the cached currency
    // the first one builds is there for the loop.
    const FlightWindowRules rules{fleet.flights, *fleet.airports, *fleet.currency};
    {
        // Built and dismissed outside the timed loop, so the loop measures only the later
        // openings.
        TdlgNewLog first(fleet.ops, rules); // the first compile of the day
        first.reject();
    }
    for (auto _ : state) {
        // Constructed anew in each iteration, so its count spans one opening and closing of the
        // wizard.
        const bench::CountWork counted(state, fleet);
        TdlgNewLog wizard(fleet.ops, rules);
        wizard.show();
        // Runs the events queued by show() before the grid's row count is read.
        QApplication::processEvents();
        benchmark::DoNotOptimize(wizard.pilotGrid()->model()->rowCount());
        // Closing the wizard is left out of the timing.
        state.PauseTiming();
        wizard.reject();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(OpenTheWizard, sqlite, bench::Where::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
WG_BENCH_ON_SERVER(OpenTheWizard, postgres, ->Unit(benchmark::kMillisecond)->Iterations(5));

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, which reads it, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
