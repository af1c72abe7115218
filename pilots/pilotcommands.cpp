/*
 * Registers three main-window commands that all open one shared pilot window, each in its own
 * clock mode. The window is built only when needed, beside the command window. A shared QPointer
 * remembers it across the three handlers and empties itself when the window is destroyed, so the
 * next command builds a new one.
 */
#include "pilotcommands.h"

#include "frmpilot.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/besidewindow.h"
#include "platform/ui/commandregistry.h"

#include <QPointer>

#include <memory>

namespace wg {

void InstallPilotCommands(TdmOps& ops, WindowModules<PilotWindowRules> modules, ui::CommandRegistry& commands)
{
    auto shown = std::make_shared<QPointer<TfrmPilot>>();
    const auto open = [&ops, modules = std::move(modules), &commands, shown](TfrmPilot::ClockMode mode) {
        // Checked on every command, before any window is built or reused.
        if (!CheckRight(ops, Right::PLOpn))
            return;
        if (!*shown) {
            BusyCursor busy;
            *shown = MakeWindowBeside<TfrmPilot>(modules, commands.commandWindow());
        }
        (*shown)->setClockMode(mode);
        ui::ShowBeside(*shown);
    };
    commands.setHandler(QStringLiteral("lmPilot"), [open] { open(TfrmPilot::ClockMode::None); });
    commands.setHandler(QStringLiteral("amClockIn"), [open] { open(TfrmPilot::ClockMode::ClockIn); });
    commands.setHandler(QStringLiteral("amClockOut"), [open] { open(TfrmPilot::ClockMode::ClockOut); });
}

} // namespace wg
