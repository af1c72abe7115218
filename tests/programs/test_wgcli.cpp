#include "dbstructure/aliasregistry.h"
#include "platform/os/folders.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace wg;

namespace {

// The headless program as a script runs it, with settings of its own.
class WgcliProgram : public ::testing::Test {
protected:
    struct Result {
        int status = -1;
        QString out;
        QStringList errors; // one per line
    };

    Result run(const QStringList& args, const QByteArray& input = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(WGCLI), args);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(120000));
        Result result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.errors = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    QString config() const { return m_scratch.filePath(QStringLiteral("config")); }
    QString path(const char* name) const { return m_scratch.filePath(QString::fromLatin1(name)); }

    void write(const char* name, const QByteArray& content)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private:
    QTemporaryDir m_scratch;
};

TEST_F(WgcliProgram, HelpUsageAndExitStatus)
{
    const Result help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"init", "import", "export"})
        EXPECT_TRUE(help.out.contains(QStringLiteral("  %1 ").arg(QLatin1String(command)))) << command;
    const Result commandHelp = run({QStringLiteral("export"), QStringLiteral("--help")});
    EXPECT_EQ(commandHelp.status, 0);
    EXPECT_TRUE(commandHelp.out.contains(QStringLiteral("--where FILTER")));

    const QList<QStringList> wrongUsage{{},
                                        {QStringLiteral("bogus")},
                                        {QStringLiteral("--bogus"), QStringLiteral("export")},
                                        {QStringLiteral("import"), QStringLiteral("PILOTS")},
                                        {QStringLiteral("export"), QStringLiteral("PILOTS"), QStringLiteral("--nope")},
                                        {QStringLiteral("export"), QStringLiteral("PILOTS"), QStringLiteral("--order")},
                                        {QStringLiteral("--data")}};
    for (const QStringList& args : wrongUsage) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.errors.size(), 1) << r.errors.join(QLatin1Char('|')).toStdString();
    }

    const Result noAlias = run({QStringLiteral("export"), QStringLiteral("PILOTS")});
    EXPECT_EQ(noAlias.status, 1);
    ASSERT_EQ(noAlias.errors.size(), 1);
    EXPECT_TRUE(noAlias.errors[0].startsWith(QStringLiteral("wgcli: no data: the WINGLDGR alias is not set")));
    const Result noFolder = run({QStringLiteral("--data"), path("nowhere"), QStringLiteral("export"), QStringLiteral("PILOTS")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path("nowhere"))) << "nothing is made where no data is";
}

TEST_F(WgcliProgram, InitImportAndExportThroughTheProgram)
{
    const QString data = path("data");
    EXPECT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    const Result again = run({QStringLiteral("--data"), data, QStringLiteral("init")});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.errors.size(), 1);

    const Result fromStdin = run({QStringLiteral("--data=") + data, QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")},
                                 "pilot_no,last_name,med_date\nP1,Baker,2024-03-01\nP2,\"O'Hara, Jr\",\n");
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.errors.join(QLatin1Char('|')).toStdString();

    write("bad.csv", "Pilot_No,Med_Date\nP3,2024-01-01\nP4,2024-13-01\n");
    const Result bad = run({QStringLiteral("--data"), data, QStringLiteral("import"), QStringLiteral("PILOTS"), path("bad.csv"), QStringLiteral("--rules")});
    EXPECT_EQ(bad.status, 1);
    ASSERT_EQ(bad.errors.size(), 1);
    EXPECT_EQ(bad.errors[0], QStringLiteral("wgcli: %1:3: Med_Date: '2024-13-01' is not a date (YYYY-MM-DD)").arg(path("bad.csv")));

    const Result badFilter = run({QStringLiteral("--data"), data, QStringLiteral("export"), QStringLiteral("PILOTS"),
                                  QStringLiteral("--where"), QStringLiteral("Last_Name = 'O'Hara'")});
    EXPECT_EQ(badFilter.status, 1);
    EXPECT_EQ(badFilter.errors.size(), 1);

    // The alias names the data when --data is not given.
    os::Folders::setConfigFolder(QDir(config()).filePath(QStringLiteral("wingledger")));
    SetAliasPath(QStringLiteral("WINGLDGR"), data + QLatin1Char('/'), TableType::ADT);
    os::Folders::reset();
    const Result exported = run({QStringLiteral("export"), QStringLiteral("PILOTS"), QStringLiteral("--order"),
                                 QStringLiteral("BYLAST_NAME")});
    EXPECT_EQ(exported.status, 0) << exported.errors.join(QLatin1Char('|')).toStdString();
    const QStringList lines = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Pilot_No,Last_Name,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("P1,Baker,")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",2024-03-01,")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("P2,\"O'Hara, Jr\",")));
}

