#include "subsystemcommands.h"

#include "programs/composition/subsystemrules.h"
#include "aircraft/aircraftcommands.h"
#include "flights/flightlogcommands.h"
#include "flights/flightwindowrules.h"
#include "lists/listcommands.h"
#include "pilots/frmpilot.h"
#include "pilots/pilotcommands.h"
#include "problemreport/problemreportcommands.h"
#include "reports/customreportcommands.h"
#include "reports/stdreportcommands.h"

namespace wg {

void InstallCommands(TdmOps& ops, const SubsystemRules& rules, ui::CommandRegistry& commands)
{
    InstallListCommands(ops, *rules.airports, commands);
    InstallAircraftCommands(ops, rules.aircraft, commands);
    InstallPilotCommands(ops, PilotWindowRules{rules.pilots, *rules.airports, *rules.aircraft.aircraft}, commands);
    InstallFlightLogCommands(ops, FlightWindowRules{rules.flights, *rules.airports, *rules.currency}, commands);
    InstallStandardReportCommands(ops, *rules.currency, commands);
    InstallCustomReportCommands(ops, commands);
    InstallProblemReportCommands(ops, commands);
}

} // namespace wg
