/*
 * Keeps a squawk's MEL deadline in step with its category, interval, unit and the noted date or
 * hours, and fills in a new squawk from the current aircraft. The constructor hooks field change
 * handlers on tblSquawk, guards its inserts and adds a calculated Squawk_No field, rebuilt from
 * flight and sequence numbers on each calc-fields event. tblSquawkInsert needs an open, non-empty
 * aircraft table and seeds the new record inside guardedInsert.
 */
#include "squawkrules.h"

#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/recordkey.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

namespace wg {

// The flight squawks carry the same MEL fields under the same names.
using namespace tbl::SQUAWK;

void MELCategoryChange(db::Field& category)
{
    db::Table& t = category.table();
    const QString value = category.asString();
    // "-" clears the interval. B sets 3 and C sets 10, both in days. Any other category leaves
    // interval and unit unchanged.
    if (value == QLatin1String("-")) {
        t.field(MEL_Interval)->clear();
    } else if (value == QLatin1String("B") || value == QLatin1String("C")) {
        t.field(MEL_Interval)->setValue(value == QLatin1String("B") ? 3 : 10);
        t.field(MEL_DH)->setValue(QStringLiteral("D"));
    }
}

void CalcMELDeadline(db::Field& changed)
{
    db::Table& t = changed.table();
    const db::Field* interval = t.field(MEL_Interval);
    // Without an interval there is no deadline, so both due values are cleared.
    if (interval->isNull()) {
        t.field(MEL_Due_Date)->clear();
        t.field(MEL_Due_Hrs)->clear();
        return;
    }
    const QString unit = t.field(MEL_DH)->asString();
    if (unit == QLatin1String("D")) {
        const QDate noted = t.field(Date_Noted)->asDate();
        // The deadline is the noted date plus interval plus one day: noted on day 1 with interval
        // 3 gives day 5. An invalid noted date clears the due date.
        t.field(MEL_Due_Date)->setValue(noted.isValid() ? QVariant(noted.addDays(interval->asInteger() + 1)) : QVariant());
        t.field(MEL_Due_Hrs)->clear();
    } else if (unit == QLatin1String("H")) {
        t.field(MEL_Due_Date)->clear();
        // Hours noted 1200.5 with interval 10 gives 1210.5. A unit other than D or H leaves both
        // due values as they were.
        t.field(MEL_Due_Hrs)->setValue(t.field(Hours_Noted)->asFloat() + interval->asInteger());
    }
}

void BindMELHandlers(db::Table& squawks)
{
    squawks.field(MEL_Category)->onChange = [](db::Field& f) { MELCategoryChange(f); };
    // Any of the four inputs recomputes the deadline; MEL_Category itself is bound only to
    // MELCategoryChange.
    for (QLatin1StringView name : {Date_Noted, Hours_Noted, MEL_Interval, MEL_DH})
        squawks.field(name)->onChange = [](db::Field& f) { CalcMELDeadline(f); };
}

SquawkRules::SquawkRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& squawks = ops.table(QStringLiteral("tblSquawk"));
    ops.guardInserts(squawks);
    BindMELHandlers(squawks);
    squawks.addCalculatedField(QStringLiteral("Squawk_No"), db::FieldType::Character, 20);
    squawks.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        t.field(QStringLiteral("Squawk_No"))->setValue(SquawkNumber(t.field(Flight_No)->asString(), t.field(Seq_No)->asString()));
    }, this);
}

void SquawkRules::tblSquawkInsert()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // With no current aircraft the insert is abandoned through SilentAbort, and no record is
    // created.
    if (!aircraft.isActive() || aircraft.isEmpty())
        throw db::SilentAbort(); // a squawk belongs to an aircraft
    db::Table& squawks = m_ops.table(QStringLiteral("tblSquawk"));
    m_ops.guardedInsert(squawks, [&] {
        squawks.field(SqkNo)->setValue(NewRecordKey());
        squawks.field(Acft_No)->setValue(aircraft.field(tbl::AIRCRAFT::Acft_No)->value());
        // The noted hours start at the aircraft's airframe hours, and the noted date at today.
        squawks.field(Hours_Noted)->setValue(aircraft.field(tbl::AIRCRAFT::AF_Hrs)->value());
        squawks.field(Date_Noted)->setValue(os::Clock::nowLocal().date());
        squawks.field(MEL_Category)->setValue(QStringLiteral("-"));
        squawks.field(MEL_DH)->setValue(QStringLiteral("D"));
    });
}

} // namespace wg
