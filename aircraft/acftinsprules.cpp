/*
 * Keeps the due figures of inspection items. CalcInspDue writes the next due date, the due hours
 * and cycles, and what remains of them, from the last action, the intervals and the component
 * times. InspectionRules hooks it to each input field of tblAcftInsp, adds the Days_Rem calculated
 * field and the System_Name lookup, and routes inserts through tblAcftInspInsert. The computed
 * fields stay read-only except inside CalcInspDue. NewMaintItem builds on the insert and seeds
 * component times from SystemTotals.
 */
#include "acftinsprules.h"

#include "datacore/datetimevalue.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "datacore/timecalc.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "schema/tables.h"

#include <QScopeGuard>

namespace wg {

using namespace tbl::ACFTINSP;

namespace {
const QLatin1StringView kComputed[] = {Insp_Due_Date, Insp_Due_Hrs, Insp_Due_Cyc, Hrs_Rem, Cyc_Rem};
// A change to any of these fields recomputes the due figures. None of the computed fields is
// listed, so the writes in CalcInspDue start no further recompute.
const QLatin1StringView kDueInputs[] = {Insp_Date, Insp_Hrs, Insp_Cyc, Comp_Hrs, Comp_Cyc,
                                        Freq_Int,  Freq_DM,  Freq_Hrs, Freq_Cyc};
constexpr char kDaysRemaining[] = "Days_Rem";
constexpr char kSystemName[] = "System_Name";
} // namespace

void ProtectInspDueFields(db::Table& inspections)
{
    for (QLatin1StringView name : kComputed)
        inspections.field(name)->setReadOnly(true);
}

void CalcInspDue(db::Table& t)
{
    // Fields can be written only while the record is edited or inserted; in browse the stored
    // figures stay as they are.
    if (!t.isEditing())
        return;
    for (QLatin1StringView name : kComputed)
        t.field(name)->setReadOnly(false);
    // The guard restores the read-only marks even when a write below throws.
    const auto protect = qScopeGuard([&t] { ProtectInspDueFields(t); });

    const QDate due = ValidUntil(t.field(Freq_DM)->asString(), t.field(Freq_Int)->asInteger(), t.field(Insp_Date)->asDate());
    // An invalid date from ValidUntil is stored as null, not as an invalid value.
    t.field(Insp_Due_Date)->setValue(due.isValid() ? QVariant(due) : QVariant());

    // For example, Insp_Hrs 1200 and Freq_Hrs 100 give 1300 due. With Comp_Hrs 1350, max(0, -50)
    // leaves 0 remaining. A zero interval means no hour limit, so both figures are cleared.
    if (t.field(Freq_Hrs)->asFloat() != 0) {
        const double dueHours = t.field(Insp_Hrs)->asFloat() + t.field(Freq_Hrs)->asFloat();
        t.field(Insp_Due_Hrs)->setValue(dueHours);
        t.field(Hrs_Rem)->setValue(std::max(0.0, dueHours - t.field(Comp_Hrs)->asFloat()));
    } else {
        t.field(Insp_Due_Hrs)->clear();
        t.field(Hrs_Rem)->clear();
    }
    // The cycles follow the hours: Insp_Cyc 400 with Freq_Cyc 50 is due at 450, and Comp_Cyc 430
    // leaves 20.
    if (t.field(Freq_Cyc)->asInteger() != 0) {
        const int dueCycles = t.field(Insp_Cyc)->asInteger() + t.field(Freq_Cyc)->asInteger();
        t.field(Insp_Due_Cyc)->setValue(dueCycles);
        t.field(Cyc_Rem)->setValue(std::max(0, dueCycles - t.field(Comp_Cyc)->asInteger()));
    } else {
        t.field(Insp_Due_Cyc)->clear();
        t.field(Cyc_Rem)->clear();
    }
}

std::optional<int> DaysRemaining(const db::Table& t)
{
    const db::Field* due = t.findField(Insp_Due_Date);
    if (!due || due->isNull())
        return std::nullopt;
    // daysTo counts from today's local date, so a due date of yesterday gives -1 and today gives
    // 0.
    return int(os::Clock::nowLocal().date().daysTo(due->asDate()));
}

InspectionRules::InspectionRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& insp = ops.table(QStringLiteral("tblAcftInsp"));
    ops.guardInserts(insp);
    ProtectInspDueFields(insp);
    // Each handler takes the table from the changed field itself.
    for (QLatin1StringView name : kDueInputs)
        insp.field(name)->onChange = [](db::Field& changed) { CalcInspDue(changed.table()); };

    // Days_Rem is filled per record by the onCalcFields handler below. System_Name is looked up in
    // tblSystem by System_No.
    insp.addCalculatedField(QString::fromLatin1(kDaysRemaining), db::FieldType::Integer);
    insp.addLookupField(QString::fromLatin1(kSystemName), db::FieldType::Character, 10, System_No,
                        &ops.table(QStringLiteral("tblSystem")), tbl::SYSTEM::System_No, tbl::SYSTEM::System_Name);
    insp.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        const std::optional<int> days = DaysRemaining(t);
        t.field(QString::fromLatin1(kDaysRemaining))->setValue(days ? QVariant(*days) : QVariant());
    }, this);
    // The lookup reads tblSystem, so it is opened each time the inspection table opens.
    insp.events.afterOpen.add(db::EventPhase::Rules, [this](db::Table&) { m_ops.table(QStringLiteral("tblSystem")).open(); },
                              this);
    // The work copy gets the same read-only marks but no change handlers; ApplyAcftLogDelta calls
    // CalcInspDue on it directly.
    ProtectInspDueFields(ops.table(QStringLiteral("tblAcftInspW")));
}

