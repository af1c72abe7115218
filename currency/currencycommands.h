#pragma once

namespace wg {

namespace cli {
class CommandSet;
}
class TdmCurrency;
class TdmOps;

// The headless commands of the currency engine: the currency figures and the checks due as CSV.
void InstallCurrencyCommands(TdmOps& ops, TdmCurrency& currency, cli::CommandSet& commands);

} // namespace wg
