/*
 * Keeps the pilot table's derived values and its key consistent. The free functions recompute due
 * dates from the options' intervals while a pilot row is in edit. PilotRules hooks them to field
 * changes in its constructor, along with Inactive set to false after an insert, a calculated Name,
 * refusal of duplicate numbers and following a changed Pilot_No. A changed number is carried in
 * two stages: renameCascade rewrites stored rows in the detail tables, flight leg seats and
 * registrations, then showRenamed updates the session and refreshes the open tables.
 * tblPilotsCascadeDelete widens the logbook filter and deletes the pilot with his detail rows.
 */
#include "pilotrules.h"

#include "pilotchangeguard.h"
#include "datacore/cascade.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/rightchecks.h"
#include "datacore/timecalc.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QScopeGuard>
#include <string_view>

namespace wg {

using namespace tbl;
using namespace tbl::PILOTS;

namespace {
constexpr char kName[] = "Name";

// Turns a Latin-1 view into a std::string_view, so that field names can be compared at compile
// time in the static_assert below.
constexpr std::string_view spelt(QLatin1StringView name) { return {name.data(), std::size_t(name.size())}; }
// The rename rewrites one field name in every table that keeps the pilot's number.
static_assert(spelt(SHIFTLOG::Pilot_No) == spelt(PILOTLOG::Pilot_No) && spelt(RATINGS::Pilot_No) == spelt(PILOTLOG::Pilot_No)
              && spelt(CHKRIDES::Pilot_No) == spelt(PILOTLOG::Pilot_No) && spelt(PDLOG::Pilot_No) == spelt(PILOTLOG::Pilot_No));

// The tables that keep the pilot's number in their own Pilot_No field.
const QLatin1StringView kPilotTables[] = {PILOTLOG::TableName, SHIFTLOG::TableName, RATINGS::TableName,
                                          CHKRIDES::TableName, PDLOG::TableName};
// Every crew seat of a flight leg.
const QLatin1StringView kCrewSeats[] = {FLTLEG::Captain, FLTLEG::FirstOfficer, FLTLEG::ACM1, FLTLEG::ACM2};

// Stores ValidUntil of the unit and count, counted from the date in the from field. When
// ValidUntil returns an invalid date, the due field is set to null rather than to an invalid
// QDate.
void setDue(db::Table& pilots, QLatin1StringView due, const QString& unit, int count, QLatin1StringView from)
{
    const QDate date = ValidUntil(unit, count, pilots.field(from)->asDate());
    pilots.field(due)->setValue(date.isValid() ? QVariant(date) : QVariant());
}
} // namespace

void CalcMedicalExpDates(db::Table& pilots)
{
    // Writes only into a row being edited; otherwise the due fields are left as they are.
    if (!pilots.isEditing())
        return;
    bool isNumber = false;
    // The medical class is read as text: " 2 " trims to 2, while "", "A" or 4 fall to 0.
    int medicalClass = pilots.field(Med_Class)->asString().trimmed().toInt(&isNumber);
    if (!isNumber || medicalClass < 1 || medicalClass > 3)
        medicalClass = 0; // gives no privilege
    // Options().Medical is indexed by privilege row, then by class. For class 2 the three dues
    // come from Medical[ATP][2], Medical[Commercial][2] and Medical[Private][2], each counted in
    // Med_DM units from Med_Date.
    const TOptionsRec& options = Options();
    const std::pair<QLatin1StringView, int> privileges[] = {
        {Med_Due_A, TOptionsRec::ATP}, {Med_Due_C, TOptionsRec::Commercial}, {Med_Due_P, TOptionsRec::Private}};
    for (const auto& [due, row] : privileges)
        setDue(pilots, due, options.Med_DM, options.Medical[row][medicalClass], Med_Date);
}

void Calc297ExpDate(db::Table& pilots)
{
    if (!pilots.isEditing())
        return;
    setDue(pilots, F135297_Due, Options().F135297_DM, Options().F135297_Cnt, F135297_Date);
    setDue(pilots, F135297G_Due, Options().F135297G_DM, Options().F135297G_Cnt, F135297G_Date);
}

void Calc299ExpDate(db::Table& pilots)
{
    if (!pilots.isEditing())
        return;
    setDue(pilots, F135299_Due, Options().F135299_DM, Options().F135299_Cnt, F135299_Date);
}

PilotRules::PilotRules(TdmOps& ops, PilotChangeGuard& guard)
    : QObject(&ops)
    , m_ops(ops)
    , m_guard(guard)
{
    db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    // Each input field gets its recalculation as onChange. Assigning replaces any handler set
    // earlier on that field.
    for (QLatin1StringView name : {Med_Class, Med_Date})
        pilots.field(name)->onChange = [](db::Field& changed) { CalcMedicalExpDates(changed.table()); };
    for (QLatin1StringView name : {F135297_Date, F135297G_Date})
        pilots.field(name)->onChange = [](db::Field& changed) { Calc297ExpDate(changed.table()); };
    pilots.field(F135299_Date)->onChange = [](db::Field& changed) { Calc299ExpDate(changed.table()); };

    pilots.events.afterInsert.add(db::EventPhase::Rules, [](db::Table& t) { t.field(Inactive)->setValue(false); }, this);
    FollowKeyChanges(
        pilots, Pilot_No, [this](const QString& oldNumber, const QString& newNumber) { renameCascade(oldNumber, newNumber); },
        [this](const QString& oldNumber, const QString& newNumber) { showRenamed(oldNumber, newNumber); }, this);
    RefuseDuplicateKeys(pilots, tr("Pilot No already in use."), this);

    // Name is calculated, not stored, and is 51 characters wide. onCalcFields fills it for each
    // row from the trimmed first name, a space and the untrimmed last name. For example, " Ann "
    // and "Lee" give "Ann Lee".
    pilots.addCalculatedField(QString::fromLatin1(kName), db::FieldType::Character, 51);
    pilots.events.onCalcFields.add(db::EventPhase::Rules, [](db::Table& t) {
        t.field(QString::fromLatin1(kName))
            ->setValue(t.field(First_Name)->asString().trimmed() + QLatin1Char(' ') + t.field(Last_Name)->asString());
    }, this);
}

void PilotRules::renameCascade(const QString& oldNumber, const QString& newNumber)
{
    BusyCursor busy;
    // Each table is opened afresh on the module's connection, filtered to the rows that hold the
    // old number, and every one of those rows takes the new number.
    db::Connection& connection = *m_ops.adcOps();
    for (QLatin1StringView name : kPilotTables) {
        db::Table t;
        // The static_assert above is what lets PILOTLOG::Pilot_No name the field in all five
        // tables.
        OpenCascadeTable(t, connection, name, db::filterEquals(PILOTLOG::Pilot_No, oldNumber), true);
        ReplaceKeyInTable(t, PILOTLOG::Pilot_No, newNumber);
    }
    // Each of the four seats is a separate pass, so a leg that names the pilot in two seats is
    // rewritten in both.
    for (QLatin1StringView seat : kCrewSeats) {
        db::Table legs;
        OpenCascadeTable(legs, connection, FLTLEG::TableName, db::filterEquals(seat, oldNumber), true);
        ReplaceKeyInTable(legs, seat, newNumber);
    }
    if (m_ops.session().isLoggedIn()) {
        db::Table users;
        OpenCascadeTable(users, connection, REGS::TableName, db::filterEquals(REGS::Pilot_No, oldNumber), true);
        ReplaceKeyInTable(users, REGS::Pilot_No, newNumber);
    }
}

void PilotRules::showRenamed(const QString& oldNumber, const QString& newNumber)
{
    // The session is copied and replaced as a whole. Only when the logged-in user is the renamed
    // pilot does his session move to the new number.
    const UserSession session = m_ops.session();
    if (session.pilotNo() == oldNumber)
        m_ops.setSession(session.withPilotNo(newNumber));
    // Reloads the open detail tables so that they show their rows under the new number.
    m_ops.RefreshOpen({"tblPilotLog", "tblShiftLog", "tblRatings", "tblChkRides", "tblPDLog"});
}

bool PilotRules::tblPilotsCascadeDelete()
{
    if (!CheckRight(m_ops, Right::PLDel))
        return false;
    // Every logbook entry goes, not only those the logbook filter shows.
    const TLogbookTag shown = m_ops.LogbookTag();
    m_ops.SetLogbookTag(TLogbookTag::ltAll);
    // Puts the filter back on every exit, including when CascadeDelete throws. An exception from
    // the restore is swallowed, because one thrown out of the guard's destructor during unwinding
    // would end the program.
    const auto restore = qScopeGuard([this, shown] {
        try {
            m_ops.SetLogbookTag(shown);
        } catch (const std::exception&) {
            // the filter is back; only the move to the first entry failed
        }
    });
    // Lives until the delete has finished. Locals are destroyed in reverse order, so it is
    // released before the logbook filter is restored.
    const PilotChangeGuard::Suspension checked(m_guard);
    // The four seats of flight legs are passed as key references, apart from the five detail
    // tables, which are handed over as open tables.
    QList<KeyReference> crew;
    for (QLatin1StringView seat : kCrewSeats)
        crew.append({FLTLEG::TableName, seat});
    return CascadeDelete(m_ops.table(QStringLiteral("tblPilots")), Pilot_No,
                         {&m_ops.table(QStringLiteral("tblPilotLog")), &m_ops.table(QStringLiteral("tblShiftLog")),
                          &m_ops.table(QStringLiteral("tblRatings")), &m_ops.table(QStringLiteral("tblChkRides")),
                          &m_ops.table(QStringLiteral("tblPDLog"))},
                         crew);
}

} // namespace wg