void InspectionRules::tblAcftInspInsert()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    // Without a current aircraft there is no Acft_No to give the item, so the insert stops without
    // a message.
    if (!aircraft.isActive() || aircraft.isEmpty())
        throw db::SilentAbort(); // an item belongs to an aircraft
    db::Table& insp = m_ops.table(QStringLiteral("tblAcftInsp"));
    m_ops.guardedInsert(insp, [&] {
        insp.field(Inspection_ID)->setValue(NewRecordKey());
        insp.field(Acft_No)->setValue(aircraft.field(tbl::AIRCRAFT::Acft_No)->value());
    });
}

void InspectionRules::NewMaintItem(bool copy)
{
    db::Table& insp = m_ops.table(QStringLiteral("tblAcftInsp"));
    static const QLatin1StringView definition[] = {System_No, Component, GAMA_Index, Comp_Name, Comp_ID,
                                                   Action,    Freq_Int,  Freq_DM,    Freq_Hrs,  Freq_Cyc};
    // The values are read before the insert, because the insert makes the new record the current
    // one. They are stored in the order of definition and written back by the same index.
    QVariantList copied;
    if (copy)
        for (QLatin1StringView name : definition)
            copied << insp.field(name)->value();
    tblAcftInspInsert();
    if (copy) {
        for (std::size_t i = 0; i < std::size(definition); ++i)
            insp.field(definition[i])->setValue(copied[qsizetype(i)]);
    } else {
        // AcftInspTag decides the kind of a blank item: a component is replaced ("REP"), anything
        // else inspected ("ISP").
        const bool component = m_ops.AcftInspTag() == TInspTag::itComp;
        insp.field(Freq_DM)->setValue(QStringLiteral("M"));
        insp.field(System_No)->setValue(0);
        insp.field(Action)->setValue(component ? QStringLiteral("REP") : QStringLiteral("ISP"));
        insp.field(Component)->setValue(component);
    }
    // Each write of an input field recomputes the due figures, so the figures stand complete after
    // the last write below.
    insp.field(Insp_Date)->setValue(os::Clock::nowLocal().date());
    // The component's times start at its system's as they stand: left at 0, what remains would be
    // overstated by the aircraft's whole time until someone synchronized. The last action's
    // times stay 0 until typed, which shows the item due rather than far off.
    const auto totals = SystemTotals(m_ops.table(QStringLiteral("tblAircraft")), insp.field(System_No)->asInteger());
    insp.field(Comp_Hrs)->setValue(totals ? totals->first : 0.0);
    insp.field(Comp_Cyc)->setValue(totals ? totals->second : 0);
    insp.field(Insp_Hrs)->setValue(0);
    insp.field(Insp_Cyc)->setValue(0);
}

std::optional<std::pair<double, int>> SystemTotals(const db::Table& aircraft, int system)
{
    // The index is the system number.
    static const QLatin1StringView hours[] = {tbl::AIRCRAFT::AF_Hrs, tbl::AIRCRAFT::E1_Hrs, tbl::AIRCRAFT::E2_Hrs,
                                              tbl::AIRCRAFT::E3_Hrs, tbl::AIRCRAFT::E4_Hrs};
    static const QLatin1StringView cycles[] = {tbl::AIRCRAFT::AF_Ldgs, tbl::AIRCRAFT::E1_Cycles, tbl::AIRCRAFT::E2_Cycles,
                                               tbl::AIRCRAFT::E3_Cycles, tbl::AIRCRAFT::E4_Cycles};
    // Only systems 0 to 4 have aircraft totals; any other number, or no current aircraft, gives
    // none.
    if (system < 0 || system >= int(std::size(hours)) || !aircraft.isActive() || aircraft.isEmpty())
        return std::nullopt;
    const db::Field* h = aircraft.findField(hours[system]);
    const db::Field* c = aircraft.findField(cycles[system]);
    if (!h || !c)
        return std::nullopt;
    return std::pair{h->asFloat(), int(c->asInteger())};
}

bool RemainingDueSoon(const db::Field& remaining)
{
    if (remaining.isNull())
        return false;
    const TOptionsRec& options = Options();
    const QString name = remaining.name();
    // Names compare without case. For example, Hrs_Rem 8.5 against an IsHrsMin of 10 is due soon.
    // Any other field name is never due soon.
    if (name.compare(QLatin1String(kDaysRemaining), Qt::CaseInsensitive) == 0)
        return remaining.asInteger() <= options.IsDaysMin;
    if (name.compare(Hrs_Rem, Qt::CaseInsensitive) == 0)
        return remaining.asFloat() <= options.IsHrsMin;
    if (name.compare(Cyc_Rem, Qt::CaseInsensitive) == 0)
        return remaining.asInteger() <= options.IsCycMin;
    return false;
}

bool InspectionRules::InspDueReached() const
{
    const std::optional<int> days = DaysRemaining(m_ops.table(QStringLiteral("tblAcftInsp")));
    // A due date today (0 days) or past it (negative) counts as reached; an item without a due
    // date never does.
    return days && *days <= 0;
}

} // namespace wg
