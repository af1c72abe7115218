#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
struct AircraftSubsystem;
class TdmOps;

// The main window's "Aircraft Log" command.
void InstallAircraftCommands(TdmOps& ops, const AircraftSubsystem& rules, ui::CommandRegistry& commands);

} // namespace wg
