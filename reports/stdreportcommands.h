#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
class TdmCurrency;
class TdmOps;

// The main window's "Standard Reports..." command.
void InstallStandardReportCommands(TdmOps& ops, TdmCurrency& currency, ui::CommandRegistry& commands);

} // namespace wg
