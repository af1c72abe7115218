/*
 * Runs the headless program as a script would and checks its commands, output, error lines and
 * exit statuses. In these tests 0 means done, 1 means refused by the data or input, and 2 means
 * wrong usage. run starts a child whose XDG_CONFIG_HOME lies in the test's scratch folder, writes
 * any input to its standard input and closes it, then collects the status, output and error lines.
 * initWith builds data with init and loads CSV rows through import with --rules in the order
 * given, so tables whose rows refer to others are listed after those others. The tests cover
 * usage, import and export, flight closing with its duty and block limits, decimal figures through
 * export and import, file modes under a loose umask, and a restore that is killed part way.
 */
#include "dbstructure/aliasregistry.h"
#include "platform/os/folders.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
    // One run's outcome, where status -1 means the child did not exit normally.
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
        // The channel is closed after writing, so a command reading "-" sees end of file. With no
        // input the child gets an empty standard input.
        process.write(input);
        process.closeWriteChannel();
        // EXPECT rather than ASSERT because the helper returns a value. A timed-out run still
        // yields a Result.
        EXPECT_TRUE(process.waitForFinished(120000));
        Result result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        // Empty lines are dropped, so the size of errors is the number of message lines.
        result.errors = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    // The same path for every run in a test, so an alias written there by one step is seen by
    // later runs.
    QString config() const { return m_scratch.filePath(QStringLiteral("config")); }

    using TableLoads = std::initializer_list<std::pair<const char*, const char*>>;
    // New data made by init and the tables' rows entered through the rules, as an operator loads them.
    void initWith(const QString& data, TableLoads loads)
    {
        // ASSERT inside this void helper only leaves the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
        // Loaded in list order, one import run per table, each reading its CSV from standard
        // input.
        for (const auto& [table, csv] : loads) {
            const Result loaded = run({QStringLiteral("--data"), data, QStringLiteral("import"), QString::fromLatin1(table),
                                       QStringLiteral("-"), QStringLiteral("--rules")},
                                      csv);
            ASSERT_EQ(loaded.status, 0) << table << loaded.errors.join(QLatin1Char('|')).toStdString();
        }
    }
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

    // In order: no command, an unknown command, an unknown global option, import without its file,
    // an unknown export option, --order without its value, and --data without its folder.
    const QList<QStringList> wrongUsage{{},
                                        {QStringLiteral("bogus")},
                                        {QStringLiteral("--bogus"), QStringLiteral("export")},
                                        {QStringLiteral("import"), QStringLiteral("PILOTS")},
                                        {QStringLiteral("export"), QStringLiteral("PILOTS"), QStringLiteral("--nope")},
                                        {QStringLiteral("export"), QStringLiteral("PILOTS"), QStringLiteral("--order")},
                                        {QStringLiteral("--data")}};
    for (const QStringList& args : wrongUsage) {
        const Result r = run(args);
        // Wrong usage of every kind exits 2 with exactly one error line.
        EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.errors.size(), 1) << r.errors.join(QLatin1Char('|')).toStdString();
    }

    // With no --data and no alias in the scratch config, the run is refused with status 1.
    const Result noAlias = run({QStringLiteral("export"), QStringLiteral("PILOTS")});
    EXPECT_EQ(noAlias.status, 1);
    ASSERT_EQ(noAlias.errors.size(), 1);
    EXPECT_TRUE(noAlias.errors[0].startsWith(QStringLiteral("wgcli: no data: the WINGLDGR alias is not set")));
    const Result noFolder = run({QStringLiteral("--data"), path("nowhere"), QStringLiteral("export"), QStringLiteral("PILOTS")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.errors.size(), 1);
    // The refusal must not create the folder it was pointed at.
    EXPECT_FALSE(QFileInfo::exists(path("nowhere"))) << "nothing is made where no data is";
}

