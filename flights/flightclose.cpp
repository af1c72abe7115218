/*
 * Posts a flight into the duty, logbook, airframe, per diem and squawk records when it closes, and
 * deletes those postings when it is reopened. The user commands check a right, confirm twice, show
 * a progress window and call CloseFlightLog or ReopenFlightLog. Those hand a lambda to runPosting,
 * which stores pending edits, opens the aircraft and pilot groups and runs the lambda in one
 * transaction. Afterwards runPosting puts back tables, views and the logbook tag whatever the
 * outcome. Inside the lambda, holdAsStored locks the flight as stored before anything is written,
 * and the flight's own post is the last write.
 */
#include "flightclose.h"

#include "dutyperiods.h"
#include "flightposting.h"
#include "aircraft/acftlogtotals.h"
#include "aircraft/squawkrules.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/lockretry.h"
#include "datacore/logentrycalc.h"
#include "datacore/options.h"
#include "datacore/pilotlogrules.h"
#include "datacore/rightchecks.h"
#include "datacore/stamps.h"
#include "datacore/timecalc.h"
#include "pilots/perdiemlogrules.h"
#include "pilots/shiftrules.h"
#include "platform/db/expression.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QCoreApplication>
#include <QMap>
#include <QScopeGuard>

namespace wg {

using namespace tbl;

namespace {
QString tr(const char* text) { return QCoreApplication::translate("FlightClose", text); }

// The prefix names a seat's own leg fields: "C_" with "On_Time" gives C_On_Time. The last member
// is the seat name written to the logbook entry.
const FlightClose::Seat kSeats[] = {{FLTLEG::Captain, "C_", "PIC"},
                       {FLTLEG::FirstOfficer, "F_", "SIC"},
                       {FLTLEG::ACM1, "A1_", "OTH"},
                       {FLTLEG::ACM2, "A2_", "OTH"}};

// The aircraft's counters a flight keeps from before (S_) and after (E_) its postings.
const char* const kCounters[] = {"AF_Hrs", "AF_Ldgs", "E1_Hrs", "E1_Cycles", "E2_Hrs", "E2_Cycles",
                                 "E3_Hrs", "E3_Cycles", "E4_Hrs", "E4_Cycles"};

// What a leg gives the logbook entry of each crew member, by the same name.
const QLatin1StringView kLegToLogbook[] = {
    FLTLEG::Dep_Date, FLTLEG::Type_Of_Time, FLTLEG::Delay,     FLTLEG::Ops_Code,   FLTLEG::From,     FLTLEG::To,
    FLTLEG::Zone,     FLTLEG::Time_Out,     FLTLEG::Time_Off,  FLTLEG::Time_On,    FLTLEG::Time_In,  FLTLEG::Block_Time,
    FLTLEG::Flit_Time, FLTLEG::Distance,    FLTLEG::Dist_Units, FLTLEG::Dep_SR,    FLTLEG::Dep_SS,   FLTLEG::Arr_SR,
    FLTLEG::Arr_SS,   FLTLEG::Out_TS,       FLTLEG::In_TS,     FLTLEG::PD_Overnights, FLTLEG::PD_Ov_Rate};
// What a seat gives the logbook entry: the seat's field is the prefix and the entry's name.
const char* const kSeatToLogbook[] = {"Day_Hrs", "Day_TO", "Day_Ldg", "Nit_Hrs",  "Nit_TO",
                                      "Nit_Ldg", "IFR_Hrs", "Apch_Type", "Apch", "Hold"};
// What a leg gives its airframe-log entry, by the same name.
const QLatin1StringView kLegToAirframe[] = {
    FLTLEG::Fuel_Burn, FLTLEG::Distance, FLTLEG::Dist_Units, FLTLEG::AF_Hrs,   FLTLEG::AF_Ldgs,  FLTLEG::E1_Hrs,
    FLTLEG::E1_Cycles, FLTLEG::E2_Hrs,   FLTLEG::E2_Cycles,  FLTLEG::E3_Hrs,   FLTLEG::E3_Cycles, FLTLEG::E4_Hrs,
    FLTLEG::E4_Cycles, FLTLEG::APU_Hrs,  FLTLEG::APU_Cycles};
// What a flight squawk gives the aircraft squawk; Hours_Noted first, so that the deadlines
// copied after it stand as the flight squawk has them.
const QLatin1StringView kFlightSquawkToSquawk[] = {
    FLTSQK::Seq_No,       FLTSQK::Log_No,       FLTSQK::Leg,    FLTSQK::Date_Noted,   FLTSQK::Description,
    FLTSQK::MEL_Category, FLTSQK::MEL_Interval, FLTSQK::MEL_DH, FLTSQK::MEL_Due_Date, FLTSQK::MEL_Due_Hrs};
// Copied from the flight to the aircraft only by postHobbsAndVor, under its date rule.
const QLatin1StringView kVorFields[] = {FLIGHT::VC_Date, FLIGHT::VC_Nav1, FLIGHT::VC_Nav2, FLIGHT::VC_Facility,
                                        FLIGHT::VC_Frequency, FLIGHT::VC_Brng_Err};

// One crew member's per diem of the flight.
struct PerDiemRow {
    // Sums over every leg the crew member sat on, in any seat. Each seated pilot gets the leg's
    // full hours.
    double domestic = 0, international = 0, flying = 0, nonFlying = 0, overnight = 0;
};

// Both fields are expected to exist, since field() is used without a check.
void copyField(db::Table& to, QLatin1StringView toName, db::Table& from, QLatin1StringView fromName)
{
    to.field(toName)->setValue(from.field(fromName)->value());
}

// A null field counts as zero, so a leg with an empty value adds nothing to a sum.
double hoursOf(db::Table& t, const QString& name)
{
    const db::Field* f = t.field(name);
    return f->isNull() ? 0.0 : f->asFloat();
}

// The aircraft and pilot groups held open across many closes, so that each close does not
// open and close their tables again.
class GroupsHeld {
public:
    explicit GroupsHeld(TdmOps& ops)
        : m_ops(ops)
    {
        m_ops.OpenAircraftGroup(true);
        m_ops.OpenPilotGroup(true);
    }
    ~GroupsHeld()
    {
        m_ops.OpenPilotGroup(false);
        m_ops.OpenAircraftGroup(false);
    }
    // Not copyable, so each group is opened and closed exactly once per holder.
    GroupsHeld(const GroupsHeld&) = delete;
    GroupsHeld& operator=(const GroupsHeld&) = delete;

private:
    TdmOps& m_ops;
};

// The flight held in edit for the whole posting and read as stored: another workstation may
// have closed, reopened or renamed it since it was shown, and it must not be posted or voided
// twice. Held by its number too, so that no leg, squawk or passenger is written meanwhile;
// the details are read again under that hold.
void holdAsStored(db::Table& flight, bool closed, std::initializer_list<db::Table*> details)
{
    // Closed is tested only after the edit, so a flight closed or reopened elsewhere since it was
    // shown stops here before any posting.
    EditOrThrow(flight);
    if (flight.field(FLIGHT::Closed)->asBoolean() != closed)
        throw db::SilentAbort(); // told as a close (reopen) that failed
    // Log_No is read after the edit, so a rename made elsewhere is the number held.
    HoldFlight(*flight.connection(), flight.field(FLIGHT::Log_No)->asString());
    for (db::Table* detail : details)
        detail->refresh();
}
} // namespace

FlightClose::FlightClose(TdmOps& ops, const AircraftSubsystem& aircraft, const PilotsSubsystem& pilots)
    : QObject(&ops)
    , m_ops(ops)
    , m_aircraft(aircraft)
    , m_pilots(pilots)
{
}

bool FlightClose::runPosting(const std::function<void()>& posting)
{
    // What the user typed is stored first, apart from the postings: a failed close keeps it.
    try {
        // Inactive tables are skipped. This runs before any group is opened or any transaction
        // starts, so the user's edits survive a close that later fails.
        for (const char* name : {"tblFltLog", "tblFltLeg", "tblFltSqk", "tblPassenger"}) {
            db::Table& t = m_ops.table(QString::fromLatin1(name));
            if (t.isActive())
                t.checkBrowseMode();
        }
    } catch (const db::RuleError& e) {
        // A rule error's text is for the user. Any other failure returns false quietly, and the
        // caller's outcome message covers it.
        ShowError(QString::fromUtf8(e.what()));
        return false;
    } catch (const std::exception&) {
        return false;
    }
    // The group is closed again even when its open failed. Its scope guard is armed only after a
    // successful open.
    if (!m_ops.OpenAircraftGroup(true)) {
        m_ops.OpenAircraftGroup(false);
        return false;
    }
    const auto closeAircraft = qScopeGuard([this] { m_ops.OpenAircraftGroup(false); });
    if (!m_ops.OpenPilotGroup(true)) {
        m_ops.OpenPilotGroup(false);
        return false;
    }
    const auto closePilots = qScopeGuard([this] { m_ops.OpenPilotGroup(false); });
    // The posting walks the leg and squawk tables with first/next. The guard below re-enables
    // their controls and clears Closing even if posting throws.
    const QStringList walked{QStringLiteral("tblFltLeg"), QStringLiteral("tblFltSqk")};
    for (const QString& name : walked)
        m_ops.table(name).disableControls();
    // Set for the whole run. As postLogbookEntry notes, the logbook entry's rules are quiet while
    // it is set.
    m_ops.Closing = true;
    const auto restore = qScopeGuard([this, &walked] {
        m_ops.Closing = false;
        for (const QString& name : walked)
            m_ops.table(name).enableControls();
    });
    bool done = false;
    try {
        // The postings are added through the pilot and aircraft tables, which must show what
        // is stored now: on a server they stay open, and other workstations add records.
        m_ops.table(QStringLiteral("tblPilots")).refresh();
        m_ops.table(QStringLiteral("tblAircraft")).refresh();
        m_aircraft.log->OpenAcftWorkTables();
        // Everything posting writes, plus the cur-sync stamp, is committed together. A throw
        // before commit leaves done false, and the posting is rolled back.
        db::Transaction transaction(*m_ops.adcOps());
        posting();
        UpdateCurSync(m_ops.table(QStringLiteral("tblCurSync")));
        transaction.commit();
        done = true;
    } catch (const DutyRefusal& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
        // told by the caller
    }
    // Put back whatever happens: none of this may stop the rest.
    const auto quietly = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    // Each restore step is wrapped, so one failing does not skip the rest: the work tables close,
    // failed voids' tables reopen and the logbook tag goes back.
    quietly([this] { m_aircraft.log->CloseAcftWorkTables(); });
    // std::exchange empties the list first, so a table is reopened once and never again on a later
    // run.
    for (db::Table* t : std::exchange(m_reopenAfter, {}))
        quietly([t] { t->open(); });
    if (m_logbookTag) {
        quietly([this] { m_ops.SetLogbookTag(*m_logbookTag); });
        m_logbookTag.reset();
    }
    // A record left in insert or edit by a failure is dropped first, details before their
    // masters: dropping a master's edit moves it, which would post its detail's. Then a
    // rolled-back posting's records, still shown, give way to what is stored.
    const char* const touched[] = {"tblPDLog",   "tblPilotLog", "tblShiftLog", "tblPilots", "tblSquawk", "tblAcftInsp",
                                   "tblAcftLog", "tblAircraft", "tblFltSqk",   "tblFltLeg", "tblFltLog"};
    for (const char* name : touched) {
        db::Table& t = m_ops.table(QString::fromLatin1(name));
        if (t.isEditing())
            quietly([&t] { t.cancel(); });
    }
    // After success the tables stay as posted. Only after a failure are active tables refreshed,
    // in the same details-first order.
    if (!done)
        for (const char* name : touched) {
            db::Table& t = m_ops.table(QString::fromLatin1(name));
            if (t.isActive())
                quietly([&t] { t.refresh(); });
        }
    return done;
}

// The order matters: CloseFlightLog takes index 0 for duty length and index 1 for total block
// time.
QStringList FlightClose::LengthWarnings()
{
    return {tr("Duty shift exceeds maximum length. Close anyway?"), tr("Total block time exceeds maximum. Close anyway?")};
}

bool FlightClose::CloseFlightLog(bool interactive)
{
    db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
    db::Table& legs = m_ops.table(QStringLiteral("tblFltLeg"));
    // No message here. holdAsStored repeats the Closed test on the stored record.
    if (m_ops.FltLogIsEmpty() || flight.field(FLIGHT::Closed)->asBoolean())
        return false;
    const QString number = flight.field(FLIGHT::Log_No)->asString();
    dialogs().setWorkingCaption(tr("Closing flight # %1...").arg(number));
    dialogs().setWorkingStatus(tr("Opening files..."));
    return runPosting([&] {
        // Legs and flight squawks are refreshed under the hold, so both walks below see stored
        // data.
        holdAsStored(flight, false, {&legs, &m_ops.table(QStringLiteral("tblFltSqk"))});
        dialogs().setWorkingStatus(tr("Building duty records..."));
        DutyPeriodTable duty;
        double totalBlock = 0;
        // First pass: block time total and duty pairing only. Nothing is written until every leg
        // is checked, so an unpaired time refuses the close before any posting.
        for (legs.first(); !legs.eof(); legs.next()) {
            totalBlock += hoursOf(legs, FLTLEG::Block_Time);
            for (const Seat& seat : kSeats) {
                const QString pilot = legs.field(seat.pilot)->asString();
                if (pilot.isEmpty())
                    continue;
                // Example: prefix "F_" and "Off_Date" give F_Off_Date.
                const auto f = [&](const char* name) { return legs.field(QString::fromLatin1(seat.prefix) + QLatin1String(name)); };
                duty.apply(SeatDuty{pilot, f("On_Date")->asDate(), f("On_Time")->asTime(), f("Off_Date")->asDate(),
                                    f("Off_Time")->asTime(), f("Training")->asBoolean(),
                                    legs.field(FLTLEG::Zone)->asInteger()});
            }
        }
        dialogs().setWorkingStatus(tr("Verifying duty records..."));
        duty.verifyPaired();
        if (interactive) {
            for (const DutyPeriod& period : duty.periods()) {
                if (period.state != DutyPeriod::State::Complete)
                    continue;
                // On and off are both in the zone where duty began, so zone changes between legs
                // do not distort the length. Each period over MaxDuty is asked about separately,
                // and a declined warning aborts silently.
                const double length = TenthsBetween(TDateTime::fromParts(period.offDate, period.offTime),
                                                    TDateTime::fromParts(period.onDate, period.onTime));
                if (length > Options().MaxDuty
                    && !dialogs().askYesNo(MessageTone::Warning, LengthWarnings().value(0)))
                    throw db::SilentAbort();
            }
            if (totalBlock > Options().MaxBlock
                && !dialogs().askYesNo(MessageTone::Warning, LengthWarnings().value(1)))
                throw db::SilentAbort();
        }

        dialogs().setWorkingStatus(tr("Posting duty records..."));
        // Duty records go first. Everything below lands in the same transaction, so a later
        // failure undoes them too.
        postDutyPeriods(flight, duty);

        dialogs().setWorkingStatus(tr("Posting pilot logbook and airframe log records..."));
        // The aircraft's counters before and after, stored with the closed mark in one post.
        const std::optional<QVariantList> before = aircraftCounters(flight);
        // Index 0 of the counters is AF_Hrs, so this is the airframe hours before the flight, or
        // zero with no aircraft record.
        const double hoursBefore = before ? before->first().toDouble() : 0.0;
        double maxHobbs = 0;
        double flown = 0;
        QMap<QString, PerDiemRow> perDiem;
        // Second pass per leg: a logbook entry per flying seat, per diem sums per pilot and one
        // airframe entry. maxHobbs keeps the highest Hobbs_In of any leg, not the last one.
        for (legs.first(); !legs.eof(); legs.next()) {
            maxHobbs = std::max(maxHobbs, hoursOf(legs, FLTLEG::Hobbs_In));
            for (const Seat& seat : kSeats) {
                const QString pilot = legs.field(seat.pilot)->asString();
                if (pilot.isEmpty())
                    continue;
                // A NotFlying seat gets no logbook entry but still earns per diem for the leg.
                if (!legs.field(QString::fromLatin1(seat.prefix) + QStringLiteral("NotFlying"))->asBoolean())
                    postLogbookEntry(flight, legs, seat);
                // Keyed by pilot number, so a pilot on several legs or in several seats gets one
                // row. operator[] starts a new row at zeros.
                PerDiemRow& row = perDiem[pilot];
                row.domestic += hoursOf(legs, FLTLEG::PD_Dom_Hrs);
                row.international += hoursOf(legs, FLTLEG::PD_Intl_Hrs);
                row.flying += hoursOf(legs, FLTLEG::Flit_Time);
                row.nonFlying += hoursOf(legs, FLTLEG::PD_NonFlt_Hrs);
                // Example: 2 overnights at a rate of 75 add 150.
                row.overnight += legs.field(FLTLEG::PD_Overnights)->asInteger() * hoursOf(legs, FLTLEG::PD_Ov_Rate);
            }
            postAirframeEntry(flight, legs);
            flown += hoursOf(legs, FLTLEG::AF_Hrs);
        }
        const std::optional<QVariantList> after = aircraftCounters(flight);

        dialogs().setWorkingStatus(tr("Posting per diem records..."));
        db::Table& pdLog = m_ops.table(QStringLiteral("tblPDLog"));
        // One record per pilot, posted in ascending pilot-number order, as QMap iterates.
        for (auto it = perDiem.cbegin(); it != perDiem.cend(); ++it) {
            m_pilots.perDiem->tblPDLogInsert();
            pdLog.field(PDLOG::Pilot_No)->setValue(it.key());
            for (QLatin1StringView name : {FLIGHT::Log_No, FLIGHT::Acft_No, FLIGHT::Trip_Date, FLIGHT::Route,
                                           FLIGHT::PD_Dom_Rate, FLIGHT::PD_Intl_Rate, FLIGHT::PD_Day_Pay})
                copyField(pdLog, name, flight, name);
            const PerDiemRow& row = it.value();
            pdLog.field(PDLOG::PD_Dom_Hrs)->setValue(row.domestic);
            pdLog.field(PDLOG::PD_Intl_Hrs)->setValue(row.international);
            pdLog.field(PDLOG::PD_Flt_Hrs)->setValue(row.flying);
            pdLog.field(PDLOG::PD_NonFlt_Hrs)->setValue(row.nonFlying);
            pdLog.field(PDLOG::PD_Tot_Ov)->setValue(row.overnight);
            // Example: 3.0 domestic hours at 20 plus 1.5 international hours at 30 give 105.
            pdLog.field(PDLOG::PD_Tot_Pay)->setValue(row.domestic * hoursOf(flight, FLIGHT::PD_Dom_Rate)
                                                     + row.international * hoursOf(flight, FLIGHT::PD_Intl_Rate));
            pdLog.post();
        }

        dialogs().setWorkingStatus(tr("Posting aircraft squawk records..."));
        // Noted at the hours after this flight. Example: 1200.0 before, with legs of 1.5 and 2.0
        // AF_Hrs, gives 1203.5.
        postSquawks(flight, hoursBefore + flown);
        dialogs().setWorkingStatus(tr("Posting VOR check..."));
        postHobbsAndVor(flight, maxHobbs);

        // A counter set is written only when that read found the aircraft. The values go out with
        // the Closed mark in the flight's single post.
        for (const auto& [prefix, counters] : {std::pair{"S_", &before}, std::pair{"E_", &after}})
            if (*counters)
                for (qsizetype i = 0; i < std::size(kCounters); ++i)
                    flight.field(QString::fromLatin1(prefix) + QLatin1String(kCounters[i]))->setValue((**counters)[i]);
        flight.field(FLIGHT::Closed)->setValue(true);
        flight.post();
    });
}

void FlightClose::postDutyPeriods(db::Table& flight, const DutyPeriodTable& duty)
{
    db::Table& shifts = m_ops.table(QStringLiteral("tblShiftLog"));
    for (const DutyPeriod& period : duty.periods()) {
        // After verifyPaired, the only periods skipped here are Seen ones that never had an
        // on-duty time.
        if (period.state != DutyPeriod::State::Complete)
            continue;
        m_pilots.shifts->tblShiftLogInsert();
        shifts.field(SHIFTLOG::Pilot_No)->setValue(period.pilotNo);
        // TR when the leg that opened or the leg that closed the period was marked training.
        shifts.field(SHIFTLOG::Type_Of_Duty)->setValue(period.training ? QStringLiteral("TR") : QStringLiteral("FL"));
        shifts.field(SHIFTLOG::FltLog_No)->setValue(flight.field(FLIGHT::Log_No)->value());
        shifts.field(SHIFTLOG::Flight_No)->setValue(flight.field(FLIGHT::Log_No)->value());
        shifts.field(SHIFTLOG::Zone)->setValue(period.zone);
        shifts.field(SHIFTLOG::On_Time)->setValue(period.onTime);
        shifts.field(SHIFTLOG::On_Date)->setValue(period.onDate);
        shifts.field(SHIFTLOG::Off_Time)->setValue(period.offTime);
        shifts.field(SHIFTLOG::Off_Date)->setValue(period.offDate);
        shifts.post();
    }
}

void FlightClose::postLogbookEntry(db::Table& flight, db::Table& leg, const Seat& seat)
{
    db::Table& log = m_ops.table(QStringLiteral("tblPilotLog"));
    const QString prefix = QString::fromLatin1(seat.prefix);
    // The insert leaves the log table ready for field values. The one post at the end writes the
    // whole entry.
    m_ops.pilotLog().tblPilotLogInsert();
    copyField(log, PILOTLOG::Pilot_No, leg, seat.pilot);
    copyField(log, PILOTLOG::FltLog_No, leg, FLTLEG::Log_No);
    copyField(log, PILOTLOG::Flight_No, flight, FLIGHT::Log_No);
    copyField(log, PILOTLOG::Acft_No, flight, FLIGHT::Acft_No);
    for (QLatin1StringView name : kLegToLogbook)
        copyField(log, name, leg, name);
    copyField(log, PILOTLOG::Notes, flight, FLIGHT::Remarks);
    // The seat's fields map by prefix: for the captain, C_Day_Hrs goes to Day_Hrs.
    for (const char* name : kSeatToLogbook)
        log.field(QString::fromLatin1(name))->setValue(leg.field(prefix + QLatin1String(name))->value());
    log.field(PILOTLOG::Training_Flight)->setValue(leg.field(prefix + QStringLiteral("Training"))->asBoolean());
    copyField(log, PILOTLOG::PD_Trip_Date, flight, FLIGHT::Trip_Date);
    log.field(PILOTLOG::Seat)->setValue(QString::fromLatin1(seat.logbookSeat));
    log.field(PILOTLOG::InitializationRecord)->setValue(false);
    // The entry's rules are quiet while a flight closes: the commercial flag follows here.
    log.field(PILOTLOG::CFT)->setValue(Is135Time(log.field(PILOTLOG::Type_Of_Time)->asString()));
    log.post();
}

// One airframe entry per leg, dated by the leg's departure date. The leg's counter fields are
// copied under the same names.
void FlightClose::postAirframeEntry(db::Table& flight, db::Table& leg)
{
    db::Table& log = m_ops.table(QStringLiteral("tblAcftLog"));
    m_aircraft.log->tblAcftLogInsert();
    copyField(log, ACFTLOG::Acft_No, flight, FLIGHT::Acft_No);
    copyField(log, ACFTLOG::FltLog_No, leg, FLTLEG::Log_No);
    copyField(log, ACFTLOG::Flight_No, flight, FLIGHT::Log_No);
    copyField(log, ACFTLOG::Date, leg, FLTLEG::Dep_Date);
    for (QLatin1StringView name : kLegToAirframe)
        copyField(log, name, leg, name);
    log.post();
}

// Values come back in kCounters order, so index 0 is AF_Hrs, which CloseFlightLog relies on.
std::optional<QVariantList> FlightClose::aircraftCounters(db::Table& flight)
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraftW"));
    if (!aircraft.locate(AIRCRAFT::Acft_No, flight.field(FLIGHT::Acft_No)->asString()))
        return std::nullopt;
    QVariantList counters;
    for (const char* name : kCounters)
        counters << aircraft.field(QString::fromLatin1(name))->value();
    return counters;
}

