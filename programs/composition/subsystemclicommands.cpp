#include "subsystemclicommands.h"

#include "shell/datacommands.h"

namespace wg {

void InstallCliCommands(TdmOps& ops, const SubsystemRules&, cli::CommandSet& commands)
{
    InstallDataCommands(ops, commands);
}

} // namespace wg
