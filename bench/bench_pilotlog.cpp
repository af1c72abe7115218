// Entering a 30-entry logbook by hand through the table objects, every rule running:
// times, zulu times, daylight windows, distance, day and night, approaches.

#include "benchdata.h"
#include "datacore/pilotlogrules.h"
#include "platform/db/table.h"

using namespace wg;

namespace {

// Times one batch of 30 entries per iteration, each filled field by field and posted so the
// table's rules run on it.
void EnterThirtyEntries(benchmark::State& state)
{
    bench::BenchData location(bench::Where::SQLite);
    TdmOps& ops = location.ops;
    location.connect();
    // Two airports with coordinates give the distance and daylight rules a route to work on.
    location.add(QStringLiteral("AIRPORTS"), {{QStringLiteral("ID"), QStringLiteral("KDEN")}, {QStringLiteral("Lat"), 39.8617},
                                              {QStringLiteral("Long"), 104.6731}});
    location.add(QStringLiteral("AIRPORTS"), {{QStringLiteral("ID"), QStringLiteral("KASE")}, {QStringLiteral("Lat"), 39.2232},
                                              {QStringLiteral("Long"), 106.8688}});
    ops.OpenPilotGroup(true);
    db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    // One pilot, P1, posted before any log entry is made.
    pilots.append();
    pilots.field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P1"));
    pilots.post();
    db::Table& log = ops.table(QStringLiteral("tblPilotLog"));

    // Never reset between iterations, so every entry gets its own date: entry 5 of the third
    // iteration falls on January 1 plus 65 days.
    int day = 0;
    for (auto _ : state) {
        for (int entry = 0; entry < 30; ++entry) {
            // Starts the new record through the pilot log's own insert before its fields are set.
            ops.pilotLog().tblPilotLogInsert();
            log.field(QStringLiteral("Dep_Date"))->setValue(QDate(2026, 1, 1).addDays(day++));
            log.field(QStringLiteral("Zone"))->setValue(7);
            // Even entries fly KDEN to KASE and odd ones back; entry 29 is out at 08:29, off at
            // 08:39, on at 09:29 and in at 09:37, so every minute stays below 60.
            log.field(QStringLiteral("From"))->setValue(entry % 2 ? QStringLiteral("KASE") : QStringLiteral("KDEN"));
            log.field(QStringLiteral("To"))->setValue(entry % 2 ? QStringLiteral("KDEN") : QStringLiteral("KASE"));
            log.field(QStringLiteral("Time_Out"))->setValue(QTime(8, entry));
            log.field(QStringLiteral("Time_Off"))->setValue(QTime(8, entry + 10));
            log.field(QStringLiteral("Time_On"))->setValue(QTime(9, entry));
            log.field(QStringLiteral("Time_In"))->setValue(QTime(9, entry + 8));
            log.field(QStringLiteral("Apch_ILS"))->setValue(1);
            log.field(QStringLiteral("Type_Of_Time"))->setValue(QStringLiteral("135"));
            log.post();
        }
    }
    state.SetItemsProcessed(state.iterations() * 30);
    // kIsRate divides the 150 entries of five iterations by the elapsed time and kInvert turns
    // that into time per entry.
    state.counters["per_entry_us"] = benchmark::Counter(double(state.iterations() * 30), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(EnterThirtyEntries)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
