#include "platform/os/privatefiles.h"
#include "dbstructure/frmdbutil.h"
#include "dbstructure/programcommandline.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/connection.h"
#include "platform/os/folders.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/qtdialogs.h"
#include "reports/reportrole.h"
#include "reports/shippedtemplates.h"

#include <QApplication>

// The data manager: one window over the whole data, with the report templates shipped
// beside the programs.
int main(int argc, char* argv[])
{
    const QString description = QCoreApplication::translate("Main", "Wingledger Data Manager.");
    wg::AnswerInformationOptions(argc, argv, QStringLiteral("wgdutil"), QStringLiteral(WG_VERSION), description);
    wg::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wgdutil"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wingledger Data Manager"));
    QApplication::setApplicationVersion(QStringLiteral(WG_VERSION));
    wg::db::Connection::setApplicationName(QStringLiteral("wingledger-wgdutil"));
    wg::os::KeepCreatedFilesPrivate();
    wg::ProcessProgramCommandLine(app, description);
    wg::ui::QtDialogs dialogs;
    // Check Files on a server also keeps the reports' reading role and its grants.
    wg::AddStructureBuiltHook(wg::ReportRole::Prepare);

    wg::TfrmDBUtil window([](wg::db::Connection& data, const wg::archive::Progress& progress) {
        return wg::ShippedTemplates::install(data, wg::ShippedTemplates::folder(wg::os::Folders::programFolder()), progress);
    });
    window.show();
    return QApplication::exec();
}
