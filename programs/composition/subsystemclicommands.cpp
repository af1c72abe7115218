/*
 * Adds every subsystem's headless commands to one command set. The flight commands take the
 * flights' close rules, and the currency and report commands share the currency rules.
 */
#include "subsystemclicommands.h"

#include "subsystemrules.h"
#include "currency/currencycommands.h"
#include "flights/flightcommands.h"
#include "reports/reportcommands.h"
#include "shell/datacommands.h"

namespace wg {

void InstallCliCommands(TdmOps& ops, const SubsystemRules& rules, cli::CommandSet& commands)
{
    InstallDataCommands(ops, commands);
    // These dereferences need InstallRules to have filled the pointers first.
    InstallFlightCommands(ops, *rules.flights.close, commands);
    InstallCurrencyCommands(ops, *rules.currency, commands);
    InstallReportCommands(ops, *rules.currency, commands);
}

} // namespace wg
