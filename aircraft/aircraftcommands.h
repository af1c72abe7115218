#pragma once

#include "datacore/windowmodule.h"

namespace wg {

namespace ui {
class CommandRegistry;
}
struct AircraftSubsystem;
class TdmOps;

// The main window's "Aircraft Log" command. The aircraft window stands beside the others on
// a module of its own.
void InstallAircraftCommands(TdmOps& ops, WindowModules<AircraftSubsystem> modules, ui::CommandRegistry& commands);

} // namespace wg
