#pragma once

namespace wg {

struct FlightsSubsystem;
class TdmOps;

// Flights, legs, flight squawks and passengers entered as the flight log window enters them:
// the group open, the flight named by the row's Log_No chosen first, then the table's insert.
void AddFlightEntries(TdmOps& ops, const FlightsSubsystem& rules);

} // namespace wg
