#pragma once
// A data location for a benchmark: the database structure in a temporary folder (SQLite) or,
// with WG_BENCH_PG_URI set and asked for, in that PostgreSQL database, whose Wingledger tables
// are dropped and made again, reached directly or through a delay proxy; the operations
// module, connected once its rules are installed.

#include "datacore/dmops.h"
#include "delayproxy.h"
#include "platform/dialogs/dialogs.h"

#include <QTemporaryDir>
#include <functional>
#include <benchmark/benchmark.h>

namespace wg::bench {

// The benchmark's own program, session and configuration folders, set before anything
// (the operations module included) opens a file in them.
struct BenchFolders {
    BenchFolders();
    QTemporaryDir folder;
};

// The round trip of a workstation on a network, for the server benchmarks that run through
// the delay proxy as well as directly.
constexpr int kNetworkDelayMicrosEachWay = 500;

// Where a benchmark's data lives. Over the network: on the server, through a DelayProxy
// holding each chunk kNetworkDelayMicrosEachWay each way.
enum class Where { SQLite, Server, ServerOverNetwork };

class BenchData : public BenchFolders {
public:
    explicit BenchData(Where where);
    ~BenchData();

    // Connects the module as the operations program does; rules go in before.
    void connect();

    db::Connection& data() { return *ops.adcOps(); }
    bool overNetwork() const { return m_proxy != nullptr; }
    // Round trips of the module's connections through the proxy (0 when direct).
    quint64 roundTrips() const { return m_proxy ? m_proxy->roundTrips() : 0; }
    // Appends one record of the given values to a table.
    void add(const QString& table, const QVariantMap& values);
    // Stores count rows of the named fields in one transaction, as a restore does (no rules).
    void insertRows(const char* table, const QStringList& fields, int count, const std::function<QVariantList(int)>& row);

    TdmOps ops;

private:
    QString m_location;
    bool m_server;
    std::unique_ptr<DelayProxy> m_proxy;
};

// The statements of the module's connection, and over the network the round trips, of the
// work done in its life, added to the counters `statements` and `round_trips`, which report
// them per iteration. Made in the loop around the work measured.
class CountWork {
public:
    CountWork(benchmark::State& state, BenchData& data);
    ~CountWork();
    CountWork(const CountWork&) = delete;
    CountWork& operator=(const CountWork&) = delete;

private:
    benchmark::State& m_state;
    BenchData& m_data;
    quint64 m_statements;
    quint64 m_roundTrips;
};

// Shows nothing and answers every question alike: the boxes of the work measured are not
// the benchmark's. Installed for its life.
class QuietDialogs : public Dialogs {
public:
    explicit QuietDialogs(bool answer)
        : m_answer(answer)
    {
        setDialogs(this);
    }
    ~QuietDialogs() override { setDialogs(nullptr); }
    void message(MessageTone, const QString&, const QString&, int) override {}
    bool askYesNo(MessageTone, const QString&, const QString&, int) override { return m_answer; }
    bool askOkCancel(MessageTone, const QString&, const QString&, int) override { return m_answer; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void setBusy(bool) override {}
    void showWorking(const QString&, const QString&, bool, Animation, bool) override {}
    void setWorkingCaption(const QString&) override {}
    void setWorkingStatus(const QString&) override {}
    void setWorkingProgress(int) override {}
    bool workingCancelled() override { return false; }
    void hideWorking() override {}

private:
    bool m_answer;
};

// True, with the benchmark marked skipped, when a server run is asked for and none is given.
bool SkipWithoutServer(benchmark::State& state, Where where);

} // namespace wg::bench

// Registers a server case twice, alike but for where its data lives: on the server, and over
// the network as name_net. settings: the calls chained on each, e.g. ->Iterations(3); the
// function takes the Where first, then the remaining arguments.
#define WG_BENCH_ON_SERVER(fn, name, settings, ...)                                                         \
    BENCHMARK_CAPTURE(fn, name, ::wg::bench::Where::Server __VA_OPT__(, ) __VA_ARGS__) settings;            \
    BENCHMARK_CAPTURE(fn, name##_net, ::wg::bench::Where::ServerOverNetwork __VA_OPT__(, ) __VA_ARGS__) settings
