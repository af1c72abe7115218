/*
 * Hands each subsystem the main window's commands it owns. Lists, standard and custom reports, and
 * problem reports work on the main module directly. Aircraft, pilots and the flight log also get a
 * factory that makes a separate module beside the main one for each window they open.
 */
#include "subsystemcommands.h"

#include "programs/composition/subsystemrules.h"
#include "aircraft/aircraftcommands.h"
#include "datacore/windowmodule.h"
#include "flights/flightlogcommands.h"
#include "flights/flightwindowrules.h"
#include "lists/listcommands.h"
#include "pilots/frmpilot.h"
#include "pilots/pilotcommands.h"
#include "problemreport/problemreportcommands.h"
#include "reports/customreportcommands.h"
#include "reports/stdreportcommands.h"

namespace wg {

namespace {
// Modules beside the main one, each with every subsystem's rules installed on it; the
// window's own rules are made from those by `windowRules`.
template <typename Rules, typename WindowRules>
WindowModules<Rules> modulesBeside(TdmOps& main, WindowRules windowRules)
{
    // The main module is captured by reference, so it must outlive every factory returned here;
    // windowRules is copied into the factory.
    return [&main, windowRules] {
        std::unique_ptr<TdmOps> module = NewModuleBeside();
        // Rules are installed on the new module before it is connected to the main one. The
        // installed rules travel in the returned WindowModule next to the window rules built from
        // them.
        auto installed = std::make_shared<SubsystemRules>(InstallRules(*module));
        ConnectModuleBeside(*module, main);
        auto rules = std::make_unique<Rules>(windowRules(*installed));
        return WindowModule<Rules>{std::move(module), installed, std::move(rules)};
    };
}
} // namespace

void InstallCommands(TdmOps& ops, const SubsystemRules& rules, ui::CommandRegistry& commands)
{
    InstallListCommands(ops, *rules.airports, commands);
    InstallAircraftCommands(ops, modulesBeside<AircraftSubsystem>(ops, [](const SubsystemRules& r) { return r.aircraft; }),
                            commands);
    InstallPilotCommands(ops, modulesBeside<PilotWindowRules>(ops, [](const SubsystemRules& r) {
                             return PilotWindowRules{r.pilots, *r.airports, *r.aircraft.aircraft};
                         }),
                         commands);
    // The flight log gets window rules built from the main module's rules, as well as a factory
    // for modules beside it.
    InstallFlightLogCommands(ops, FlightWindowRules{rules.flights, *rules.airports, *rules.currency},
                             modulesBeside<FlightWindowRules>(ops, [](const SubsystemRules& r) {
                                 return FlightWindowRules{r.flights, *r.airports, *r.currency};
                             }),
                             commands);
    InstallStandardReportCommands(ops, *rules.currency, commands);
    InstallCustomReportCommands(ops, commands);
    InstallProblemReportCommands(ops, commands);
}

} // namespace wg
