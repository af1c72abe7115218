/*
 * Wires the rules of the pilot-log table. The entry calculator is bound to it, inserts are guarded
 * and filled by tblPilotLogInsert, and the table is registered as a group entry under the pilots
 * table. Four 12-character lookup fields show aircraft data matched on Acft_No, and a calculated
 * GCDist field shows the distance with its units. Opening the log opens the aircraft table and
 * refreshes the log.
 */
#include "pilotlogrules.h"

#include "dmops.h"
#include "options.h"
#include "recordkey.h"
#include "platform/os/clock.h"
#include "schema/tables.h"


namespace wg {

using namespace tbl;
using namespace tbl::PILOTLOG;

PilotLogRules::PilotLogRules(TdmOps& ops)
    : m_ops(ops)
    , m_log(ops.table(QStringLiteral("tblPilotLog")))
    , m_calculator(ops, m_log, LogEntryCalculator::Kind::PilotLog)
{
    m_calculator.bind();
    ops.guardInserts(m_log);
    ops.entries().add(TableName, [this] {
        return std::make_unique<GroupEntry>(
            m_ops, [this](bool open) { return m_ops.OpenPilotGroup(open); }, "tblPilotLog", [this] { tblPilotLogInsert(); },
            GroupEntry::Master{"tblPilots", PILOTS::Pilot_No, QT_TRANSLATE_NOOP("TableEntries", "pilot")});
    });

    // The aircraft flown, shown from the aircraft list.
    db::Table& aircraft = ops.table(QStringLiteral("tblPLAcft"));
    // Each pair names a new lookup field on the log and the aircraft field whose value it shows.
    const std::pair<const char*, QLatin1StringView> lookups[] = {{"Acft_ID", AIRCRAFT::Acft_ID},
                                                                 {"Acft_Type", AIRCRAFT::Acft_Type},
                                                                 {"Acft_Category", AIRCRAFT::Category},
                                                                 {"Acft_Class", AIRCRAFT::Class}};
    for (const auto& [name, result] : lookups)
        m_log.addLookupField(QString::fromLatin1(name), db::FieldType::Character, 12, Acft_No, &aircraft,
                             AIRCRAFT::Acft_No, result);
    m_log.addCalculatedField(QStringLiteral("GCDist"), db::FieldType::Character, 16);
    // The distance is printed with one decimal, trimmed, and followed by a space and the
    // Dist_Units text: 123.456 becomes "123.5" and the units. A null distance gives an empty text.
    m_log.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& log) {
        const db::Field* distance = log.field(Distance);
        log.field(QStringLiteral("GCDist"))
            ->setValue(distance->isNull() ? QString()
                                          : QString::asprintf("%8.1f", distance->asFloat()).trimmed() + QLatin1Char(' ')
                           + log.field(Dist_Units)->asString());
    });
    // The aircraft table is opened before the refresh so the lookup fields have records to match
    // against.
    m_log.events.afterOpen.add(db::EventPhase::Rules, [&aircraft](db::Table& log) {
        aircraft.open();
        log.refresh();
    });
}

void PilotLogRules::tblPilotLogInsert()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    // With no active, non-empty pilots table there is no pilot to own the entry, so the insert is
    // dropped without a message.
    if (!pilots.isActive() || pilots.isEmpty())
        throw db::SilentAbort(); // an entry belongs to a pilot
    m_ops.guardedInsert(m_log, [this, &pilots] {
        // A new entry gets a fresh key, the current pilot's number, training off, type NCT, seat
        // PIC, today's local date and the options' zone.
        m_log.field(Entry_No)->setValue(NewRecordKey());
        m_log.field(Pilot_No)->setValue(pilots.field(PILOTS::Pilot_No)->value());
        m_log.field(Training_Flight)->setValue(false);
        m_log.field(Type_Of_Time)->setValue(QStringLiteral("NCT"));
        m_log.field(Seat)->setValue(QStringLiteral("PIC"));
        // The initialization flag is set only when the logbook tag is ltInitial.
        m_log.field(InitializationRecord)->setValue(m_ops.LogbookTag() == TLogbookTag::ltInitial);
        m_log.field(Dep_Date)->setValue(os::Clock::nowLocal().date());
        m_log.field(Zone)->setValue(Options().Zone);
    });
}

} // namespace wg
