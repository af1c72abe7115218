#pragma once

#include "datacore/windowmodule.h"

namespace wg {

namespace ui {
class CommandRegistry;
}
struct PilotWindowRules;
class TdmOps;

// The main window's "Pilot Log", "Duty Shift Clock-In..." and "Duty Shift Clock-Out..."
// commands. The pilot window stands beside the others on a module of its own.
void InstallPilotCommands(TdmOps& ops, WindowModules<PilotWindowRules> modules, ui::CommandRegistry& commands);

} // namespace wg
