/*
 * Registers the handler of rmStandardReports. The handler checks the report rights and opens the
 * standard reports dialog modally on the command window.
 */
#include "stdreportcommands.h"

#include "dlgstdreports.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/commandregistry.h"

#include <memory>

namespace wg {

void InstallStandardReportCommands(TdmOps& ops, TdmCurrency& currency, ui::CommandRegistry& commands)
{
    commands.setHandler(QStringLiteral("rmStandardReports"), [&ops, &currency, &commands] {
        // The dialog lists the pilots and aircraft: either report right opens it.
        if (!HasRight(ops, Right::AROpn) && !CheckRight(ops, Right::PROpn))
            return;
        std::unique_ptr<TdlgStdReports> dialog;
        {
            // The busy cursor lasts only while the dialog is built and ends before exec shows it.
            BusyCursor busy;
            dialog = std::make_unique<TdlgStdReports>(ops, currency, commands.commandWindow());
        }
        dialog->exec();
    });
}

} // namespace wg