void FlightClose::postSquawks(db::Table& flight, double hoursNoted)
{
    db::Table& reported = m_ops.table(QStringLiteral("tblFltSqk"));
    db::Table& squawks = m_ops.table(QStringLiteral("tblSquawk"));
    for (reported.first(); !reported.eof(); reported.next()) {
        // Posted squawks are skipped, so closing again after a reopen does not post them twice.
        // Reopening does not void them.
        if (reported.field(FLTSQK::Posted)->asBoolean())
            continue;
        m_aircraft.squawks->tblSquawkInsert();
        copyField(squawks, SQUAWK::Acft_No, flight, FLIGHT::Acft_No);
        copyField(squawks, SQUAWK::Flight_No, flight, FLIGHT::Log_No);
        squawks.field(SQUAWK::Hours_Noted)->setValue(hoursNoted);
        for (QLatin1StringView name : kFlightSquawkToSquawk)
            copyField(squawks, name, reported, name);
        squawks.post();
        // The flight squawk is marked Posted in the same transaction as its copy, so a rollback
        // undoes both.
        EditOrThrow(reported);
        reported.field(FLTSQK::Posted)->setValue(true);
        reported.post();
    }
}

void FlightClose::postHobbsAndVor(db::Table& flight, double maxHobbs)
{
    db::Table& aircraft = m_ops.table(QStringLiteral("tblAircraftW"));
    // With no aircraft record, or no edit after the retries, the Hobbs and VOR updates are skipped
    // and the close still succeeds.
    if (!aircraft.locate(AIRCRAFT::Acft_No, flight.field(FLIGHT::Acft_No)->asString()))
        return;
    if (!EditWithRetry(aircraft, 2, true))
        return; // the close goes on without them
    // Hobbs only moves forward. Example: stored 812.4 and maxHobbs 810.0 keep 812.4.
    if (aircraft.field(AIRCRAFT::Hobbs_Hrs)->asFloat() < maxHobbs)
        aircraft.field(AIRCRAFT::Hobbs_Hrs)->setValue(maxHobbs);
    const QDate tested = flight.field(FLIGHT::VC_Date)->asDate();
    const QDate known = aircraft.field(AIRCRAFT::VC_Date)->asDate();
    // Only a flagged check with a valid date no older than the aircraft's is copied. An aircraft
    // with no date takes any dated check.
    if (flight.field(FLIGHT::VC_Flag)->asBoolean() && tested.isValid() && (!known.isValid() || tested >= known))
        for (QLatin1StringView name : kVorFields)
            copyField(aircraft, name, flight, name);
    aircraft.post();
}

