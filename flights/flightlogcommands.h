#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
struct FlightsSubsystem;
class TdmOps;

// The main window's "Flight Log" command.
void InstallFlightLogCommands(TdmOps& ops, const FlightsSubsystem& rules, ui::CommandRegistry& commands);

} // namespace wg
