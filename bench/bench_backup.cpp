// Backup and restore of a large data folder (1 GB by default, WG_BENCH_BACKUP_MB to change)
// against zip and unzip of the same folder and archive: bytes of the data folder per second.

#include "benchdata.h"
#include "dbstructure/backuparchive.h"
#include "dbstructure/revisionupdate.h"
#include "platform/db/connection.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace wg;

namespace {

// Sums the sizes of the regular files under the folder and its subfolders. This is the figure the
// fill loop tests against and the byte count every benchmark reports throughput for.
qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

// Logbook entries with remarks of words, so the data compresses like real records do.
class LargeFolder : public bench::BenchData {
public:
    // Builds the data once, on SQLite. PILOTLOG rows are appended in batches of 20,000 until the
    // files under Data/ reach the target, so the folder ends up past the target by at most one
    // batch.
    LargeFolder()
        : BenchData(bench::Where::SQLite)
    {
        connect();
        // The target in bytes is a positive WG_BENCH_BACKUP_MB shifted left 20 places, so 512
        // gives 536,870,912. A zero, negative or unparsable value falls back to 1 << 30.
        const qint64 target = qEnvironmentVariableIntValue("WG_BENCH_BACKUP_MB") > 0
            ? qEnvironmentVariableIntValue("WG_BENCH_BACKUP_MB") * qint64(1) << 20
            : qint64(1) << 30;
        static const QStringList words = QStringLiteral(
            "left right engine fuel oil pressure normal check gear flap trim yaw damper ice rain turbulence "
            "moderate light smooth approach ILS RNAV vectors holding delayed ATC ramp deice passengers baggage "
            "weight balance captain first officer crew rest duty briefed inspected squawk deferred MEL")
                                                 .split(QLatin1Char(' '));
        // A fixed seed makes every run write the same remarks, so archive sizes can be compared
        // between runs.
        QRandomGenerator random(1213);
        const int perBatch = 20000;
        // The size is checked only between batches, and each check walks the whole tree again.
        for (int batch = 0; folderBytes(location()) < target; ++batch) {
            insertRows("PILOTLOG", {QStringLiteral("Entry_No"), QStringLiteral("Pilot_No"), QStringLiteral("Dep_Date"),
                                    QStringLiteral("Block_Time"), QStringLiteral("Notes")},
                       perBatch, [&](int i) {
                           QStringList text;
                           for (int w = 0; w < 300; ++w)
                               text << words[random.bounded(int(words.size()))];
                           // n carries on across batches, which keeps Entry_No unique: row 5 of
                           // batch 2 is 40,005, padded to fifteen digits. The pilot cycles through
                           // 100 numbers, the date moves one day every 50 entries, and Block_Time
                           // runs from 1.0 to 3.9.
                           const int n = batch * perBatch + i;
                           return QVariantList{QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0')),
                                               QStringLiteral("P%1").arg(n % 100), QDate(2000, 1, 1).addDays(n / 50),
                                               1.0 + n % 30 / 10.0, text.join(QLatin1Char(' '))};
                       });
        }
        // Measured once, after filling. Restore and unzip also report against this figure, not
        // against the archive size.
        bytes = folderBytes(location());
    }
    QString location() const { return folder.filePath(QStringLiteral("Data/")); }
    QString archive() const { return folder.filePath(QStringLiteral("WG20261213.WGM")); }
    QString zipFile() const { return folder.filePath(QStringLiteral("same.zip")); }

    qint64 bytes = 0;
};

// A function-local static, built by whichever benchmark asks first and then shared by all four, so
// the costly fill runs once per process.
LargeFolder& largeFolder()
{
    static LargeFolder data;
    return data;
}

// Runs the program from the given working directory and waits with no timeout. A nonzero exit code
// throws, and that ends the benchmark run.
void run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
}

void BM_Backup(benchmark::State& state)
{
    LargeFolder& data = largeFolder();
    for (auto _ : state) {
        // Removing the old archive means each pass writes into an empty slot. The archive_MB
        // reported after the loop is the size of the last pass's archive.
        QFile::remove(data.archive());
        // The connection is opened inside the timed loop, so opening it counts as part of the
        // backup's cost.
        const auto connection = db::Connection::open(data.location());
        BackupArchive::Write(*connection, CurrentDBRevision, data.archive());
    }
    state.SetBytesProcessed(state.iterations() * data.bytes);
    // data_MB beside archive_MB gives the compression ratio, to compare with zip's archive_MB.
    state.counters["data_MB"] = double(data.bytes) / (1 << 20);
    state.counters["archive_MB"] = double(QFileInfo(data.archive()).size()) / (1 << 20);
}

void BM_ZipSameFolder(benchmark::State& state)
{
    LargeFolder& data = largeFolder();
    for (auto _ : state) {
        QFile::remove(data.zipFile());
        // Run from the parent folder with the relative name Data, so the entries in the zip start
        // at Data/.
        run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), data.zipFile(), QStringLiteral("Data")},
            data.folder.path());
    }
    state.SetBytesProcessed(state.iterations() * data.bytes);
    state.counters["archive_MB"] = double(QFileInfo(data.zipFile()).size()) / (1 << 20);
}

void BM_Restore(benchmark::State& state)
{
    LargeFolder& data = largeFolder();
    // Restores into a sibling folder, emptied and recreated each pass, from the archive BM_Backup
    // left behind.
    const QString target = data.folder.filePath(QStringLiteral("Restored/"));
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        BackupArchive::Restore(data.archive(), target, CurrentDBRevision);
    }
    state.SetBytesProcessed(state.iterations() * data.bytes);
}

void BM_UnzipSameArchive(benchmark::State& state)
{
    LargeFolder& data = largeFolder();
    const QString target = data.folder.filePath(QStringLiteral("Unzipped"));
    for (auto _ : state) {
        QDir(target).removeRecursively();
        // The target was removed just before, so every pass extracts into a folder that does not
        // exist yet.
        run(QStringLiteral("unzip"), {QStringLiteral("-q"), data.zipFile(), QStringLiteral("-d"), target}, data.folder.path());
    }
    state.SetBytesProcessed(state.iterations() * data.bytes);
}

} // namespace

// Each pair in the order zip needs: the archives are written before they are read.
BENCHMARK(BM_Backup)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ZipSameFolder)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_UnzipSameArchive)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
