#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
struct FlightWindowRules;
class TdmOps;

// The main window's "Flight Log", "Launch a New Flight..." and "Standard Routes" commands.
void InstallFlightLogCommands(TdmOps& ops, const FlightWindowRules& rules, ui::CommandRegistry& commands);

} // namespace wg
