/*
 * Hooks the passenger table's events. An insert is silently refused when the flight log is empty,
 * and otherwise runs the flight-log close check. A new passenger gets a fresh key and the current
 * flight's Log_No, and a passenger posted without a name is deleted right after the post.
 */
#include "passengerrules.h"

#include "flightrules.h"
#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

using namespace tbl::PASSENGER;

PassengerRules::PassengerRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& passengers = ops.table(QStringLiteral("tblPassenger"));
    passengers.events.beforeInsert.add(db::EventPhase::Rules, [this](db::Table&) {
        // SilentAbort cancels the insert without showing a message.
        if (m_ops.FltLogIsEmpty())
            throw db::SilentAbort();
        tblFltLogCloseCheck(m_ops);
    }, this);
    passengers.events.afterInsert.add(db::EventPhase::Rules, [this](db::Table& t) {
        t.field(Passenger_No)->setValue(NewRecordKey());
        t.field(Log_No)->setValue(m_ops.table(QStringLiteral("tblFltLog")).field(tbl::FLIGHT::Log_No)->value());
    }, this);
    passengers.events.afterPost.add(db::EventPhase::Rules, [](db::Table& t) {
        // A name made only of blanks counts as no name.
        if (t.field(Name)->isNull() || t.field(Name)->asString().trimmed().isEmpty())
            t.deleteRecord();
    }, this);
}

} // namespace wg
