#include "pilotcommands.h"

#include "frmpilot.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/commandregistry.h"

#include <memory>

namespace wg {

void InstallPilotCommands(TdmOps& ops, const PilotWindowRules& rules, ui::CommandRegistry& commands)
{
    const auto open = [&ops, rules, &commands](TfrmPilot::ClockMode mode) {
        if (!CheckRight(ops, Right::PLOpn))
            return;
        std::unique_ptr<TfrmPilot> window;
        {
            BusyCursor busy;
            window = std::make_unique<TfrmPilot>(ops, rules, commands.commandWindow());
        }
        window->setClockMode(mode);
        window->exec();
    };
    commands.setHandler(QStringLiteral("lmPilot"), [open] { open(TfrmPilot::ClockMode::None); });
    commands.setHandler(QStringLiteral("amClockIn"), [open] { open(TfrmPilot::ClockMode::ClockIn); });
    commands.setHandler(QStringLiteral("amClockOut"), [open] { open(TfrmPilot::ClockMode::ClockOut); });
}

} // namespace wg
