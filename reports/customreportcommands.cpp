/*
 * Registers the rmCustomReports handler, which checks the CROpn right and then shows the report
 * explorer.
 */
#include "customreportcommands.h"

#include "frmreportexplorer.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/commandregistry.h"

#include <QPointer>

namespace wg {

void InstallCustomReportCommands(TdmOps& ops, ui::CommandRegistry& commands)
{
    commands.setHandler(QStringLiteral("rmCustomReports"), [&ops, &commands] {
        if (!CheckRight(ops, Right::CROpn))
            return;
        // The QPointer clears itself once the explorer closes and deletes itself, so the next call
        // builds a new one; otherwise the open window is raised.
        static QPointer<TmyReportExplorerForm> explorer;
        if (!explorer) {
            BusyCursor busy;
            explorer = new TmyReportExplorerForm(ops, commands.commandWindow());
            explorer->setAttribute(Qt::WA_DeleteOnClose);
        }
        explorer->show();
        explorer->raise();
        explorer->activateWindow();
    });
}

} // namespace wg
