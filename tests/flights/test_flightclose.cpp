/*
 * Tests how a flight is closed, reopened, renamed and guarded, checking the stored rows of every
 * table a close touches. One plain test pairs on/off duty times through DutyPeriodTable. The
 * FlightClosing fixture builds flight F1 with three legs and a squawk, then calls the close rules
 * through rules.close and reads the results back with countWhere and storedValue. Several tests
 * use connectAgain or a Desk to act as a second workstation, holding records in edit or writing
 * legs to show what a close waits for or refuses. snapshot before and after a failed step checks
 * that nothing was half written.
 */
#include "flightfixture.h"

#include "flights/dutyperiods.h"
#include "datacore/options.h"
#include "flights/flightsquawkrules.h"
#include "platform/db/schema.h"

#include <QScopeGuard>

using namespace wg;
using namespace wg::db;

namespace {

// The refusal for unmatched on/off times, shared by the table-driven pairing cases and by
// UnpairedDutyTimesPostNothing, which compares it to the first dialog text.
constexpr char kUnpaired[] = "On/Off Duty times must be entered in pairs.";

// Feeds each case's seats to DutyPeriodTable::apply in order, then verifyPaired; a thrown
// RuleError must carry the case's refusal, and otherwise the count of Complete periods and the
// first one's off time and zone are checked.
TEST(DutyPeriods, PairTheTimesOfEachCrewMember)
{
    const QDate day(2024, 4, 1);
    struct Case {
        const char* name;
        QList<SeatDuty> seats;
        // A non-null refusal means verifyPaired or apply must throw with exactly this text;
        // complete, firstOff and firstZone are then ignored.
        const char* refusal; // nullptr: accepted
        int complete;
        QTime firstOff;
        int firstZone;
    };
    // In OnLeg1OffLeg3AcrossZones, P1 goes on at 07:00 in zone 5 and off at 18:00 in zone 6, and
    // the period's off time is expected to be 19:00 in zone 5, one hour later in the zone of the
    // on time. TwoCompletePairs keeps the first period's 12:00 off time because both its times are
    // in zone 5.
    const Case cases[] = {
        {"OnLeg1OffLeg3AcrossZones",
         {{"P1", day, QTime(7, 0), {}, {}, false, 5}, {"P1", {}, {}, {}, {}, false, 6},
          {"P1", {}, {}, day, QTime(18, 0), false, 6}},
         nullptr, 1, QTime(19, 0), 5},
        {"TwoCompletePairs",
         {{"P2", day, QTime(7, 0), day, QTime(12, 0), false, 5}, {"P2", day, QTime(13, 0), {}, {}, false, 6},
          {"P2", {}, {}, day, QTime(18, 0), false, 6}},
         nullptr, 2, QTime(12, 0), 5},
        {"NoTimesNoPeriod", {{"P3", {}, {}, {}, {}, false, 5}}, nullptr, 0, {}, 0},
        {"OffBeforeAnyOn", {{"P1", {}, {}, day, QTime(18, 0), false, 5}}, kUnpaired, 0, {}, 0},
        {"SecondOnBeforeOff",
         {{"P1", day, QTime(7, 0), {}, {}, false, 5}, {"P1", day, QTime(9, 0), {}, {}, false, 5}}, kUnpaired, 0, {}, 0},
        {"NeverOff", {{"P1", day, QTime(7, 0), {}, {}, false, 5}}, kUnpaired, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DutyPeriodTable duty;
        try {
            for (const SeatDuty& seat : c.seats)
                duty.apply(seat);
            duty.verifyPaired();
            // Reached only when nothing threw, so a case that expects a refusal fails here.
            EXPECT_EQ(c.refusal, nullptr) << "accepted";
        } catch (const RuleError& e) {
            EXPECT_STREQ(e.what(), c.refusal);
            // A refused case has no periods worth counting, so the checks below are skipped.
            continue;
        }
        int complete = 0;
        for (const DutyPeriod& p : duty.periods())
            complete += p.state == DutyPeriod::State::Complete;
        EXPECT_EQ(complete, c.complete);
        // first() is read only when at least one period is complete, so an empty list is never
        // indexed.
        if (complete > 0) {
            EXPECT_EQ(duty.periods().first().offTime, c.firstOff);
            EXPECT_EQ(duty.periods().first().zone, c.firstZone);
        }
    }
    // Each distinct pilot with no times still takes an entry, so after kMaxPeriods of them one
    // more pilot must be refused with DutyRefusal rather than RuleError.
    DutyPeriodTable crowded;
    for (int pilot = 0; pilot < DutyPeriodTable::kMaxPeriods; ++pilot)
        crowded.apply({QStringLiteral("P%1").arg(pilot)});
    try {
        crowded.apply({QStringLiteral("P99")});
        ADD_FAILURE() << "a 41st period";
    } catch (const DutyRefusal& e) {
        EXPECT_STREQ(e.what(), "Too many legs.");
    }
}

// Flight F1: three legs of A1, captain P1 on duty on leg 1 in zone 5 and off on leg 3 in
// zone 6; first officer P2 with two duty periods; P3 in the third seat, not flying on leg 2;
// one squawk reported and a VOR check made.
class FlightClosing : public test::FlightGroup {
protected:
    // Builds F1 on top of the group set up by FlightGroup, and stops early if that base setup
    // skipped or failed so the adds below never run on a half-built group.
    void SetUp() override
    {
        FlightGroup::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        addFlight(QStringLiteral("F1"), {{QStringLiteral("Remarks"), QStringLiteral("Charter")},
                                         {QStringLiteral("VC_Flag"), true},
                                         {QStringLiteral("VC_Facility"), QStringLiteral("DEN")}});
        const QDate day(2024, 4, 1);
        // Leg 1: P1's C_ times go on at 07:00; P2's F_ times go on at 07:00 and off at 12:00,
        // which closes P2's first period on this leg.
        addLeg({{"Zone", 5}, {"Captain", "P1"}, {"FirstOfficer", "P2"}, {"ACM1", "P3"}, {"C_On_Date", day},
                {"C_On_Time", QTime(7, 0)}, {"F_On_Date", day}, {"F_On_Time", QTime(7, 0)}, {"F_Off_Date", day},
                {"F_Off_Time", QTime(12, 0)}, {"Flit_Time", 1.5}, {"AF_Hrs", 1.5}, {"AF_Ldgs", 1}, {"Block_Time", 1.7},
                {"Hobbs_In", 1000.5}, {"PD_Dom_Hrs", 2.0}, {"C_Day_Hrs", 1.5}});
        // Leg 2 sets A1_NotFlying, which the tests expect to drop P3's logbook entry for this leg
        // but not P3's per diem; P2 goes on again at 13:00.
        addLeg({{"Zone", 6}, {"Captain", "P1"}, {"FirstOfficer", "P2"}, {"ACM1", "P3"}, {"A1_NotFlying", true},
                {"F_On_Date", day}, {"F_On_Time", QTime(13, 0)}, {"Flit_Time", 2.0}, {"AF_Hrs", 2.0}, {"AF_Ldgs", 1},
                {"Block_Time", 2.2}, {"Hobbs_In", 1002.5}, {"PD_Dom_Hrs", 2.5}});
        // Leg 3 ends P1's period at 18:00 and P2's second one, so P1 has one period and P2 two.
        addLeg({{"Zone", 6}, {"Captain", "P1"}, {"FirstOfficer", "P2"}, {"ACM1", "P3"}, {"C_Off_Date", day},
                {"C_Off_Time", QTime(18, 0)}, {"F_Off_Date", day}, {"F_Off_Time", QTime(18, 0)}, {"Flit_Time", 1.0},
                {"AF_Hrs", 1.0}, {"AF_Ldgs", 1}, {"Block_Time", 1.2}, {"Hobbs_In", 1003.5}, {"PD_Dom_Hrs", 1.5}});
        // The squawk is inserted through the rules and posted on tblFltSqk, so the close has one
        // flight squawk to carry to SQUAWK.
        rules.squawks->tblFltSqkInsert();
        ops->table(QStringLiteral("tblFltSqk")).field(QStringLiteral("Description"))->setValue(QStringLiteral("Nav light out"));
        ops->table(QStringLiteral("tblFltSqk")).post();
        // Leaves the flight table positioned on F1, which close, reopen and flight() in the tests
        // act on.
        ASSERT_TRUE(flight().locate(QStringLiteral("Log_No"), QStringLiteral("F1")));
    }

    // Every stored record of the tables a close touches, as text.
    QString snapshot()
    {
        // Each table is opened on its own connection from connectAgain rather than on db(), and
        // every field of every row is joined with '|', one row per line under the table name.
        QString text;
        for (const char* name : {"FLIGHT", "FLTLEG", "FLTSQK", "SHIFTLOG", "PILOTLOG", "ACFTLOG", "AIRCRAFT", "ACFTINSP",
                                 "SQUAWK", "PDLOG", "CURSYNC"}) {
            auto other = connectAgain();
            Table t(other.get(), QString::fromLatin1(name));
            t.open();
            text += QString::fromLatin1(name) + QLatin1Char('\n');
            for (t.first(); !t.eof(); t.next()) {
                for (const FieldDef& def : t.fieldDefs())
                    text += t.field(def.name)->asString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

    // The lines of the second snapshot that the first does not have, to show what changed.
    static std::string changed(const QString& before, const QString& after)
    {
        // A line counts as unchanged if it occurs anywhere in the old text, so order is ignored
        // and a duplicate of an existing line is not reported.
        const QStringList old = before.split(QLatin1Char('\n'));
        QStringList lines;
        for (const QString& line : after.split(QLatin1Char('\n')))
            if (!old.contains(line))
                lines << line;
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // Counts rows whose key column holds F1; FltLog_No is the default, while PDLOG and SQUAWK are
    // called with Log_No.
    int postings(const char* table, const char* key = "FltLog_No") { return countWhere(table, key, QStringLiteral("F1")); }
};

// Closes interactively, checks every posting and total, reopens to void them, then closes again
// non-interactively to show a second close posts the same counts and no second squawk.
TEST_P(FlightClosing, PostsEveryRecordOnceAndReopeningVoidsThem)
{
    // On failure the dialog texts shown during the close are printed to explain the refusal.
    ASSERT_TRUE(rules.close->CloseFlightLog(true)) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(flight().field(QStringLiteral("Closed"))->asBoolean());

    EXPECT_EQ(postings("SHIFTLOG"), 3) << "P1 one period, P2 two, P3 none";
    Table shifts(&db(), QStringLiteral("SHIFTLOG"));
    shifts.open();
    ASSERT_TRUE(shifts.locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    EXPECT_EQ(shifts.field(QStringLiteral("Off_Time"))->asTime(), QTime(19, 0)) << "shifted into the zone of leg 1";
    EXPECT_EQ(shifts.field(QStringLiteral("Zone"))->asInteger(), 5);
    EXPECT_EQ(shifts.field(QStringLiteral("Type_Of_Duty"))->asString(), QStringLiteral("FL"));

    // Eight entries: P1 and P2 on all three legs, and P3 on legs 1 and 3 only because leg 2 sets
    // A1_NotFlying.
    EXPECT_EQ(postings("PILOTLOG"), 8) << "P3 did not fly leg 2";
    EXPECT_EQ(countWhere("PILOTLOG", "Seat", QStringLiteral("PIC")), 3);
    EXPECT_EQ(countWhere("PILOTLOG", "Seat", QStringLiteral("SIC")), 3);
    EXPECT_EQ(countWhere("PILOTLOG", "Seat", QStringLiteral("OTH")), 2);
    // Every logbook entry carries the flight's Remarks text, Charter, as its Notes.
    EXPECT_EQ(countWhere("PILOTLOG", "Notes", QStringLiteral("Charter")), 8);

    EXPECT_EQ(postings("ACFTLOG"), 3);
    // Starting from 100.0, the three legs' AF_Hrs of 1.5, 2.0 and 1.0 give 104.5; the flight
    // records 100.0 as its start and 104.5 as its end.
    EXPECT_NEAR(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 104.5, 1e-9);
    // The component total rises by the same 4.5 hours, from 50.0 to 54.5.
    EXPECT_NEAR(storedValue("ACFTINSP", "Acft_No", QStringLiteral("A1"), "Comp_Hrs"), 54.5, 1e-9);
    EXPECT_NEAR(storedValue("FLIGHT", "Log_No", QStringLiteral("F1"), "S_AF_Hrs"), 100.0, 1e-9);
    EXPECT_NEAR(storedValue("FLIGHT", "Log_No", QStringLiteral("F1"), "E_AF_Hrs"), 104.5, 1e-9);
    // Hobbs_Hrs takes the last leg's Hobbs_In of 1003.5 rather than a sum.
    EXPECT_NEAR(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "Hobbs_Hrs"), 1003.5, 1e-9);

    EXPECT_EQ(postings("PDLOG", "Log_No"), 3) << "P3 gets per diem although not flying";
    // P3's per diem is the sum of the legs' PD_Dom_Hrs, 2.0 + 2.5 + 1.5 = 6.0, leg 2 included.
    EXPECT_NEAR(storedValue("PDLOG", "Pilot_No", QStringLiteral("P3"), "PD_Dom_Hrs"), 6.0, 1e-9);
    EXPECT_EQ(postings("SQUAWK", "Log_No"), 1);
    // The aircraft squawk is stamped with the airframe hours after the close, 104.5.
    EXPECT_NEAR(storedValue("SQUAWK", "Log_No", QStringLiteral("F1"), "Hours_Noted"), 104.5, 1e-9);
    {
        Table aircraft(&db(), QStringLiteral("AIRCRAFT"));
        aircraft.open();
        EXPECT_EQ(aircraft.field(QStringLiteral("VC_Date"))->asDate(), QDate(2024, 5, 1));
        EXPECT_EQ(aircraft.field(QStringLiteral("VC_Facility"))->asString(), QStringLiteral("DEN"));
    }

    // Reopening removes the shift, logbook, airframe and per diem rows and restores the totals,
    // but keeps the squawk and the Hobbs value and clears the flight's start counter.
    ASSERT_TRUE(rules.close->ReopenFlightLog());
    EXPECT_FALSE(flight().field(QStringLiteral("Closed"))->asBoolean());
    for (const char* table : {"SHIFTLOG", "PILOTLOG", "ACFTLOG"})
        EXPECT_EQ(postings(table), 0) << table;
    EXPECT_EQ(postings("PDLOG", "Log_No"), 0);
    EXPECT_EQ(postings("SQUAWK", "Log_No"), 1) << "squawks stay";
    EXPECT_NEAR(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 100.0, 1e-9);
    EXPECT_NEAR(storedValue("ACFTINSP", "Acft_No", QStringLiteral("A1"), "Comp_Hrs"), 50.0, 1e-9);
    EXPECT_NEAR(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "Hobbs_Hrs"), 1003.5, 1e-9) << "Hobbs stays";
    EXPECT_TRUE(flight().field(QStringLiteral("S_AF_Hrs"))->isNull());

    // Non-interactive, so no dialog is needed for the second close.
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(postings("SHIFTLOG"), 3);
    EXPECT_EQ(postings("PILOTLOG"), 8);
    EXPECT_EQ(postings("ACFTLOG"), 3);
    EXPECT_EQ(postings("PDLOG", "Log_No"), 3);
    EXPECT_EQ(postings("SQUAWK", "Log_No"), 1) << "no squawk twice";
    EXPECT_NEAR(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 104.5, 1e-9);
}

// Once F1 is closed, each listed change to the flight, its legs, its squawks or its passengers
// must throw RuleError with the closed-log message; a change that goes through fails the test.
TEST_P(FlightClosing, AClosedFlightCannotBeAltered)
{
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    const std::function<void()> changes[] = {
        [&] { flight().edit(); },
        [&] { flight().deleteRecord(); },
        [&] { rules.legs->tblFltLegInsert(0, QDate()); },
        [&] { legs().edit(); },
        [&] { legs().deleteRecord(); },
        [&] { rules.squawks->tblFltSqkInsert(); },
        [&] { ops->table(QStringLiteral("tblPassenger")).append(); },
    };
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "changed";
        } catch (const RuleError& e) {
            EXPECT_STREQ(e.what(), "Altering of closed Flight Logs is not permitted.");
        }
    }
    // The refused insert and delete left F1's three legs in place.
    EXPECT_EQ(countWhere("FLTLEG", "Log_No", QStringLiteral("F1")), 3);
}

// With limits lowered below F1's values, an interactive close asks about duty and block, while
// CloseAllFlights asks only its own question. P1 is on duty from 07:00 to 18:00, above 8.0 hours,
// and block is 1.7 + 2.2 + 1.2 = 5.1, above 4.0.
TEST_P(FlightClosing, LongDutyAndBlockAreAskedOnlyWhenInteractive)
{
    Options().MaxDuty = 8.0;
    Options().MaxBlock = 4.0;
    // Refusing the duty question stops the close before any shift is written.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(rules.close->CloseFlightLog(true));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Duty shift exceeds maximum length. Close anyway?"));
    EXPECT_EQ(postings("SHIFTLOG"), 0);
    // Two queued answers: yes to the duty question, then no to the block question. The texts so
    // far are the first duty question at 0, the second at 1 and the block question at 2.
    dialogs.answerYesNo(true);
    dialogs.answerYesNo(false);
    EXPECT_FALSE(rules.close->CloseFlightLog(true));
    EXPECT_EQ(dialogs.texts().value(2), QStringLiteral("Total block time exceeds maximum. Close anyway?"));
    const qsizetype asked = dialogs.texts().size();
    // With no yes queued the close-all question is refused and nothing closes.
    EXPECT_EQ(rules.close->CloseAllFlights(), 0) << "asks first";
    dialogs.answerYesNo(true);
    EXPECT_EQ(rules.close->CloseAllFlights(), 1);
    // Two more texts, one per CloseAllFlights call, so neither call raised the duty or block
    // questions.
    EXPECT_EQ(dialogs.texts().size(), asked + 2) << "close all asks only whether to close all";
    // Options() is shared by every test, so the limits are put back to 14 and 10 here.
    Options().MaxDuty = 14.0;
    Options().MaxBlock = 10.0;
}

// Clearing P2's off time on leg 1 leaves two on times in a row, so pairing refuses the flight and
// the stored tables must match the snapshot taken before.
TEST_P(FlightClosing, UnpairedDutyTimesPostNothing)
{
    legs().first();
    legs().edit();
    legs().field(QStringLiteral("F_Off_Time"))->clear();
    legs().post();
    const QString before = snapshot();
    EXPECT_FALSE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(dialogs.texts().value(0), QString::fromLatin1(kUnpaired));
    EXPECT_EQ(snapshot(), before);
}

// A flight with no legs still closes, with no rows posted and equal start and end counters.
TEST_P(FlightClosing, AFlightWithoutLegsClosesWithoutPostings)
{
    addFlight(QStringLiteral("F2"));
    ASSERT_TRUE(rules.close->CloseFlightLog(true));
    for (const char* table : {"SHIFTLOG", "PILOTLOG", "ACFTLOG"})
        EXPECT_EQ(countWhere(table, "FltLog_No", QStringLiteral("F2")), 0) << table;
    EXPECT_EQ(countWhere("PDLOG", "Log_No", QStringLiteral("F2")), 0);
    EXPECT_EQ(storedValue("FLIGHT", "Log_No", QStringLiteral("F2"), "S_AF_Hrs"),
              storedValue("FLIGHT", "Log_No", QStringLiteral("F2"), "E_AF_Hrs"));
    EXPECT_TRUE(flight().field(QStringLiteral("Closed"))->asBoolean());
}

// The flight names an aircraft with no AIRCRAFT row; logbook and airframe entries are still
// posted, but no counters are set and A1's total stays at 100.0.
TEST_P(FlightClosing, AFlightOfAnAircraftNoLongerOnFileStillPosts)
{
    addFlight(QStringLiteral("F3"), {{QStringLiteral("Acft_No"), QStringLiteral("GONE")}});
    addLeg({{"Captain", "P1"}, {"Flit_Time", 1.0}, {"AF_Hrs", 1.0}});
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(countWhere("PILOTLOG", "FltLog_No", QStringLiteral("F3")), 1);
    EXPECT_EQ(countWhere("ACFTLOG", "FltLog_No", QStringLiteral("F3")), 1);
    EXPECT_TRUE(flight().field(QStringLiteral("S_AF_Hrs"))->isNull()) << "no counters without the aircraft";
    EXPECT_NEAR(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 100.0, 1e-9);
}

// Each posting step made to fail in turn: a refused post of its table (the nth post of it),
// or a record held by a second workstation.
struct Failure {
    const char* name;
    // When null, heldTable names the stored table whose first record another connection opens in
    // edit.
    const char* table; // the table object whose post is refused; nullptr: a held record
    int nthPost;
    const char* heldTable; // the stored table whose record another workstation holds
};

// For each failure, the close must fail and leave the stored tables, the Closed mark, ops->Closing
// and every table's edit state as they were before. Then, with no refusal left, the close
// succeeds.
TEST_P(FlightClosing, AFailureAtAnyStepLeavesEveryTableAsItWas)
{
    // Refusing a later post, such as the second of three shift rows or the fifth of eight logbook
    // entries, checks that the posts already made are undone as well.
    const Failure failures[] = {
        {"DutyRecord", "tblShiftLog", 2, nullptr},     {"LogbookEntry", "tblPilotLog", 5, nullptr},
        {"AirframeEntry", "tblAcftLog", 3, nullptr},   {"AircraftTotals", "tblAircraftW", 2, nullptr},
        {"ItemTotals", "tblAcftInspW", 1, nullptr},    {"PerDiem", "tblPDLog", 3, nullptr},
        {"AircraftSquawk", "tblSquawk", 1, nullptr},   {"FlightSquawkPosted", "tblFltSqk", 1, nullptr},
        {"CountersAndClosedMark", "tblFltLog", 1, nullptr},
        {"HeldFlightSquawk", nullptr, 0, "FLTSQK"},    {"HeldFlight", nullptr, 0, "FLIGHT"},
        {"HeldAircraft", nullptr, 0, "AIRCRAFT"},
    };
    const QString before = snapshot();
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<Connection> other;
        std::unique_ptr<Table> held;
        std::optional<quint64> refusal;
        if (f.table) {
            Table& refused = ops->table(QString::fromLatin1(f.table));
            // The counter lives in a shared_ptr captured by value, so every copy of the handler
            // counts the same posts and only the nth one throws.
            refusal = refused.events.beforePost.add(EventPhase::Window, [posts = std::make_shared<int>(0), n = f.nthPost](Table&) {
                if (++*posts == n)
                    throw DbError(ErrorCode::General, QStringLiteral("refused for the test"));
            });
        } else {
            other = connectAgain();
            held = std::make_unique<Table>(other.get(), QString::fromLatin1(f.heldTable));
            held->open();
            held->edit();
        }
        EXPECT_FALSE(rules.close->CloseFlightLog(false));
        // The refusal and the hold are removed before the snapshot so the next case starts with
        // neither.
        if (refusal)
            ops->table(QString::fromLatin1(f.table)).events.beforePost.remove(*refusal);
        if (held)
            held->cancel();
        const QString after = snapshot();
        EXPECT_TRUE(after == before) << changed(before, after);
        EXPECT_FALSE(flight().field(QStringLiteral("Closed"))->asBoolean());
        EXPECT_FALSE(ops->Closing);
        for (const char* table : {"tblFltLog", "tblFltLeg", "tblFltSqk", "tblShiftLog", "tblPilotLog", "tblAcftLog", "tblPDLog"})
            EXPECT_FALSE(ops->table(QString::fromLatin1(table)).isEditing()) << table;
    }
    ASSERT_TRUE(rules.close->CloseFlightLog(false)) << "and then it closes";
    EXPECT_EQ(postings("PILOTLOG"), 8);
}

// The first per diem post happens after the logbook entries are written; another connection
// reading PILOTLOG at that moment must see none of them, and all eight once the close commits.
TEST_P(FlightClosing, ASecondWorkstationNeverSeesAPartlyClosedFlight)
{
    auto other = connectAgain();
    int seen = -1;
    ops->table(QStringLiteral("tblPDLog")).events.beforePost.add(EventPhase::Window, [&](Table&) {
        // Only the first per diem post is measured; later posts return at once.
        if (seen >= 0)
            return;
        Table logbook(other.get(), QStringLiteral("PILOTLOG"));
        logbook.open();
        seen = logbook.recordCount();
    });
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(seen, 0) << "the logbook entries were written, not yet committed";
    Table logbook(other.get(), QStringLiteral("PILOTLOG"));
    logbook.open();
    EXPECT_EQ(logbook.recordCount(), 8);
}

// The stored Closed mark, not this workstation's view of it, decides: a flight closed elsewhere is
// not posted again, and one reopened elsewhere is not voided again.
TEST_P(FlightClosing, AFlightClosedOrReopenedAtAnotherWorkstationIsNotPostedOrVoidedAgain)
{
    // This workstation still shows the flight as it was; the other has changed its mark.
    auto other = connectAgain();
    // Sets Closed on F1 through the second connection, leaving this workstation's flight row
    // unrefreshed.
    const auto markElsewhere = [&](bool closed) {
        Table t(other.get(), QStringLiteral("FLIGHT"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Log_No"), QStringLiteral("F1")));
        t.edit();
        t.field(QStringLiteral("Closed"))->setValue(closed);
        t.post();
    };
    markElsewhere(true);
    EXPECT_FALSE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(postings("PILOTLOG"), 0);
    EXPECT_EQ(postings("ACFTLOG"), 0);
    EXPECT_EQ(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 100.0);

    markElsewhere(false);
    // The refresh brings the local view in line before the close that must succeed.
    flight().refresh();
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    markElsewhere(false);
    EXPECT_FALSE(rules.close->ReopenFlightLog());
    EXPECT_EQ(postings("PILOTLOG"), 8) << "the postings stay with the flight the other workstation holds";
}

// While another connection holds a PDLOG row in edit, reopening fails and leaves every posting as
// the close wrote it; once the hold ends, reopening succeeds.
TEST_P(FlightClosing, AFailedReopenLeavesThePostings)
{
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    const QString closed = snapshot();
    auto other = connectAgain();
    Table held(other.get(), QStringLiteral("PDLOG"));
    held.open();
    held.edit();
    EXPECT_FALSE(rules.close->ReopenFlightLog());
    held.cancel();
    EXPECT_EQ(snapshot(), closed);
    EXPECT_TRUE(rules.close->ReopenFlightLog());
}

// Renaming an open flight carries its number to its legs and squawks. Renaming a closed one,
// allowed only while ops->CodeUpdate is set, also carries it to the posted rows. A name already in
// use is refused.
TEST_P(FlightClosing, RenamingCarriesTheNumberToWhatTheFlightHoldsAndPosted)
{
    flight().edit();
    flight().field(QStringLiteral("Log_No"))->setValue(QStringLiteral("F7"));
    flight().post();
    EXPECT_EQ(countWhere("FLTLEG", "Log_No", QStringLiteral("F7")), 3);
    EXPECT_EQ(countWhere("FLTSQK", "Log_No", QStringLiteral("F7")), 1);

    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    // Cleared right after the post so later edits of the closed flight are refused again.
    ops->CodeUpdate = true; // only code renumbers a closed flight
    flight().edit();
    flight().field(QStringLiteral("Log_No"))->setValue(QStringLiteral("F8"));
    flight().post();
    ops->CodeUpdate = false;
    const std::pair<const char*, int> posted[] = {{"SHIFTLOG", 3}, {"PILOTLOG", 8}, {"ACFTLOG", 3}};
    for (const auto& [table, count] : posted)
        EXPECT_EQ(countWhere(table, "FltLog_No", QStringLiteral("F8")), count) << table;
    EXPECT_EQ(countWhere("SQUAWK", "Log_No", QStringLiteral("F8")), 1);
    EXPECT_EQ(countWhere("PDLOG", "Log_No", QStringLiteral("F8")), 3);
    ASSERT_TRUE(rules.close->ReopenFlightLog());
    // Reopen finds the postings under the new number F8 and voids them.
    EXPECT_EQ(countWhere("PDLOG", "Log_No", QStringLiteral("F8")), 0) << "the renamed postings are voided";

    addFlight(QStringLiteral("F9"));
    flight().edit();
    flight().field(QStringLiteral("Log_No"))->setValue(QStringLiteral("F8"));
    // Renaming F9 to F8, which F1 now holds, is aborted with a dialog, and F9 stays stored under
    // its own number.
    EXPECT_THROW(flight().post(), SilentAbort);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Flight No already in use."));
    EXPECT_EQ(countWhere("FLIGHT", "Log_No", QStringLiteral("F9")), 1);
}

// Another workstation: a module of its own on a second connection, with the same rules.
class Desk {
public:
    // The rules are installed in order, because flights takes the aircraft and pilot subsystems,
    // and the flight group is opened so the tables are ready; the destructor closes it again.
    explicit Desk(std::unique_ptr<Connection> data)
    {
        ops.setOpsConnection(std::move(data), true);
        aircraft = InstallAircraftRules(ops);
        pilots = InstallPilotRules(ops);
        flights = InstallFlightRules(ops, aircraft, pilots);
        ops.OpenFlightGroup(true);
    }
    ~Desk() { ops.OpenFlightGroup(false); }
    Table& table(const char* name) { return ops.table(QString::fromLatin1(name)); }

    // Declared first, so ops is built before the subsystems and destroyed after them.
    TdmOps ops;
    AircraftSubsystem aircraft;
    PilotsSubsystem pilots;
    FlightsSubsystem flights;
};

// A master key change under a second workstation's hold must either move every row that keeps the
// key or none. After the hold ends, the same post must move all of them.
TEST_P(FlightClosing, AKeyChangeMovesEveryRecordThatKeepsItOrNothing)
{
    // F1 is closed first so the logbook, shift, per diem and airframe rows exist as keepers.
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    ASSERT_TRUE(ops->OpenAircraftGroup(true));
    // The scope guard closes both groups however the test leaves, including an ASSERT that returns
    // early.
    const auto closePilots = qScopeGuard([this] {
        ops->OpenAircraftGroup(false);
        ops->OpenPilotGroup(false);
    });
    // F2 stays open, so its Log_No can be renamed without CodeUpdate in the third case.
    addFlight(QStringLiteral("F2"));
    addLeg({{"Captain", "P1"}});
    struct Case {
        const char* master;
        const char* keyField;
        const char* oldKey;
        const char* newKey;
        const char* heldTable; // a record of it that keeps the key, in edit at another workstation
        const char* heldField;
        std::vector<std::pair<const char*, const char*>> keepers; // table, field
    };
    const Case cases[] = {
        {"tblPilots", "Pilot_No", "P1", "P9", "PILOTLOG", "Pilot_No",
         {{"PILOTLOG", "Pilot_No"}, {"SHIFTLOG", "Pilot_No"}, {"PDLOG", "Pilot_No"}, {"FLTLEG", "Captain"}}},
        {"tblAircraft", "Acft_No", "A1", "A9", "ACFTLOG", "Acft_No",
         {{"ACFTLOG", "Acft_No"}, {"ACFTINSP", "Acft_No"}, {"FLIGHT", "Acft_No"}, {"PILOTLOG", "Acft_No"}}},
        {"tblFltLog", "Log_No", "F2", "F9", "FLTLEG", "Log_No", {{"FLTLEG", "Log_No"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        // Each keeper's count under the old key is recorded beforehand, so it can be checked as
        // unchanged after the refusal and as moved to the new key after the post.
        QMap<QString, int> kept;
        for (const auto& [table, field] : c.keepers)
            kept[QString::fromLatin1(table)] = countWhere(table, field, QString::fromLatin1(c.oldKey));
        auto other = connectAgain();
        Table held(other.get(), QString::fromLatin1(c.heldTable));
        // The hold is on the last stored row that still holds the old key, so the rename must
        // reach it.
        held.setFilter(filterEquals(QString::fromLatin1(c.heldField), QString::fromLatin1(c.oldKey)));
        held.setFiltered(true);
        held.open();
        held.last();
        held.edit();

        Table& master = ops->table(QString::fromLatin1(c.master));
        ASSERT_TRUE(master.locate(QString::fromLatin1(c.keyField), QString::fromLatin1(c.oldKey)));
        master.edit();
        master.field(QString::fromLatin1(c.keyField))->setValue(QString::fromLatin1(c.newKey));
        try {
            master.post();
            ADD_FAILURE() << "renamed while a record was in use";
        } catch (const RuleError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("A record of %1 (").arg(c.heldTable)))
                << e.what();
        }
        // The refused post keeps the master in edit with the new key, so master.post() below can
        // retry it once the hold is gone.
        EXPECT_TRUE(master.isEditing()) << "the typed key stays, unstored";
        const QString masterTable = master.tableName();
        EXPECT_EQ(countWhere(masterTable.toLatin1().constData(), c.keyField, QString::fromLatin1(c.oldKey)), 1);
        for (const auto& [table, field] : c.keepers)
            EXPECT_EQ(countWhere(table, field, QString::fromLatin1(c.oldKey)), kept[QString::fromLatin1(table)]) << table;

        held.cancel();
        master.post();
        EXPECT_EQ(countWhere(masterTable.toLatin1().constData(), c.keyField, QString::fromLatin1(c.newKey)), 1);
        for (const auto& [table, field] : c.keepers) {
            EXPECT_EQ(countWhere(table, field, QString::fromLatin1(c.oldKey)), 0) << table;
            EXPECT_EQ(countWhere(table, field, QString::fromLatin1(c.newKey)), kept[QString::fromLatin1(table)]) << table;
        }
    }
}

// A Desk that opened F1 before this workstation closed it must be refused when it posts an edited
// leg, a new leg or a new squawk afterwards, and nothing it tried may reach storage.
TEST_P(FlightClosing, ALegWrittenAcrossAnotherWorkstationsCloseIsRefused)
{
    Desk desk(connectAgain());
    ASSERT_TRUE(desk.table("tblFltLog").locate(QStringLiteral("Log_No"), QStringLiteral("F1")));
    Table& deskLegs = desk.table("tblFltLeg");
    deskLegs.first();
    // The Desk's edit of leg 1 does not stop the close here; the change is refused when the Desk
    // posts it.
    deskLegs.edit(); // held in edit while this workstation closes
    deskLegs.field(QStringLiteral("Flit_Time"))->setValue(3.3);
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    const QString closed = snapshot();

    EXPECT_THROW(deskLegs.post(), RuleError);
    deskLegs.cancel();
    desk.flights.legs->tblFltLegInsert(0, QDate(2024, 4, 2)); // the flight still shows open there
    EXPECT_THROW(deskLegs.post(), RuleError);
    deskLegs.cancel();
    desk.flights.squawks->tblFltSqkInsert();
    EXPECT_THROW(desk.table("tblFltSqk").post(), RuleError);
    desk.table("tblFltSqk").cancel();
    EXPECT_EQ(snapshot(), closed) << changed(closed, snapshot());
}

// A leg written at the Desk inside an open transaction holds the flight, so the close fails. After
// the commit, the refreshed close posts that fourth leg as well.
TEST_P(FlightClosing, ACloseWaitsForALegBeingWrittenAndPostsIt)
{
    Desk desk(connectAgain());
    ASSERT_TRUE(desk.table("tblFltLog").locate(QStringLiteral("Log_No"), QStringLiteral("F1")));
    {
        // The other workstation's leg is written, its transaction not yet ended (an import).
        Transaction writing(*desk.ops.adcOps());
        desk.flights.legs->tblFltLegInsert(0, QDate(2024, 4, 1));
        desk.table("tblFltLeg").field(QStringLiteral("AF_Hrs"))->setValue(0.5);
        desk.table("tblFltLeg").field(QStringLiteral("Flit_Time"))->setValue(0.5);
        desk.table("tblFltLeg").post();
        EXPECT_FALSE(rules.close->CloseFlightLog(false)) << "the flight is held";
        writing.commit();
    }
    EXPECT_EQ(postings("ACFTLOG"), 0);
    flight().refresh();
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(postings("ACFTLOG"), 4) << "the leg written meanwhile is posted";
    // The four legs' AF_Hrs, 1.5 + 2.0 + 1.0 + 0.5, raise 100.0 to 105.0.
    EXPECT_DOUBLE_EQ(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 105.0);
}

// A rename in edit at the Desk blocks the close. Once the rename is posted, the close from this
// workstation's stale F1 view posts under F5 with all three legs.
TEST_P(FlightClosing, ARenameAndACloseOfOneFlightExcludeEachOther)
{
    Desk desk(connectAgain());
    Table& deskFlight = desk.table("tblFltLog");
    ASSERT_TRUE(deskFlight.locate(QStringLiteral("Log_No"), QStringLiteral("F1")));
    deskFlight.edit();
    deskFlight.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("F5"));
    EXPECT_FALSE(rules.close->CloseFlightLog(false)) << "the flight is in edit elsewhere";
    deskFlight.post();
    EXPECT_EQ(countWhere("FLTLEG", "Log_No", QStringLiteral("F5")), 3);

    // Shown here under its old number, the flight closes under its stored one with every leg.
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    EXPECT_EQ(countWhere("ACFTLOG", "FltLog_No", QStringLiteral("F5")), 3);
    EXPECT_EQ(countWhere("FLIGHT", "Log_No", QStringLiteral("F1")), 0);
}

// Both workstations number a new leg 4 from what each sees; whichever posts second must take 5, so
// the stored legs run 1 to 5 with no duplicate.
TEST_P(FlightClosing, ALegNumberedFromAStaleViewTakesTheNextFreeNumber)
{
    Desk desk(connectAgain());
    ASSERT_TRUE(desk.table("tblFltLog").locate(QStringLiteral("Log_No"), QStringLiteral("F1")));
    desk.flights.legs->tblFltLegInsert(0, QDate(2024, 4, 2));
    EXPECT_EQ(desk.table("tblFltLeg").field(QStringLiteral("Leg"))->asInteger(), 4);
    // This workstation's leg is posted first and takes 4 before the Desk posts its leg.
    addLeg({});
    desk.table("tblFltLeg").post();
    Table legsStored(&db(), QStringLiteral("FLTLEG"));
    legsStored.open();
    QList<int> numbers;
    for (legsStored.first(); !legsStored.eof(); legsStored.next())
        numbers << legsStored.field(QStringLiteral("Leg"))->asInteger();
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5}));
}

// Another connection holds the CURSYNC row for the whole close and holds AIRCRAFT until the close
// first sleeps. The close must still succeed with the full totals, and CURSYNC must keep one row
// whose stamp is later than the one seeded.
TEST_P(FlightClosing, TheCurrencyStampAndTheTotalsWaitForWhatAnotherWorkstationHolds)
{
    addRow("CURSYNC", {{QStringLiteral("Last_PilotLog_Update"), QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)}});
    auto other = connectAgain();
    Table stamp(other.get(), QStringLiteral("CURSYNC"));
    stamp.open();
    stamp.edit(); // held all along
    Table aircraft(other.get(), QStringLiteral("AIRCRAFT"));
    aircraft.open();
    aircraft.edit(); // given back while the close waits, as another close commits
    // The sleeper hook runs when the close waits; the first call cancels the aircraft hold so the
    // totals can be written.
    os::Clock::setSleeper([&](int) {
        if (aircraft.isEditing())
            aircraft.cancel();
    });
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    stamp.cancel();
    EXPECT_DOUBLE_EQ(storedValue("AIRCRAFT", "Acft_No", QStringLiteral("A1"), "AF_Hrs"), 104.5);
    Table stored(&db(), QStringLiteral("CURSYNC"));
    stored.open();
    EXPECT_EQ(stored.recordCount(), 1);
    EXPECT_GT(stored.field(QStringLiteral("Last_PilotLog_Update"))->asDateTime().date(), QDate(2020, 1, 1));
}

// TEST_P cases run only once instantiated; this macro instantiates the FlightClosing suite.
WG_BOTH_BACKENDS(FlightClosing);

} // namespace
