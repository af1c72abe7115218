/*
 * Registers the headless "close" and "reopen" commands. Both share run(), which checks the
 * arguments, sets the console's answers and opens the flight group for the length of the call. It
 * then does one of two things: it calls the all-flights operation and prints its count, or it
 * locates the named flight, checks its closed mark against the direction and calls the
 * single-flight operation. The command lambdas capture ops and close by reference, so both must
 * outlive every use of the registered commands.
 */
#include "flightcommands.h"

#include "flightclose.h"
#include "datacore/dmops.h"
#include "platform/cli/commandset.h"
#include "platform/cli/consoledialogs.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace wg {

namespace {
// Uses the "FlightCommands" context, the same context the QT_TRANSLATE_NOOP messages passed as
// doneAll are marked with, so tr(doneAll) finds their translations.
QString tr(const char* text) { return QCoreApplication::translate("FlightCommands", text); }

// Runs one of the two operations on the named flight or, with --all, on every flight.
void run(TdmOps& ops, const cli::Invocation& call, bool closes, const std::function<bool()>& one,
         const std::function<int()>& all, const char* doneAll)
{
    // The closes flag picks the direction. It is true for close and false for reopen, and it is
    // only compared with the flight's Closed field.
    const bool everyFlight = call.arguments.isSet(QStringLiteral("all"));
    const QString number = call.arguments.positional(0);
    // Both sides are equal exactly when the user gave both or neither. "close 1042 --all" gives
    // true == true, and a bare "close" gives false == false; either one is a usage error.
    if (everyFlight == !number.isEmpty())
        throw cli::UsageError(tr("give either a flight number or --all"));
    // The command is its own confirmation; --no declines only the warnings of a long duty or block.
    call.console.setAnswer(true);
    // After the blanket Yes, only the length warnings of FlightClose are answered No, so --no
    // refuses an over-limit flight and leaves every other question at Yes.
    if (call.arguments.isSet(QStringLiteral("no")))
        call.console.answerNoTo(FlightClose::LengthWarnings());
    // The failed open is still paired with a release, because the group counts an open even when
    // one of its tables failed to open.
    if (!ops.OpenFlightGroup(true)) {
        ops.OpenFlightGroup(false);
        throw std::runtime_error(tr("the flight tables cannot be opened").toStdString());
    }
    // From here on every exit, including each throw below, releases the group once.
    const auto release = qScopeGuard([&ops] { ops.OpenFlightGroup(false); });
    if (everyFlight) {
        // The count that all() returns fills %1 of the translated message, for example "Closed 7
        // flights.".
        call.out << tr(doneAll).arg(all()) << '\n';
        return;
    }
    db::Table& flight = ops.table(QStringLiteral("tblFltLog"));
    // The single-flight operation is given no number, so it works on the flight that this locate
    // makes current.
    if (!flight.locate(tbl::FLIGHT::Log_No, number))
        throw std::runtime_error(tr("there is no flight %1").arg(number).toStdString());
    // This refuses a close of a closed flight and a reopen of an open one before any posting
    // starts.
    if (flight.field(tbl::FLIGHT::Closed)->asBoolean() == closes)
        throw std::runtime_error((closes ? tr("flight %1 is closed already") : tr("flight %1 is open")).arg(number).toStdString());
    // A false result means the operation refused or failed and has already told the user why. The
    // guard still releases the group as the silent abort unwinds.
    if (!one())
        throw db::SilentAbort(); // the reason is told
}

// The same two options serve both commands. --no only matters for close, because reopen raises no
// length warnings here.
const QList<cli::Option> kOptions{
    {QStringLiteral("all"), {}, QStringLiteral("every flight instead of one")},
    {QStringLiteral("no"), {}, QStringLiteral("answer No to the warnings of a duty or block time over the limits")},
};
} // namespace

void InstallFlightCommands(TdmOps& ops, FlightClose& close, cli::CommandSet& commands)
{
    // Takes zero or one positional argument; run() then requires exactly one of the number and
    // --all.
    commands.add(cli::Command{
        QStringLiteral("close"), QStringLiteral("[FLIGHT_NO]"), tr("close a flight: post it to the pilot and aircraft logs"),
        tr("Closes the flight, or with --all every open flight, as the flight log window does: the duty, logbook, "
           "airframe-log, per diem and squawk postings and the flight's closed mark, all in one transaction. A flight "
           "whose duty or block time is over the options' limits is closed unless --no is given (then it is "
           "refused with the warning); close --all asks about no lengths."),
        kOptions, 0, 1, cli::Command::Data::Opened, [&ops, &close](const cli::Invocation& call) {
            run(ops, call, true, [&close] { return close.CloseFlight(); }, [&close] { return close.CloseAllFlights(); },
                QT_TRANSLATE_NOOP("FlightCommands", "Closed %1 flights."));
        }});
    // This is the same path as close with the direction reversed. The flight must be stored
    // closed, and the reopen operations void its postings.
    commands.add(cli::Command{
        QStringLiteral("reopen"), QStringLiteral("[FLIGHT_NO]"), tr("reopen a closed flight: void its postings"),
        tr("Opens the closed flight, or with --all every closed flight, voiding its duty, logbook, airframe-log and "
           "per diem postings (the squawks stay) in one transaction. Typing the "
           "command is its confirmation."),
        kOptions, 0, 1, cli::Command::Data::Opened, [&ops, &close](const cli::Invocation& call) {
            run(ops, call, false, [&close] { return close.ReopenFlight(); }, [&close] { return close.ReopenAllFlights(); },
                QT_TRANSLATE_NOOP("FlightCommands", "Opened %1 flights."));
        }});
}

} // namespace wg
