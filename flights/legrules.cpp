/*
 * Attaches the leg rules to the shared tblFltLeg table when constructed. The rules cover insert
 * guarding and defaults, checks before post, adjusting the following legs after post, renumbering
 * after delete, two calculated fields, fuel derivation for two fuel triples, and copying duty
 * times to every seat. Most rules stand down while the flags on TdmOps (CodeUpdate, AutoPosting,
 * Closing) show a code-driven write. m_numberedLast is cleared by each insert and set only by
 * tblFltLegInsert when it numbered the new leg after the last one. Only such a leg is checked at
 * post against the legs already stored.
 */
#include "legrules.h"

#include "flightposting.h"
#include "flightrules.h"
#include "fuelprice.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace wg {

using namespace tbl::FLTLEG;

namespace {
const FuelFields kFuel{Fuel_Purchased, Fuel_Cost, Fuel_Price};
const FuelFields kBaseFuel{Base_Fuel, Base_Cost, Base_Price};
// The leg's duty fields and the seats' copies of each.
const std::pair<QLatin1StringView, const char*> kDutyFields[] = {
    {On_Time, "On_Time"}, {Off_Time, "Off_Time"}, {On_Date, "On_Date"}, {Off_Date, "Off_Date"}};

// Code walking the legs: no multi-record editing, the hourglass, the legs' controls off, all
// restored however it ends.
class LegWalk {
public:
    // Saves MultiRecordEdit and turns it off; the destructor restores the saved value and
    // re-enables the controls. m_busy is declared last, so the hourglass is the first thing
    // dropped.
    explicit LegWalk(TdmOps& ops, db::Table& legs)
        : m_ops(ops)
        , m_legs(legs)
        , m_multiRecordEdit(std::exchange(ops.MultiRecordEdit, false))
    {
        m_legs.disableControls();
    }
    ~LegWalk()
    {
        m_legs.enableControls();
        m_ops.MultiRecordEdit = m_multiRecordEdit;
    }

private:
    TdmOps& m_ops;
    db::Table& m_legs;
    bool m_multiRecordEdit;
    BusyCursor m_busy;
};
} // namespace

LegRules::LegRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
    , m_legs(ops.table(QStringLiteral("tblFltLeg")))
    , m_calculator(ops, m_legs, LogEntryCalculator::Kind::Leg)
{
    m_calculator.setLegAircraft(this);
    m_calculator.bind();
    ops.guardInserts(m_legs);
    // Without a current flight the insert is aborted silently. tblFltLogCloseCheck then runs
    // before the flag is cleared.
    m_legs.events.beforeInsert.add(db::EventPhase::Rules, [this](db::Table&) {
        if (m_ops.FltLogIsEmpty())
            throw db::SilentAbort();
        tblFltLogCloseCheck(m_ops);
        m_numberedLast = false;
    }, this);
    m_legs.events.afterInsert.add(db::EventPhase::Rules, [this](db::Table& legs) {
        legs.field(Leg_No)->setValue(NewRecordKey());
        // The new leg takes its flight number from the current row of tblFltLog.
        legs.field(Log_No)->setValue(m_ops.table(QStringLiteral("tblFltLog")).field(tbl::FLIGHT::Log_No)->value());
        legs.field(Zone)->setValue(Options().Zone);
        for (const QString& seat : LegSeatPrefixes()) {
            legs.field(seat + QStringLiteral("Training"))->setValue(false);
            legs.field(seat + QStringLiteral("NotFlying"))->setValue(false);
        }
        legs.field(Type_Of_Time)->setValue(QStringLiteral("135"));
        legs.field(Ops_Code)->setValue(QStringLiteral("R"));
        if (Options().PresetFuelPurchasedToZero) {
            legs.field(Base_Fuel)->setValue(0.0);
            legs.field(Fuel_Purchased)->setValue(0.0);
        }
    }, this);
    // Remembers the leg number and Hobbs_In of the row being left. On an empty table there is
    // nothing to read, so it skips.
    m_legs.events.beforeScroll.add(db::EventPhase::Rules, [this](db::Table& legs) {
        if (legs.isEmpty())
            return;
        m_prevLegNo = legs.field(Leg)->asInteger();
        m_prevHobbs = legs.field(Hobbs_In)->asFloat();
    }, this);
    // Runs in this order; a throw from any step cancels the post and skips the later steps.
    m_legs.events.beforePost.add(db::EventPhase::Rules, [this](db::Table& legs) {
        checkRequiredFields(legs);
        confirmFlightWithinBlock(legs);
        numberAfterStoredLegs(legs);
    }, this);
    m_legs.events.afterPost.add(db::EventPhase::Rules, [this](db::Table& legs) { adjustFollowingLegs(legs); }, this);
    m_legs.events.afterDelete.add(db::EventPhase::Rules, [this](db::Table& legs) { renumberLegs(legs); }, this);

    m_legs.addCalculatedField(QStringLiteral("GCDist"), db::FieldType::Character, 16);
    m_legs.addCalculatedField(QStringLiteral("PD_Ov_Amt"), db::FieldType::CurDouble);
    m_legs.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& legs) {
        const db::Field* distance = legs.field(Distance);
        // For example, a Distance of 123.456 in units "NM" shows "123.5 NM". A null distance shows
        // an empty string.
        legs.field(QStringLiteral("GCDist"))
            ->setValue(distance->isNull() ? QString()
                                          : QString::asprintf("%8.1f", distance->asFloat()).trimmed() + QLatin1Char(' ')
                           + legs.field(Dist_Units)->asString());
        // For example, 2 overnights at 85.0 give 170.0.
        legs.field(QStringLiteral("PD_Ov_Amt"))
            ->setValue(legs.field(PD_Overnights)->asInteger() * legs.field(PD_Ov_Rate)->asFloat());
    }, this);

    // A changed cost derives the price, and a changed quantity or price derives the cost,
    // separately for the purchased and the base fuel.
    for (const FuelFields* fuel : {&kFuel, &kBaseFuel})
        for (QLatin1StringView name : {fuel->quantity, fuel->cost, fuel->price})
            m_legs.field(name)->onChange = [this, fuel](db::Field& changed) { CalcFuelPrice(m_ops, changed, *fuel); };
    // Any change of the leg's duty times copies all four of them to every seat.
    for (const auto& duty : kDutyFields)
        m_legs.field(duty.first)->onChange = [](db::Field& changed) {
            // These writes go to the seat fields, not the duty fields, so they don't trigger this
            // handler again.
            db::Table& legs = changed.table();
            for (const auto& [from, to] : kDutyFields)
                for (const QString& seat : LegSeatPrefixes())
                    legs.field(seat + QString::fromLatin1(to))->setValue(legs.field(from)->value());
        };
}

