#pragma once

namespace wg {

struct AircraftSubsystem;
class FlightClose;
class FlightRules;
class FlightSquawkRules;
class LegRules;
class NewLogRules;
class PassengerRules;
class RouteRules;
struct PilotsSubsystem;
class TdmOps;

// The flight group's rules and the flight close, owned by the data module they are
// installed on. The close posts through the aircraft and pilot rules.
struct FlightsSubsystem {
    FlightRules* flights = nullptr;
    LegRules* legs = nullptr;
    FlightSquawkRules* squawks = nullptr;
    PassengerRules* passengers = nullptr;
    NewLogRules* newLog = nullptr;
    RouteRules* routes = nullptr;
    FlightClose* close = nullptr;
};

FlightsSubsystem InstallFlightRules(TdmOps& ops, const AircraftSubsystem& aircraft, const PilotsSubsystem& pilots);

} // namespace wg
