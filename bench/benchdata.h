#pragma once
// A data location for a benchmark: the database structure in a temporary folder (SQLite) or,
// with WG_BENCH_PG_URI set and asked for, in that PostgreSQL database, whose Wingledger tables
// are dropped and made again; the operations module, connected once its rules are installed.

#include "datacore/dmops.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace wg::bench {

class BenchData {
public:
    explicit BenchData(bool server);
    ~BenchData();

    // Connects the module as the operations program does; rules go in before.
    void connect();

    db::Connection& data() { return *ops.adcOps(); }
    // Appends one record of the given values to a table.
    void add(const QString& table, const QVariantMap& values);

    QTemporaryDir folder;
    TdmOps ops;

private:
    QString m_location;
    bool m_server;
};

// True, with the benchmark marked skipped, when a server run is asked for and none is given.
bool SkipWithoutServer(benchmark::State& state, bool server);

} // namespace wg::bench
