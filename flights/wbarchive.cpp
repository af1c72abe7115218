/*
 * Clears seven weight and balance fields on each leg dated before a day, walking a filtered leg
 * table inside one transaction. After each leg it reports progress, and the transaction is
 * committed whether the walk ends or is cancelled.
 */
#include "wbarchive.h"

#include "platform/db/connection.h"
#include "platform/db/expression.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

WBArchive::Outcome WBArchive::erase(db::Connection& connection, const QDate& before,
                                    const std::function<bool(int percent)>& progress)
{
    using namespace tbl::FLTLEG;
    db::Table legs(&connection, TableName);
    // The date written as filters read dates.
    legs.setFilter(QStringLiteral("Dep_Date < CTOD(\"%1\")").arg(before.toString(db::qtDateFormat(db::Session::dateFormat()))));
    legs.setFiltered(true);
    legs.open();
    Outcome outcome;
    // With no matching legs the loop never runs, so the percent is never divided by zero.
    const int total = legs.recordCount();
    db::Transaction transaction(connection);
    for (legs.first(); !legs.eof(); legs.next()) {
        legs.edit();
        for (QLatin1StringView name : {CG, CG_Fwd, CG_Aft, TotGW_Max, LdgGW, LdgGW_Max, TotGW})
            legs.field(name)->clear();
        legs.post();
        ++outcome.erased;
        // For example, 3 of 12 legs gives 25. A stop counts as cancelled only when legs remain.
        if (progress && !progress(outcome.erased * 100 / total)) {
            outcome.cancelled = outcome.erased < total;
            break;
        }
    }
    // The commit also runs after a cancel, so the legs already cleared stay cleared.
    transaction.commit();
    return outcome;
}

} // namespace wg
