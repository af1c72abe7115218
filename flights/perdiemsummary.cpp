/*
 * Fills in the current flight's per diem in three steps. A first pass over the legs builds each
 * leg's duty hours and international flag, the domestic and international totals, the overnight
 * sum, the route and the trip date. A second pass writes each leg's hours, and the flight's totals
 * and rates are written last. Leg controls stay disabled throughout and are re-enabled by the
 * scope guard, also on an early return.
 */
#include "perdiemsummary.h"

#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/options.h"
#include "datacore/rightchecks.h"
#include "datacore/timecalc.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QScopeGuard>

namespace wg {

using namespace tbl;

namespace {
// A leg's start and end of duty in zulu: its duty times in its zone, else its block times.
TDateTime dutyMoment(db::Table& leg, QLatin1StringView date, QLatin1StringView time, QLatin1StringView block)
{
    // With no duty time, the block timestamp is used as is, without a zone shift; when both are
    // null the moment is null, and the hours count as zero.
    if (leg.field(time)->isNull()) {
        const db::Field* moment = leg.field(block);
        return moment->isNull() ? TDateTime() : TDateTime::fromQt(moment->asDateTime());
    }
    return AddZoneHours(leg.field(FLTLEG::Zone)->asInteger(),
                        TDateTime::fromParts(leg.field(date)->asDate(), leg.field(time)->asTime()));
}

struct LegHours {
    double hours = 0;
    bool international = false;
};

// Zero when either end is missing; otherwise TenthsBetween of the end and the start.
double between(TDateTime start, TDateTime end) { return start.isNull() || end.isNull() ? 0.0 : TenthsBetween(end, start); }
} // namespace

bool CalcPerDiemSummary(TdmOps& ops)
{
    if (!CheckRight(ops, Right::FLMod))
        return false;
    BusyCursor busy;
    db::Table& flight = ops.table(QStringLiteral("tblFltLog"));
    db::Table& legs = ops.table(QStringLiteral("tblFltLeg"));
    const TOptionsRec& options = Options();

    QList<LegHours> rows;
    double domestic = 0, international = 0, overnight = 0;
    QString route;
    QDate tripDate = os::Clock::nowLocal().date();
    TDateTime start, end;
    bool intl = false;
    legs.disableControls();
    const auto restore = qScopeGuard([&legs] { legs.enableControls(); });
    // This reads the start, end and flag of the leg being closed, so it must run before they are
    // overwritten for the next leg.
    const auto closeLeg = [&] {
        const double hours = between(start, end);
        rows.append({hours, intl});
        (intl ? international : domestic) += hours;
    };
    bool first = true;
    for (legs.first(); !legs.eof(); legs.next()) {
        if (std::exchange(first, false)) {
            tripDate = legs.field(FLTLEG::Dep_Date)->asDate();
            route = legs.field(FLTLEG::From)->asString().trimmed() + QLatin1Char('-') + legs.field(FLTLEG::To)->asString().trimmed();
            start = dutyMoment(legs, FLTLEG::On_Date, FLTLEG::On_Time, FLTLEG::Out_TS);
        } else {
            route += QLatin1Char('-') + legs.field(FLTLEG::To)->asString().trimmed();
            // Each leg closes on the next iteration, and its end becomes the next start. For
            // example, with A from 08:00 to 10:00 and B ending at 14:00, A gets 2 hours and B gets
            // 4, including the ground time.
            closeLeg();
            start = end; // the ground time between legs belongs to the later leg
        }
        intl = legs.field(FLTLEG::PD_Intl_Leg)->asBoolean();
        end = dutyMoment(legs, FLTLEG::Off_Date, FLTLEG::Off_Time, FLTLEG::In_TS);
        // Overnight pay adds the count times the rate for each leg.
        overnight += legs.field(FLTLEG::PD_Overnights)->asInteger() * legs.field(FLTLEG::PD_Ov_Rate)->asFloat();
    }
    // With no legs, rows stays empty and every total is zero.
    if (!first)
        closeLeg();

    qsizetype row = 0;
    // Both passes walk the legs from first, so rows[row] belongs to the same leg.
    for (legs.first(); !legs.eof() && row < rows.size(); legs.next(), ++row) {
        // A failed edit returns false, and the legs posted before it keep their new values.
        if (!EditWithRetry(legs, 2, true))
            return false;
        const LegHours& hours = rows[row];
        legs.field(FLTLEG::PD_Dom_Hrs)->setValue(hours.international ? QVariant() : QVariant(hours.hours));
        legs.field(FLTLEG::PD_Intl_Hrs)->setValue(hours.international ? QVariant(hours.hours) : QVariant());
        // The non-flying hours are the duty hours minus the leg's flight time.
        legs.field(FLTLEG::PD_NonFlt_Hrs)->setValue(hours.hours - legs.field(FLTLEG::Flit_Time)->asFloat());
        legs.post();
    }
    if (!EditWithRetry(flight, 2, true))
        return false;
    flight.field(FLIGHT::Trip_Date)->setValue(tripDate);
    flight.field(FLIGHT::Route)->setValue(route);
    flight.field(FLIGHT::PD_Dom_Hrs)->setValue(domestic);
    flight.field(FLIGHT::PD_Intl_Hrs)->setValue(international);
    flight.field(FLIGHT::PD_Dom_Rate)->setValue(options.PD_HRate_Dom);
    flight.field(FLIGHT::PD_Intl_Rate)->setValue(options.PD_HRate_Intl);
    // The total pay is each kind's hours times its rate.
    flight.field(FLIGHT::PD_Tot_Pay)->setValue(international * options.PD_HRate_Intl + domestic * options.PD_HRate_Dom);
    flight.field(FLIGHT::PD_Tot_Ov)->setValue(overnight);
    flight.field(FLIGHT::PD_Day_Pay)->setValue(options.PD_Day_Rate);
    flight.post();
    return true;
}

} // namespace wg