int LegRules::requiredCrew() const
{
    const db::Field* crew = m_ops.table(QStringLiteral("tblFltLog")).findField(QStringLiteral("Acft_Req_Crew"));
    // A missing or empty field counts as one; engineCount below works the same way.
    return crew && !crew->isNull() ? crew->asInteger() : 1;
}

int LegRules::engineCount() const
{
    const db::Field* engines = m_ops.table(QStringLiteral("tblFltLog")).findField(QStringLiteral("Acft_No_Engines"));
    return engines && !engines->isNull() ? engines->asInteger() : 1;
}

void LegRules::tblFltLegInsert(int leg, const QDate& date)
{
    QDate day = os::Clock::nowLocal().date();
    const bool afterLast = leg == 0;
    {
        m_legs.disableControls();
        const auto restore = qScopeGuard([this] { m_legs.enableControls(); });
        // Leg 0 means after the last leg, numbered one higher and dated like it. For example, legs
        // 1–3 give leg 4 on leg 3's departure date. With no legs it becomes leg 1 dated today. A
        // valid date argument overrides either date.
        if (leg == 0) {
            m_legs.last();
            leg = m_legs.isEmpty() ? 0 : m_legs.field(Leg)->asInteger();
            if (leg != 0)
                day = m_legs.field(Dep_Date)->asDate();
            ++leg;
        }
        if (date.isValid())
            day = date;
        m_ops.guardedInsert(m_legs, [&] {
            m_numberedLast = afterLast;
            m_legs.field(Leg)->setValue(leg);
            for (QLatin1StringView name : {Dep_Date, On_Date, Off_Date})
                m_legs.field(name)->setValue(day);
            m_legs.field(Zone)->setValue(Options().Zone);
        });
    }
    // Emitted after the scope above, so the controls are enabled again before the signal runs.
    Q_EMIT m_ops.FltLegAfterInsert(&m_legs);
}

void LegRules::checkRequiredFields(db::Table& legs) const
{
    // Skipped during code writes and auto-posting, or when the check is switched off.
    if (m_ops.CodeUpdate || m_ops.AutoPosting || !m_ops.CheckRequiredFields)
        return;
    if (legs.field(Fuel_Purchased)->isNull())
        throw db::RuleError(tr("Fuel Purchased field cannot be left blank."));
    if (legs.field(Sched_Time)->isNull() && legs.field(Sched_FTime)->isNull())
        throw db::RuleError(tr("Scheduled Time fields cannot be left blank."));
}

