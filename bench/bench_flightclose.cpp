// Closing flights: one flight of 10 legs with 4 crew members (each leg posts a logbook entry
// per crew member and an airframe-log entry, the crew one duty record each, per diem for
// all), closed and reopened; and close-all over 1,000 flights of one leg with two crew.
// SQLite, and with WG_BENCH_PG_URI set also PostgreSQL. Statements are counted on the
// module's connection.

#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "benchdata.h"
#include "datacore/options.h"
#include "flights/flightclose.h"
#include "flights/flightssubsystem.h"
#include "flights/legrules.h"
#include "pilots/pilotssubsystem.h"
#include "platform/db/table.h"

using namespace wg;

namespace {

const char* const kCrew[] = {"P1", "P2", "P3", "P4"};
const char* const kSeats[] = {"Captain", "FirstOfficer", "ACM1", "ACM2"};
const char* const kPrefixes[] = {"C_", "F_", "A1_", "A2_"};

// The data with its rules, aircraft A1 and pilots P1 to P4, the flight group open.
class Fleet : public bench::BenchData {
public:
    explicit Fleet(bool server)
        : BenchData(server)
    {
        aircraft = InstallAircraftRules(ops);
        pilots = InstallPilotRules(ops);
        flights = InstallFlightRules(ops, aircraft, pilots);
        connect();
        add(QStringLiteral("AIRCRAFT"), {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("AF_Hrs"), 100.0}});
        for (const char* pilot : kCrew)
            add(QStringLiteral("PILOTS"), {{QStringLiteral("Pilot_No"), QString::fromLatin1(pilot)}});
        ops.OpenFlightGroup(true);
    }
    ~Fleet() { ops.OpenFlightGroup(false); }

    void addFlight(const QString& number, int legs, int crew)
    {
        db::Table& flight = ops.table(QStringLiteral("tblFltLog"));
        db::Table& leg = ops.table(QStringLiteral("tblFltLeg"));
        flight.append();
        flight.field(QStringLiteral("Log_No"))->setValue(number);
        flight.field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1"));
        flight.post();
        const QDate day(2024, 4, 1);
        for (int n = 0; n < legs; ++n) {
            flights.legs->tblFltLegInsert(0, day);
            leg.field(QStringLiteral("Flit_Time"))->setValue(1.0);
            leg.field(QStringLiteral("AF_Hrs"))->setValue(1.0);
            leg.field(QStringLiteral("AF_Ldgs"))->setValue(1);
            for (int c = 0; c < crew; ++c) {
                const QString prefix = QString::fromLatin1(kPrefixes[c]);
                leg.field(QString::fromLatin1(kSeats[c]))->setValue(QString::fromLatin1(kCrew[c]));
                if (n == 0) {
                    leg.field(prefix + QStringLiteral("On_Date"))->setValue(day);
                    leg.field(prefix + QStringLiteral("On_Time"))->setValue(QTime(6, 0));
                }
                if (n == legs - 1) {
                    leg.field(prefix + QStringLiteral("Off_Date"))->setValue(day);
                    leg.field(prefix + QStringLiteral("Off_Time"))->setValue(QTime(18, 0));
                }
            }
            leg.post();
        }
    }

    AircraftSubsystem aircraft;
    PilotsSubsystem pilots;
    FlightsSubsystem flights;
};

void CloseTenLegFlight(benchmark::State& state, bool server)
{
    if (bench::SkipWithoutServer(state, server))
        return;
    bench::QuietDialogs dialogs(true);
    Fleet fleet(server);
    fleet.addFlight(QStringLiteral("F1"), 10, 4);
    db::Connection& connection = *fleet.ops.adcOps();
    quint64 statements = 0;
    for (auto _ : state) {
        const quint64 before = connection.statementsRun();
        if (!fleet.flights.close->CloseFlightLog(false)) {
            state.SkipWithError("the close failed");
            break;
        }
        statements = connection.statementsRun() - before;
        state.PauseTiming();
        const bool reopened = fleet.flights.close->ReopenFlightLog();
        state.ResumeTiming();
        if (!reopened) {
            state.SkipWithError("the reopen failed");
            break;
        }
    }
    state.counters["statements"] = double(statements);
}

void CloseAllThousandFlights(benchmark::State& state, bool server)
{
    if (bench::SkipWithoutServer(state, server))
        return;
    bench::QuietDialogs dialogs(true);
    Fleet fleet(server);
    for (int n = 0; n < 1000; ++n)
        fleet.addFlight(QStringLiteral("F%1").arg(n, 4, 10, QLatin1Char('0')), 1, 2);
    db::Connection& connection = *fleet.ops.adcOps();
    for (auto _ : state) {
        const quint64 before = connection.statementsRun();
        if (fleet.flights.close->CloseAllFlights() != 1000)
            state.SkipWithError("not every flight closed");
        state.counters["statements"] = double(connection.statementsRun() - before);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

BENCHMARK_CAPTURE(CloseTenLegFlight, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(CloseTenLegFlight, postgres, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(CloseAllThousandFlights, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(CloseAllThousandFlights, postgres, true)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
