#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
class TdmOps;

// The main window's "Custom Reports..." command: the report explorer, one at a time.
void InstallCustomReportCommands(TdmOps& ops, ui::CommandRegistry& commands);

} // namespace wg
