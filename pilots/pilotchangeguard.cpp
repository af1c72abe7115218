#include "pilotchangeguard.h"

#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/db/table.h"

namespace wg {

PilotChangeGuard::PilotChangeGuard(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    const auto check = [this](bool (*allowed)(const TdmOps&)) {
        return [this, allowed](db::Table&) {
            if (!standsAside() && !allowed(m_ops))
                throw db::SilentAbort(); // the check has told the user
        };
    };
    const auto canModify = check([](const TdmOps& ops) { return CanModifyPilot(ops); });
    db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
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

PilotChangeGuard::Suspension::Suspension(PilotChangeGuard& guard)
    : m_guard(guard)
{
    ++m_guard.m_suspensions;
}

PilotChangeGuard::Suspension::~Suspension() { --m_guard.m_suspensions; }

} // namespace wg
