/*
 * Keeps an aircraft's totals and its items' component times in step with the flight log. Each log
 * change becomes a delta held in m_delta and shared by the event handlers. Before an edit, the
 * entry's stored figures are subtracted; before a post, the new ones are added; before a delete,
 * they are only subtracted. ApplyAcftLogDelta then writes the delta to the aircraft and its items
 * through the work tables, inside one transaction. After a post, the open aircraft and inspection
 * tables are refreshed. LogStr and GCDist are calculated for display.
 */
#include "acftlogtotals.h"

#include "acftinsprules.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/recordkey.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <cmath>

namespace wg {

namespace {
using namespace tbl;

// The log's hours and cycles of airframe, engines 1 to 4 and APU, the aircraft's totals of
// the first five, in the same order; the index is the system number of the items.
const QLatin1StringView kLogHours[] = {ACFTLOG::AF_Hrs, ACFTLOG::E1_Hrs, ACFTLOG::E2_Hrs,
                                       ACFTLOG::E3_Hrs, ACFTLOG::E4_Hrs, ACFTLOG::APU_Hrs};
const QLatin1StringView kLogCycles[] = {ACFTLOG::AF_Ldgs,   ACFTLOG::E1_Cycles, ACFTLOG::E2_Cycles,
                                        ACFTLOG::E3_Cycles, ACFTLOG::E4_Cycles, ACFTLOG::APU_Cycles};
const QLatin1StringView kTotalHours[] = {AIRCRAFT::AF_Hrs, AIRCRAFT::E1_Hrs, AIRCRAFT::E2_Hrs, AIRCRAFT::E3_Hrs,
                                         AIRCRAFT::E4_Hrs};
const QLatin1StringView kTotalCycles[] = {AIRCRAFT::AF_Ldgs, AIRCRAFT::E1_Cycles, AIRCRAFT::E2_Cycles,
                                          AIRCRAFT::E3_Cycles, AIRCRAFT::E4_Cycles};

// Hours are kept to the millionth, so that sums of tenths do not drift in binary.
double kept(double hours) { return std::round(hours * 1e6) / 1e6; }

// A system moves only when its hours change by at least a tenth or its cycles change at all. An
// edit that changed no figures leaves every system untouched.
bool counts(double hours, int cycles) { return std::fabs(hours) >= 0.1 || cycles != 0; }


QString updateFailed()
{
    return QCoreApplication::translate("AcftLogTotals", "Unable to update Aircraft records. Try again later.");
}
} // namespace

AcftLogTotals::AcftLogTotals(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& log = ops.table(QStringLiteral("tblAcftLog"));
    ops.guardInserts(log);
    log.setWritesInTransaction(true);
    log.events.beforeEdit.add(db::EventPhase::Rules, [this](db::Table& t) {
        // Clearing first, then subtracting the stored figures, makes the delta new minus old once
        // beforePost adds the edited ones. For example, AF_Hrs edited from 1.5 to 2.0 gives -1.5 +
        // 2.0 = 0.5.
        ClearAcftLogDelta();
        SubtractAcftLogEntry(t);
    }, this);
    log.events.beforePost.add(db::EventPhase::Rules, [this](db::Table& t) {
        // An insert never passed beforeEdit, so a leftover delta is cleared and only the new entry
        // counts.
        if (t.state() == db::Table::State::Insert)
            ClearAcftLogDelta();
        AddAcftLogEntry(t);
        // The RuleError aborts the post; ApplyAcftLogDelta has already cancelled its edits and,
        // outside closing, rolled back.
        if (!ApplyAcftLogDelta())
            throw db::RuleError(updateFailed());
    }, this);
    log.events.beforeDelete.add(db::EventPhase::Rules, [this](db::Table& t) {
        ClearAcftLogDelta();
        SubtractAcftLogEntry(t);
        if (!ApplyAcftLogDelta())
            throw db::RuleError(updateFailed());
    }, this);
    // The new totals show; the entry just posted stays the current one.
    log.events.afterPost.add(db::EventPhase::Rules, [this](db::Table& posted) {
        // RefreshOpen may move the log's current record; the bookmark brings it back while it
        // still exists.
        const db::Bookmark entry = posted.bookmark();
        m_ops.RefreshOpen({"tblAircraft", "tblAcftInsp"});
        if (posted.bookmarkValid(entry))
            posted.gotoBookmark(entry);
    }, this);

    log.addCalculatedField(QStringLiteral("LogStr"), db::FieldType::Character, 10);
    log.addCalculatedField(QStringLiteral("GCDist"), db::FieldType::Character, 16);
    log.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        const QString flight = t.field(ACFTLOG::Flight_No)->asString();
        t.field(QStringLiteral("LogStr"))->setValue(flight.isEmpty() ? QStringLiteral("Shop") : flight);
        const db::Field* distance = t.field(ACFTLOG::Distance);
        // The distance is printed six wide with one decimal, so 87 becomes "  87.0" followed by a
        // space and the units.
        t.field(QStringLiteral("GCDist"))
            ->setValue(distance->isNull() ? QString()
                                          : QString::asprintf("%6.1f", distance->asFloat()) + QLatin1Char(' ')
                                                + t.field(ACFTLOG::Dist_Units)->asString());
    }, this);
}

