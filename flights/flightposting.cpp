/*
 * Keeps a flight's writes to one workstation at a time. HoldFlight takes a transaction lock named
 * after the trimmed flight number. StoredFlightClosed reads the Closed column straight from the
 * database rather than from any open table. RequireOpenStoredFlight chains the two: it takes the
 * hold, then decides from the stored row, so it must run inside the write's transaction for the
 * hold to cover the write.
 */
#include "flightposting.h"

#include "datacore/lockretry.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "schema/tables.h"

#include <QCoreApplication>

namespace wg {

using namespace tbl;

void HoldFlight(db::Connection& connection, const QString& flightNo)
{
    // Trimming makes " 1042" and "1042" take the same lock; the final argument is the number of
    // attempts.
    if (!LockForTransactionWithRetry(connection, QStringLiteral("flight:") + flightNo.trimmed(), 2))
        throw db::RuleError(QCoreApplication::translate("LockRetry", "Record is locked by another user. Try again later."));
}

std::optional<bool> StoredFlightClosed(db::Connection& connection, const QString& flightNo)
{
    QSqlQuery& q = connection.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                      .arg(db::Dialect::column(FLIGHT::Closed), db::Dialect::quoteIdent(FLIGHT::TableName),
                                           db::Dialect::column(FLIGHT::Log_No),
                                           connection.dialect().typedParam(db::ValueKind::Text)),
                                  {flightNo.trimmed()});
    // The result stays empty when the query returns no row, which tells "no such flight" apart
    // from "stored open".
    std::optional<bool> closed;
    if (q.next())
        closed = q.value(0).toBool();
    // finish() releases the query's result set, because the connection keeps the query for later
    // runs.
    q.finish();
    return closed;
}

void RequireOpenStoredFlight(db::Connection& connection, const QString& flightNo, bool deleting)
{
    HoldFlight(connection, flightNo);
    const std::optional<bool> closed = StoredFlightClosed(connection, flightNo);
    // A stored flight that is closed is refused; a missing flight falls through to the next test.
    if (closed.value_or(false))
        throw db::RuleError(QCoreApplication::translate("FlightRules", "Altering of closed Flight Logs is not permitted."));
    // The cases run as follows. Stored open passes. Stored closed was refused above. Missing and
    // deleting passes, so details of an erased flight can still go. Missing and writing is refused
    // with the renamed-or-erased message.
    if (!closed && !deleting)
        throw db::RuleError(QCoreApplication::translate(
            "FlightRules", "Flight # %1 was changed or erased by another user. Refresh and try again.")
                                .arg(flightNo.trimmed()));
}

} // namespace wg
