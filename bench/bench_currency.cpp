// Compiling currency for 200 active pilots with 10 years of logbook (500,000 entries) and
// 100,000 duty shifts: a full compile against one plain SQL pass that reads the same rows,
// and a cached re-run. SQLite, and with WG_BENCH_PG_URI set also PostgreSQL, directly and
// over the network. The peak
// memory of the process is reported after the compile, with a fifth of the entries and
// with all of them.

#include "benchdata.h"
#include "currency/dmcurrency.h"
#include "datacore/options.h"
#include "platform/db/dialect.h"
#include "platform/db/rowinserter.h"
#include "platform/db/schema.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace wg;

namespace {

// Pilot numbers cycle over 200, so each pilot gets about entries/200 logbook entries and 500
// shifts.
constexpr int kPilots = 200;
constexpr int kShifts = 100000;
// A fixed moment in UTC. All entries and shifts are placed before it, and every compile and the
// plain pass use it as "now", so results do not depend on the clock.
const QDateTime kAsOf(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// The peak resident memory of the process so far, in kB.
double peakKb()
{
    // The file exists only on Linux. Elsewhere the open fails and 0 is reported.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads "VmHWM:" followed by a number and kB. mid(6) drops the label and the first
    // token is the number. The mark never falls within a process, so it includes the data fill,
    // and a later run reports at least the peak of an earlier one.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

// Pilots, aircraft, entries spread over the ten years before the reference moment, shifts.
class Logbooks : public bench::BenchData {
public:
    Logbooks(bench::Where where, int entries)
        : BenchData(where)
    {
        connect();
        // Zero-padded to four digits: i = 205 gives P0005.
        const auto pilot = [](int i) { return QStringLiteral("P%1").arg(i % kPilots, 4, 10, QLatin1Char('0')); };
        const auto insert = [this](const char* table, const QStringList& names, const std::function<QVariantList(int)>& row,
                                   int count) { insertRows(table, names, count, row); };
        insert("AIRCRAFT", {QStringLiteral("Acft_No"), QStringLiteral("Category"), QStringLiteral("Class"), QStringLiteral("Acft_Type"),
                            QStringLiteral("Rating_Req")},
               [](int i) {
                   // Ten aircraft, A0 to A9. The odd ones are MEL class, and 0, 3, 6 and 9 require
                   // a rating.
                   return QVariantList{QStringLiteral("A%1").arg(i), QStringLiteral("AIR"), i % 2 ? QStringLiteral("MEL") : QStringLiteral("SEL"),
                                       QStringLiteral("T%1").arg(i), i % 3 == 0};
               },
               10);
        insert("PILOTS", {QStringLiteral("Pilot_No"), QStringLiteral("Last_Name"), QStringLiteral("Max24H"), QStringLiteral("Inactive")},
               [&pilot](int i) { return QVariantList{pilot(i), QStringLiteral("Name%1").arg(i), 8.0, false}; }, kPilots);
        // Ten 365-day years in seconds: 315,360,000.
        const qint64 span = qint64(10) * 365 * 24 * 3600;
        insert("PILOTLOG",
               {QStringLiteral("Entry_No"), QStringLiteral("Pilot_No"), QStringLiteral("Acft_No"), QStringLiteral("Dep_Date"),
                QStringLiteral("Time_Out"), QStringLiteral("Out_TS"), QStringLiteral("In_TS"), QStringLiteral("Type_Of_Time"),
                QStringLiteral("Day_TO"), QStringLiteral("Day_Ldg"), QStringLiteral("Apch")},
               [&](int i) {
                   // Entry i departs (i × 7919 mod span) seconds before the reference, which
                   // scatters the entries over the ten years in a fixed order. For example, i = 2
                   // lies 15,838 s back. Each entry lasts 90 minutes. Every seventh entry,
                   // starting at 0, is NCT and the rest are 135, and approaches cycle from 0 to 3.
                   const QDateTime out = kAsOf.addSecs(-(qint64(i) * 7919 % span));
                   return QVariantList{QStringLiteral("%1").arg(i, 15, 10, QLatin1Char('0')), pilot(i), QStringLiteral("A%1").arg(i % 10),
                                       out.date(), out.time(), out, out.addSecs(5400), i % 7 ? QStringLiteral("135") : QStringLiteral("NCT"),
                                       1, 1, i % 4};
               },
               entries);
        insert("SHIFTLOG",
               {QStringLiteral("Entry_No"), QStringLiteral("Pilot_No"), QStringLiteral("On_Date"), QStringLiteral("On_Time"),
                QStringLiteral("On_Duty"), QStringLiteral("Off_Duty")},
               [&](int i) {
                   // Same scheme with step 15485; each shift is ten hours.
                   const QDateTime on = kAsOf.addSecs(-(qint64(i) * 15485 % span));
                   return QVariantList{QStringLiteral("%1").arg(i, 15, 10, QLatin1Char('0')), pilot(i), on.date(), on.time(), on,
                                       on.addSecs(10 * 3600)};
               },
               kShifts);
    }
};

void FullCompile(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(false);
    // The entry count is the benchmark argument, so the 100,000 and 500,000 runs each build their
    // own data.
    Logbooks books(where, int(state.range(0)));
    TdmCurrency engine(books.ops);
    for (auto _ : state) {
        const bench::CountWork counted(state, books);
        // Clearing the cache every pass makes each iteration a full compile, not the cached path
        // that CachedCompile measures.
        engine.ResetCurrencyCache();
        engine.CompileCurrency(0, TdmCurrency::Mode::Full, false, kAsOf);
    }
    state.counters["peak_MB"] = peakKb() / 1024.0;
}

// The same rows read by one plain statement each: the entries in the scan and the shifts.
void PlainPass(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    Logbooks books(where, int(state.range(0)));
    db::Connection& c = books.data();
    // Entries between 367 days before the reference and one day after, both bounds exclusive in
    // the SQL. The values are converted to the stored timestamp form before binding.
    const QVariant from = db::Dialect::toStorage(db::FieldType::Timestamp, kAsOf.addDays(-366 - 1));
    const QVariant to = db::Dialect::toStorage(db::FieldType::Timestamp, kAsOf.addDays(1));
    // The shifts of the quarter so far.
    const QVariant quarter = db::Dialect::toStorage(db::FieldType::Timestamp, QDateTime(QDate(2026, 10, 1), QTime(), Qt::UTC));
    for (auto _ : state) {
        const bench::CountWork counted(state, books);
        qint64 values = 0;
        for (const char* sql :
             {"SELECT \"PILOT_NO\", \"OUT_TS\", \"IN_TS\", \"TYPE_OF_TIME\", \"DAY_TO\", \"DAY_LDG\", \"NIT_TO\", "
              "\"NIT_LDG\", \"APCH\", \"HOLD\", \"ACFT_NO\" FROM \"PILOTLOG\" WHERE \"OUT_TS\" > ? AND \"OUT_TS\" < ?",
              "SELECT \"PILOT_NO\", \"ON_DUTY\", \"OFF_DUTY\" FROM \"SHIFTLOG\" WHERE \"OFF_DUTY\" > ? AND \"ON_DUTY\" < ?"}) {
            // A shift is read if it ends after the lower bound and starts before the upper one, so
            // a shift that straddles either bound still counts.
            const bool shifts = QByteArray(sql).contains("SHIFTLOG");
            QSqlQuery& q = c.run(QString::fromLatin1(sql), {shifts ? quarter : from, to});
            const int columns = q.record().count();
            // Reading and testing every column of every row makes the driver fetch each value.
            // DoNotOptimize keeps the tally from being dropped.
            while (q.next())
                for (int i = 0; i < columns; ++i)
                    values += q.value(i).isValid();
            // Ends the active result before the next statement is run.
            q.finish();
        }
        benchmark::DoNotOptimize(values);
    }
}

void CachedCompile(benchmark::State& state, bench::Where where)
{
    if (bench::SkipWithoutServer(state, where))
        return;
    bench::QuietDialogs dialogs(false);
    // Fixed at 10,000 entries. The compile before the loop fills the cache, so the timed passes
    // measure only the cached re-run.
    Logbooks books(where, 10000);
    TdmCurrency engine(books.ops);
    engine.CompileCurrency(0, TdmCurrency::Mode::Full, false, kAsOf);
    for (auto _ : state) {
        const bench::CountWork counted(state, books);
        benchmark::DoNotOptimize(engine.CompileCurrency(0, TdmCurrency::Mode::Full, false, kAsOf));
    }
}

} // namespace

// Only at 500,000 entries, to set beside the larger full compile.
BENCHMARK_CAPTURE(PlainPass, sqlite, bench::Where::SQLite)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(FullCompile, sqlite, bench::Where::SQLite)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
// No fixed iteration count, so the library picks how many passes to run.
BENCHMARK_CAPTURE(CachedCompile, sqlite, bench::Where::SQLite)->Unit(benchmark::kMillisecond);
WG_BENCH_ON_SERVER(PlainPass, postgres, ->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3));
WG_BENCH_ON_SERVER(FullCompile, postgres, ->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3));
WG_BENCH_ON_SERVER(CachedCompile, postgres, ->Unit(benchmark::kMillisecond));

BENCHMARK_MAIN();
