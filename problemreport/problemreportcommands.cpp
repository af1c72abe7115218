/*
 * Binds the main window's hmProblem command to a modal problem report dialog parented on the
 * command window.
 */
#include "problemreportcommands.h"

#include "dlgproblem.h"
#include "platform/ui/commandregistry.h"

namespace wg {

void InstallProblemReportCommands(TdmOps& ops, ui::CommandRegistry& commands)
{
    commands.setHandler(QStringLiteral("hmProblem"), [&ops, &commands] { TdlgProblem(ops, commands.commandWindow()).exec(); });
}

} // namespace wg
