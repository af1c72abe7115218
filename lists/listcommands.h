#pragma once

namespace wg {

namespace ui {
class CommandRegistry;
}
class AirportRules;
class TdmOps;

// The Lists menu: the airports window and the item lists.
void InstallListCommands(TdmOps& ops, AirportRules& airports, ui::CommandRegistry& commands);

} // namespace wg