void FlightClose::voidPostings(db::Table& table, QLatin1StringView keyField, const QString& flightNo)
{
    table.disableControls();
    const auto enable = qScopeGuard([&table] { table.enableControls(); });
    // The master link, filter and filtering are saved so the table's own view can be restored
    // after the temporary filter on the flight number.
    db::Table* master = table.master();
    const QString masterFields = table.masterFields();
    const QString detailFields = table.detailFields();
    const QString filter = table.filter();
    const bool filtered = table.isFiltered();
    // Its own view back; opened again at once, or after the rollback when the voiding failed
    // (a server runs no statement of a failed transaction).
    const auto restoreView = [&] {
        table.setFilter(filter);
        table.setFiltered(filtered);
        table.setMaster(master, masterFields, detailFields);
    };
    try {
        table.close();
        // Unlinked from its master, the table shows this flight's postings by keyField, whatever
        // the master's current record is.
        table.setMaster(nullptr, QString());
        table.setFilter(db::filterEquals(keyField, flightNo));
        table.setFiltered(true);
        table.open();
        // first() is called again after each delete, and the loop ends when the filtered table is
        // empty.
        for (table.first(); !table.isEmpty(); table.first())
            table.deleteRecord();
        table.close();
        restoreView();
        table.open();
    } catch (...) {
        try {
            table.close();
        } catch (const std::exception&) {
        }
        restoreView();
        m_reopenAfter.append(&table);
        throw;
    }
}

