/*
 * Lets per diem entries be added only through tblPDLogInsert, which needs a current pilot and
 * fills in the new entry's key and pilot number.
 */
#include "perdiemlogrules.h"

#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

PerDiemLogRules::PerDiemLogRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    // Registers tblPDLog with the insert guard that guardedInsert below goes through.
    ops.guardInserts(ops.table(QStringLiteral("tblPDLog")));
}

void PerDiemLogRules::tblPDLogInsert()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    if (!pilots.isActive() || pilots.isEmpty())
        throw db::SilentAbort(); // an entry belongs to a pilot
    db::Table& entries = m_ops.table(QStringLiteral("tblPDLog"));
    m_ops.guardedInsert(entries, [&] {
        entries.field(tbl::PDLOG::Entry_No)->setValue(NewRecordKey());
        entries.field(tbl::PDLOG::Pilot_No)->setValue(pilots.field(tbl::PILOTS::Pilot_No)->value());
    });
}

} // namespace wg
