#include "subsystemcommands.h"

#include "programs/composition/subsystemrules.h"
#include "flights/flightlogcommands.h"
#include "lists/listcommands.h"

namespace wg {

void InstallCommands(TdmOps& ops, const SubsystemRules& rules, ui::CommandRegistry& commands)
{
    InstallListCommands(ops, *rules.airports, commands);
    InstallFlightLogCommands(ops, rules.flights, commands);
}

} // namespace wg
