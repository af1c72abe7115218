#pragma once

#include "aircraft/aircraftsubsystem.h"
#include "flights/flightssubsystem.h"
#include "pilots/pilotssubsystem.h"

namespace wg {

class AirportRules;
class TdmCurrency;
class TdmOps;

// The rules objects of every subsystem, owned by the data module they are installed on.
struct SubsystemRules {
    AirportRules* airports = nullptr;
    AircraftSubsystem aircraft;
    PilotsSubsystem pilots;
    FlightsSubsystem flights;
    TdmCurrency* currency = nullptr;
};

// The composition root of the rules: each subsystem installs its rules on the module. This
// and InstallCommands are the only code that knows every subsystem; a new subsystem adds
// one line to each.
SubsystemRules InstallRules(TdmOps& ops);

} // namespace wg