bool FlightClose::ReopenFlightLog()
{
    db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
    if (m_ops.FltLogIsEmpty() || !flight.field(FLIGHT::Closed)->asBoolean())
        return false;
    const QString number = flight.field(FLIGHT::Log_No)->asString();
    dialogs().setWorkingCaption(tr("Opening flight # %1...").arg(number));
    dialogs().setWorkingStatus(tr("Opening files..."));
    return runPosting([&] {
        // No details are refreshed, since each voiding reads its postings through its own filter.
        holdAsStored(flight, true, {});
        const QString stored = flight.field(FLIGHT::Log_No)->asString(); // renamed meanwhile, perhaps
        // Squawks, Hobbs and VOR are not in this list, so they stay posted.
        const std::tuple<const char*, QLatin1StringView, const char*> postings[] = {
            {"tblAcftLog", ACFTLOG::FltLog_No, QT_TRANSLATE_NOOP("FlightClose", "Voiding airframe log and maintenance postings...")},
            {"tblShiftLog", SHIFTLOG::FltLog_No, QT_TRANSLATE_NOOP("FlightClose", "Voiding duty record postings...")},
            {"tblPilotLog", PILOTLOG::FltLog_No, QT_TRANSLATE_NOOP("FlightClose", "Voiding pilot logbook postings...")},
            {"tblPDLog", PDLOG::Log_No, QT_TRANSLATE_NOOP("FlightClose", "Voiding per diem postings...")},
        };
        // The saved tag is restored by runPosting after the transaction, whether or not the reopen
        // succeeds.
        m_logbookTag = m_ops.LogbookTag(); // given back after the transaction
        m_ops.SetLogbookTag(TLogbookTag::ltAll);
        for (const auto& [table, key, status] : postings) {
            dialogs().setWorkingStatus(tr(status));
            voidPostings(m_ops.table(QString::fromLatin1(table)), key, stored);
        }
        // Clearing the mark and every S_ and E_ counter goes out in the flight's one post, the
        // last write of the transaction.
        flight.field(FLIGHT::Closed)->setValue(false);
        for (const char* name : kCounters)
            for (const char* prefix : {"S_", "E_"})
                flight.field(QString::fromLatin1(prefix) + QLatin1String(name))->clear();
        flight.post();
    });
}

