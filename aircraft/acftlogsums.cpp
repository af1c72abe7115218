/*
 * Adds up an aircraft's log entries: SumAcftLog opens its own filtered log table on the given
 * connection and walks every record. RecalcAcftTotals locks the current aircraft, writes the five
 * hour and cycle sums into it and posts it. A working notice shows for the duration of the sums.
 */
#include "acftlogsums.h"

#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "platform/db/expression.h"
#include "platform/db/session.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QScopeGuard>

namespace wg {

namespace {
const QLatin1StringView kHours[] = {tbl::ACFTLOG::AF_Hrs, tbl::ACFTLOG::E1_Hrs, tbl::ACFTLOG::E2_Hrs, tbl::ACFTLOG::E3_Hrs,
                                    tbl::ACFTLOG::E4_Hrs};
const QLatin1StringView kCycles[] = {tbl::ACFTLOG::AF_Ldgs, tbl::ACFTLOG::E1_Cycles, tbl::ACFTLOG::E2_Cycles,
                                     tbl::ACFTLOG::E3_Cycles, tbl::ACFTLOG::E4_Cycles};
// The aircraft's fields of the same totals.
const QLatin1StringView kAircraftHours[] = {tbl::AIRCRAFT::AF_Hrs, tbl::AIRCRAFT::E1_Hrs, tbl::AIRCRAFT::E2_Hrs,
                                            tbl::AIRCRAFT::E3_Hrs, tbl::AIRCRAFT::E4_Hrs};
const QLatin1StringView kAircraftCycles[] = {tbl::AIRCRAFT::AF_Ldgs, tbl::AIRCRAFT::E1_Cycles, tbl::AIRCRAFT::E2_Cycles,
                                             tbl::AIRCRAFT::E3_Cycles, tbl::AIRCRAFT::E4_Cycles};
} // namespace

AcftLogSums SumAcftLog(db::Connection& connection, const QString& acftNo, const QDate& through)
{
    using namespace tbl::ACFTLOG;
    db::Table log(&connection, TableName);
    // The aircraft number is trimmed before it goes into the filter.
    QString filter = db::filterEquals(Acft_No, acftNo.trimmed());
    // The date written as filters read dates.
    if (through.isValid())
        filter += QStringLiteral(" and Date <= '%1'").arg(through.toString(db::Session::displayDateFormat()));
    log.setFilter(filter);
    log.setFiltered(true);
    log.open();
    AcftLogSums sums;
    // Tenths are added as whole numbers, so that a long log keeps its exact total.
    std::array<qint64, 5> tenths{};
    for (log.first(); !log.eof(); log.next())
        for (std::size_t i = 0; i < 5; ++i) {
            tenths[i] += qRound64(log.field(kHours[i])->asFloat() * 10);
            sums.cycles[i] += log.field(kCycles[i])->asInteger();
        }
    for (std::size_t i = 0; i < 5; ++i)
        sums.hours[i] = tenths[i] / 10.0;
    return sums;
}

bool RecalcAcftTotals(TdmOps& ops)
{
    db::Table& aircraft = ops.table(QStringLiteral("tblAircraft"));
    // An empty aircraft table, or an edit that cannot lock the record, returns false with nothing
    // written.
    if (aircraft.isEmpty() || !EditWithRetry(aircraft, 2, true))
        return false;
    BusyCursor busy;
    dialogs().showWorking(QObject::tr("Calculating AF/Engine Log Totals"), QObject::tr("Working..."), false,
                          Dialogs::Animation::None, false);
    // The guard hides the notice on every exit, including a rethrown exception.
    const auto hide = qScopeGuard([] { dialogs().hideWorking(); });
    try {
        // No through date is passed, so the whole log is summed.
        const AcftLogSums sums = SumAcftLog(*ops.adcOps(), aircraft.field(tbl::AIRCRAFT::Acft_No)->asString());
        for (std::size_t i = 0; i < 5; ++i) {
            aircraft.field(kAircraftHours[i])->setValue(sums.hours[i]);
            aircraft.field(kAircraftCycles[i])->setValue(sums.cycles[i]);
        }
    } catch (...) {
        // Whatever was summed is posted: the aircraft must not stay locked.
        aircraft.post();
        // The exception still reaches the caller after the post.
        throw;
    }
    aircraft.post();
    return true;
}

} // namespace wg
