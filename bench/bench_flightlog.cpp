// Opening the flight log window on 20,000 flights with 100,000 legs and moving to the last
// flight, offscreen. SQLite, and with WG_BENCH_PG_URI set also PostgreSQL, directly and over
// the network.

#include "aircraft/aircraftsubsystem.h"
#include "benchdata.h"
#include "currency/dmcurrency.h"
#include "flights/flightssubsystem.h"
#include "flights/flightwindowrules.h"
#include "flights/frmflightlog.h"
#include "lists/airportrules.h"
#include "pilots/pilotssubsystem.h"
#include "platform/db/rowinserter.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"

#include <QApplication>

using namespace wg;

namespace {

// 20,000 flights at 5 legs each gives the 100,000 legs.
constexpr int kFlights = 20000;
constexpr int kLegsPerFlight = 5;

class FlightHistory : public bench::BenchData {
public:
    explicit FlightHistory(bench::Where where)
        : BenchData(where)
    {
        aircraft = InstallAircraftRules(ops);
        pilots = InstallPilotRules(ops);
        flights = InstallFlightRules(ops, aircraft, pilots);
        airports = new AirportRules(ops); // owned by the module
        currency = new TdmCurrency(ops);
        connect();
        add(QStringLiteral("AIRCRAFT"), {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Acft_ID"), QStringLiteral("N1")}});
        const auto number = [](int flight) { return QStringLiteral("F%1").arg(flight, 6, 10, QLatin1Char('0')); };
        // Log numbers run from F000000 to F019999, and every even flight is closed.
        insertRows("FLIGHT", {QStringLiteral("Log_No"), QStringLiteral("Acft_No"), QStringLiteral("Closed")}, kFlights,
               [&number](int i) { return QVariantList{number(i), QStringLiteral("A1"), i % 2 == 0}; });
        insertRows("FLTLEG", {QStringLiteral("Leg_No"), QStringLiteral("Log_No"), QStringLiteral("Leg"), QStringLiteral("From"),
                          QStringLiteral("To"), QStringLiteral("Dep_Date")},
               kFlights * kLegsPerFlight, [&number](int i) {
                   // Leg i belongs to flight i/5 as leg i%5+1, and the date moves one day every
                   // three flights. For example, leg 37 is leg 3 of flight 7, dated day 2.
                   return QVariantList{QStringLiteral("%1").arg(i, 15, 10, QLatin1Char('0')), number(i / kLegsPerFlight),
                                       i % kLegsPerFlight + 1, QStringLiteral("KDEN"), QStringLiteral("KASE"),
                                       QDate(2000, 1, 1).addDays(i / kLegsPerFlight / 3)};
               });
    }

    AircraftSubsystem aircraft;
    PilotsSubsystem pilots;
    FlightsSubsystem flights;
    AirportRules* airports = nullptr;
    TdmCurrency* currency = nullptr;
};

void OpenOnTheLastFlight(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(false);
    FlightHistory history(where);
    for (auto _ : state) {
        const bench::CountWork counted(state, history);
        // Building the window, showing it and moving to the last flight are timed. Closing it is
        // paused out, so each pass measures only the opening.
        TfrmFlightLog window(history.ops, FlightWindowRules{history.flights, *history.airports, *history.currency});
        window.show();
        history.ops.table(QStringLiteral("tblFltLog")).last();
        // Lets the events queued by show and last run before the title is read.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.windowTitle());
        state.PauseTiming();
        window.done(QDialog::Rejected);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(OpenOnTheLastFlight, sqlite, bench::Where::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
WG_BENCH_ON_SERVER(OpenOnTheLastFlight, postgres, ->Unit(benchmark::kMillisecond)->Iterations(5));

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication rather than a QCoreApplication, because a widget window is created.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