bool FlightClose::CloseFlight()
{
    db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
    // Needs the FLFCL right, then two confirmations before anything is touched.
    if (m_ops.FltLogIsEmpty() || !CheckRight(m_ops, Right::FLFCL))
        return false;
    const QString number = flight.field(FLIGHT::Log_No)->asString().trimmed();
    if (!dialogs().askYesNo(MessageTone::Question,
                            tr("Close flight # %1? Flight data will be posted to pilot and aircraft logs.").arg(number))
        || !dialogs().askYesNo(MessageTone::Warning, tr("Are you sure you want to close flight #%1?").arg(number)))
        return false;
    dialogs().showWorking(tr("Closing flight..."), tr("Preparing files..."), false, Dialogs::Animation::None, false);
    bool closed = false;
    {
        // The progress window is hidden before the outcome message, whether CloseFlightLog returns
        // or throws.
        const auto hide = qScopeGuard([] { dialogs().hideWorking(); });
        closed = CloseFlightLog(true);
    }
    dialogs().message(MessageTone::Information,
                      closed ? tr("Flight successfully closed!") : tr("Unable to close flight. Try again later."));
    return closed;
}

bool FlightClose::ReopenFlight()
{
    db::Table& flight = m_ops.table(QStringLiteral("tblFltLog"));
    if (m_ops.FltLogIsEmpty() || !CheckRight(m_ops, Right::FLFOP))
        return false;
    const QString number = flight.field(FLIGHT::Log_No)->asString().trimmed();
    if (!dialogs().askYesNo(MessageTone::Question,
                            tr("Open closed flight # %1? Pilot and Aircraft postings, with the exception of Squawks, "
                               "will be voided.")
                                .arg(number))
        || !dialogs().askYesNo(MessageTone::Question, tr("Are you sure you want to open flight # %1?").arg(number)))
        return false;
    dialogs().showWorking(tr("Opening flight..."), tr("Preparing files..."), false, Dialogs::Animation::None, false);
    bool opened = false;
    {
        const auto hide = qScopeGuard([] { dialogs().hideWorking(); });
        // Unlike a close, reopening asks nothing further once confirmed.
        opened = ReopenFlightLog();
    }
    dialogs().message(MessageTone::Information,
                      opened ? tr("Flight successfully opened!") : tr("Unable to open flight. Try again later."));
    return opened;
}

