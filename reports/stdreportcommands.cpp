#include "stdreportcommands.h"

#include "dlgstdreports.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/commandregistry.h"

#include <memory>

namespace wg {

void InstallStandardReportCommands(TdmOps& ops, TdmCurrency& currency, ui::CommandRegistry& commands)
{
    commands.setHandler(QStringLiteral("rmStandardReports"), [&ops, &currency, &commands] {
        std::unique_ptr<TdlgStdReports> dialog;
        {
            BusyCursor busy;
            dialog = std::make_unique<TdlgStdReports>(ops, currency, commands.commandWindow());
        }
        dialog->exec();
    });
}

} // namespace wg
