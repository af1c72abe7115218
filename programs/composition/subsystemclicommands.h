#pragma once

namespace wg {

namespace cli {
class CommandSet;
}
struct SubsystemRules;
class TdmOps;

// The composition root of the headless program's commands: each subsystem adds its own.
void InstallCliCommands(TdmOps& ops, const SubsystemRules& rules, cli::CommandSet& commands);

} // namespace wg
