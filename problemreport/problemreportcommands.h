#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
class TdmOps;

// The main window's "File a Problem Report...".
void InstallProblemReportCommands(TdmOps& ops, ui::CommandRegistry& commands);

} // namespace wg
