#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
struct PilotWindowRules;
class TdmOps;

// The main window's "Pilot Log", "Duty Shift Clock-In..." and "Duty Shift Clock-Out..."
// commands.
void InstallPilotCommands(TdmOps& ops, const PilotWindowRules& rules, ui::CommandRegistry& commands);

} // namespace wg
