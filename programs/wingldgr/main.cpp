/*
 * Starts the operations program. It answers information options, sets the names the application
 * and its database connections report, and lets only one instance run per user session. It then
 * makes the session folder and builds the data module, its rules, the main window and its commands
 * behind a progress banner before entering the event loop.
 */
#include "platform/os/privatefiles.h"
#include "datacore/dmops.h"
#include "dbstructure/programcommandline.h"
#include "platform/db/connection.h"
#include "platform/os/folders.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/qtdialogs.h"
#include "programs/composition/subsystemcommands.h"
#include "programs/composition/subsystemrules.h"
#include "shell/banner.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

// The operations program.
int main(int argc, char* argv[])
{
    const QString description = QCoreApplication::translate("Main", "Wingledger operations program.");
    wg::AnswerInformationOptions(argc, argv, QStringLiteral("wingldgr"), QStringLiteral(WG_VERSION), description);
    wg::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wingldgr"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wingledger"));
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    wg::db::Connection::setApplicationName(QStringLiteral("wingledger-wingldgr"));
    wg::os::KeepCreatedFilesPrivate();
    wg::ProcessProgramCommandLine(app, description);

    // One instance per user session: a second start brings the first to the front.
    wg::os::SingleInstance instance(QStringLiteral("wingldgr"));
    // A later instance exits quietly with 0; the first one is brought forward by the
    // activationRequested handler below.
    if (!instance.isFirst())
        return 0;

    if (!QDir().mkpath(wg::os::Folders::sessionFolder())) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("Main", "Wingledger"),
                              QCoreApplication::translate(
                                  "Main", "[1006] Unable to create temporary data folder. See your system administrator."));
        return 1;
    }
    wg::ui::QtDialogs dialogs;

    auto banner = std::make_unique<wg::TfrmBanner>();
    banner->show();
    banner->setProgress(15);
    wg::TdmOps ops;
    // Rules go onto the data module before the main window is built from it; the commands then
    // need both the rules and the window.
    const wg::SubsystemRules rules = wg::InstallRules(ops);
    banner->setProgress(45);
    wg::TfrmMain mainWindow(ops);
    wg::InstallCommands(ops, rules, mainWindow);
    banner->setProgress(100);
    // Destroying the banner takes it off the screen before the main window appears.
    banner.reset();

    QObject::connect(&instance, &wg::os::SingleInstance::activationRequested, &mainWindow, [&mainWindow] {
        if (mainWindow.isMinimized())
            mainWindow.showNormal();
        mainWindow.raise();
        mainWindow.activateWindow();
    });
    mainWindow.show();
    // A zero timer defers FormShow until the event loop has started, after the window is shown.
    QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.FormShow(); });
    return QApplication::exec();
}
