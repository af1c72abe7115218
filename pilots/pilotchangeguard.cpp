/*
 * Hooks the before-events of the pilot table and its detail tables so that a change without the
 * needed right throws SilentAbort and is dropped. The pilot table's insert, cancel and post events
 * track the number of a pilot just added. Scrolling to another pilot forgets that number, and
 * until then that pilot's edits and details skip CanModifyPilot. Suspensions nest as a count, and
 * while any is alive, or the module is closing, every check passes.
 */
#include "pilotchangeguard.h"

#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"
#include "schema/tables.h"

namespace wg {

PilotChangeGuard::PilotChangeGuard(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    // Turns a right test into a before-event handler that aborts only when the test fails and the
    // guard is not standing aside.
    const auto check = [this](bool (*allowed)(const TdmOps&)) {
        return [this, allowed](db::Table&) {
            if (!standsAside() && !allowed(m_ops))
                throw db::SilentAbort(); // the check has told the user
        };
    };
    const auto canModify = [this](db::Table&) {
        if (!standsAside() && !isNewPilot() && !CanModifyPilot(m_ops))
            throw db::SilentAbort();
    };
    db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    pilots.events.afterInsert.add(db::EventPhase::Rules, [this](db::Table&) { m_inserting = true; }, this);
    pilots.events.afterCancel.add(db::EventPhase::Rules, [this](db::Table&) { m_inserting = false; }, this);
    // Only a post that ends an insert records the number; std::exchange also clears the flag, so
    // the post of a later edit does not.
    pilots.events.afterPost.add(db::EventPhase::Rules, [this](db::Table& t) {
        if (std::exchange(m_inserting, false))
            m_newPilotNo = t.field(tbl::PILOTS::Pilot_No)->asString();
    }, this);
    pilots.events.afterScroll.add(db::EventPhase::Rules, [this](db::Table& t) {
        // Keeps the number while the table stays on that same pilot and drops it on any other one;
        // an empty table keeps it.
        if (!t.isEmpty() && t.field(tbl::PILOTS::Pilot_No)->asString() != m_newPilotNo)
            m_newPilotNo.clear();
    }, this);
    pilots.events.beforeInsert.add(db::EventPhase::Rules,
                                   check([](const TdmOps& ops) { return CheckRight(ops, Right::PLIns); }), this);
    pilots.events.beforeDelete.add(db::EventPhase::Rules,
                                   check([](const TdmOps& ops) { return CheckRight(ops, Right::PLDel); }), this);
    pilots.events.beforeEdit.add(db::EventPhase::Rules, canModify, this);
    for (const char* detail : {"tblRatings", "tblChkRides", "tblPilotLog", "tblShiftLog", "tblPDLog"}) {
        db::Table& t = ops.table(QString::fromLatin1(detail));
        t.events.beforeInsert.add(db::EventPhase::Rules, canModify, this);
        t.events.beforeEdit.add(db::EventPhase::Rules, canModify, this);
        t.events.beforeDelete.add(db::EventPhase::Rules, canModify, this);
    }
}

bool PilotChangeGuard::standsAside() const { return m_suspensions > 0 || m_ops.Closing; }

bool PilotChangeGuard::isNewPilot() const
{
    const db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    const db::Field* number = pilots.isActive() && !pilots.isEmpty() ? pilots.findField(tbl::PILOTS::Pilot_No) : nullptr;
    return number && !m_newPilotNo.isEmpty() && number->asString() == m_newPilotNo;
}

PilotChangeGuard::Suspension::Suspension(PilotChangeGuard& guard)
    : m_guard(guard)
{
    ++m_guard.m_suspensions;
}

PilotChangeGuard::Suspension::~Suspension() { --m_guard.m_suspensions; }

} // namespace wg
