/*
 * Tests the logged-in user's rights against the session and shows the [2002] message when one is
 * refused.
 */
#include "rightchecks.h"

#include "commonroutines.h"
#include "dmops.h"
#include "schema/tables.h"

#include <QCoreApplication>

namespace wg {

bool HasRight(const TdmOps& ops, int right) { return ops.session().hasRight(right); }

bool CheckRight(const TdmOps& ops, int right)
{
    if (HasRight(ops, right))
        return true;
    ShowError(QCoreApplication::translate("RightChecks", kNoPermission));
    return false;
}

bool CanModifyPilot(const TdmOps& ops)
{
    // Modify Others covers any pilot, the user's own included, without reading the current record.
    if (HasRight(ops, Right::PLModO))
        return true;
    const db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    // When tblPilots is closed there is no current pilot to compare against, so only PLModO can
    // allow the change.
    db::Field* number = pilots.isActive() ? pilots.findField(tbl::PILOTS::Pilot_No) : nullptr;
    const QString own = ops.session().pilotNo();
    // A user without a pilot record of his own has no "self" to modify.
    if (number && !own.isEmpty() && number->asString() == own && HasRight(ops, Right::PLModS))
        return true;
    ShowError(QCoreApplication::translate("RightChecks", kNoPermission));
    return false;
}

} // namespace wg
