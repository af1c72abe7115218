#pragma once

namespace wg {

class AirportRules;
struct FlightsSubsystem;

// What the flight windows work with beside the data module: the flight group's rules, and
// the airport list's for an airport added from a leg.
struct FlightWindowRules {
    const FlightsSubsystem& flights;
    AirportRules& airports;
};

} // namespace wg
