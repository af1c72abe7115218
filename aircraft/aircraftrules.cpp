/*
 * Sets up the aircraft table's rules as hooks in the constructor. A changed Acft_No is carried
 * into every table that names it, and a duplicate number is refused. An engine-count change
 * signals the log's engine columns, and VC_Due is calculated from VC_Date. Insert starts a row
 * with defaults and a new key; cascade delete hands CascadeDelete the log, item and squawk tables,
 * with pilot log and flight references listed separately.
 */
#include "aircraftrules.h"

#include "datacore/cascade.h"
#include "datacore/commonroutines.h"
#include "datacore/datetimevalue.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/recordkey.h"
#include "datacore/timecalc.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

namespace wg {

using namespace tbl;

namespace {
// Views a Latin-1 name as a string_view, so field names can be compared at compile time.
constexpr std::string_view spelt(QLatin1StringView name) { return {name.data(), std::size_t(name.size())}; }
// The rename rewrites one field name in every table that refers to an aircraft.
static_assert(spelt(ACFTINSP::Acft_No) == spelt(ACFTLOG::Acft_No) && spelt(SQUAWK::Acft_No) == spelt(ACFTLOG::Acft_No)
              && spelt(FLIGHT::Acft_No) == spelt(ACFTLOG::Acft_No) && spelt(PILOTLOG::Acft_No) == spelt(ACFTLOG::Acft_No));
} // namespace

bool EngineColumnVisible(int engine, int noEngines)
{
    return engine == 1 || (engine == 2 && noEngines > 1) || (engine == 3 && noEngines > 2) || (engine == 4 && noEngines == 4);
}

AircraftRules::AircraftRules(TdmOps& ops)
    : QObject(&ops)
    , m_ops(ops)
{
    db::Table& aircraft = ops.table(QStringLiteral("tblAircraft"));
    // The first callback carries the old and new number into the referring tables; the second
    // refreshes the open log, item and squawk tables.
    FollowKeyChanges(
        aircraft, AIRCRAFT::Acft_No,
        [this](const QString& oldNumber, const QString& newNumber) { renameCascade(oldNumber, newNumber); },
        [this](const QString&, const QString&) { m_ops.RefreshOpen({"tblAcftLog", "tblAcftInsp", "tblSquawk"}); },
        this);
    RefuseDuplicateKeys(aircraft, tr("Aircraft # already in use."), this);
    aircraft.field(AIRCRAFT::No_Engines)->onChange = [this](db::Field&) { Q_EMIT m_ops.AircraftEngineColumns(); };

    aircraft.addCalculatedField(QStringLiteral("VC_Due"), db::FieldType::Timestamp);
    // No VC_Date gives no VC_Due; otherwise the validity from the VOT options is added to the
    // check date.
    aircraft.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        const db::Field* checked = t.field(AIRCRAFT::VC_Date);
        const TDateTime due = checked->isNull() ? TDateTime()
                                                : AddValidity(Options().VOT_DM, Options().VOT_Cnt, 1, 31,
                                                              TDateTime::fromDate(checked->asDate()));
        // A zero date value, meaning no check, is stored as null rather than as a date.
        t.field(QStringLiteral("VC_Due"))->setValue(due.value() == 0 ? QVariant() : QVariant(due.toQt()));
    }, this);
}

void AircraftRules::tblAircraftInsert()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    aircraft.append();
    aircraft.field(AIRCRAFT::Acft_ID)->setValue(QStringLiteral("N"));
    aircraft.field(AIRCRAFT::Category)->setValue(QStringLiteral("AIR"));
    aircraft.field(AIRCRAFT::Class)->setValue(QStringLiteral("SEL"));
    aircraft.field(AIRCRAFT::Status)->setValue(0);
    aircraft.field(AIRCRAFT::Acft_No)->setValue(NewRecordKey());
    aircraft.field(AIRCRAFT::Rating_Req)->setValue(false);
}

void AircraftRules::renameCascade(const QString& oldNumber, const QString& newNumber)
{
    BusyCursor busy;
    db::Connection& connection = *m_ops.adcOps();
    // The five tables that name an aircraft. The static_assert above lets ACFTLOG's field name
    // stand for all of them. Each is opened on the one connection with only the rows holding the
    // old number.
    const QLatin1StringView users[] = {ACFTLOG::TableName, ACFTINSP::TableName, SQUAWK::TableName, FLIGHT::TableName,
                                       PILOTLOG::TableName};
    for (QLatin1StringView name : users) {
        db::Table t;
        OpenCascadeTable(t, connection, name, db::filterEquals(ACFTLOG::Acft_No, oldNumber), true);
        ReplaceKeyInTable(t, ACFTLOG::Acft_No, newNumber);
    }
}

bool AircraftRules::tblAircraftCascadeDelete()
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraft"));
    return CascadeDelete(aircraft, AIRCRAFT::Acft_No,
                         {&m_ops.table(QStringLiteral("tblAcftLog")), &m_ops.table(QStringLiteral("tblAcftInsp")),
                          &m_ops.table(QStringLiteral("tblSquawk"))},
                         {{PILOTLOG::TableName, PILOTLOG::Acft_No}, {FLIGHT::TableName, FLIGHT::Acft_No}});
}

} // namespace wg
