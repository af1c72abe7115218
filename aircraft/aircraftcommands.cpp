#include "aircraftcommands.h"

#include "frmaircraft.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/commandregistry.h"

#include <memory>

namespace wg {

void InstallAircraftCommands(TdmOps& ops, const AircraftSubsystem& rules, ui::CommandRegistry& commands)
{
    commands.setHandler(QStringLiteral("lmAircraft"), [&ops, &rules, &commands] {
        if (!CheckRight(ops, Right::AIOpn))
            return;
        std::unique_ptr<TfrmAircraft> window;
        {
            BusyCursor busy;
            window = std::make_unique<TfrmAircraft>(ops, rules, commands.commandWindow());
        }
        window->exec();
    });
}

} // namespace wg