TEST_F(WgcliProgram, TheDataManagersWorkRunsHeadlessOnlyWhileNobodyElseIsConnected)
{
    const QString data = path("data");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    {
        const auto workstation = db::Connection::open(data);
        for (const char* command : {"check", "pack"}) {
            const Result refused = run({QStringLiteral("--data"), data, QString::fromLatin1(command)});
            EXPECT_EQ(refused.status, 1) << command;
            ASSERT_EQ(refused.errors.size(), 1) << command;
            EXPECT_TRUE(refused.errors[0].contains(QStringLiteral("1 user(s) are connected"))) << command;
        }
    }
    const Result check = run({QStringLiteral("--data"), data, QStringLiteral("check")});
    EXPECT_EQ(check.status, 0) << check.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("Checking data revision number...")));
    const Result pack = run({QStringLiteral("--data"), data, QStringLiteral("pack")});
    EXPECT_EQ(pack.status, 0);
    EXPECT_TRUE(pack.out.contains(QStringLiteral("Packing & Reindexing PILOTS...")));
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("DM.TXT"))));
}

TEST_F(WgcliProgram, FlightsCloseAndReopenHeadless)
{
    const QString data = path("data");
    const auto wgcli = [&](QStringList args, const QByteArray& input = {}) {
        return run(QStringList{QStringLiteral("--data"), data} + args, input);
    };
    ASSERT_EQ(wgcli({QStringLiteral("init")}).status, 0);
    const std::pair<const char*, const char*> loads[] = {
        {"AIRCRAFT", "Acft_No,AF_Hrs\nA1,100\n"},
        {"PILOTS", "Pilot_No\nP1\n"},
        {"FLIGHT", "Log_No,Acft_No\nF1,A1\n"},
        {"FLTLEG", "Log_No,Captain,Flit_Time,AF_Hrs,AF_Ldgs\nF1,P1,1.5,1.5,1\nF1,P1,2.0,2.0,1\n"},
    };
    for (const auto& [table, csv] : loads) {
        const Result loaded = wgcli({QStringLiteral("import"), QString::fromLatin1(table), QStringLiteral("-"),
                                     QStringLiteral("--rules")}, csv);
        ASSERT_EQ(loaded.status, 0) << table << loaded.errors.join(QLatin1Char('|')).toStdString();
    }

    // The command is its own confirmation: --no declines only the warnings of long duty or block.
    const Result closed = wgcli({QStringLiteral("close"), QStringLiteral("F1"), QStringLiteral("--no")});
    EXPECT_EQ(closed.status, 0) << closed.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(closed.errors.value(closed.errors.size() - 1), QStringLiteral("wgcli: Flight successfully closed!"));
    const Result logbook = wgcli({QStringLiteral("export"), QStringLiteral("PILOTLOG")});
    EXPECT_EQ(logbook.out.count(QLatin1Char('\n')), 3) << "the header and one entry a leg";
    const Result aircraft = wgcli({QStringLiteral("export"), QStringLiteral("AIRCRAFT")});
    EXPECT_TRUE(aircraft.out.contains(QStringLiteral(",103.5,"))) << aircraft.out.toStdString();

    EXPECT_EQ(wgcli({QStringLiteral("reopen"), QStringLiteral("--all")}).out, QStringLiteral("Opened 1 flights.\n"));
    EXPECT_EQ(wgcli({QStringLiteral("export"), QStringLiteral("PILOTLOG")}).out.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(wgcli({QStringLiteral("close"), QStringLiteral("F9")}).errors.value(0), QStringLiteral("wgcli: there is no flight F9"));
    EXPECT_EQ(wgcli({QStringLiteral("close")}).status, 2);

    ASSERT_EQ(wgcli({QStringLiteral("close"), QStringLiteral("F1")}).status, 0);
    const Result currency = wgcli({QStringLiteral("currency"), QStringLiteral("--as-of"), QStringLiteral("2099-01-01 00:00"),
                                   QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--mode"), QStringLiteral("1")});
    EXPECT_EQ(currency.status, 0) << currency.errors.join(QLatin1Char('|')).toStdString();
    const QStringList lines = currency.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "the header and P1's two lines";
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Cur_No,Pilot_No,Last_Name,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,P1,"))) << lines[1].toStdString();
    EXPECT_EQ(wgcli({QStringLiteral("currency"), QStringLiteral("--zone"), QStringLiteral("0")}).status, 2) << "no moment";
    EXPECT_EQ(wgcli({QStringLiteral("checks-due")}).out.count(QLatin1Char('\n')), 1) << "the header: nothing is due";
}

} // namespace

TEST_F(WgcliProgram, NoDeclinesOnlyTheWarningsOfDutyAndBlockOverTheLimits)
{
    const QString data = path("data");
    const auto wgcli = [&](QStringList args, const QByteArray& input = {}) {
        return run(QStringList{QStringLiteral("--data"), data} + args, input);
    };
    ASSERT_EQ(wgcli({QStringLiteral("init")}).status, 0);
    // The limits are the options' defaults: 14.0 hours of duty and 10.0 of block a flight.
    const std::pair<const char*, const char*> loads[] = {
        {"AIRCRAFT", "Acft_No,AF_Hrs\nA1,100\n"},
        {"PILOTS", "Pilot_No\nP1\n"},
        {"FLIGHT", "Log_No,Acft_No\nWITHIN,A1\nATLIMIT,A1\nLONGDUTY,A1\nLONGBLOCK,A1\n"},
        {"FLTLEG", "Log_No,Captain,Flit_Time,Block_Time,AF_Hrs,AF_Ldgs,C_On_Date,C_On_Time,C_Off_Date,C_Off_Time\n"
                   "WITHIN,P1,1.0,1.2,1.0,1,2024-05-01,07:00,2024-05-01,12:00\n"
                   "ATLIMIT,P1,1.0,1.2,1.0,1,2024-05-02,07:00,2024-05-02,21:00\n"
                   "LONGDUTY,P1,1.0,1.2,1.0,1,2024-05-03,07:00,2024-05-03,21:06\n"
                   "LONGBLOCK,P1,9.9,10.1,9.9,1,2024-05-04,07:00,2024-05-04,19:00\n"},
    };
    for (const auto& [table, csv] : loads) {
        const Result loaded = wgcli({QStringLiteral("import"), QString::fromLatin1(table), QStringLiteral("-"),
                                     QStringLiteral("--rules")}, csv);
        ASSERT_EQ(loaded.status, 0) << table << loaded.errors.join(QLatin1Char('|')).toStdString();
    }
    const struct {
        const char* flight;
        bool no;
        int status;
        const char* told; // a line of standard error, or nullptr
    } cases[] = {
        {"WITHIN", true, 0, "wgcli: Flight successfully closed!"},
        {"ATLIMIT", true, 0, "wgcli: Flight successfully closed!"},
        {"LONGDUTY", true, 1, "wgcli: Duty shift exceeds maximum length. Close anyway? [answered No]"},
        {"LONGBLOCK", true, 1, "wgcli: Total block time exceeds maximum. Close anyway? [answered No]"},
        {"LONGDUTY", false, 0, "wgcli: Duty shift exceeds maximum length. Close anyway? [answered Yes]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flight) + (c.no ? " --no" : ""));
        QStringList args{QStringLiteral("close"), QString::fromLatin1(c.flight)};
        if (c.no)
            args << QStringLiteral("--no");
        const Result r = wgcli(args);
        EXPECT_EQ(r.status, c.status) << r.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(r.errors.contains(QString::fromLatin1(c.told))) << r.errors.join(QLatin1Char('|')).toStdString();
    }
    const Result reopened = wgcli({QStringLiteral("reopen"), QStringLiteral("--all"), QStringLiteral("--no")});
    EXPECT_EQ(reopened.out, QStringLiteral("Opened 3 flights.\n")) << reopened.errors.join(QLatin1Char('|')).toStdString();
    const Result all = wgcli({QStringLiteral("close"), QStringLiteral("--all"), QStringLiteral("--no")});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, QStringLiteral("Closed 4 flights.\n")) << "close all asks about no lengths";
}

TEST_F(WgcliProgram, ReportsListAndRenderToPdfHeadless)
{
    const QString data = path("data");
    const auto wgcli = [&](QStringList args, const QByteArray& input = {}) {
        return run(QStringList{QStringLiteral("--data"), data} + args, input);
    };
    ASSERT_EQ(wgcli({QStringLiteral("init")}).status, 0);
    const Result listed = wgcli({QStringLiteral("report"), QStringLiteral("--list")});
    ASSERT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"rid135Limits", "ridAcftMaint", "ridChecksDue", "ridFltDuty", "ridPerDiem", "ridCurrency"}));

    // Nothing to print is no success: no file, the reason told, exit 1.
    for (const char* id : {"ridFltDuty", "ridAcftMaint", "ridPerDiem"}) {
        SCOPED_TRACE(id);
        const Result empty = wgcli({QStringLiteral("report"), QString::fromLatin1(id), QStringLiteral("--pdf"), path("none.pdf")});
        EXPECT_EQ(empty.status, 1);
        EXPECT_TRUE(empty.errors.join(QLatin1Char('|')).contains(QLatin1String("Nothing to print!")))
            << empty.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFile::exists(path("none.pdf")));
    }

    ASSERT_EQ(wgcli({QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")}, "Pilot_No,Last_Name\nP1,Able\nP2,Baker\n")
                  .status,
              0);
    const Result duty = wgcli({QStringLiteral("report"), QStringLiteral("ridFltDuty"), QStringLiteral("--pilots"), QStringLiteral("P2"),
                               QStringLiteral("--as-of"), QStringLiteral("2026-11-30 18:00"), QStringLiteral("--pdf"), path("duty.pdf")});
    ASSERT_EQ(duty.status, 0) << duty.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(duty.out.contains(QLatin1String("1 pages written")));
    QFile pdf(path("duty.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");

    EXPECT_EQ(wgcli({QStringLiteral("report"), QStringLiteral("ridPerDiem"), QStringLiteral("--range"), QStringLiteral("Fortnight"),
                     QStringLiteral("--pdf"), path("x.pdf")})
                  .status,
              2);
}

TEST_F(WgcliProgram, WhatItWritesIsPrivateToTheUserWhateverTheUmask)
{
    const mode_t started = ::umask(022); // inherited by the programs started here
    const auto restoreMask = qScopeGuard([started] { ::umask(started); });
    const QString data = path("data");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    const QString archive = path("WG.WGM");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("backup"), archive}).status, 0);
    const QString restored = path("restored");
    const Result restoredRun = run({QStringLiteral("restore"), archive, QStringLiteral("--to"), restored});
    ASSERT_EQ(restoredRun.status, 0) << restoredRun.errors.join(QLatin1Char('|')).toStdString();
    const auto mode = [](const QString& file) {
        struct stat info = {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return info.st_mode & 0777;
    };
    for (const QString& folder : {data, restored}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(mode(folder), 0700u);
        EXPECT_EQ(mode(QDir(folder).filePath(QStringLiteral("wingldgr.db"))), 0600u);
    }
    EXPECT_EQ(mode(QDir(data).filePath(QStringLiteral("wingldgr.db-lock"))), 0600u) << "the record locks";
    EXPECT_EQ(mode(archive), 0600u);
}

