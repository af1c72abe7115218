/*
 * Builds every flight rule object on the data module and returns pointers to them.
 * AddFlightEntries comes last because it copies the leg and squawk rule pointers out of the filled
 * structure.
 */
#include "flightssubsystem.h"

#include "flightclose.h"
#include "flightentries.h"
#include "flightrules.h"
#include "flightsquawkrules.h"
#include "legrules.h"
#include "newlogrules.h"
#include "passengerrules.h"
#include "routerules.h"

namespace wg {

FlightsSubsystem InstallFlightRules(TdmOps& ops, const AircraftSubsystem& aircraft, const PilotsSubsystem& pilots)
{
    FlightsSubsystem installed;
    // Each rule object takes the data module as its QObject parent, so the data module deletes
    // them and the returned pointers are not owned.
    installed.flights = new FlightRules(ops);
    installed.legs = new LegRules(ops);
    installed.squawks = new FlightSquawkRules(ops);
    installed.passengers = new PassengerRules(ops);
    installed.newLog = new NewLogRules(ops);
    installed.routes = new RouteRules(ops);
    installed.close = new FlightClose(ops, aircraft, pilots);
    AddFlightEntries(ops, installed);
    return installed;
}

} // namespace wg