void LegRules::confirmFlightWithinBlock(db::Table& legs) const
{
    if (m_ops.CodeUpdate || m_ops.AutoPosting)
        return;
    const db::Field* block = legs.field(Block_Time);
    // A Hobbs difference is not rounded: only more than its float noise counts.
    if (block->isNull() || legs.field(Flit_Time)->asFloat() - block->asFloat() < 1e-6)
        return;
    if (!dialogs().askYesNo(MessageTone::Warning, tr("Flight time exceeds block time. Save anyway?")))
        throw db::SilentAbort();
}

void LegRules::numberAfterStoredLegs(db::Table& legs)
{
    // Applies only to a new leg numbered after the last one, and not during code writes or
    // closing.
    if (legs.state() != db::Table::State::Insert || !m_numberedLast || m_ops.CodeUpdate || m_ops.Closing)
        return;
    // Another workstation may have added a leg since this one was numbered from what was shown.
    db::Connection& connection = *legs.connection();
    const QString flightNo = legs.field(Log_No)->asString();
    HoldFlight(connection, flightNo);
    // MAX over no rows converts to 0. For example, a leg shown as 4 while the stored maximum is 4
    // becomes 5.
    const int storedLast = connection
                               .scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = %4")
                                           .arg(db::Dialect::column(Leg), db::Dialect::quoteIdent(TableName),
                                                db::Dialect::column(Log_No),
                                                connection.dialect().typedParam(db::ValueKind::Text)),
                                       {flightNo.trimmed()})
                               .toInt();
    if (legs.field(Leg)->asInteger() <= storedLast)
        legs.field(Leg)->setValue(storedLast + 1);
}

void LegRules::adjustFollowingLegs(db::Table& legs)
{
    // m_adjusting stops re-entry, because posting each following leg fires afterPost again.
    if (!(m_ops.AutoAdjustLegDates || m_ops.AutoAdjustLegAirports) || m_ops.CodeUpdate || m_ops.Closing
        || m_ops.AutoPosting || m_adjusting)
        return;
    m_adjusting = true;
    const auto done = qScopeGuard([this] { m_adjusting = false; });
    const LegWalk walk(m_ops, legs);
    const db::Bookmark posted = legs.bookmark();
    try {
        db::Transaction transaction(*legs.connection());
        QDate arrived = legs.field(Date_In)->asDate();
        QString at = legs.field(To)->asString();
        // Walks forward from the posted leg. Each following leg's departure date is raised to the
        // previous arrival date, and its From is set to the previous To. For example, leg 2
        // arriving 5 March at B moves leg 3 from 4 March at A to 5 March at B.
        for (legs.next(); !legs.eof(); legs.next()) {
            if (!EditWithRetry(legs, 2, false))
                throw db::RuleError(QStringLiteral("leg locked"));
            if (m_ops.AutoAdjustLegDates && arrived.isValid() && legs.field(Dep_Date)->asDate() < arrived)
                legs.field(Dep_Date)->setValue(arrived);
            if (m_ops.AutoAdjustLegAirports && legs.field(From)->asString() != at)
                legs.field(From)->setValue(at);
            legs.post();
            arrived = legs.field(Date_In)->asDate();
            at = legs.field(To)->asString();
        }
        transaction.commit();
    } catch (const std::exception&) {
        if (legs.isEditing())
            legs.cancel();
        legs.refresh(); // the rollback restored the legs
    }
    // Returns to the leg that was posted, if it still exists.
    if (legs.bookmarkValid(posted))
        legs.gotoBookmark(posted);
}

void LegRules::renumberLegs(db::Table& legs)
{
    if (m_ops.CodeUpdate)
        return;
    {
        const LegWalk walk(m_ops, legs);
        // CodeUpdate keeps the rules, including this one and the post rules, quiet while legs are
        // renumbered. It is reset to false, since the check at entry guarantees it was false.
        m_ops.CodeUpdate = true;
        const auto quiet = qScopeGuard([this] { m_ops.CodeUpdate = false; });
        try {
            db::Transaction transaction(*legs.connection());
            int number = 0;
            // Renumbers the legs 1…n in table order and edits only those whose number differs. For
            // example, legs 1, 2, 4 after deleting 3 leave 1 and 2 untouched and change 4 to 3.
            for (legs.first(); !legs.eof(); legs.next()) {
                ++number;
                if (legs.field(Leg)->asInteger() == number)
                    continue;
                if (!EditWithRetry(legs, 2, false))
                    throw db::RuleError(QStringLiteral("leg locked"));
                legs.field(Leg)->setValue(number);
                legs.post();
            }
            transaction.commit();
        } catch (const std::exception&) {
            if (legs.isEditing())
                legs.cancel();
            legs.refresh();
        }
    }
    // Emitted after LegWalk has ended, so the controls are enabled again.
    Q_EMIT m_ops.FltLegAfterDelete(&legs);
}

} // namespace wg
