/*
 * Starts the access administrator. It sets the program's identity, keeps created files private and
 * reads the command line. It then connects, checks the administration password, and shows the
 * users window until the event loop ends. A failed connection or a refused password ends the
 * program with status 0 before any window opens.
 */
#include "platform/os/privatefiles.h"
#include "access/accessadmin.h"
#include "access/frmusers.h"
#include "access/logindialogs.h"
#include "dbstructure/programcommandline.h"
#include "platform/db/connection.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/qtdialogs.h"

#include <QApplication>

// The access administrator: connect, ask for the administration password, then the
// users window until it closes.
int main(int argc, char* argv[])
{
    const QString description = QCoreApplication::translate("Main", "Wingledger access administrator.");
    wg::AnswerInformationOptions(argc, argv, QStringLiteral("WGAccess"), QStringLiteral(WG_VERSION), description);
    wg::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("WGAccess"));
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    wg::db::Connection::setApplicationName(QStringLiteral("wingledger-WGAccess"));
    wg::os::KeepCreatedFilesPrivate();
    wg::ProcessProgramCommandLine(app, description);
    wg::ui::QtDialogs dialogs;

    wg::AccessAdmin admin;
    admin.LoadSettings();
    if (!admin.Connect())
        return 0;
    wg::QtLoginPrompts prompts;
    if (!admin.CheckAdminPassword(prompts)) {
        admin.Disconnect();
        return 0;
    }
    // Stored clear passwords are hashed only after the administration password has been accepted,
    // and before the users window is built.
    wg::guarded([&admin] { admin.HashClearPasswords(); });

    wg::TfrmUsers window(admin, prompts);
    prompts.setParent(&window);
    window.resize(900, 560);
    window.show();
    return QApplication::exec();
}