TEST_F(WgcliProgram, ARestoreKilledPartWayLeavesTheOldDataOrTheNewNeverAMix)
{
    const QString data = path("data");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    QByteArray pilots = "Pilot_No,Last_Name\n";
    for (int i = 0; i < 3000; ++i)
        pilots += "P" + QByteArray::number(i) + ",Name" + QByteArray::number(i) + "\n";
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")}, pilots).status, 0);
    const QString archive = path("WG.WGM");
    const Result backedUp = run({QStringLiteral("--data"), data, QStringLiteral("backup"), archive});
    ASSERT_EQ(backedUp.status, 0) << backedUp.errors.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")},
                  "Pilot_No,Last_Name\nEXTRA,Later\n").status, 0);
    const auto pilotRows = [&] {
        const Result exported = run({QStringLiteral("--data"), data, QStringLiteral("export"), QStringLiteral("PILOTS")});
        EXPECT_EQ(exported.status, 0) << exported.errors.join(QLatin1Char('|')).toStdString();
        return int(exported.out.count(QLatin1Char('\n'))) - 1;
    };
    ASSERT_EQ(pilotRows(), 3001);

    bool sawOld = false;
    for (int delay : {30, 120, 300, 600, 1000}) {
        QProcess restore;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        restore.setProcessEnvironment(env);
        restore.start(QStringLiteral(WGCLI), {QStringLiteral("restore"), archive, QStringLiteral("--to"), data});
        ASSERT_TRUE(restore.waitForStarted());
        QThread::msleep(delay);
        restore.kill();
        restore.waitForFinished();
        const int rows = pilotRows();
        EXPECT_TRUE(rows == 3001 || rows == 3000) << "killed after " << delay << " ms: " << rows << " pilots";
        sawOld = sawOld || rows == 3001;
    }
    EXPECT_TRUE(sawOld) << "a kill came before the restore was done";
    const Result restored = run({QStringLiteral("restore"), archive, QStringLiteral("--to"), data});
    EXPECT_EQ(restored.status, 0) << restored.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pilotRows(), 3000);
}
