#pragma once
// A data location for a benchmark: the database structure in a temporary folder (SQLite) or,
// with WG_BENCH_PG_URI set and asked for, in that PostgreSQL database, whose Wingledger tables
// are dropped and made again; the operations module, connected once its rules are installed.

#include "datacore/dmops.h"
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

class BenchData : public BenchFolders {
public:
    explicit BenchData(bool server);
    ~BenchData();

    // Connects the module as the operations program does; rules go in before.
    void connect();

    db::Connection& data() { return *ops.adcOps(); }
    // Appends one record of the given values to a table.
    void add(const QString& table, const QVariantMap& values);
    // Stores count rows of the named fields in one transaction, as a restore does (no rules).
    void insertRows(const char* table, const QStringList& fields, int count, const std::function<QVariantList(int)>& row);

    TdmOps ops;

private:
    QString m_location;
    bool m_server;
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
bool SkipWithoutServer(benchmark::State& state, bool server);

} // namespace wg::bench