TEST_F(WgcliProgram, InitImportAndExportThroughTheProgram)
{
    const QString data = path("data");
    EXPECT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    // A second init over the same folder is refused with status 1 and a single error line.
    const Result again = run({QStringLiteral("--data"), data, QStringLiteral("init")});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.errors.size(), 1);

    // Uses the --data=FOLDER form. The header is lower case, and the second row has a quoted name
    // containing a comma and an empty date.
    const Result fromStdin = run({QStringLiteral("--data=") + data, QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")},
                                 "pilot_no,last_name,med_date\nP1,Baker,2024-03-01\nP2,\"O'Hara, Jr\",\n");
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.errors.join(QLatin1Char('|')).toStdString();

    write("bad.csv", "Pilot_No,Med_Date\nP3,2024-01-01\nP4,2024-13-01\n");
    const Result bad = run({QStringLiteral("--data"), data, QStringLiteral("import"), QStringLiteral("PILOTS"), path("bad.csv"), QStringLiteral("--rules")});
    EXPECT_EQ(bad.status, 1);
    ASSERT_EQ(bad.errors.size(), 1);
    EXPECT_EQ(bad.errors[0], QStringLiteral("wgcli: %1:3: Med_Date: '2024-13-01' is not a date (YYYY-MM-DD)").arg(path("bad.csv")));

    // The filter's quoting is unbalanced, which is reported as a refused run, status 1, with one
    // error line.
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
    // The header plus the two imported rows, ordered by last name, so P1's row comes before P2's.
    const QStringList lines = exported.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Pilot_No,Last_Name,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("P1,Baker,")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",2024-03-01,")));
    // The name's comma is quoted again on export, so the row keeps its column count.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("P2,\"O'Hara, Jr\",")));
}

TEST_F(WgcliProgram, TheDataManagersWorkRunsHeadlessOnlyWhileNobodyElseIsConnected)
{
    const QString data = path("data");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    {
        // An open connection held in this scope makes check and pack refuse, naming one connected
        // user.
        const auto workstation = db::Connection::open(data);
        for (const char* command : {"check", "pack"}) {
            const Result refused = run({QStringLiteral("--data"), data, QString::fromLatin1(command)});
            EXPECT_EQ(refused.status, 1) << command;
            ASSERT_EQ(refused.errors.size(), 1) << command;
            EXPECT_TRUE(refused.errors[0].contains(QStringLiteral("1 user(s) are connected"))) << command;
        }
    }
    // The scope has closed the connection, so the same commands now succeed.
    const Result check = run({QStringLiteral("--data"), data, QStringLiteral("check")});
    EXPECT_EQ(check.status, 0) << check.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("Checking data revision number...")));
    const Result pack = run({QStringLiteral("--data"), data, QStringLiteral("pack")});
    EXPECT_EQ(pack.status, 0);
    EXPECT_TRUE(pack.out.contains(QStringLiteral("Packing & Reindexing PILOTS...")));
    // Neither check nor pack leaves DM.TXT in the data folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("DM.TXT"))));
}

