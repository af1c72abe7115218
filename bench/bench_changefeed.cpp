// What the change feed costs a program while nobody writes (one look of a local folder, as
// its timer does twice a second), and from a commit elsewhere to the tables being told.
// With WG_BENCH_PG_URI set the second case also runs on that PostgreSQL database, where an
// idle program asks the server nothing at all (statements counter).

#include "platform/db/changefeed.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace wg::db;

namespace {

struct Location {
    QTemporaryDir folder;
    QString location;
    std::unique_ptr<Connection> writer;
    std::unique_ptr<Connection> watcher;

    explicit Location(const QString& server)
        : location(server.isEmpty() ? folder.path() : server)
    {
        writer = Connection::open(location);
        if (!schema::tableExists(*writer, QStringLiteral("FEEDBENCH")))
            schema::createTable(*writer, QStringLiteral("FEEDBENCH"), parseFieldList(QStringLiteral("Note,CHARACTER,20,0;")));
        watcher = Connection::open(location);
    }
    void write()
    {
        Table t(writer.get(), QStringLiteral("FEEDBENCH"));
        t.open();
        t.append();
        t.field(QStringLiteral("Note"))->setValue(QStringLiteral("x"));
        t.post();
    }
};

void BM_IdleLookOfALocalFolder(benchmark::State& state)
{
    Location data({});
    ChangeFeed feed(*data.watcher);
    const quint64 before = data.watcher->statementsRun();
    for (auto _ : state)
        feed.look();
    state.counters["statements_per_look"] = double(data.watcher->statementsRun() - before) / double(state.iterations());
}

void commitToldElsewhere(benchmark::State& state, const QString& server)
{
    Location data(server);
    ChangeFeed feed(*data.watcher);
    bool told = false;
    QObject::connect(&feed, &ChangeFeed::tablesChanged, [&told] { told = true; });
    const quint64 before = data.watcher->statementsRun();
    for (auto _ : state) {
        told = false;
        data.write();
        while (!told) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            feed.look();
        }
    }
    state.counters["watcher_statements_per_commit"] = double(data.watcher->statementsRun() - before) / double(state.iterations());
}

void BM_CommitToldElsewhere_SQLite(benchmark::State& state) { commitToldElsewhere(state, {}); }
void BM_CommitToldElsewhere_PostgreSQL(benchmark::State& state)
{
    commitToldElsewhere(state, qEnvironmentVariable("WG_BENCH_PG_URI"));
}

} // namespace

BENCHMARK(BM_IdleLookOfALocalFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitToldElsewhere_SQLite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("WG_BENCH_PG_URI"))
        benchmark::RegisterBenchmark("BM_CommitToldElsewhere_PostgreSQL", BM_CommitToldElsewhere_PostgreSQL)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
