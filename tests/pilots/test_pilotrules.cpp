/*
 * Exercises the pilot rules that PilotsSubsystem installs on an OpsModule. It covers derived due
 * dates on ratings, check rides, medicals and shifts, the defaults set by the insert operations,
 * cascading renames and erasures of a pilot, and the rights checks on who may change which pilot.
 * Every test starts from the PilotGroup fixture, which fixes both clocks, opens the pilot group
 * and leaves P1 as the current pilot, so detail inserts attach to whichever pilot the tblPilots
 * cursor is on. Refusals show up as a SilentAbort or a false return, with the message captured in
 * dialogs, and outcomes are checked by counting rows in the stored tables.
 */
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/pilotlogrules.h"
#include "pilots/chkriderules.h"
#include "pilots/perdiemlogrules.h"
#include "pilots/pilotrules.h"
#include "pilots/pilotssubsystem.h"
#include "pilots/ratingrules.h"
#include "pilots/shiftrules.h"
#include "platform/db/schema.h"
#include "support/opsmodule.h"

using namespace wg;
using namespace wg::db;

namespace {

// The text that every refused change in the modify-self test must leave in dialogs, nine times
// over.
const char kNoPermission[] =
    "[2002] You have not been granted permission to perform the requested function. See your system administrator.";

// Pilot P1 on file with the group open and the pilot rules installed; the local clock reads
// 1 May 2024 09:00 and moves a millisecond a reading, the UTC clock a minute.
class PilotGroup : public test::OpsModule {
protected:
    // The clocks are replaced before the rules are installed and the group opened, so the insert
    // defaults read 1 May 2024; a skipped or failed base setup leaves the fixture untouched.
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Each reading adds one millisecond to 09:00:30, so the date stays 1 May 2024 and a time
        // cut to the minute reads 09:00, as the shift test expects.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(9, 0, 30), Qt::UTC).addMSecs(++tick);
        });
        // A whole minute per reading, so two UTC readings never tie, even when compared to the
        // minute.
        os::Clock::setUtcNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(14, 0), Qt::UTC).addSecs(60 * ++tick);
        });
        // Kept so the tests can call the insert and cascade operations directly.
        rules = InstallPilotRules(*ops);
        ASSERT_TRUE(ops->OpenPilotGroup(true));
        addPilot(QStringLiteral("P1"), QStringLiteral("Able"));
        // Leaves the cursor on P1, the pilot that detail inserts attach to.
        pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1"));
    }

    Table& pilots() { return ops->table(QStringLiteral("tblPilots")); }
    Table& ratings() { return ops->table(QStringLiteral("tblRatings")); }
    Table& chkRides() { return ops->table(QStringLiteral("tblChkRides")); }
    Table& shifts() { return ops->table(QStringLiteral("tblShiftLog")); }

    // Wraps the date in a QVariant, ready for setValue.
    static QVariant date(int y, int m, int d) { return QDate(y, m, d); }

    // Replaces the session with user JONES tied to pilotNo and holding only the listed rights. The
    // bit array is sized Highest + 1 so the highest right still has a bit. An empty pilotNo gives
    // a user with no pilot record of his own.
    void logIn(const QString& pilotNo, std::initializer_list<int> granted)
    {
        QBitArray rights(Right::Highest + 1);
        for (int right : granted)
            rights.setBit(right);
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), pilotNo, rights));
    }

    PilotsSubsystem rules;
};

