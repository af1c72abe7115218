// The table store against plain queries on the same rows: opening at the first and
// at the last record, and walking a 5,000-row detail range. Each case runs on a
// small and a large table (10,000 and 1,000,000 legs) to show that the cost does
// not grow with the table.
//
// Data lives in WG_BENCH_DIR (default: ./bench-data), generated once. With
// WG_BENCH_PG_URI set the same cases also run on that PostgreSQL database, directly and
// over the network, one table per size (LEGS10000, LEGS1000000), also generated once.

#include "benchdata.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"

#include <QDir>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace wg::db;
namespace bench = wg::bench;

namespace {

constexpr int kLegsPerFlight = 5000;

// One table per size, so a server database holds both sizes at once.
QString legTable(int rows) { return QStringLiteral("LEGS%1").arg(rows); }

QString benchFolder(int rows)
{
    const QString base = qEnvironmentVariable("WG_BENCH_DIR", QStringLiteral("bench-data"));
    const QString folder = QDir(base).absoluteFilePath(QStringLiteral("legs-%1").arg(rows));
    QDir().mkpath(folder);
    return folder;
}

// Legs of flights "000000", "000001", ... with kLegsPerFlight legs each.
void generate(Connection& c, int rows)
{
    const QString table = legTable(rows);
    if (schema::tableExists(c, table)) {
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Dialect::quoteIdent(table))).toInt() == rows)
            return;
        schema::dropTable(c, table);
    }
    schema::createTable(c, table,
                        parseFieldList(QStringLiteral("Log_No,CHARACTER,15,0;Leg,INTEGER,4,0;From,CHARACTER,5,0;"
                                                      "To,CHARACTER,5,0;Dep_Date,DATE,4,0;Hobbs,DOUBLE,8,1;")));
    const QString series = c.backend() == Backend::PostgreSQL
        ? QStringLiteral("SELECT g - 1 AS i FROM generate_series(1, %1) AS g").arg(rows)
        : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < %1) "
                         "SELECT i FROM s")
              .arg(rows);
    const QString logNo = c.backend() == Backend::PostgreSQL ? QStringLiteral("LPAD(CAST(i / %1 AS TEXT), 6, '0')")
                                                             : QStringLiteral("printf('%06d', i / %1)");
    const QString date = c.backend() == Backend::PostgreSQL ? QStringLiteral("DATE '2020-01-01' + (i % 2000)")
                                                            : QStringLiteral("date('2020-01-01', '+' || (i % 2000) || ' days')");
    Transaction t(c);
    c.run(QStringLiteral("INSERT INTO %5 (\"LOG_NO\", \"LEG\", \"FROM\", \"TO\", \"DEP_DATE\", \"HOBBS\") "
                         "SELECT %1, i % %2 + 1, 'KDEN', 'KASE', %3, (i % 50) / 10.0 FROM (%4) AS series")
              .arg(logNo.arg(kLegsPerFlight))
              .arg(kLegsPerFlight)
              .arg(date, series)
              .arg(Dialect::quoteIdent(table)));
    t.commit();
    schema::createIndex(c, table, parseIndexDef(QStringLiteral("BYLOGLEG,LOG_NO;LEG,,[COMPOUND]")));
    if (c.backend() == Backend::PostgreSQL)
        c.run(QStringLiteral("ANALYZE %1").arg(Dialect::quoteIdent(table)));
}

// The connections of the run, closed by main() before the program ends: a connection
// left to a static destructor would outlive Qt's own registry of database connections.
std::map<std::pair<bench::Where, int>, std::unique_ptr<Connection>>& connections()
{
    static std::map<std::pair<bench::Where, int>, std::unique_ptr<Connection>> open;
    return open;
}

// A case's data: the folder of its size, the server, or the server through a delay proxy
// of the run's own.
QString location(bench::Where where, int rows)
{
    if (where == bench::Where::SQLite)
        return benchFolder(rows);
    const QString server = qEnvironmentVariable("WG_BENCH_PG_URI");
    if (where == bench::Where::Server)
        return server;
    // Outlives the connections, which main() closes.
    static const bench::DelayProxy proxy(server, bench::kNetworkDelayMicrosEachWay);
    return proxy.uri();
}

// Null, with the case skipped, when the location is not set or cannot be reached.
Connection* shared(benchmark::State& state, bench::Where where, int rows)
{
    if (bench::SkipWithoutServer(state, where))
        return nullptr;
    auto& c = connections()[{where, rows}];
    if (!c) {
        try {
            c = Connection::open(location(where, rows));
            generate(*c, rows);
        } catch (const std::exception& e) {
            c.reset();
            state.SkipWithError(e.what());
            return nullptr;
        }
    }
    return c.get();
}

