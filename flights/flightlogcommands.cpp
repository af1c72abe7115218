/*
 * Binds the main window's flight commands to handlers. The flight log window is created once and
 * kept in a shared QPointer. Later commands show the same window again until it is destroyed, and
 * after that the next show builds a new one. The fuel, weight-and-balance, log form and routes
 * commands each build a modal dialog on the spot and run it. Every handler checks the user's
 * rights first, except those of the log form and routes.
 */
#include "flightlogcommands.h"

#include "dlglogform.h"
#include "dlgroutes.h"
#include "flightssubsystem.h"
#include "flightwindowrules.h"
#include "frmflightlog.h"
#include "frmfuelupd.h"
#include "frmwbclear.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/ui/besidewindow.h"
#include "platform/ui/commandregistry.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace wg {

void InstallFlightLogCommands(TdmOps& ops, const FlightWindowRules& rules, WindowModules<FlightWindowRules> modules,
                              ui::CommandRegistry& commands)
{
    // The QPointer resets to null when the window is destroyed, so the check below rebuilds it,
    // and the shared pointer lets every handler see the same window.
    auto shown = std::make_shared<QPointer<TfrmFlightLog>>();
    const auto show = [modules = std::move(modules), &commands, shown] {
        if (!*shown) {
            // The busy cursor covers only the window's construction; it is not shown while the
            // window is displayed.
            BusyCursor busy;
            *shown = MakeWindowBeside<TfrmFlightLog>(modules, commands.commandWindow());
        }
        ui::ShowBeside(*shown);
        return shown->data();
    };
    commands.setHandler(QStringLiteral("lmFlitLog"), [&ops, show] {
        if (CheckRight(ops, Right::FLOpn))
            show();
    });
    commands.setHandler(QStringLiteral("amLaunch"), [&ops, show] {
        // A launch needs both the right to open the flight log and the right to insert flights.
        // The first failing check returns early.
        if (!CheckRight(ops, Right::FLOpn) || !CheckRight(ops, Right::FLIns))
            return;
        // The launch starts once the window shows.
        QPointer<TfrmFlightLog> window = show();
        // The window is the timer's context object, so the call is dropped if the window is
        // destroyed before the zero-delay timer fires. The QPointer is captured as well, so the
        // lambda itself holds no dangling pointer.
        QTimer::singleShot(0, window, [window] { guarded([window] { window->NewFltLog(); }); });
    });
    commands.setHandler(QStringLiteral("amFuelUpd"), [&ops, &commands] {
        if (!CheckRight(ops, Right::FLOpn) || !CheckRight(ops, Right::FLMod))
            return;
        // The dialog is built inside its own scope so the busy cursor ends before exec() blocks.
        std::unique_ptr<TfrmFuelUpd> window;
        {
            BusyCursor busy;
            window = std::make_unique<TfrmFuelUpd>(ops, commands.commandWindow());
        }
        window->exec();
    });
    commands.setHandler(QStringLiteral("amWBClear"), [&ops, &commands] {
        if (!CheckRight(ops, Right::FLOpn) || !CheckRight(ops, Right::FLMod))
            return;
        TfrmWBClear(ops, commands.commandWindow()).exec();
    });
    commands.setHandler(QStringLiteral("cmLogForm"), [&ops, &commands] { TdlgLogForm(ops, commands.commandWindow()).exec(); });
    // Copying rules copies only its references, so the routes dialog still works on the same
    // RouteRules object.
    commands.setHandler(QStringLiteral("lmRoutes"), [&ops, rules, &commands] {
        std::unique_ptr<TdlgRoutes> dialog;
        {
            BusyCursor busy;
            dialog = std::make_unique<TdlgRoutes>(ops, *rules.flights.routes, commands.commandWindow());
        }
        dialog->exec();
    });
}

} // namespace wg