TEST_F(WgcliProgram, FlightsCloseAndReopenHeadless)
{
    const QString data = path("data");
    // Prepends --data with this test's folder to every command.
    const auto wgcli = [&](QStringList args, const QByteArray& input = {}) {
        return run(QStringList{QStringLiteral("--data"), data} + args, input);
    };
    // One flight with two legs flown by P1 on an aircraft starting at 100 airframe hours.
    ASSERT_NO_FATAL_FAILURE(initWith(data, {
        {"AIRCRAFT", "Acft_No,AF_Hrs\nA1,100\n"},
        {"PILOTS", "Pilot_No\nP1\n"},
        {"FLIGHT", "Log_No,Acft_No\nF1,A1\n"},
        {"FLTLEG", "Log_No,Captain,Flit_Time,AF_Hrs,AF_Ldgs\nF1,P1,1.5,1.5,1\nF1,P1,2.0,2.0,1\n"},
    }));

    // The command is its own confirmation: --no declines only the warnings of long duty or block.
    const Result closed = wgcli({QStringLiteral("close"), QStringLiteral("F1"), QStringLiteral("--no")});
    EXPECT_EQ(closed.status, 0) << closed.errors.join(QLatin1Char('|')).toStdString();
    // value() at the last index gives an empty string when there are no error lines, so the
    // comparison fails instead of reading out of range.
    EXPECT_EQ(closed.errors.value(closed.errors.size() - 1), QStringLiteral("wgcli: Flight successfully closed!"));
    const Result logbook = wgcli({QStringLiteral("export"), QStringLiteral("PILOTLOG")});
    // A header plus one logbook line for each of the two legs makes 3 newlines.
    EXPECT_EQ(logbook.out.count(QLatin1Char('\n')), 3) << "the header and one entry a leg";
    const Result aircraft = wgcli({QStringLiteral("export"), QStringLiteral("AIRCRAFT")});
    // Closing adds the legs' airframe hours: 100 + 1.5 + 2.0 = 103.5.
    EXPECT_TRUE(aircraft.out.contains(QStringLiteral(",103.5,"))) << aircraft.out.toStdString();

    // Reopening removes the logbook lines, so the export below is just the header.
    EXPECT_EQ(wgcli({QStringLiteral("reopen"), QStringLiteral("--all")}).out, QStringLiteral("Opened 1 flights.\n"));
    EXPECT_EQ(wgcli({QStringLiteral("export"), QStringLiteral("PILOTLOG")}).out.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(wgcli({QStringLiteral("close"), QStringLiteral("F9")}).errors.value(0), QStringLiteral("wgcli: there is no flight F9"));
    // close with neither a flight nor --all is usage, status 2.
    EXPECT_EQ(wgcli({QStringLiteral("close")}).status, 2);

    ASSERT_EQ(wgcli({QStringLiteral("close"), QStringLiteral("F1")}).status, 0);
    // A fixed moment, zone 0 and mode 1 keep the output independent of the clock.
    const Result currency = wgcli({QStringLiteral("currency"), QStringLiteral("--as-of"), QStringLiteral("2099-01-01 00:00"),
                                   QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--mode"), QStringLiteral("1")});
    EXPECT_EQ(currency.status, 0) << currency.errors.join(QLatin1Char('|')).toStdString();
    const QStringList lines = currency.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "the header and P1's two lines";
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Cur_No,Pilot_No,Last_Name,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,P1,"))) << lines[1].toStdString();
    // Without --as-of there is no moment to compute from, which is usage, status 2.
    EXPECT_EQ(wgcli({QStringLiteral("currency"), QStringLiteral("--zone"), QStringLiteral("0")}).status, 2) << "no moment";
    // One newline means only the header was printed.
    EXPECT_EQ(wgcli({QStringLiteral("checks-due")}).out.count(QLatin1Char('\n')), 1) << "the header: nothing is due";
}

} // namespace

TEST_F(WgcliProgram, NoDeclinesOnlyTheWarningsOfDutyAndBlockOverTheLimits)
{
    const QString data = path("data");
    const auto wgcli = [&](QStringList args, const QByteArray& input = {}) {
        return run(QStringList{QStringLiteral("--data"), data} + args, input);
    };
    // The limits are the options' defaults: 14.0 hours of duty and 10.0 of block a flight.
    ASSERT_NO_FATAL_FAILURE(initWith(data, {
        {"AIRCRAFT", "Acft_No,AF_Hrs\nA1,100\n"},
        {"PILOTS", "Pilot_No\nP1\n"},
        {"FLIGHT", "Log_No,Acft_No\nWITHIN,A1\nATLIMIT,A1\nLONGDUTY,A1\nLONGBLOCK,A1\n"},
        {"FLTLEG", "Log_No,Captain,Flit_Time,Block_Time,AF_Hrs,AF_Ldgs,C_On_Date,C_On_Time,C_Off_Date,C_Off_Time\n"
                   "WITHIN,P1,1.0,1.2,1.0,1,2024-05-01,07:00,2024-05-01,12:00\n"
                   "ATLIMIT,P1,1.0,1.2,1.0,1,2024-05-02,07:00,2024-05-02,21:00\n"
                   "LONGDUTY,P1,1.0,1.2,1.0,1,2024-05-03,07:00,2024-05-03,21:06\n"
                   "LONGBLOCK,P1,9.9,10.1,9.9,1,2024-05-04,07:00,2024-05-04,19:00\n"},
    }));
    // Cases run in order on the same data. A flight that closes stays closed, so LONGDUTY is
    // refused with --no and then closes in the last case, where the warning is answered Yes. Duty
    // traced: WITHIN runs 07:00–12:00, 5 hours; ATLIMIT runs 07:00–21:00, exactly 14.0 and
    // allowed; LONGDUTY runs to 21:06, 14.1 hours. LONGBLOCK has 10.1 block hours against the 10.0
    // limit.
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
        // The expected message must appear among the error lines; other lines may come with it.
        EXPECT_TRUE(r.errors.contains(QString::fromLatin1(c.told))) << r.errors.join(QLatin1Char('|')).toStdString();
    }
    // Three flights were closed: WITHIN, ATLIMIT and LONGDUTY. LONGBLOCK was refused and stayed
    // open.
    const Result reopened = wgcli({QStringLiteral("reopen"), QStringLiteral("--all"), QStringLiteral("--no")});
    EXPECT_EQ(reopened.out, QStringLiteral("Opened 3 flights.\n")) << reopened.errors.join(QLatin1Char('|')).toStdString();
    // All four flights close despite --no.
    const Result all = wgcli({QStringLiteral("close"), QStringLiteral("--all"), QStringLiteral("--no")});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, QStringLiteral("Closed 4 flights.\n")) << "close all asks about no lengths";
}

