#pragma once

namespace wg {

class AirportRules;
struct FlightsSubsystem;
class TdmCurrency;

// What the flight windows work with beside the data module: the flight group's rules, the
// airport list's for an airport added on the way, and the currency engine for the crew
// of a launch.
struct FlightWindowRules {
    const FlightsSubsystem& flights;
    AirportRules& airports;
    TdmCurrency& currency;
};

} // namespace wg