// Check_Due waits for Check_Date_B and all three A dates. The earliest of them, 15 Jan 2004, plus
// 12 months is 15 Jan 2005, taken to the month's end as 31 Jan 2005. A zero count or a cleared
// date empties it again.
TEST_P(PilotGroup, RatingsFall293DueAfterTheirEarliestCheck)
{
    // The insert fills the new rating for the current pilot; Issue_Date comes from the local
    // clock.
    rules.ratings->tblRatingsInsert();
    EXPECT_EQ(ratings().field(QStringLiteral("Pilot_No"))->asString(), QStringLiteral("P1"));
    EXPECT_EQ(ratings().field(QStringLiteral("Category"))->asString(), QStringLiteral("AIR"));
    EXPECT_EQ(ratings().field(QStringLiteral("Class"))->asString(), QStringLiteral("SEL"));
    EXPECT_EQ(ratings().field(QStringLiteral("Valid_Count"))->asInteger(), Options().F135293_Cnt);
    EXPECT_EQ(ratings().field(QStringLiteral("Issue_Date"))->asDate(), QDate(2024, 5, 1));
    ratings().field(QStringLiteral("Valid_Count"))->setValue(12);
    ratings().field(QStringLiteral("Valid_DM"))->setValue(QStringLiteral("M"));
    ratings().field(QStringLiteral("Check_Date_B"))->setValue(date(2004, 1, 15));
    // Check_Due is checked before each date is set, so it must stay empty while any of the four is
    // missing, the last one included.
    for (const char* test : {"Check_Date_A1", "Check_Date_A23", "Check_Date_A48"}) {
        EXPECT_TRUE(ratings().field(QStringLiteral("Check_Due"))->isNull()) << "a missing date: no due yet";
        ratings().field(QString::fromLatin1(test))->setValue(date(2004, 2, 10));
    }
    EXPECT_EQ(ratings().field(QStringLiteral("Check_Due"))->asDate(), QDate(2005, 1, 31));
    EXPECT_THROW(ratings().field(QStringLiteral("Check_Due"))->setValue(date(2030, 1, 1)), std::exception)
        << "read-only to editors";
    ratings().field(QStringLiteral("Valid_Count"))->setValue(0);
    EXPECT_TRUE(ratings().field(QStringLiteral("Check_Due"))->isNull());
    ratings().field(QStringLiteral("Valid_Count"))->setValue(12);
    ratings().field(QStringLiteral("Check_Date_A23"))->clear();
    EXPECT_TRUE(ratings().field(QStringLiteral("Check_Due"))->isNull());
    ratings().post();
}

