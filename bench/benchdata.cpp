/*
 * Sets up where a benchmark's data lives and measures the work done on it. BenchFolders points the
 * program, session and config folders into one temporary directory. BenchData builds on it: it
 * either empties a server database or makes a SQLite folder, lays out the WINGLDGR structure
 * there, and for the network case starts a DelayProxy whose URI replaces the direct one. connect()
 * must run after construction, and add and insertRows write through the connection it opens.
 * CountWork snapshots the statement and round-trip counts when made and adds the differences to
 * the benchmark's counters when destroyed.
 */
#include "benchdata.h"

#include "dbstructure/aliasregistry.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/rowinserter.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/os/folders.h"

#include <QDir>

namespace wg::bench {

BenchFolders::BenchFolders()
{
    // The folder member is built before this body runs, so the three paths lie inside one
    // temporary directory and go away with it.
    os::Folders::setProgramFolder(folder.filePath(QStringLiteral("program")));
    os::Folders::setSessionFolder(folder.filePath(QStringLiteral("program/Session")));
    os::Folders::setConfigFolder(folder.filePath(QStringLiteral("config")));
}

// True for both Server and ServerOverNetwork.
BenchData::BenchData(Where where)
    : m_server(where != Where::SQLite)
{
    // For a server this is the database that is emptied and built. SQLite replaces it below.
    QString location = qEnvironmentVariable("WG_BENCH_PG_URI");
    if (m_server) {
        // Every table in the database is dropped, so the structure verified below starts from
        // nothing.
        const auto c = db::Connection::open(location);
        for (const QString& table : db::schema::tableNames(*c))
            db::schema::dropTable(*c, table);
    } else {
        location = folder.filePath(QStringLiteral("Data/"));
        QDir().mkpath(location);
    }
    // Both kinds register the same alias at the location chosen above.
    SetAliasPath(QStringLiteral("WINGLDGR"), location, TableType::ADT);
    VerifyDatabaseStructure(QStringLiteral("WINGLDGR"), QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads"), true);
    m_location = location;
    // The structure was built directly. Only later connections go through the proxy, so its round
    // trips count only the module's own work.
    if (where == Where::ServerOverNetwork) {
        m_proxy = std::make_unique<DelayProxy>(location, kNetworkDelayMicrosEachWay);
        m_location = m_proxy->uri();
    }
}

void BenchData::connect()
{
    // The second argument is true only for SQLite.
    ops.setOpsConnection(db::Connection::open(m_location), !m_server);
    if (m_server)
        ops.OpenOpsTables(true); // as the connection to a server opens them
}

BenchData::~BenchData()
{
    // Disconnects in the body, so the module's connections close before m_proxy, the first member
    // destroyed, stops its thread.
    ops.DisconnectData();
    os::Folders::reset();
}

void BenchData::add(const QString& table, const QVariantMap& values)
{
    db::Table t(&data(), table);
    t.open();
    t.append();
    // QVariantMap iterates its keys in sorted order, so fields are set in that order and not in
    // the caller's.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.field(it.key())->setValue(it.value());
    t.post();
}

void BenchData::insertRows(const char* table, const QStringList& names, int count,
                           const std::function<QVariantList(int)>& row)
{
    db::Connection& c = data();
    QList<db::FieldDef> fields;
    // Fields are matched case-insensitively and kept in the order of names. A name with no
    // matching field adds nothing, so row(i) must give one value per matched field.
    for (const QString& name : names)
        for (const db::FieldDef& f : db::schema::tableFields(c, QString::fromLatin1(table)))
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                fields << f;
    // All count rows are inserted and committed together once the loop has finished.
    db::Transaction transaction(c);
    db::RowInserter inserter(c, QString::fromLatin1(table), fields);
    for (int i = 0; i < count; ++i)
        inserter.insert(row(i));
    inserter.finish();
    transaction.commit();
}

CountWork::CountWork(benchmark::State& state, BenchData& data)
    : m_state(state)
    , m_data(data)
    , m_statements(data.data().statementsRun())
    , m_roundTrips(data.roundTrips())
{
}

CountWork::~CountWork()
{
    // counters[name] creates the counter on first use. Adding rather than assigning sums every
    // CountWork of the run, and kAvgIterations divides that total by the iteration count.
    const auto add = [this](const char* name, quint64 count) {
        benchmark::Counter& counter = m_state.counters[name];
        counter.value += double(count);
        counter.flags = benchmark::Counter::kAvgIterations;
    };
    add("statements", m_data.data().statementsRun() - m_statements);
    if (m_data.overNetwork())
        add("round_trips", m_data.roundTrips() - m_roundTrips);
}

bool SkipWithoutServer(benchmark::State& state, Where where)
{
    // Only a server case needs the URI, so SQLite runs are never skipped.
    if (where != Where::SQLite && qEnvironmentVariableIsEmpty("WG_BENCH_PG_URI")) {
        state.SkipWithError("WG_BENCH_PG_URI not set");
        return true;
    }
    return false;
}

} // namespace wg::bench
