/*
 * Binds the "lmAircraft" command to opening one aircraft window beside the command window, once
 * the user's open right has been checked.
 */
#include "aircraftcommands.h"

#include "aircraftsubsystem.h"
#include "frmaircraft.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/besidewindow.h"
#include "platform/ui/commandregistry.h"

#include <QPointer>

#include <memory>

namespace wg {

void InstallAircraftCommands(TdmOps& ops, WindowModules<AircraftSubsystem> modules, ui::CommandRegistry& commands)
{
    // The handler keeps this across calls; the QPointer goes null once the window is destroyed, so
    // the next command builds a new window.
    auto shown = std::make_shared<QPointer<TfrmAircraft>>();
    commands.setHandler(QStringLiteral("lmAircraft"), [&ops, modules = std::move(modules), &commands, shown] {
        if (!CheckRight(ops, Right::AIOpn))
            return;
        if (!*shown) {
            BusyCursor busy;
            *shown = MakeWindowBeside<TfrmAircraft>(modules, commands.commandWindow());
        }
        ui::ShowBeside(*shown);
    });
}

} // namespace wg
