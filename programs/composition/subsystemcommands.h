#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
struct SubsystemRules;
class TdmOps;

// The composition root of the main window's commands: each subsystem takes over the
// commands it owns.
void InstallCommands(TdmOps& ops, const SubsystemRules& rules, ui::CommandRegistry& commands);

} // namespace wg
