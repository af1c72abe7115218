#include "aircraftentries.h"

#include "acftlogtotals.h"
#include "aircraftrules.h"
#include "inspectionrules.h"
#include "squawkrules.h"
#include "datacore/dmops.h"
#include "platform/db/table.h"
#include "schema/tables.h"

#include <QCoreApplication>

namespace wg {

namespace {
class AircraftGroupEntry : public TableEntry {
public:
    // Details stand on the aircraft their row names; an aircraft itself on nothing.
    AircraftGroupEntry(TdmOps& ops, const char* tableObject, std::function<void()> insert, bool detail)
        : m_ops(ops)
        , m_table(ops.table(QString::fromLatin1(tableObject)))
        , m_insert(std::move(insert))
        , m_detail(detail)
    {
        if (!m_ops.OpenAircraftGroup(true))
            throw db::RuleError(QCoreApplication::translate("AircraftEntries", "The aircraft tables cannot be opened."));
    }
    ~AircraftGroupEntry() override { m_ops.OpenAircraftGroup(false); }

    db::Table& table() override { return m_table; }

    void insert(const QVariantHash& given) override
    {
        if (m_detail) {
            const QString number = given.value(QString(tbl::ACFTLOG::Acft_No)).toString();
            if (number.isEmpty())
                throw db::RuleError(QCoreApplication::translate("AircraftEntries", "Acft_No: a record needs its aircraft."));
            if (!m_ops.table(QStringLiteral("tblAircraft")).locate(tbl::AIRCRAFT::Acft_No, number))
                throw db::RuleError(
                    QCoreApplication::translate("AircraftEntries", "Acft_No: there is no aircraft %1.").arg(number));
        }
        m_insert();
    }

private:
    TdmOps& m_ops;
    db::Table& m_table;
    std::function<void()> m_insert;
    bool m_detail;
};
} // namespace

void AddAircraftEntries(TdmOps& ops, AircraftRules& aircraft, AcftLogTotals& log, InspectionRules& inspections,
                        SquawkRules& squawks)
{
    TableEntries& entries = ops.entries();
    entries.add(tbl::AIRCRAFT::TableName, [&ops, &aircraft] {
        return std::make_unique<AircraftGroupEntry>(ops, "tblAircraft", [&aircraft] { aircraft.tblAircraftInsert(); }, false);
    });
    entries.add(tbl::ACFTLOG::TableName, [&ops, &log] {
        return std::make_unique<AircraftGroupEntry>(ops, "tblAcftLog", [&log] { log.tblAcftLogInsert(); }, true);
    });
    entries.add(tbl::ACFTINSP::TableName, [&ops, &inspections] {
        return std::make_unique<AircraftGroupEntry>(ops, "tblAcftInsp", [&inspections] { inspections.tblAcftInspInsert(); }, true);
    });
    entries.add(tbl::SQUAWK::TableName, [&ops, &squawks] {
        return std::make_unique<AircraftGroupEntry>(ops, "tblSquawk", [&squawks] { squawks.tblSquawkInsert(); }, true);
    });
}

} // namespace wg