// A due counted in months lands on the last day of the target month, so 31 Aug plus six months
// gives 29 Feb in a leap year and 28 Feb otherwise. A due counted in days is a plain addition: 20
// Dec plus 15 is 4 Jan, with no move to the month's end.
TEST_P(PilotGroup, CheckRidesFallDueByMonthsToTheMonthsEndOrByDays)
{
    rules.chkRides->tblChkRidesInsert();
    EXPECT_EQ(chkRides().field(QStringLiteral("Check_Date"))->asDate(), QDate(2024, 5, 1));
    // 1 May 2024 plus 12 months is May 2025, taken to its last day, 31 May 2025.
    EXPECT_EQ(chkRides().field(QStringLiteral("Check_Due"))->asDate(), QDate(2025, 5, 31)) << "12 months by default";
    struct Case {
        const char* name;
        QDate done;
        int count;
        const char* unit;
        QDate due; // invalid: empty
    };
    const Case cases[] = {
        {"SixMonthsFrom31AugustLeap", QDate(2023, 8, 31), 6, "M", QDate(2024, 2, 29)},
        {"SixMonthsFrom31August", QDate(2022, 8, 31), 6, "M", QDate(2023, 2, 28)},
        {"FifteenDaysFrom20December", QDate(2023, 12, 20), 15, "D", QDate(2024, 1, 4)},
        {"ZeroCountNoDue", QDate(2023, 12, 20), 0, "M", QDate()},
        {"NoCheckNoDue", QDate(), 6, "M", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chkRides().field(QStringLiteral("Valid_DM"))->setValue(QString::fromLatin1(c.unit));
        chkRides().field(QStringLiteral("Valid_Count"))->setValue(c.count);
        // A missing date in a case is written as a null value, which must empty the due.
        chkRides().field(QStringLiteral("Check_Date"))->setValue(c.done.isValid() ? QVariant(c.done) : QVariant());
        EXPECT_EQ(chkRides().field(QStringLiteral("Check_Due"))->asDate(), c.due);
    }
    chkRides().post();
}

// From a medical dated 10 Mar 2003, class 1 gives dues at 6, 12 and 24 months, each to the month's
// end (30 Sep 2003, 31 Mar 2004, 31 Mar 2005). Class 2 drops the first, class 3 keeps only the
// private due, and an unknown class gives none.
TEST_P(PilotGroup, MedicalsExpireByPrivilegeAndOlderChecksByTheirIntervals)
{
    pilots().edit();
    pilots().field(QStringLiteral("Med_Date"))->setValue(date(2003, 3, 10));
    struct Case {
        const char* medicalClass;
        QDate atp, commercial, privateDue; // invalid: empty
    };
    const Case cases[] = {
        {"1", QDate(2003, 9, 30), QDate(2004, 3, 31), QDate(2005, 3, 31)},
        {"2", QDate(), QDate(2004, 3, 31), QDate(2005, 3, 31)},
        {"3", QDate(), QDate(), QDate(2005, 3, 31)},
        {"X", QDate(), QDate(), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medicalClass);
        pilots().field(QStringLiteral("Med_Class"))->setValue(QString::fromLatin1(c.medicalClass));
        EXPECT_EQ(pilots().field(QStringLiteral("Med_Due_A"))->asDate(), c.atp);
        EXPECT_EQ(pilots().field(QStringLiteral("Med_Due_C"))->asDate(), c.commercial);
        EXPECT_EQ(pilots().field(QStringLiteral("Med_Due_P"))->asDate(), c.privateDue);
    }
    // These checks run by their own intervals: 10 Jan 2024 plus 6 months ends on 31 Jul 2024,
    // while the two later dates take 12 months, to 28 Feb 2025 and 31 Mar 2025.
    pilots().field(QStringLiteral("F135297_Date"))->setValue(date(2024, 1, 10));
    pilots().field(QStringLiteral("F135297G_Date"))->setValue(date(2024, 2, 10));
    pilots().field(QStringLiteral("F135299_Date"))->setValue(date(2024, 3, 10));
    EXPECT_EQ(pilots().field(QStringLiteral("F135297_Due"))->asDate(), QDate(2024, 7, 31));
    EXPECT_EQ(pilots().field(QStringLiteral("F135297G_Due"))->asDate(), QDate(2025, 2, 28));
    EXPECT_EQ(pilots().field(QStringLiteral("F135299_Due"))->asDate(), QDate(2025, 3, 31));
    pilots().field(QStringLiteral("F135297_Date"))->clear();
    EXPECT_TRUE(pilots().field(QStringLiteral("F135297_Due"))->isNull());
    pilots().post();
    EXPECT_EQ(pilots().field(QStringLiteral("Name"))->asString(), QStringLiteral(" Able"));
}

// The duty moments are the local times plus the zone hours: 20:00 at zone 5 is 01:00 the next day,
// and 08:00 at zone -2 is 06:00. An off time earlier than the on time on the same date moves
// Off_Date to the next day when posted.
TEST_P(PilotGroup, ShiftsGetZuluMomentsAndEndAfterMidnight)
{
    // Defaults: today's date, the local time cut to the minute, the option zone, duty type NF and
    // the current pilot.
    rules.shifts->tblShiftLogInsert();
    EXPECT_EQ(shifts().field(QStringLiteral("On_Date"))->asDate(), QDate(2024, 5, 1));
    EXPECT_EQ(shifts().field(QStringLiteral("On_Time"))->asTime(), QTime(9, 0)) << "to the minute";
    EXPECT_EQ(shifts().field(QStringLiteral("Zone"))->asInteger(), Options().Zone);
    EXPECT_EQ(shifts().field(QStringLiteral("Type_Of_Duty"))->asString(), QStringLiteral("NF"));
    EXPECT_EQ(shifts().field(QStringLiteral("Pilot_No"))->asString(), QStringLiteral("P1"));
    EXPECT_TRUE(shifts().field(QStringLiteral("Off_Duty"))->isNull()) << "still on duty";
    struct Case {
        const char* name;
        QDate onDate;
        QTime on;
        QDate offDate;
        QTime off;
        int zone;
        QDate storedOffDate;
        QDateTime onDuty, offDuty;
    };
    const Case cases[] = {
        {"EveningToNightZone5", QDate(2004, 5, 4), QTime(20, 0), QDate(2004, 5, 4), QTime(2, 30), 5, QDate(2004, 5, 5),
         QDateTime(QDate(2004, 5, 5), QTime(1, 0)), QDateTime(QDate(2004, 5, 5), QTime(7, 30))},
        {"ElevenToOne", QDate(2024, 3, 1), QTime(23, 0), QDate(2024, 3, 1), QTime(1, 0), 0, QDate(2024, 3, 2),
         QDateTime(QDate(2024, 3, 1), QTime(23, 0)), QDateTime(QDate(2024, 3, 2), QTime(1, 0))},
        {"DayShiftKeepsItsDate", QDate(2024, 3, 1), QTime(8, 0), QDate(2024, 3, 1), QTime(17, 0), -2, QDate(2024, 3, 1),
         QDateTime(QDate(2024, 3, 1), QTime(6, 0)), QDateTime(QDate(2024, 3, 1), QTime(15, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh shift, so no value carries over from the case before.
        rules.shifts->tblShiftLogInsert();
        shifts().field(QStringLiteral("Zone"))->setValue(c.zone);
        shifts().field(QStringLiteral("On_Date"))->setValue(c.onDate);
        shifts().field(QStringLiteral("On_Time"))->setValue(c.on);
        shifts().field(QStringLiteral("Off_Date"))->setValue(c.offDate);
        shifts().field(QStringLiteral("Off_Time"))->setValue(c.off);
        shifts().post();
        EXPECT_EQ(shifts().field(QStringLiteral("Off_Date"))->asDate(), c.storedOffDate);
        // Compared as minute strings, so seconds and the stored value's time spec don't count.
        const QString minutes = QStringLiteral("yyyy-MM-dd HH:mm");
        EXPECT_EQ(shifts().field(QStringLiteral("On_Duty"))->asDateTime().toString(minutes), c.onDuty.toString(minutes));
        EXPECT_EQ(shifts().field(QStringLiteral("Off_Duty"))->asDateTime().toString(minutes), c.offDuty.toString(minutes));
    }
    // Reopens the last posted shift; clearing Off_Time must empty Off_Duty at once, before any
    // post, and cancel then drops the edit.
    shifts().edit();
    shifts().field(QStringLiteral("Off_Time"))->clear();
    EXPECT_TRUE(shifts().field(QStringLiteral("Off_Duty"))->isNull()) << "no stale off-duty moment";
    shifts().cancel();
}

// With P1 erased there is no current pilot, so each detail insert aborts silently, and so does a
// direct append to ratings.
TEST_P(PilotGroup, DetailsNeedTheirPilot)
{
    pilots().deleteRecord();
    ASSERT_TRUE(pilots().isEmpty());
    EXPECT_THROW(rules.ratings->tblRatingsInsert(), SilentAbort);
    EXPECT_THROW(rules.chkRides->tblChkRidesInsert(), SilentAbort);
    EXPECT_THROW(rules.shifts->tblShiftLogInsert(), SilentAbort);
    EXPECT_THROW(rules.perDiem->tblPDLogInsert(), SilentAbort);
    EXPECT_THROW(ratings().append(), SilentAbort) << "only through the insert operation";
}

// The new number must reach every table that stores it, all four seats of the legs, the REGS row
// tying user JONES to it, the logged-in session, and the logbook filtered for the current pilot.
TEST_P(PilotGroup, ARenamedPilotCarriesHisNumberEverywhere)
{
    addRow("REGS", {{QStringLiteral("Username"), QStringLiteral("JONES")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")}});
    logIn(QStringLiteral("P1"), {Right::PLModS});
    addLogEntry(QStringLiteral("E1"), QDate(2024, 4, 1));
    rules.ratings->tblRatingsInsert();
    ratings().post();
    rules.chkRides->tblChkRidesInsert();
    chkRides().post();
    rules.shifts->tblShiftLogInsert();
    shifts().post();
    rules.perDiem->tblPDLogInsert();
    ops->table(QStringLiteral("tblPDLog")).post();
    addRow("FLTLEG", {{QStringLiteral("Leg_No"), QStringLiteral("L1")}, {QStringLiteral("Captain"), QStringLiteral("P1")},
                      {QStringLiteral("ACM2"), QStringLiteral("P1")}});
    addRow("FLTLEG", {{QStringLiteral("Leg_No"), QStringLiteral("L2")}, {QStringLiteral("FirstOfficer"), QStringLiteral("P1")},
                      {QStringLiteral("ACM1"), QStringLiteral("P1")}});

    pilots().edit();
    pilots().field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P7"));
    pilots().post();

    // Each table held one row for P1, so exactly one row for P7 shows that none was lost or
    // doubled.
    for (const char* table : {"PILOTLOG", "SHIFTLOG", "RATINGS", "CHKRIDES", "PDLOG", "REGS"}) {
        EXPECT_EQ(countWhere(table, "Pilot_No", QStringLiteral("P1")), 0) << table;
        EXPECT_EQ(countWhere(table, "Pilot_No", QStringLiteral("P7")), 1) << table;
    }
    for (const char* seat : {"Captain", "FirstOfficer", "ACM1", "ACM2"})
        EXPECT_EQ(countWhere("FLTLEG", seat, QStringLiteral("P7")), 1) << seat;
    EXPECT_EQ(ops->session().pilotNo(), QStringLiteral("P7")) << "the user's own record follows";
    EXPECT_EQ(ops->table(QStringLiteral("tblPilotLog")).recordCount(), 1) << "the logbook shown follows";
}

// The erase is refused outright while any leg names the pilot. Once the legs are gone, a rating
// held elsewhere fails it after the logbook rows went, and every removal is undone. An
// unobstructed erase then removes everything, the initialization entry too, and restores the
// logbook filter.
TEST_P(PilotGroup, ErasingAPilotIsRefusedWhileALegNamesHimAndOtherwiseAllOrNothing)
{
    ops->SetLogbookTag(TLogbookTag::ltRecent);
    addLogEntry(QStringLiteral("E1"), QDate(2024, 4, 1));
    // Marks E1 as the initialization entry, which the cascade must remove as well.
    ops->table(QStringLiteral("tblPilotLog")).edit();
    ops->table(QStringLiteral("tblPilotLog")).field(QStringLiteral("InitializationRecord"))->setValue(true);
    ops->table(QStringLiteral("tblPilotLog")).post();
    addLogEntry(QStringLiteral("E2"), QDate(2024, 4, 2));
    rules.ratings->tblRatingsInsert();
    ratings().post();
    rules.chkRides->tblChkRidesInsert();
    chkRides().post();
    rules.shifts->tblShiftLogInsert();
    shifts().post();
    rules.perDiem->tblPDLogInsert();
    ops->table(QStringLiteral("tblPDLog")).post();
    addRow("FLTLEG", {{QStringLiteral("Leg_No"), QStringLiteral("L1")}, {QStringLiteral("ACM2"), QStringLiteral("P1")}});

    EXPECT_FALSE(rules.pilots->tblPilotsCascadeDelete());
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Item is referenced elsewhere in the database. Unable to erase"));
    // Clears the legs so that only the held rating below can block the next erase.
    schema::zapTable(db(), QStringLiteral("FLTLEG"));

    // A rating held by another workstation fails the erase after the logbook went: all comes back.
    auto other = connectAgain();
    // A record kept in edit on a second connection is what makes removing the rating fail.
    Table held(other.get(), QStringLiteral("RATINGS"));
    held.open();
    held.edit();
    EXPECT_FALSE(rules.pilots->tblPilotsCascadeDelete());
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Record deletion failed. Try again later."));
    // Releasing the hold lets the last erase through.
    held.cancel();
    // Both logbook entries and the pilot survive, so the failed erase was undone as a whole.
    EXPECT_EQ(countWhere("PILOTLOG", "Pilot_No", QStringLiteral("P1")), 2);
    EXPECT_EQ(countWhere("PILOTS", "Pilot_No", QStringLiteral("P1")), 1);

    EXPECT_TRUE(rules.pilots->tblPilotsCascadeDelete());
    for (const char* table : {"PILOTS", "PILOTLOG", "RATINGS", "CHKRIDES", "SHIFTLOG", "PDLOG"})
        EXPECT_EQ(countWhere(table, "Pilot_No", QStringLiteral("P1")), 0) << table << ": the initial entry too";
    EXPECT_EQ(ops->LogbookTag(), TLogbookTag::ltRecent) << "the logbook filter comes back";
}

// Modify Self lets P1 change his own record and add his own details without a dialog. Every change
// to P2, whether an edit, insert, delete or append, aborts silently with the permission text. The
// cascade erase returns false instead, so eight throws and one refusal make nine messages.
TEST_P(PilotGroup, AUserWhoMayModifyOnlyHimselfIsRefusedOnAnotherPilot)
{
    addPilot(QStringLiteral("P2"), QStringLiteral("Baker"));
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P2")));
    // P2's rating is added before logIn narrows the rights, and leaves the ratings cursor on it
    // for the refused edit and delete below.
    rules.ratings->tblRatingsInsert();
    ratings().post();
    logIn(QStringLiteral("P1"), {Right::PLModS});

    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    pilots().edit();
    pilots().field(QStringLiteral("First_Name"))->setValue(QStringLiteral("Al"));
    pilots().post();
    rules.shifts->tblShiftLogInsert();
    shifts().post();
    EXPECT_TRUE(dialogs.texts().isEmpty());

    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P2")));
    const std::function<void()> refused[] = {
        [&] { pilots().edit(); },
        [&] { rules.ratings->tblRatingsInsert(); },
        [&] { rules.shifts->tblShiftLogInsert(); },
        [&] { ops->pilotLog().tblPilotLogInsert(); },
        [&] { pilots().deleteRecord(); },
        [&] { pilots().append(); },
        [&] { ratings().edit(); },
        [&] { ratings().deleteRecord(); },
    };
    for (const auto& change : refused)
        EXPECT_THROW(change(), SilentAbort);
    EXPECT_FALSE(rules.pilots->tblPilotsCascadeDelete());
    EXPECT_EQ(dialogs.texts().size(), 9);
    for (const QString& text : dialogs.texts())
        EXPECT_EQ(text, QString::fromLatin1(kNoPermission));
    // No refused change leaves the pilot record in edit.
    EXPECT_EQ(pilots().state(), Table::State::Browse);
    EXPECT_EQ(countWhere("SHIFTLOG", "Pilot_No", QStringLiteral("P2")), 0);

    // The flight close writes every crew member's logbook under its own right.
    ops->Closing = true;
    ops->pilotLog().tblPilotLogInsert();
    ops->table(QStringLiteral("tblPilotLog")).post();
    ops->Closing = false;
    EXPECT_EQ(countWhere("PILOTLOG", "Pilot_No", QStringLiteral("P2")), 1);

    // Modify Others replaces Modify Self, and the edit of P2's rating now passes.
    logIn(QStringLiteral("P1"), {Right::PLModO});
    ratings().edit();
    ratings().field(QStringLiteral("Type"))->setValue(QStringLiteral("BE20"));
    ratings().post();
    EXPECT_EQ(countWhere("RATINGS", "Type", QStringLiteral("BE20")), 1) << "Modify Others may";
}

// A user holding only the insert right may go on completing the pilot he just appended, with
// ratings and check rides. Once the cursor has left that pilot and come back, the ordinary rights
// refuse the edit.
TEST_P(PilotGroup, APilotJustAddedMayBeCompletedByWhoAddedHim)
{
    // No pilot number of his own, so Modify Self can never apply.
    logIn(QString(), {Right::PLIns});
    pilots().append();
    pilots().field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P5"));
    pilots().post();
    rules.ratings->tblRatingsInsert();
    ratings().post();
    rules.chkRides->tblChkRidesInsert();
    chkRides().post();
    pilots().edit();
    pilots().field(QStringLiteral("Last_Name"))->setValue(QStringLiteral("Evans"));
    pilots().post();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(countWhere("RATINGS", "Pilot_No", QStringLiteral("P5")), 1);

    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P5")));
    EXPECT_THROW(pilots().edit(), SilentAbort) << "once he has moved on, the rights hold again";
}

// Each post stamps Modified on its row and then moves the CURSYNC currency mark past that stamp.
// Both fixture clocks advance on every reading, so the strict comparisons can order stamps taken
// one after another.
TEST_P(PilotGroup, EveryPostRefreshesTheStampAndTheCurrencyMark)
{
    // Opens a fresh table on the same database and reads the last row, so it sees what the post
    // stored.
    const auto stamped = [this](const char* table) {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        t.last();
        return t.field(QStringLiteral("Modified"))->asDateTime();
    };
    // Reads the mark from the first CURSYNC row.
    const auto synced = [this] {
        Table t(&db(), QStringLiteral("CURSYNC"));
        t.open();
        return t.field(QStringLiteral("Last_PilotLog_Update"))->asDateTime();
    };
    const std::pair<const char*, std::function<void()>> posts[] = {
        {"RATINGS", [&] { rules.ratings->tblRatingsInsert(); ratings().post(); }},
        {"CHKRIDES", [&] { rules.chkRides->tblChkRidesInsert(); chkRides().post(); }},
        {"SHIFTLOG", [&] { rules.shifts->tblShiftLogInsert(); shifts().post(); }},
        {"PILOTLOG", [&] { addLogEntry(QStringLiteral("E1"), QDate(2024, 4, 1)); }},
        {"PILOTS", [&] { pilots().edit(); pilots().field(QStringLiteral("Cert_No"))->setValue(QStringLiteral("C1")); pilots().post(); }},
    };
    QDateTime last = synced();
    for (const auto& [table, post] : posts) {
        SCOPED_TRACE(table);
        post();
        const QDateTime stamp = stamped(table);
        EXPECT_GT(stamp, last);
        EXPECT_GT(synced(), stamp) << "the currency mark follows the post";
        last = synced();
    }
}

// Giving P2 the number P1 holds fails at the post with a message. The edit is cancelled rather
// than left open, and P2 keeps its number.
TEST_P(PilotGroup, ANumberInUseIsRefusedAndTheEditCancelled)
{
    addPilot(QStringLiteral("P2"), QStringLiteral("Baker"));
    pilots().edit();
    pilots().field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P1"));
    EXPECT_THROW(pilots().post(), SilentAbort);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Pilot No already in use."));
    EXPECT_EQ(pilots().state(), Table::State::Browse);
    EXPECT_EQ(countWhere("PILOTS", "Pilot_No", QStringLiteral("P2")), 1);
}

WG_BOTH_BACKENDS(PilotGroup);

} // namespace
