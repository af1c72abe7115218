#pragma once

#include "datacore/windowmodule.h"

namespace wg {

namespace ui {
class CommandRegistry;
}
struct FlightWindowRules;
class TdmOps;

// The main window's "Flight Log", "Launch a New Flight...", "Standard Routes", fuel purchase
// and weight and balance erasure commands. The flight log window stands beside the others on
// a module of its own; the dialogs work on the main module with its rules.
void InstallFlightLogCommands(TdmOps& ops, const FlightWindowRules& rules, WindowModules<FlightWindowRules> modules,
                              ui::CommandRegistry& commands);

} // namespace wg
