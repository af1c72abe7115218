/*
 * Derives a duty shift's zulu On_Duty and Off_Duty from its local dates, times and zone, and
 * creates new shifts for the current pilot. The constructor hooks CalcOnOffLcl to all five inputs
 * and routes inserts through the module's guard. tblShiftLogInsert fills the new row with the
 * current time, the home zone from the options, a new key and a duty type.
 */
#include "shiftrules.h"

#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "datacore/timecalc.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QScopeGuard>
#include <optional>

namespace wg {

using namespace tbl::SHIFTLOG;

namespace {
// The local moment of a date and a time field; none while either is empty.
std::optional<TDateTime> localMoment(db::Table& shifts, QLatin1StringView date, QLatin1StringView time)
{
    const db::Field* d = shifts.field(date);
    const db::Field* t = shifts.field(time);
    if (d->isNull() || t->isNull())
        return std::nullopt;
    return TDateTime::fromParts(d->asDate(), t->asTime());
}
} // namespace

void CalcOnOffLcl(db::Table& shifts)
{
    // Moving Off_Date runs this again; that run waits for the one that moved it.
    static bool rollingOver = false;
    if (!shifts.isEditing() || rollingOver)
        return;
    const int zone = shifts.field(Zone)->asInteger();
    const std::optional<TDateTime> on = localMoment(shifts, On_Date, On_Time);
    std::optional<TDateTime> off = localMoment(shifts, Off_Date, Off_Time);
    // For example, an on-duty time of 22:00 and an off-duty time of 02:00 on the same day give off
    // before on. Off then becomes 02:00 the next day and Off_Date is written. The nested run
    // caused by that write returns at once, and the zone is applied below to the moved moment.
    if (on && off && *off < *on) {
        off = off->addDays(1);
        rollingOver = true;
        // Clears the flag even when setValue throws, so later edits are not ignored.
        const auto done = qScopeGuard([] { rollingOver = false; });
        shifts.field(Off_Date)->setValue(off->date());
    }
    // A moment that is missing stores null. Otherwise AddZoneHours moves it by the row's Zone.
    shifts.field(On_Duty)->setValue(on ? QVariant(AddZoneHours(zone, *on).toQt()) : QVariant());
    shifts.field(Off_Duty)->setValue(off ? QVariant(AddZoneHours(zone, *off).toQt()) : QVariant());
}

ShiftRules::ShiftRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& shifts = ops.table(QStringLiteral("tblShiftLog"));
    ops.guardInserts(shifts);
    for (QLatin1StringView name : {On_Time, On_Date, Off_Time, Off_Date, Zone})
        shifts.field(name)->onChange = [](db::Field& changed) { CalcOnOffLcl(changed.table()); };
}

void ShiftRules::tblShiftLogInsert()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    if (!pilots.isActive() || pilots.isEmpty())
        throw db::SilentAbort(); // a shift belongs to a pilot
    db::Table& shifts = m_ops.table(QStringLiteral("tblShiftLog"));
    // Read once, so the date and the time come from the same moment, even around midnight.
    const QDateTime now = os::Clock::nowLocal();
    m_ops.guardedInsert(shifts, [&] {
        shifts.field(Pilot_No)->setValue(pilots.field(tbl::PILOTS::Pilot_No)->value());
        // To the minute: the times are shown and typed as hh:mm.
        shifts.field(On_Time)->setValue(QTime(now.time().hour(), now.time().minute()));
        shifts.field(On_Date)->setValue(now.date());
        shifts.field(Zone)->setValue(Options().Zone);
        shifts.field(Entry_No)->setValue(NewRecordKey());
        shifts.field(Type_Of_Duty)->setValue(QStringLiteral("NF"));
    });
}

} // namespace wg
