/*
 * Clocks the module's current pilot in and out of duty shifts. Both clockIn and clockOut start
 * with onLastShift. It checks the right to modify pilots and that a pilot exists, then moves the
 * shift table to its last row. The decisions read that row's On_Duty and Off_Duty. Clock-in goes
 * through ShiftRules' insert; clock-out edits the last row in place.
 */
#include "shiftclock.h"

#include "shiftrules.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

namespace wg {

using namespace tbl::SHIFTLOG;

ShiftClock::ShiftClock(TdmOps& ops, ShiftRules& rules)
    : m_ops(ops)
    , m_rules(rules)
{
}

bool ShiftClock::onLastShift()
{
    if (!CanModifyPilot(m_ops))
        return false;
    if (m_ops.PilotsIsEmpty()) {
        dialogs().message(MessageTone::Information, tr("Please add a pilot record first."));
        return false;
    }
    db::Table& shifts = m_ops.table(QStringLiteral("tblShiftLog"));
    shifts.checkBrowseMode();
    // Both callers treat the last row as the pilot's most recent shift.
    shifts.last();
    return true;
}

bool ShiftClock::clockIn()
{
    if (!onLastShift())
        return false;
    const db::Table& shifts = m_ops.table(QStringLiteral("tblShiftLog"));
    // An open shift is one with On_Duty set and Off_Duty empty. An empty table, or a last row with
    // no On_Duty, lets the clock-in go ahead.
    if (!shifts.isEmpty() && !shifts.findField(On_Duty)->isNull() && shifts.findField(Off_Duty)->isNull()) {
        dialogs().message(MessageTone::Warning, tr("You haven't clocked-out for your previous shift!"));
        return false;
    }
    m_rules.tblShiftLogInsert();
    return true;
}

bool ShiftClock::clockOut()
{
    if (!onLastShift())
        return false;
    db::Table& shifts = m_ops.table(QStringLiteral("tblShiftLog"));
    // Here an empty table or a row never clocked in refuses. The next check refuses a row already
    // closed, so only an open shift gets its off time.
    if (shifts.isEmpty() || shifts.field(On_Duty)->isNull()) {
        dialogs().message(MessageTone::Information, tr("You have to clock-in first!"));
        return false;
    }
    if (!shifts.field(Off_Duty)->isNull()) {
        dialogs().message(MessageTone::Information, tr("You are already clocked-out for your most recent shift!"));
        return false;
    }
    // If the row cannot be put in edit, nothing is written and false is returned.
    if (!EditWithRetry(shifts, 2, true))
        return false;
    const QDateTime now = os::Clock::nowLocal();
    // To the minute, as the times are shown; the zulu rule carries an earlier time to the next day.
    shifts.field(Off_Time)->setValue(QTime(now.time().hour(), now.time().minute()));
    // Setting Off_Time and Off_Date fires CalcOnOffLcl, which fills Off_Duty from them.
    shifts.field(Off_Date)->setValue(now.date());
    return true;
}

} // namespace wg