void AcftLogTotals::tblAcftLogInsert()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    if (!aircraft.isActive() || aircraft.isEmpty())
        throw db::SilentAbort(); // an entry belongs to an aircraft
    db::Table& log = m_ops.table(QStringLiteral("tblAcftLog"));
    m_ops.guardedInsert(log, [&] {
        log.field(ACFTLOG::ALog_No)->setValue(NewRecordKey());
        log.field(ACFTLOG::Acft_No)->setValue(aircraft.field(AIRCRAFT::Acft_No)->value());
        log.field(ACFTLOG::Date)->setValue(os::Clock::nowLocal().date());
        ClearAcftLogDelta();
    });
}

void AcftLogTotals::ClearAcftLogDelta() { m_delta = AcftLogDelta{}; }

void AcftLogTotals::accumulate(const db::Table& entry, int sign)
{
    // The aircraft number comes from the entry accumulated last.
    m_delta.acftNo = entry.findField(ACFTLOG::Acft_No)->asString();
    // Six systems are summed, the APU (5) included; the aircraft keeps only five totals, so the
    // APU's delta reaches only items of system 5.
    for (int i = 0; i < 6; ++i) {
        m_delta.hours[i] = kept(m_delta.hours[i] + sign * entry.findField(kLogHours[i])->asFloat());
        m_delta.cycles[i] += sign * entry.findField(kLogCycles[i])->asInteger();
    }
}

void AcftLogTotals::AddAcftLogEntry(const db::Table& entry) { accumulate(entry, 1); }

void AcftLogTotals::SubtractAcftLogEntry(const db::Table& entry) { accumulate(entry, -1); }

void AcftLogTotals::OpenAcftWorkTables()
{
    m_ops.table(QStringLiteral("tblAcftInspW")).open();
    m_ops.table(QStringLiteral("tblAircraftW")).open();
}

void AcftLogTotals::CloseAcftWorkTables()
{
    m_ops.table(QStringLiteral("tblAcftInspW")).close();
    m_ops.table(QStringLiteral("tblAircraftW")).close();
}

bool AcftLogTotals::ApplyAcftLogDelta()
{
    // While m_ops.Closing is set, no transaction is started and the work tables are neither opened
    // nor closed here. A failure is then rethrown instead of giving false.
    const bool closing = m_ops.Closing;
    db::Connection& connection = *m_ops.adcOps();
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraftW"));
    db::Table& items = m_ops.table(QStringLiteral("tblAcftInspW"));
    std::optional<db::Transaction> transaction;
    try {
        if (!closing) {
            OpenAcftWorkTables();
            transaction.emplace(connection);
        }
        // The entry of an aircraft no longer on file (a flight of an erased aircraft) moves no totals.
        if (aircraft.locate(AIRCRAFT::Acft_No, m_delta.acftNo)) {
            // Another workstation's close of this aircraft holds it until its transaction ends;
            // the edit then starts from the totals it stored.
            EditOrThrow(aircraft);
            for (int system = 0; system < 5; ++system) {
                // For example, a delta of 0.04 hours and 0 cycles leaves that total as it stands.
                if (!counts(m_delta.hours[system], m_delta.cycles[system]))
                    continue;
                db::Field* hours = aircraft.field(kTotalHours[system]);
                hours->setValue(kept(hours->asFloat() + m_delta.hours[system]));
                db::Field* cycles = aircraft.field(kTotalCycles[system]);
                cycles->setValue(cycles->asInteger() + m_delta.cycles[system]);
            }
            aircraft.post();

            if (!items.isEmpty()) {
                const auto unfilter = qScopeGuard([&items] {
                    // Re-reading may fail on a server whose transaction failed: the table is
                    // refreshed after the rollback.
                    try {
                        items.setFiltered(false);
                        items.setFilter(QString());
                    } catch (const std::exception&) {
                    }
                });
                // Only the items of this aircraft are visited; the refresh re-reads them under the
                // new filter.
                items.setFilter(db::filterEquals(ACFTINSP::Acft_No, m_delta.acftNo));
                items.setFiltered(true);
                items.refresh();
                for (items.first(); !items.eof(); items.next()) {
                    // Every item of the aircraft is edited and posted. Only those whose system
                    // moved get new times and due figures.
                    EditOrThrow(items);
                    const int system = items.field(ACFTINSP::System_No)->asInteger();
                    if (system >= 0 && system < 6 && counts(m_delta.hours[system], m_delta.cycles[system])) {
                        db::Field* hours = items.field(ACFTINSP::Comp_Hrs);
                        hours->setValue(kept(hours->asFloat() + m_delta.hours[system]));
                        db::Field* cycles = items.field(ACFTINSP::Comp_Cyc);
                        cycles->setValue(cycles->asInteger() + m_delta.cycles[system]);
                        // The item is in edit here, so CalcInspDue writes its due figures from the
                        // new component times rather than returning.
                        CalcInspDue(items);
                    }
                    items.post();
                }
            }
        }
        if (transaction)
            transaction->commit();
    } catch (const std::exception&) {
        // Pending edits are cancelled first, so neither work table is left with a half-written
        // record.
        if (items.isActive() && items.isEditing())
            items.cancel();
        if (aircraft.isActive() && aircraft.isEditing())
            aircraft.cancel();
        if (closing)
            throw;
        transaction.reset(); // rolls back
        // The false return becomes a RuleError in the beforePost and beforeDelete handlers.
        CloseAcftWorkTables();
        return false;
    }
    // On success outside closing, the work tables are closed again, as after a failure.
    if (!closing)
        CloseAcftWorkTables();
    return true;
}

} // namespace wg
