#pragma once

namespace wg {

namespace cli {
class CommandSet;
}
class FlightClose;
class TdmOps;

// The headless commands of the flights: closing and reopening flights.
void InstallFlightCommands(TdmOps& ops, FlightClose& close, cli::CommandSet& commands);

} // namespace wg
