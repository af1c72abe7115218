#pragma once

namespace wg {

namespace cli {
class CommandSet;
}
class TdmCurrency;
class TdmOps;

// The headless "report" command: any standard report or the flight duty record to PDF, with
// the standard reports dialog's defaults, for reports mailed from scheduled jobs.
void InstallReportCommands(TdmOps& ops, TdmCurrency& currency, cli::CommandSet& commands);

} // namespace wg
