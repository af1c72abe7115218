// The structure verification: checking a database that matches the shipped structure
// file, and rebuilding one changed table of 100,000 records.

#include "dbstructure/aliasregistry.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/schema.h"
#include "platform/os/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace wg;

namespace {

// Matches the ALIAS WINGLDGR line that the rebuild case writes into its own structure file.
const QString kAlias = QStringLiteral("WINGLDGR");
const QString kStructure = QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads");

// Members are destroyed in reverse order, so the connection closes before the temporary folder
// holding its data is removed.
struct Location {
    QTemporaryDir folder;
    std::unique_ptr<db::Connection> connection;

    Location()
    {
        // Configuration goes inside the temporary folder, and the alias is registered for Data/
        // before the connection opens on it.
        os::Folders::setConfigFolder(QDir(folder.path()).filePath(QStringLiteral("config")));
        const QString data = QDir(folder.path()).filePath(QStringLiteral("Data/"));
        QDir().mkpath(data);
        SetAliasPath(kAlias, data, TableType::ADT);
        connection = db::Connection::open(data);
    }
};

void VerifyMatchingDatabase(benchmark::State& state)
{
    Location location;
    // An untimed first pass with true against the empty folder, so every timed pass with false
    // finds tables that already match.
    VerifyDatabaseStructure(kAlias, kStructure, true, location.connection.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyDatabaseStructure(kAlias, kStructure, false, location.connection.get()));
}

void RebuildChangedTable(benchmark::State& state)
{
    const int records = int(state.range(0));
    Location location;
    db::Connection& c = *location.connection;
    const QString structure = QDir(location.folder.path()).filePath(QStringLiteral("one.ads"));
    // One table, LEGS, whose last field name is filled in by arg(): Remarks for the first file,
    // REMARKS for the second.
    const QString block = QStringLiteral("TABLE_BEGIN\nTABLE LEGS.ADT\nFIELD Log_No,CHARACTER,15,0;\nFIELD Leg,INTEGER,4,0;\n"
                                         "FIELD Dep_Date,DATE,4,0;\nFIELD Hobbs,DOUBLE,8,1;\nFIELD %1,CHARACTER,40,0;\n"
                                         "FIELD_END\nINDEX PRIMARY,LOG_NO;LEG,,[COMPOUND,UNIQUE]\nINDEX_END\n");
    for (auto _ : state) {
        // Everything up to ResumeTiming is setup: drop LEGS, create it from the Remarks file and
        // fill it.
        state.PauseTiming();
        db::schema::dropTable(c, QStringLiteral("LEGS"));
        QFile file(structure);
        file.open(QIODevice::WriteOnly);
        file.write((QStringLiteral("ALIAS WINGLDGR,Data/,A\n") + block.arg(QStringLiteral("Remarks"))).toUtf8());
        file.close();
        VerifyDatabaseStructure(kAlias, structure, true, &c);
        // Generates the rows from a recursive counter with ten legs (i % 10) per six-digit log
        // number, so 100,000 rows make 10,000 logs and log 000123 holds rows 1230 to 1239.
        c.run(QStringLiteral("INSERT INTO \"LEGS\" (\"LOG_NO\", \"LEG\", \"DEP_DATE\", \"HOBBS\", \"REMARKS\") "
                             "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < %1) "
                             "SELECT printf('%06d', i / 10), i % 10, '2026-01-01', 1.5, 'leg remarks' FROM s")
                  .arg(records));
        // The same table with one field renamed in letter case.
        file.open(QIODevice::WriteOnly);
        file.write((QStringLiteral("ALIAS WINGLDGR,Data/,A\n") + block.arg(QStringLiteral("REMARKS"))).toUtf8());
        file.close();
        state.ResumeTiming();
        // Only this pass is timed, against a table whose field differs from the file in letter
        // case alone.
        VerifyDatabaseStructure(kAlias, structure, true, &c);
    }
    // Three iterations of 100,000 records count as 300,000 items.
    state.SetItemsProcessed(state.iterations() * records);
}

} // namespace

BENCHMARK(VerifyMatchingDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildChangedTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