TEST_F(WgcliProgram, AClosedFlightsFiguresCarryNoArithmeticNoiseAndExportImportBackAlike)
{
    const QString data = path("data");
    // Takes the data folder as an argument, so the same helper serves both the data and its copy.
    const auto wgcli = [&](const QString& location, QStringList args, const QByteArray& input = {}) {
        return run(QStringList{QStringLiteral("--data"), location} + args, input);
    };
    // Hobbs readings, tenths and a per diem rate whose products and differences are not exact
    // in binary.
    ASSERT_NO_FATAL_FAILURE(initWith(data, {
        {"AIRCRAFT", "Acft_No,AF_Hrs,Hobbs_Hrs,E1_Hrs\nA1,9913.75,1000.0,9913.75\n"},
        {"ACFTINSP", "Acft_No,System_No,Comp_Name,Comp_Hrs,Insp_Hrs\nA1,0,100 hour,63.7,100\n"},
        {"PILOTS", "Pilot_No\nP1\n"},
        {"FLIGHT", "Log_No,Acft_No,PD_Dom_Rate\nF1,A1,18.95\n"},
        {"FLTLEG", "Log_No,Captain,Hobbs_Out,Hobbs_In,AF_Hrs,E1_Hrs,AF_Ldgs,PD_Dom_Hrs,C_Day_Hrs\n"
                   "F1,P1,1000.0,1001.4,1.4,1.4,1,1.1,0.9\nF1,P1,1001.4,1001.7,0.3,0.3,1,0.7,0.3\n"},
        {"FLTSQK", "Log_No,Description\nF1,Nav light out\n"},
    }));
    // Closing makes sums and products such as 9913.75 plus the legs' 1.4 and 0.3 airframe hours,
    // and the per diem rate times the legs' hours.
    ASSERT_EQ(wgcli(data, {QStringLiteral("close"), QStringLiteral("F1")}).status, 0);

    // A field with seven or more decimals, bounded by commas or line ends, counts as noise.
    // MultilineOption lets ^ and $ match at every row.
    static const QRegularExpression noisy(QStringLiteral("(^|,)-?\\d+\\.\\d{7,}(,|$)"), QRegularExpression::MultilineOption);
    const QString copy = path("copy");
    // A second, freshly initialised folder that receives each export.
    ASSERT_EQ(wgcli(copy, {QStringLiteral("init")}).status, 0);
    for (const char* table : {"PILOTLOG", "FLTLEG", "PDLOG", "SQUAWK", "ACFTINSP", "ACFTLOG", "AIRCRAFT"}) {
        SCOPED_TRACE(table);
        const Result exported = wgcli(data, {QStringLiteral("export"), QString::fromLatin1(table)});
        ASSERT_EQ(exported.status, 0) << exported.errors.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(noisy.match(exported.out).hasMatch()) << noisy.match(exported.out).captured(0).toStdString();
        // Stored as given into a copy, the figures export back alike.
        wgcli(copy, {QStringLiteral("import"), QString::fromLatin1(table), QStringLiteral("-")}, exported.out.toUtf8());
        const Result again = wgcli(copy, {QStringLiteral("export"), QString::fromLatin1(table)});
        // Identical text shows every figure survives a store and reload with the same digits.
        EXPECT_EQ(again.out, exported.out);
    }
}

