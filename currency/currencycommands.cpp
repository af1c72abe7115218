/*
 * Registers two headless commands, currency and checks-due. Each handler holds the operations
 * module and the currency engine by reference, so both must outlive the command set's use. Each
 * handler has the engine compile into a session table, then writes that table as CSV to the
 * invocation's output through ExportTable, passing the table's number field. The currency command
 * first checks its arguments and turns them into the engine's zone, mode, logbook flag and moment.
 * Any argument it rejects raises a UsageError before anything is compiled.
 */
#include "currencycommands.h"

#include "dmcurrency.h"
#include "datacore/dmops.h"
#include "dbstructure/tableexport.h"
#include "platform/cli/commandset.h"

#include <QCoreApplication>

namespace wg {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("CurrencyCommands", text); }

void currency(TdmOps& ops, TdmCurrency& engine, const cli::Invocation& call)
{
    // The text must match the format exactly. A value without minutes, or with seconds, gives an
    // invalid QDateTime and a usage error.
    const QDateTime asOf = QDateTime::fromString(call.arguments.value(QStringLiteral("as-of")), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!asOf.isValid())
        throw cli::UsageError(tr("--as-of needs a moment as YYYY-MM-DD HH:MM"));
    bool zoneOk = false;
    const int zone = call.arguments.value(QStringLiteral("zone")).toInt(&zoneOk);
    // A value that is not a whole number fails toInt, so 5.5 or a word is rejected like 24.
    if (!zoneOk || zone < -23 || zone > 23)
        throw cli::UsageError(tr("--zone needs whole hours from -23 to 23"));
    // An omitted --mode means 0, full. Any text other than 0 or 1 is rejected below.
    const QString mode = call.arguments.isSet(QStringLiteral("mode")) ? call.arguments.value(QStringLiteral("mode"))
                                                                       : QStringLiteral("0");
    if (mode != QLatin1String("0") && mode != QLatin1String("1"))
        throw cli::UsageError(tr("--mode is 0 (full) or 1 (abbreviated)"));
    // The parsed moment carries no zone. It is passed as UTC with the same date and time, and the
    // engine converts with the zone itself.
    engine.CompileCurrency(zone, mode == QLatin1String("1") ? TdmCurrency::Mode::Abbreviated : TdmCurrency::Mode::Full,
                           call.arguments.isSet(QStringLiteral("skip-logbook")),
                           QDateTime(asOf.date(), asOf.time(), Qt::UTC));
    // Exported from the session connection even when CompileCurrency skips the compile because
    // nothing changed, so the table from the last compile is printed.
    ExportTable(ops.adcSession(), QStringLiteral("CURRENCY"), call.out, QStringLiteral("CUR_NO"));
}
} // namespace

void InstallCurrencyCommands(TdmOps& ops, TdmCurrency& engine, cli::CommandSet& commands)
{
    commands.add(cli::Command{
        QStringLiteral("currency"), QString(), tr("the currency and limitation figures of every active pilot, as CSV"),
        tr("Compiles the figures of every active pilot as of a moment local to a zone (zulu = local + zone hours) and "
           "prints them, a row per pilot and rating line in Cur_No order. Block hours count in the 24 hours before "
           "the moment and in the 7, 30, 90 and 365 days, month, quarter, last quarter and year to the end of its day. "
           "The months-based periods (approaches: six calendar months; landings when counted in months) start on the "
           "first day of their first month. Mode 1 leaves out the rest periods and the 24-hour limit moments."),
        {{QStringLiteral("as-of"), QStringLiteral("\"YYYY-MM-DD HH:MM\""), tr("the moment, local to the zone")},
         {QStringLiteral("zone"), QStringLiteral("N"), tr("the zone in whole hours")},
         {QStringLiteral("mode"), QStringLiteral("0|1"), tr("0 full (the default), 1 abbreviated")},
         {QStringLiteral("skip-logbook"), {}, tr("no logbook figures (block hours, landings, approaches stay 0)")}},
        0, 0, cli::Command::Data::Opened, [&ops, &engine](const cli::Invocation& call) { currency(ops, engine, call); }});
    // Takes no arguments. CompileChecksDue compiles afresh on each call, unlike currency, which
    // the engine may skip.
    commands.add(cli::Command{
        QStringLiteral("checks-due"), QString(), tr("every dated check of every active pilot, as CSV"),
        tr("Lists the medical expiries, the 135.293 checks of the type ratings and the other check rides that have a "
           "due date, a row per check."),
        {}, 0, 0, cli::Command::Data::Opened, [&ops, &engine](const cli::Invocation& call) {
            engine.CompileChecksDue();
            ExportTable(ops.adcSession(), QStringLiteral("CHECKSDUE"), call.out, QStringLiteral("CHK_NO"));
        }});
}

} // namespace wg
