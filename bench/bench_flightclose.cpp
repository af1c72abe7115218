// Closing flights: one flight of 10 legs with 4 crew members (each leg posts a logbook entry
// per crew member and an airframe-log entry, the crew one duty record each, per diem for
// all), closed and reopened; and close-all over 1,000 flights of one leg with two crew.
// SQLite, and with WG_BENCH_PG_URI set also PostgreSQL, directly and over the network.
// Statements (and round trips over the network) are counted on the module's connection.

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
    explicit Fleet(bench::Where where)
        : BenchData(where)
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

void CloseTenLegFlight(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(true);
    Fleet fleet(where);
    fleet.addFlight(QStringLiteral("F1"), 10, 4);
    for (auto _ : state) {
        {
            const bench::CountWork counted(state, fleet); // the close alone
            if (!fleet.flights.close->CloseFlightLog(false)) {
                state.SkipWithError("the close failed");
                break;
            }
        }
        state.PauseTiming();
        const bool reopened = fleet.flights.close->ReopenFlightLog();
        state.ResumeTiming();
        if (!reopened) {
            state.SkipWithError("the reopen failed");
            break;
        }
    }
}

void CloseAllThousandFlights(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(true);
    Fleet fleet(where);
    for (int n = 0; n < 1000; ++n)
        fleet.addFlight(QStringLiteral("F%1").arg(n, 4, 10, QLatin1Char('0')), 1, 2);
    for (auto _ : state) {
        const bench::CountWork counted(state, fleet);
        if (fleet.flights.close->CloseAllFlights() != 1000)
            state.SkipWithError("not every flight closed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

BENCHMARK_CAPTURE(CloseTenLegFlight, sqlite, bench::Where::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
WG_BENCH_ON_SERVER(CloseTenLegFlight, postgres, ->Unit(benchmark::kMillisecond)->Iterations(5));
BENCHMARK_CAPTURE(CloseAllThousandFlights, sqlite, bench::Where::SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
WG_BENCH_ON_SERVER(CloseAllThousandFlights, postgres, ->Unit(benchmark::kMillisecond)->Iterations(1));

BENCHMARK_MAIN();
