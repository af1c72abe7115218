#include "pilotlogrules.h"

#include "dmops.h"
#include "options.h"
#include "recordkey.h"
#include "platform/os/clock.h"

namespace wg {

PilotLogRules::PilotLogRules(TdmOps& ops)
    : m_ops(ops)
    , m_log(ops.table(QStringLiteral("tblPilotLog")))
    , m_calculator(ops, m_log, LogEntryCalculator::Kind::PilotLog)
{
    m_calculator.bind();
    ops.guardInserts(m_log);

    // The aircraft flown, shown from the aircraft list.
    db::Table& aircraft = ops.table(QStringLiteral("tblPLAcft"));
    const std::pair<const char*, const char*> lookups[] = {
        {"Acft_ID", "Acft_ID"}, {"Acft_Type", "Acft_Type"}, {"Acft_Category", "Category"}, {"Acft_Class", "Class"}};
    for (const auto& [name, result] : lookups)
        m_log.addLookupField(QString::fromLatin1(name), db::FieldType::Character, 12, QStringLiteral("Acft_No"), &aircraft,
                             QStringLiteral("Acft_No"), QString::fromLatin1(result));
    m_log.addCalculatedField(QStringLiteral("GCDist"), db::FieldType::Character, 16);
    m_log.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& log) {
        const db::Field* distance = log.field(QStringLiteral("Distance"));
        log.field(QStringLiteral("GCDist"))
            ->setValue(distance->isNull() ? QString()
                                          : QString::asprintf("%8.1f", distance->asFloat()).trimmed() + QLatin1Char(' ')
                           + log.field(QStringLiteral("Dist_Units"))->asString());
    });
    m_log.events.afterOpen.add(db::EventPhase::Rules, [&aircraft](db::Table& log) {
        aircraft.open();
        log.refresh();
    });
}

void PilotLogRules::tblPilotLogInsert()
{
    db::Table& pilots = m_ops.table(QStringLiteral("tblPilots"));
    if (!pilots.isActive() || pilots.isEmpty())
        throw db::SilentAbort(); // an entry belongs to a pilot
    m_ops.guardedInsert(m_log, [this, &pilots] {
        m_log.field(QStringLiteral("Entry_No"))->setValue(NewRecordKey());
        m_log.field(QStringLiteral("Pilot_No"))->setValue(pilots.field(QStringLiteral("Pilot_No"))->value());
        m_log.field(QStringLiteral("Training_Flight"))->setValue(false);
        m_log.field(QStringLiteral("Type_Of_Time"))->setValue(QStringLiteral("NCT"));
        m_log.field(QStringLiteral("Seat"))->setValue(QStringLiteral("PIC"));
        m_log.field(QStringLiteral("InitializationRecord"))->setValue(m_ops.LogbookTag() == TLogbookTag::ltInitial);
        m_log.field(QStringLiteral("Dep_Date"))->setValue(os::Clock::nowLocal().date());
        m_log.field(QStringLiteral("Zone"))->setValue(Options().Zone);
    });
}

} // namespace wg
