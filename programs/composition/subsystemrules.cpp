#include "subsystemrules.h"

#include "currency/dmcurrency.h"
#include "lists/airportrules.h"

namespace wg {

SubsystemRules InstallRules(TdmOps& ops)
{
    SubsystemRules rules;
    rules.airports = new AirportRules(ops);
    rules.aircraft = InstallAircraftRules(ops);
    rules.pilots = InstallPilotRules(ops);
    rules.flights = InstallFlightRules(ops, rules.aircraft, rules.pilots);
    rules.currency = new TdmCurrency(ops);
    return rules;
}

} // namespace wg