int FlightClose::CloseAllFlights()
{
    if (!CheckRight(m_ops, Right::FLFCL)
        || !dialogs().askYesNo(MessageTone::Warning, tr("Are you sure you want to close ALL open flights?")))
        return 0;
    db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    // Held for the whole loop. Each CloseFlightLog still opens and closes the groups through
    // runPosting, but they stay open in between.
    const GroupsHeld groups(m_ops);
    dialogs().showWorking(tr("Close all flights"), QStringLiteral("..."), false, Dialogs::Animation::None, true);
    const auto hide = qScopeGuard([] { dialogs().hideWorking(); });
    int closed = 0;
    // A cancel in the progress window takes effect between flights, never in the middle of one.
    for (flights.first(); !flights.eof() && !dialogs().workingCancelled(); flights.next()) {
        dialogs().setWorkingCaption(tr("Searching..."));
        // Non-interactive: no length questions, though duty refusals are still shown.
        // CloseFlightLog works on this table's current record, and a failing flight is left open.
        if (!flights.field(FLIGHT::Closed)->asBoolean() && CloseFlightLog(false))
            ++closed;
    }
    return closed;
}

int FlightClose::ReopenAllFlights()
{
    if (!CheckRight(m_ops, Right::FLFOP)
        || !dialogs().askYesNo(MessageTone::Warning, tr("Are you sure you want to open ALL closed flights?")))
        return 0;
    db::Table& flights = m_ops.table(QStringLiteral("tblFltLog"));
    const GroupsHeld groups(m_ops);
    dialogs().showWorking(tr("Open all flights"), QStringLiteral("..."), false, Dialogs::Animation::None, true);
    const auto hide = qScopeGuard([] { dialogs().hideWorking(); });
    int opened = 0;
    for (flights.first(); !flights.eof() && !dialogs().workingCancelled(); flights.next()) {
        dialogs().setWorkingCaption(tr("Searching..."));
        // ReopenFlightLog acts on the current record, so the loop's cursor picks each closed
        // flight in turn.
        if (flights.field(FLIGHT::Closed)->asBoolean() && ReopenFlightLog())
            ++opened;
    }
    return opened;
}

} // namespace wg
