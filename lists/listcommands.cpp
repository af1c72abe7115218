/*
 * Registers the Lists menu handlers on the command registry. One handler opens the airports
 * window, and each of the eight item-list commands opens the item-list dialog for its own list
 * kind. Every handler builds its window under a busy cursor whose scope ends before exec, so the
 * cursor covers only construction and not the time the user spends in the window.
 */
#include "listcommands.h"

#include "dlgitems.h"
#include "frmairports.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/commandregistry.h"

#include <memory>

namespace wg {

void InstallListCommands(TdmOps& ops, AirportRules& airports, ui::CommandRegistry& commands)
{
    commands.setHandler(QStringLiteral("lmAirports"), [&ops, &airports, &commands] {
        std::unique_ptr<TfrmAirports> window;
        {
            BusyCursor busy;
            window = std::make_unique<TfrmAirports>(ops, airports, commands.commandWindow());
        }
        window->exec();
    });
    const std::pair<const char*, ItemKind> itemLists[] = {
        {"lmTypes", ItemKind::Types},   {"lmCategories", ItemKind::Categories}, {"lmClasses", ItemKind::Classes},
        {"lmActions", ItemKind::Actions}, {"lmDelay", ItemKind::Delays},         {"lmGAMA", ItemKind::Gama},
        {"lmCustomers", ItemKind::Customers}, {"lmPayTypes", ItemKind::PayTypes}};
    // The init-capture copies each kind into its handler, so every handler keeps its own kind
    // after the loop moves on. ops and commands are captured by reference and must outlive the
    // registered handlers.
    for (const auto& [name, kind] : itemLists)
        commands.setHandler(QString::fromLatin1(name), [&ops, &commands, kind = kind] {
            std::unique_ptr<TdlgItems> dialog;
            {
                BusyCursor busy;
                dialog = std::make_unique<TdlgItems>(ops, kind, false, true, QString(), commands.commandWindow());
            }
            dialog->exec();
        });
}

} // namespace wg
