/*
 * Keeps a check ride's Check_Due in step with its check date and validity interval, and creates
 * new check rides for the pilot currently shown. The constructor makes Check_Due read-only and
 * hooks Check_Date, Valid_Count and Valid_DM, so that a change to any of them recomputes the due
 * date. New records are filled inside guardedInsert.
 */
#include "chkriderules.h"

#include "duefield.h"
#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "datacore/timecalc.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

namespace wg {

using namespace tbl::CHKRIDES;

void CalcChkRideDue(db::Table& chkRides)
{
    // Only a record in edit or insert is recomputed. While browsing, the stored Check_Due is left
    // untouched.
    if (!chkRides.isEditing())
        return;
    SetDueField(*chkRides.field(Check_Due), ValidUntil(chkRides.field(Valid_DM)->asString(),
                                                       chkRides.field(Valid_Count)->asInteger(),
                                                       chkRides.field(Check_Date)->asDate()));
}

ChkRideRules::ChkRideRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& chkRides = ops.table(QStringLiteral("tblChkRides"));
    ops.guardInserts(chkRides);
    chkRides.field(Check_Due)->setReadOnly(true);
    for (QLatin1StringView name : {Check_Date, Valid_Count, Valid_DM})
        chkRides.field(name)->onChange = [](db::Field& changed) { CalcChkRideDue(changed.table()); };
}

void ChkRideRules::tblChkRidesInsert()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    if (!pilots.isActive() || pilots.isEmpty())
        throw db::SilentAbort(); // a check belongs to a pilot
    db::Table& chkRides = m_ops.table(QStringLiteral("tblChkRides"));
    m_ops.guardedInsert(chkRides, [&] {
        // These defaults give a check done today and valid for 12 months, and each field write
        // recomputes Check_Due through the hooks above. Each ride gets a fresh key and is tied
        // through Pilot_No to the pilot that is current in tblPilots.
        chkRides.field(Check_Date)->setValue(os::Clock::nowLocal().date());
        chkRides.field(Valid_DM)->setValue(QStringLiteral("M"));
        chkRides.field(Valid_Count)->setValue(12);
        chkRides.field(ChkRide_No)->setValue(NewRecordKey());
        chkRides.field(Pilot_No)->setValue(pilots.field(tbl::PILOTS::Pilot_No)->value());
    });
}

} // namespace wg
