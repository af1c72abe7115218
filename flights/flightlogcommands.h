#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
struct FlightWindowRules;
class TdmOps;

// The main window's "Flight Log", "Launch a New Flight...", "Standard Routes", fuel purchase
// and weight and balance erasure commands.
void InstallFlightLogCommands(TdmOps& ops, const FlightWindowRules& rules, ui::CommandRegistry& commands);

} // namespace wg