// The plain queries order by the index's own key expressions, as a hand-written
// query must to use the index at all.
const QString kLogKey = QStringLiteral("COALESCE(\"LOG_NO\", '')");
const QString kLegKey = QStringLiteral("COALESCE(\"LEG\", -2147483648)");
const QString kColumns = QStringLiteral("\"WG_ROWID\", \"LOG_NO\", \"LEG\", \"FROM\", \"TO\", \"DEP_DATE\", \"HOBBS\"");

void TableOpenFirst(benchmark::State& state, bench::Where where)
{
    const int rows = int(state.range(0));
    Connection* c = shared(state, where, rows);
    if (!c)
        return;
    for (auto _ : state) {
        Table legs(c, legTable(rows));
        legs.setIndexName(QStringLiteral("BYLOGLEG"));
        legs.open();
        benchmark::DoNotOptimize(legs.field(QStringLiteral("Leg"))->asInteger());
    }
}

void TableOpenLast(benchmark::State& state, bench::Where where)
{
    const int rows = int(state.range(0));
    Connection* c = shared(state, where, rows);
    if (!c)
        return;
    for (auto _ : state) {
        Table legs(c, legTable(rows));
        legs.setIndexName(QStringLiteral("BYLOGLEG"));
        legs.open();
        legs.last();
        benchmark::DoNotOptimize(legs.field(QStringLiteral("Leg"))->asInteger());
    }
}

void PlainFirstOrLast(benchmark::State& state, bench::Where where, bool last)
{
    const int rows = int(state.range(0));
    Connection* c = shared(state, where, rows);
    if (!c)
        return;
    const QString order = last ? QStringLiteral("%1 DESC, %2 DESC, \"WG_ROWID\" DESC").arg(kLogKey, kLegKey)
                               : QStringLiteral("%1, %2, \"WG_ROWID\"").arg(kLogKey, kLegKey);
    QSqlQuery q(c->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1").arg(kColumns, Dialect::quoteIdent(legTable(rows)), order));
    for (auto _ : state) {
        q.exec();
        q.next();
        benchmark::DoNotOptimize(q.value(2).toInt());
        q.finish();
    }
}

void PlainOpenFirst(benchmark::State& state, bench::Where where) { PlainFirstOrLast(state, where, false); }
void PlainOpenLast(benchmark::State& state, bench::Where where) { PlainFirstOrLast(state, where, true); }

QString middleFlight(int rows) { return QStringLiteral("%1").arg(rows / kLegsPerFlight / 2, 6, 10, QLatin1Char('0')); }

void TableWalkDetail(benchmark::State& state, bench::Where where)
{
    const int rows = int(state.range(0));
    Connection* c = shared(state, where, rows);
    if (!c)
        return;
    Table legs(c, legTable(rows));
    legs.setIndexName(QStringLiteral("BYLOGLEG"));
    legs.setFilter(filterEquals(QStringLiteral("Log_No"), middleFlight(rows)));
    legs.setFiltered(true);
    legs.open();
    Field* leg = legs.field(QStringLiteral("Leg"));
    Field* hobbs = legs.field(QStringLiteral("Hobbs"));
    for (auto _ : state) {
        double total = 0;
        int count = 0;
        for (legs.first(); !legs.eof(); legs.next()) {
            total += hobbs->asFloat() + leg->asInteger();
            ++count;
        }
        if (count != kLegsPerFlight)
            state.SkipWithError("wrong number of legs");
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kLegsPerFlight);
}

void PlainWalkDetail(benchmark::State& state, bench::Where where)
{
    const int rows = int(state.range(0));
    Connection* c = shared(state, where, rows);
    if (!c)
        return;
    QSqlQuery q(c->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %3, %4, \"WG_ROWID\"")
                  .arg(kColumns, Dialect::quoteIdent(legTable(rows)), kLogKey, kLegKey));
    for (auto _ : state) {
        q.bindValue(0, middleFlight(rows));
        q.exec();
        // Every column of every record is read, as a record-based reader must.
        double total = 0;
        QVariantList record(7);
        while (q.next()) {
            for (int i = 0; i < 7; ++i)
                record[i] = q.value(i);
            total += record[6].toDouble() + record[2].toInt();
        }
        q.finish();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kLegsPerFlight);
}

} // namespace

#define WG_CASE(fn)                                                                                                    \
    BENCHMARK_CAPTURE(fn, sqlite, bench::Where::SQLite)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);      \
    WG_BENCH_ON_SERVER(fn, postgres, ->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond))

WG_CASE(TableOpenFirst);
WG_CASE(PlainOpenFirst);
WG_CASE(TableOpenLast);
WG_CASE(PlainOpenLast);
WG_CASE(TableWalkDetail);
WG_CASE(PlainWalkDetail);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    connections().clear();
    return 0;
}
