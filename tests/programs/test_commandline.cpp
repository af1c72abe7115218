/*
 * Starts the built programs as separate processes to check their command lines. It checks that the
 * operations program connects to data named with --data without registering that data. It also
 * checks that every program answers --help, --version and an unknown option. ProgramRunner gives
 * each child a home and XDG folders inside its own temporary directory and, by default, the
 * offscreen Qt platform, so runs neither touch the user's settings nor need a screen.
 * ProgramCommandLine is a backend test instantiated for both backends by WG_BOTH_BACKENDS.
 */
#include "datacore/dmops.h"
#include "dbstructure/aliasregistry.h"
#include "platform/os/folders.h"
#include "shell/dataconnection.h"
#include "platform/db/connection.h"
#include "support/backends.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace wg;

namespace {

// The programs as a user starts them, with a home of their own.
class ProgramRunner {
public:
    enum class Display { Offscreen, None };

    QProcessEnvironment environment(Display display = Display::Offscreen) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each variable points at a subfolder named after the variable itself. That is why the
        // alias file checked later sits under home/XDG_CONFIG_HOME.
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            env.insert(QLatin1String(variable), QDir(m_home.path()).filePath(QLatin1String(variable)));
        if (display == Display::Offscreen) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            // With no platform or display variable the child has no screen to use. It is used only
            // for help and version output.
            for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(variable));
        }
        return env;
    }
    int run(const QString& program, const QStringList& args, QString* out = nullptr,
            Display display = Display::Offscreen) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(display));
        process.start(program, args);
        // Waits up to two minutes. The status below turns a crash or kill into -1, so such a run
        // cannot pass as exit code 0.
        process.waitForFinished(120000);
        if (out)
            *out = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};

class ProgramCommandLine : public test::BackendTest {
protected:
    ProgramRunner runner;
};

TEST_P(ProgramCommandLine, TheOperationsProgramConnectsToTheDataGivenForTheRunOnly)
{
    {
        // The data built as a first start builds it.
        usePrivateFolders(ShippedFiles::Yes);
        // Builds the data in this process and disconnects, then resets the private folders that
        // usePrivateFolders set.
        TdmOps ops;
        ASSERT_TRUE(OpenData(ops, location(), DataPreparation::Create));
        ops.DisconnectData();
        os::Folders::reset();
    }
    // The count taken before the start, so any rise shows the child connected, whatever else was
    // already connected.
    const int before = db::Connection::connectedUserCount(location());

    QProcess program;
    program.setProcessEnvironment(runner.environment());
    program.start(QStringLiteral(WINGLDGR), {QStringLiteral("--data"), location()});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    bool connected = false;
    // Checks every 200 ms for up to a minute, and stops early if the program has exited.
    while (!connected && waited.elapsed() < 60000 && program.state() == QProcess::Running) {
        QThread::msleep(200);
        connected = db::Connection::connectedUserCount(location()) > before;
    }
    // The program is killed, not closed, because only whether it connected matters.
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(connected) << "the program did not connect: " << program.readAllStandardError().toStdString();

    // Only for that run: nothing was registered.
    QFile alias(QDir(runner.home()).filePath(QStringLiteral("XDG_CONFIG_HOME/wingledger/ads.ini")));
    // Passes when there is no alias file, or when the file has no WINGLDGR entry.
    EXPECT_TRUE(!alias.exists() || (alias.open(QIODevice::ReadOnly) && !alias.readAll().contains("WINGLDGR")));
}

TEST(ProgramOptions, EveryProgramTellsItsOptionsAndVersion)
{
    const ProgramRunner runner;
    for (const char* program : {WINGLDGR, WGDUTIL, WGACCESS}) {
        // Asked only for help or the version, a program needs no display.
        const auto none = ProgramRunner::Display::None;
        QString out;
        EXPECT_EQ(runner.run(QString::fromLatin1(program), {QStringLiteral("--help")}, &out, none), 0) << program;
        EXPECT_TRUE(out.contains(QStringLiteral("--data <FOLDER|URI>"))) << program << out.toStdString();
        EXPECT_EQ(runner.run(QString::fromLatin1(program), {QStringLiteral("--version")}, &out, none), 0) << program;
        EXPECT_TRUE(out.contains(QStringLiteral(WG_VERSION))) << program << out.toStdString();
        // An unknown option must give a nonzero status. This run uses the default offscreen
        // display.
        EXPECT_NE(runner.run(QString::fromLatin1(program), {QStringLiteral("--bogus")}), 0) << program;
    }
}

WG_BOTH_BACKENDS(ProgramCommandLine);

} // namespace
