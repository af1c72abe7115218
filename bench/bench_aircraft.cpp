// Recomputing what is due for a fleet: 50 aircraft with 40 components and inspections each,
// every item's due date, hours and cycles computed again through the rules, as a log entry of
// each aircraft would (one shop entry per aircraft through the airframe log's totals).
// SQLite, and with WG_BENCH_PG_URI set also PostgreSQL, directly and over the network.

#include "aircraft/acftlogtotals.h"
#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "aircraft/acftinsprules.h"
#include "benchdata.h"
#include "platform/db/table.h"

using namespace wg;

namespace {

constexpr int kAircraft = 50;
constexpr int kItems = 40;

void RecomputeFleet(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::BenchData location(where);
    TdmOps& ops = location.ops;
    {
        const AircraftSubsystem rules = InstallAircraftRules(ops);
        location.connect();
        ops.OpenAircraftGroup(true);
        db::Table& aircraft = ops.table(QStringLiteral("tblAircraft"));
        db::Table& items = ops.table(QStringLiteral("tblAcftInsp"));
        db::Table& log = ops.table(QStringLiteral("tblAcftLog"));
        for (int a = 0; a < kAircraft; ++a) {
            rules.aircraft->tblAircraftInsert();
            aircraft.post();
            for (int i = 0; i < kItems; ++i) {
                rules.inspections->tblAcftInspInsert();
                items.field(QStringLiteral("System_No"))->setValue(i % 3);
                items.field(QStringLiteral("Insp_Date"))->setValue(QDate(2024, 1, 1).addDays(i));
                items.field(QStringLiteral("Freq_Int"))->setValue(12);
                items.field(QStringLiteral("Freq_DM"))->setValue(QStringLiteral("M"));
                items.field(QStringLiteral("Freq_Hrs"))->setValue(100.0 + i);
                items.field(QStringLiteral("Freq_Cyc"))->setValue(500);
                items.post();
            }
        }
        for (auto _ : state) {
            const bench::CountWork counted(state, location);
            for (aircraft.first(); !aircraft.eof(); aircraft.next()) {
                rules.log->tblAcftLogInsert();
                log.field(QStringLiteral("AF_Hrs"))->setValue(1.2);
                log.field(QStringLiteral("E1_Hrs"))->setValue(1.2);
                log.field(QStringLiteral("AF_Ldgs"))->setValue(1);
                log.post();
            }
        }
        state.SetItemsProcessed(state.iterations() * kAircraft * kItems);
        state.counters["items_per_s"] =
            benchmark::Counter(double(state.iterations() * kAircraft * kItems), benchmark::Counter::kIsRate);
        ops.OpenAircraftGroup(false);
    }
}

} // namespace

BENCHMARK_CAPTURE(RecomputeFleet, sqlite, bench::Where::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
WG_BENCH_ON_SERVER(RecomputeFleet, postgres, ->Unit(benchmark::kMillisecond)->Iterations(3));

BENCHMARK_MAIN();
