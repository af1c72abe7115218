#include "subsystemrules.h"

#include "currency/dmcurrency.h"
#include "dbstructure/verifystructure.h"
#include "lists/airportrules.h"
#include "reports/reportrole.h"

namespace wg {

SubsystemRules InstallRules(TdmOps& ops)
{
    SubsystemRules rules;
    rules.airports = new AirportRules(ops);
    rules.aircraft = InstallAircraftRules(ops);
    rules.pilots = InstallPilotRules(ops);
    rules.flights = InstallFlightRules(ops, rules.aircraft, rules.pilots);
    rules.currency = new TdmCurrency(ops);
    // A server's tables built or checked here keep the reports' reading role and its grants.
    static const bool roleHooked = (AddStructureBuiltHook(ReportRole::Prepare), true);
    Q_UNUSED(roleHooked);
    return rules;
}

} // namespace wg
