#include "subsystemrules.h"

#include "lists/airportrules.h"

namespace wg {

SubsystemRules InstallRules(TdmOps& ops)
{
    SubsystemRules rules;
    rules.airports = new AirportRules(ops);
    rules.aircraft = InstallAircraftRules(ops);
    rules.pilots = InstallPilotRules(ops);
    return rules;
}

} // namespace wg