// What a script relies on: every command's exit status when it is done, when the data or the
// input refuses it, and when there is nothing to do.
TEST_F(WgcliProgram, EveryCommandsExitStatusForDoneRefusedAndNothingToDo)
{
    const QString data = path("data");
    const QString empty = path("empty");
    QDir().mkpath(empty);
    write("pilots.csv", "Pilot_No,Last_Name\nP1,Able\n");
    write("header.csv", "Pilot_No,Last_Name\n");
    write("bad.csv", "Pilot_No,Med_Date\nP2,not a date\n");
    write("flights.csv", "Log_No,Acft_No\nF1,A1\n");
    write("legs.csv", "Log_No,Captain,Flit_Time,AF_Hrs,AF_Ldgs\nF1,P1,1.0,1.0,1\n");
    // Not a zip archive, so restoring it is refused.
    write("damaged.WGM", "not a zip");
    const QString archive = path("data.WGM");
    // The folder does not exist, so the backup fails with 1.
    const QString folderless = path("no/such/folder/x.WGM");
    // Each lambda prepends --data, one for the main data and one for a given location.
    const auto onData = [&](std::initializer_list<QString> args) { return QStringList{QStringLiteral("--data"), data} + QStringList(args); };
    const auto at = [](const QString& location, std::initializer_list<QString> args) {
        return QStringList{QStringLiteral("--data"), location} + QStringList(args);
    };
    // A second data folder, initialised but left empty, for the steps where nobody or nothing is
    // due.
    const QString none = path("none");
    // Steps run in order on the same data, and each relies on the ones before. The aircraft import
    // reads the standard input given below. The flight import needs that aircraft and the pilot
    // imported earlier. Each close and reopen step depends on the state the previous one left.
    const struct {
        const char* what;
        QStringList args;
        int status;
    } steps[] = {
        {"init: a new data folder", at(data, {QStringLiteral("init")}), 0},
        {"init: refused over existing data", at(data, {QStringLiteral("init")}), 1},
        {"export: nothing to export is a header", onData({QStringLiteral("export"), QStringLiteral("PILOTS")}), 0},
        {"export: no such table", onData({QStringLiteral("export"), QStringLiteral("NOSUCH")}), 1},
        {"import: rows", onData({QStringLiteral("import"), QStringLiteral("PILOTS"), path("pilots.csv"), QStringLiteral("--rules")}), 0},
        {"import: a header and no rows", onData({QStringLiteral("import"), QStringLiteral("PILOTS"), path("header.csv")}), 0},
        {"import: a refused row", onData({QStringLiteral("import"), QStringLiteral("PILOTS"), path("bad.csv")}), 1},
        {"import: aircraft", onData({QStringLiteral("import"), QStringLiteral("AIRCRAFT"), QStringLiteral("-")}), 0},
        {"import: a flight", onData({QStringLiteral("import"), QStringLiteral("FLIGHT"), path("flights.csv"), QStringLiteral("--rules")}), 0},
        {"import: its leg", onData({QStringLiteral("import"), QStringLiteral("FLTLEG"), path("legs.csv"), QStringLiteral("--rules")}), 0},
        {"reopen: nothing closed", onData({QStringLiteral("reopen"), QStringLiteral("--all")}), 0},
        {"close: no such flight", onData({QStringLiteral("close"), QStringLiteral("F9")}), 1},
        {"close: the flight", onData({QStringLiteral("close"), QStringLiteral("F1")}), 0},
        {"close: closed already", onData({QStringLiteral("close"), QStringLiteral("F1")}), 1},
        {"close: nothing open", onData({QStringLiteral("close"), QStringLiteral("--all")}), 0},
        {"reopen: the flight", onData({QStringLiteral("reopen"), QStringLiteral("F1")}), 0},
        {"reopen: open already", onData({QStringLiteral("reopen"), QStringLiteral("F1")}), 1},
        {"currency: the pilots", onData({QStringLiteral("currency"), QStringLiteral("--as-of"), QStringLiteral("2026-01-01 00:00"), QStringLiteral("--zone"), QStringLiteral("0")}), 0},
        {"currency: nobody", at(none, {QStringLiteral("currency"), QStringLiteral("--as-of"), QStringLiteral("2026-01-01 00:00"), QStringLiteral("--zone"), QStringLiteral("0")}), 0},
        {"currency: no moment", onData({QStringLiteral("currency"), QStringLiteral("--zone"), QStringLiteral("0")}), 2},
        {"checks-due: the pilots", onData({QStringLiteral("checks-due")}), 0},
        {"checks-due: nothing due", at(none, {QStringLiteral("checks-due")}), 0},
        {"report: nothing to print", at(none, {QStringLiteral("report"), QStringLiteral("ridCurrency"), QStringLiteral("--pdf"), path("r.pdf")}), 1},
        {"report: the pilots", onData({QStringLiteral("report"), QStringLiteral("ridCurrency"), QStringLiteral("--pdf"), path("r.pdf")}), 0},
        {"backup: the data", onData({QStringLiteral("backup"), archive}), 0},
        {"backup: no such folder", onData({QStringLiteral("backup"), folderless}), 1},
        {"restore: the archive", {QStringLiteral("restore"), archive, QStringLiteral("--to"), path("restored")}, 0},
        {"restore: a damaged archive", onData({QStringLiteral("restore"), path("damaged.WGM")}), 1},
        // Refused while anyone is connected: TheDataManagersWorkRunsHeadlessOnlyWhileNobodyElseIsConnected.
        {"check: the data", onData({QStringLiteral("check")}), 0},
        {"check: nothing to change", onData({QStringLiteral("check")}), 0},
        {"pack: the data", onData({QStringLiteral("pack")}), 0},
        {"import-old: a folder without old tables", onData({QStringLiteral("import-old"), empty}), 0},
        {"import-old: no such folder", onData({QStringLiteral("import-old"), path("nowhere")}), 1},
    };
    // Only the empty folder is made here; the main data is made by the first step.
    ASSERT_EQ(run(at(none, {QStringLiteral("init")})).status, 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Every step gets the same standard input. Only a step reading "-", here the aircraft
        // import, uses it.
        const Result r = run(step.args, "Acft_No,AF_Hrs\nA1,100\n");
        EXPECT_EQ(r.status, step.status) << r.errors.join(QLatin1Char('|')).toStdString();
    }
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
    // The ids come one per line, in this order.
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
    // Only P2 is selected, and the fixed moment keeps the output independent of the clock. The
    // result is one page.
    const Result duty = wgcli({QStringLiteral("report"), QStringLiteral("ridFltDuty"), QStringLiteral("--pilots"), QStringLiteral("P2"),
                               QStringLiteral("--as-of"), QStringLiteral("2026-11-30 18:00"), QStringLiteral("--pdf"), path("duty.pdf")});
    ASSERT_EQ(duty.status, 0) << duty.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(duty.out.contains(QLatin1String("1 pages written")));
    QFile pdf(path("duty.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with the %PDF signature.
    EXPECT_TRUE(pdf.read(4) == "%PDF");

    // An unknown range name is usage, status 2.
    EXPECT_EQ(wgcli({QStringLiteral("report"), QStringLiteral("ridPerDiem"), QStringLiteral("--range"), QStringLiteral("Fortnight"),
                     QStringLiteral("--pdf"), path("x.pdf")})
                  .status,
              2);
}

TEST_F(WgcliProgram, WhatItWritesIsPrivateToTheUserWhateverTheUmask)
{
    // A 022 mask lets group and others read new files. The 0600 and 0700 modes checked below
    // therefore cannot come from the mask alone.
    const mode_t started = ::umask(022); // inherited by the programs started here
    // Restores the test process's mask on every way out of the test, including a failed ASSERT.
    const auto restoreMask = qScopeGuard([started] { ::umask(started); });
    const QString data = path("data");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("init")}).status, 0);
    const QString archive = path("WG.WGM");
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("backup"), archive}).status, 0);
    const QString restored = path("restored");
    const Result restoredRun = run({QStringLiteral("restore"), archive, QStringLiteral("--to"), restored});
    ASSERT_EQ(restoredRun.status, 0) << restoredRun.errors.join(QLatin1Char('|')).toStdString();
    // Keeps only the permission bits, dropping the file type bits.
    const auto mode = [](const QString& file) {
        struct stat info = {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return info.st_mode & 0777;
    };
    // The data folder and the restored folder get the same modes.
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
    // 3000 pilots give the restore enough work that it takes measurable time.
    for (int i = 0; i < 3000; ++i)
        pilots += "P" + QByteArray::number(i) + ",Name" + QByteArray::number(i) + "\n";
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")}, pilots).status, 0);
    const QString archive = path("WG.WGM");
    const Result backedUp = run({QStringLiteral("--data"), data, QStringLiteral("backup"), archive});
    ASSERT_EQ(backedUp.status, 0) << backedUp.errors.join(QLatin1Char('|')).toStdString();
    // One more row after the backup, so 3001 rows means the old data and 3000 means the restored
    // data.
    ASSERT_EQ(run({QStringLiteral("--data"), data, QStringLiteral("import"), QStringLiteral("PILOTS"), QStringLiteral("-")},
                  "Pilot_No,Last_Name\nEXTRA,Later\n").status, 0);
    const auto pilotRows = [&] {
        const Result exported = run({QStringLiteral("--data"), data, QStringLiteral("export"), QStringLiteral("PILOTS")});
        EXPECT_EQ(exported.status, 0) << exported.errors.join(QLatin1Char('|')).toStdString();
        // Rows are the output lines less the header.
        return int(exported.out.count(QLatin1Char('\n'))) - 1;
    };
    ASSERT_EQ(pilotRows(), 3001);

    bool sawOld = false;
    // Kills the restore at growing delays. Each kill must leave either the old count or the
    // restored one, never anything in between.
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
        // At least one kill must land before the restore finishes, or the check above proves
        // nothing.
        sawOld = sawOld || rows == 3001;
    }
    EXPECT_TRUE(sawOld) << "a kill came before the restore was done";
    const Result restored = run({QStringLiteral("restore"), archive, QStringLiteral("--to"), data});
    EXPECT_EQ(restored.status, 0) << restored.errors.join(QLatin1Char('|')).toStdString();
    // A full restore now gives the backup's 3000 rows.
    EXPECT_EQ(pilotRows(), 3000);
}
