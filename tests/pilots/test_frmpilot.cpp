/*
 * Tests the pilot window TfrmPilot in a fixture that installs the pilot, aircraft and airport
 * rules into the ops module and seeds pilots P1 and P2. Each test builds and shows the window,
 * then drives it through its navigator buttons, edits, grids and modal dialogs. It checks the
 * results in stored rows (countWhere), in the module's tables and in the texts the test dialogs
 * recorded. The local clock reads `now` plus a growing millisecond tick, so a test sets `now`
 * before any action that stamps a time or draws a key. A modal dialog is handled by a whenShown
 * callback queued before the call that opens it, since that call does not return until the dialog
 * closes.
 */
#include "aircraft/aircraftsubsystem.h"
#include "aircraft/frmaircraft.h"
#include "datacore/rights.h"
#include "datacore/usersession.h"
#include "lists/airportrules.h"
#include "pilots/dlgshift.h"
#include "pilots/frmpilot.h"
#include "pilots/pilotssubsystem.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/searchdialog.h"
#include "reliability/programrun.h"
#include "support/opsmodule.h"

#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace wg;
using namespace wg::db;

namespace {

// The refusal text expected when a right is withheld; tests compare it whole against
// dialogs.texts().
const QString kNoPermission = QStringLiteral(
    "[2002] You have not been granted permission to perform the requested function. See your system administrator.");

// Pilots P1 (Ann Able) and P2 (Ann Baker) with the pilot group's rules; the local clock is set by
// each test through `now`.
class PilotWindow : public test::OpsModule {
protected:
    void SetUp() override
    {
        // The base setup may skip the test or fail; returning then keeps the rest of the setup off
        // a module that is not ready.
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Keys are made from the clock: it moves a millisecond a reading.
        os::Clock::setLocalNow([this, tick = qint64(0)]() mutable { return now.addMSecs(++tick); });
        // The pilot and aircraft rules are installed first because PilotWindowRules is built from
        // them and from the airports just below.
        pilotRules = InstallPilotRules(*ops);
        aircraftRules = InstallAircraftRules(*ops);
        airports = new AirportRules(*ops); // owned by the module
        // Every TfrmPilot in these tests is constructed with this bundle, so it must outlive each
        // window made in a test body.
        windowRules = std::make_unique<PilotWindowRules>(PilotWindowRules{pilotRules, *airports, *aircraftRules.aircraft});
        // P1 before P2 matters: the navigation test expects Next from P1 to reach P2 and Last to
        // land on P2.
        for (const auto& [number, name] : {std::pair{"P1", "Able"}, {"P2", "Baker"}})
            addRow("PILOTS", {{QStringLiteral("Pilot_No"), QString::fromLatin1(number)}, {QStringLiteral("First_Name"), QStringLiteral("Ann")},
                              {QStringLiteral("Last_Name"), QString::fromLatin1(name)}, {QStringLiteral("Max24H"), 10.0}});
    }

    // The module's table behind the window: tests move the window's current pilot by locating in
    // it.
    Table& pilots() { return ops->table(QStringLiteral("tblPilots")); }
    Table& shifts() { return ops->table(QStringLiteral("tblShiftLog")); }

    // Runs fn on the modal dialog of type T once it shows (looking again for a while).
    template <typename T>
    static void whenShown(std::function<void(T&)> fn, int tries = 50)
    {
        // Looks again every 10 ms; the final attempt (tries 0) fires at once. With the default 50
        // tries that is about half a second of looking before the assertion.
        QTimer::singleShot(tries > 0 ? 10 : 0, [fn, tries] {
            // activeModalWidget is whatever dialog is in its exec loop now; the cast yields null
            // while none, or one of another type, is up.
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            // Schedules another single shot instead of waiting, so the modal call's event loop
            // keeps running between looks.
            if (!dialog && tries > 0)
                return whenShown<T>(fn, tries - 1);
            // Inside this void lambda a failed ASSERT only leaves the lambda, so fn is not run on
            // a missing dialog.
            ASSERT_NE(dialog, nullptr);
            fn(*dialog);
        });
    }
    // Starts from every right granted and clears only those listed; the array holds Right::Highest
    // + 1 bits so that Right::Highest is a valid index.
    void logIn(const QString& pilotNo, std::initializer_list<int> withheld)
    {
        QBitArray rights(Right::Highest + 1, true);
        for (int right : withheld)
            rights.clearBit(right);
        // The session's user is tied to pilotNo, which is how a right limited to one's own record
        // is tested.
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), pilotNo, rights));
    }

    // The clock lambda captures `this`, so assigning `now` in a test moves the clock at once.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    PilotsSubsystem pilotRules;
    AircraftSubsystem aircraftRules;
    AirportRules* airports = nullptr;
    // Held by pointer because it can only be built in SetUp, after the rules it bundles are
    // installed.
    std::unique_ptr<PilotWindowRules> windowRules;
};

// An inserted pilot is keyed from the prompted ID, gets defaults, opens on the first page, and
// gets ratings and check rides along with his record.
TEST_P(PilotWindow, ANewPilotComesWithHisRatingsAndChecks)
{
    TfrmPilot window(*ops, *windowRules);
    window.show();
    // Queued before the click, since the Insert button raises the ID prompt as a modal question.
    dialogs.answerInput(QStringLiteral("p9 "));
    QTest::mouseClick(window.findChild<ui::DBNavigator*>(QStringLiteral("navPilots"))->button(ui::DBNavigator::Insert),
                      Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Enter ID # (Emp No/SSN)"));
    ASSERT_EQ(pilots().state(), Table::State::Edit) << "the new pilot goes on in edit";
    // The answer "p9 " is stored as "P9": upper-cased, with the trailing space dropped.
    EXPECT_EQ(pilots().field(QStringLiteral("Pilot_No"))->asString(), QStringLiteral("P9"));
    EXPECT_DOUBLE_EQ(pilots().field(QStringLiteral("Max24H"))->asFloat(), 10.0);
    EXPECT_EQ(window.pages()->currentIndex(), 0);
    auto* last = window.edit(QStringLiteral("Last_Name"));
    last->setFocus();
    QTest::keyClicks(last, QStringLiteral("Novak"));
    last->commit();
    // Closing with Accepted leaves the typed last name in the stored row counted next.
    window.done(QDialog::Accepted);
    EXPECT_EQ(countWhere("PILOTS", "Last_Name", QStringLiteral("Novak")), 1);
    // Two ratings come with the new pilot, one of them of class MEL, plus the two check rides
    // named below.
    EXPECT_EQ(countWhere("RATINGS", "Pilot_No", QStringLiteral("P9")), 2);
    EXPECT_EQ(countWhere("RATINGS", "Class", QStringLiteral("MEL")), 1);
    EXPECT_EQ(countWhere("CHKRIDES", "Description", QStringLiteral("Instrument Check (297)")), 1);
    EXPECT_EQ(countWhere("CHKRIDES", "Description", QStringLiteral("Route Check (299)")), 1);
}

TEST_P(PilotWindow, MedicalsAndChecksShowHowDueTheyAre)
{
    // A first-class medical issued long enough ago that its ATP privilege lapsed 10 days ago
    // is yellow; one lapsed 31 days ago is red.
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    pilots().edit();
    // Made writable only so the test can set the due date directly instead of through the window.
    pilots().field(QStringLiteral("Med_Due_A"))->setReadOnly(false);
    // Days from today to the due date: 10 and 31 days past give yellow and red; 5 days ahead keeps
    // the read-only colour.
    const std::pair<int, QColor> cases[] = {{-10, QColor(Qt::yellow)}, {-31, QColor(Qt::red)}, {5, ui::readOnlyColour()}};
    for (const auto& [days, colour] : cases) {
        pilots().field(QStringLiteral("Med_Due_A"))->setValue(now.date().addDays(days));
        // Each value is posted so the window repaints the edit from the stored record; edit() then
        // reopens it for the next case.
        pilots().post();
        EXPECT_EQ(window.edit(QStringLiteral("Med_Due_A"))->palette().color(QPalette::Base), colour) << days;
        pilots().edit();
    }
    // Cancelling drops the reopened edit; the last posted value stays.
    pilots().cancel();

    // A check ride added in the grid falls due by its interval.
    window.newCheckRide();
    // The grid's check ride table, which newCheckRide left with a new row to fill.
    Table& rides = ops->table(QStringLiteral("tblChkRides"));
    rides.field(QStringLiteral("Description"))->setValue(QStringLiteral("Line check"));
    rides.field(QStringLiteral("Check_Date"))->setValue(QDate(2023, 3, 10));
    // Valid for 12 months from 10 March 2023, so the due date falls before the clock's 1 May 2024.
    rides.field(QStringLiteral("Valid_Count"))->setValue(12);
    rides.field(QStringLiteral("Valid_DM"))->setValue(QStringLiteral("M"));
    rides.post();
    EXPECT_FALSE(rides.field(QStringLiteral("Check_Due"))->isNull());
    // Column 3 of the check ride grid is the one read for the due date's colour.
    const QModelIndex due = window.checkRideGrid()->model()->index(0, 3);
    EXPECT_EQ(due.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red)) << "a year and more past its check";
    window.done(QDialog::Accepted);
}

TEST_P(PilotWindow, ClockingInAndOutAcrossMidnight)
{
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    // 22:10 on 1 May, so the shift opened here ends after midnight.
    now = QDateTime(QDate(2024, 5, 1), QTime(22, 10), Qt::UTC);
    // Queued before the click because the button opens the shift dialog modally; its title names
    // the shown pilot in full.
    whenShown<Tdlgshift>([](Tdlgshift& shift) {
        EXPECT_EQ(shift.windowTitle(), QStringLiteral("Duty Shift (Clock-In): Ann Able"));
        shift.accept();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnClockIn")), Qt::LeftButton);
    ASSERT_EQ(countWhere("SHIFTLOG", "Pilot_No", QStringLiteral("P1")), 1);

    // A second clock-in while the shift is still open is refused with a message and no dialog, so
    // no callback is queued.
    window.clockIn();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You haven't clocked-out for your previous shift!"));

    // 06:05 the next morning closes the shift across midnight.
    now = QDateTime(QDate(2024, 5, 2), QTime(6, 5), Qt::UTC);
    whenShown<Tdlgshift>([](Tdlgshift& shift) {
        EXPECT_EQ(shift.windowTitle(), QStringLiteral("Duty Shift (Clock-Out): Ann Able"));
        shift.accept();
    });
    window.clockOut();
    // Moves to the newest shift, the one just closed.
    shifts().last();
    // The shift keeps its 1 May start date while the off date and time come from the clock-out.
    EXPECT_EQ(shifts().field(QStringLiteral("On_Date"))->asDate(), QDate(2024, 5, 1));
    EXPECT_EQ(shifts().field(QStringLiteral("Off_Date"))->asDate(), QDate(2024, 5, 2));
    EXPECT_EQ(shifts().field(QStringLiteral("Off_Time"))->asTime(), QTime(6, 5));
    // Off_Duty is filled at clock-out; it was not set by the test.
    EXPECT_FALSE(shifts().field(QStringLiteral("Off_Duty"))->isNull());
    EXPECT_FALSE(shifts().isEditing());

    // The newest shift is already closed, so a second clock-out is refused.
    window.clockOut();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("You are already clocked-out for your most recent shift!"));

    // A clock-in dropped with Cancel leaves no shift.
    whenShown<Tdlgshift>([this](Tdlgshift& shift) {
        // The yes is queued before reject so that any yes/no prompt raised while the clock-in is
        // dropped finds an answer.
        dialogs.answerYesNo(true);
        shift.reject();
    });
    window.clockIn();
    // Still the one closed shift: the cancelled clock-in stored nothing.
    EXPECT_EQ(countWhere("SHIFTLOG", "Pilot_No", QStringLiteral("P1")), 1);
    window.done(QDialog::Accepted);
}

TEST_P(PilotWindow, TheMainWindowsClockInFindsThePilotFirst)
{
    TfrmPilot window(*ops, *windowRules);
    // Set before show: in this mode showing the window starts by searching for the pilot to clock
    // in.
    window.setClockMode(TfrmPilot::ClockMode::ClockIn);
    bool searched = false;
    // Queued before show, since showing raises the search dialog modally.
    whenShown<ui::SearchDialog>([&searched](ui::SearchDialog& search) {
        searched = true;
        search.reject();
    });
    window.show();
    // Waits up to 2 s while events are processed for the search dialog to appear and be rejected.
    QTRY_VERIFY_WITH_TIMEOUT(searched, 2000);
    // The time sheet page is brought up even though the search was cancelled.
    EXPECT_EQ(window.pages()->currentWidget()->objectName(), QStringLiteral("tsTimeSheet"));
    EXPECT_EQ(countWhere("SHIFTLOG", "Pilot_No", QStringLiteral("P1")), 0) << "cancelling the search clocks nobody in";
    window.done(QDialog::Accepted);
}

TEST_P(PilotWindow, AUserMayChangeOnlyHisOwnRecordWithModifySelf)
{
    // Logged in as P1 with every right but PLModO.
    logIn(QStringLiteral("P1"), {Right::PLModO});
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    ui::DBNavigator* navigator = window.findChild<ui::DBNavigator*>(QStringLiteral("navPilots"));
    // Editing his own record is allowed with the rights left.
    navigator->button(ui::DBNavigator::Edit)->click();
    EXPECT_TRUE(pilots().isEditing()) << "his own record";
    pilots().post();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P2")));
    // Cleared so that the refusal is the only text compared below.
    dialogs.clear();
    navigator->button(ui::DBNavigator::Edit)->click();
    EXPECT_FALSE(pilots().isEditing());
    EXPECT_EQ(dialogs.texts(), QStringList{kNoPermission});
    window.done(QDialog::Accepted);
}

TEST_P(PilotWindow, A293CheckTypedInTheRatingsGridFallsDue)
{
    // The type must exist for the type list to offer it.
    addRow("TYPES", {{QStringLiteral("Acft_Type"), QStringLiteral("C208")}, {QStringLiteral("Model"), QStringLiteral("Caravan")}});
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    window.newRating();
    Table& ratings = ops->table(QStringLiteral("tblRatings"));
    // The type is picked from the list of types.
    ui::DBGrid* types = window.ratingsGrid();
    // Column 2 of the ratings grid holds the type.
    const QModelIndex typeCell = types->model()->index(0, 2);
    types->setCurrentIndex(typeCell);
    // Called through the base class so that QAbstractItemView's public edit(index) opens the
    // cell's editor.
    static_cast<QAbstractItemView*>(types)->edit(typeCell);
    // The cell's editor is a combo box created as a child of the grid.
    auto* list = types->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    // Picked by stored value (the type code) rather than by displayed text.
    list->setCurrentIndex(list->findData(QStringLiteral("C208")));
    ASSERT_TRUE(types->commitEditor());
    EXPECT_EQ(ratings.field(QStringLiteral("Type"))->asString(), QStringLiteral("C208"));
    ratings.field(QStringLiteral("Valid_Count"))->setValue(12);
    ratings.field(QStringLiteral("Valid_DM"))->setValue(QStringLiteral("M"));
    // The check ride and the three tests, typed into their columns as a user does.
    ui::DBGrid* grid = window.ratingsGrid();
    // Columns 4 to 7 take the check ride date and the three test dates.
    const std::pair<int, QDate> typed[] = {
        {4, QDate(2004, 1, 15)}, {5, QDate(2004, 2, 10)}, {6, QDate(2004, 2, 10)}, {7, QDate(2004, 2, 10)}};
    for (const auto& [column, date] : typed)
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, column), date))
            << column;
    ratings.post();
    // The column 4 date lands in Check_Date_B.
    EXPECT_EQ(ratings.field(QStringLiteral("Check_Date_B"))->asDate(), QDate(2004, 1, 15)) << "the check ride's own date";
    // Twelve months on from the 15 January 2004 check ride, to the end of that month, gives 31
    // January 2005, following the January check ride rather than the February tests.
    EXPECT_EQ(ratings.field(QStringLiteral("Check_Due"))->asDate(), QDate(2005, 1, 31));
    window.done(QDialog::Accepted);
}

TEST_P(PilotWindow, ADutyShiftsKeysStepDatesZoneAndTimesButNotTheFlight)
{
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    // 23:00 on 1 May is the starting point the key steps below move from.
    now = QDateTime(QDate(2024, 5, 1), QTime(23, 0), Qt::UTC);
    whenShown<Tdlgshift>([this](Tdlgshift& shift) {
        // Each row gives the edit, the key pressed in it, the field read back and the value
        // expected: plus on the time gives 23:01, minus on the date gives 30 April, plus on the
        // zone gives 1.
        const std::tuple<const char*, Qt::Key, const char*, QVariant> keys[] = {
            {"On_Time", Qt::Key_Plus, "On_Time", QTime(23, 1)},      {"On_Date", Qt::Key_Minus, "On_Date", QDate(2024, 4, 30)},
            {"Zone", Qt::Key_Plus, "Zone", 1}};
        for (const auto& [field, key, stored, value] : keys) {
            ui::DBEdit* edit = shift.edit(QString::fromLatin1(field));
            edit->setFocus();
            QTest::keyClick(edit, key);
            // Each key press is checked against the stored field at once, with no commit.
            EXPECT_EQ(shifts().field(QString::fromLatin1(stored))->value(), value) << field;
        }
        ui::DBEdit* flight = shift.edit(QStringLiteral("Flight_No"));
        flight->setFocus();
        // The minus in "AB-12" is typed into the flight number as text, not taken as a step.
        QTest::keyClicks(flight, QStringLiteral("AB-12"));
        flight->commit();
        EXPECT_EQ(shifts().field(QStringLiteral("Flight_No"))->asString(), QStringLiteral("AB-12"));
        shift.accept();
    });
    window.clockIn();
    EXPECT_EQ(countWhere("SHIFTLOG", "Flight_No", QStringLiteral("AB-12")), 1);
    window.done(QDialog::Accepted);
}

// A pilot without logbook entries or shifts shows none, whoever was shown before him.
TEST_P(PilotWindow, APilotWithoutEntriesShowsEmptyGrids)
{
    // Two logbook entries for P1, non-initialisation ones, so they count as entries shown in his
    // logbook.
    for (const char* entry : {"L1", "L2"})
        addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QString::fromLatin1(entry)}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                            {QStringLiteral("Dep_Date"), QDate(2024, 4, 28)}, {QStringLiteral("Type_Of_Time"), QStringLiteral("135")},
                            {QStringLiteral("InitializationRecord"), false}});
    addRow("SHIFTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("S1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                        {QStringLiteral("On_Date"), QDate(2024, 4, 29)}});
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    QAbstractItemModel* logbook = window.findChild<ui::DBGrid*>(QStringLiteral("grdPilotLog"))->model();
    QAbstractItemModel* shiftsShown = window.shiftGrid()->model();
    ui::DBNavigator* navigator = window.findChild<ui::DBNavigator*>(QStringLiteral("navPilots"));
    // Each move gives the navigator button pressed, the pilot it must land on and the logbook and
    // shift rows then shown.
    const struct {
        ui::DBNavigator::Button button;
        const char* pilot;
        int entries, shifts;
    } moves[] = {{ui::DBNavigator::Next, "P2", 0, 0}, {ui::DBNavigator::Prior, "P1", 2, 1}, {ui::DBNavigator::Last, "P2", 0, 0}};
    // P1 is shown first with his two entries, so each move starts from grids that were not empty.
    EXPECT_EQ(logbook->rowCount(), 2);
    for (const auto& move : moves) {
        navigator->button(move.button)->click();
        ASSERT_EQ(pilots().field(QStringLiteral("Pilot_No"))->asString(), QString::fromLatin1(move.pilot));
        EXPECT_EQ(logbook->rowCount(), move.entries) << move.pilot;
        EXPECT_EQ(shiftsShown->rowCount(), move.shifts) << move.pilot;
    }
    window.close();
}

// What another workstation posts shows in the open window within 2 s; the record in edit here
// keeps what is typed.
TEST_P(PilotWindow, AnotherWorkstationsPostingsShowWhileAnEditIsKept)
{
    TfrmPilot window(*ops, *windowRules);
    window.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    QAbstractItemModel* logbook = window.findChild<ui::DBGrid*>(QStringLiteral("grdPilotLog"))->model();
    ASSERT_EQ(logbook->rowCount(), 0);
    // Editing starts through the navigator as a user would.
    window.findChild<ui::DBNavigator*>(QStringLiteral("navPilots"))->button(ui::DBNavigator::Edit)->click();
    ui::DBEdit* firstName = window.edit(QStringLiteral("First_Name"));
    firstName->setFocus();
    // Selecting all first makes the typed text replace the old first name rather than add to it.
    firstName->selectAll();
    QTest::keyClicks(firstName, QStringLiteral("Anne"));
    firstName->commit();
    ASSERT_EQ(pilots().state(), Table::State::Edit);

    // A second connection stands in for another workstation writing to the same data.
    const auto desk = connectAgain();
    // These tables use that second connection, not the module's, so the window learns of their
    // posts only through the data.
    Table entries(desk.get(), QStringLiteral("PILOTLOG"));
    entries.open();
    entries.append();
    entries.field(QStringLiteral("Entry_No"))->setValue(QStringLiteral("D1"));
    entries.field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P1"));
    entries.field(QStringLiteral("Dep_Date"))->setValue(QDate(2024, 4, 30));
    entries.field(QStringLiteral("InitializationRecord"))->setValue(false);
    entries.post();
    // Another pilot's record is changed elsewhere while P1 is in edit here.
    Table others(desk.get(), QStringLiteral("PILOTS"));
    others.open();
    ASSERT_TRUE(others.locate(QStringLiteral("Pilot_No"), QStringLiteral("P2")));
    others.edit();
    others.field(QStringLiteral("Last_Name"))->setValue(QStringLiteral("Barker"));
    others.post();

    // The change reaches the window through the event loop, so the test waits up to 2 s, checking
    // every 20 ms.
    const QDeadlineTimer deadline(2000);
    while (logbook->rowCount() == 0 && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(logbook->rowCount(), 1) << "the entry posted elsewhere";
    // The outside postings did not cancel the edit or replace the typed first name.
    EXPECT_EQ(pilots().state(), Table::State::Edit);
    EXPECT_EQ(firstName->text(), QStringLiteral("Anne"));
    // Posting afterwards stores what was typed.
    window.findChild<ui::DBNavigator*>(QStringLiteral("navPilots"))->button(ui::DBNavigator::Post)->click();
    EXPECT_EQ(pilots().field(QStringLiteral("First_Name"))->asString(), QStringLiteral("Anne"));
    window.close();
}

// A flight closed by another program on the same data shows in the open pilot and aircraft
// windows within 2 s of its commit.
TEST_P(PilotWindow, AFlightClosedByAnotherProgramShowsInTheOpenWindows)
{
    // One aircraft and a flight 71 with one leg captained by P1, closed only later by the other
    // program.
    addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Acft_ID"), QStringLiteral("N123")},
                        {QStringLiteral("No_Engines"), 1}, {QStringLiteral("AF_Hrs"), 100.0}});
    addRow("FLIGHT", {{QStringLiteral("Log_No"), QStringLiteral("71")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                      {QStringLiteral("Trip_Date"), QDate(2024, 4, 30)}});
    addRow("FLTLEG", {{QStringLiteral("Leg_No"), QStringLiteral("L1")}, {QStringLiteral("Log_No"), QStringLiteral("71")},
                      {QStringLiteral("Leg"), 1}, {QStringLiteral("Dep_Date"), QDate(2024, 4, 30)},
                      {QStringLiteral("From"), QStringLiteral("KDEN")}, {QStringLiteral("To"), QStringLiteral("KASE")},
                      {QStringLiteral("Captain"), QStringLiteral("P1")}, {QStringLiteral("Block_Time"), 1.0},
                      {QStringLiteral("Flit_Time"), 0.8}, {QStringLiteral("C_Day_Hrs"), 1.0},
                      {QStringLiteral("Type_Of_Time"), QStringLiteral("135")}});
    // The other program finds the data at its revision, as after any program's first start
    // (the check runs while nobody is connected).
    releaseConnection();
    // Both the test's connection and the module's are let go so that the check below runs with
    // nobody connected.
    ops->DisconnectData();
    // The other program runs with its own config file in the scratch folder.
    const test::ProgramRun wgcli(QStringLiteral(WGCLI), QDir(scratchFolder()).filePath(QStringLiteral("config")));
    // A non-zero status fails the test with the program's error text.
    const test::ProgramRun::Result checked = wgcli.run({QStringLiteral("--data"), location(), QStringLiteral("check")});
    ASSERT_EQ(checked.status, 0) << checked.errorText().toStdString();
    // The module connects again before the windows are built.
    ops->setOpsConnection(connectAgain(), true);
    TfrmPilot pilotWindow(*ops, *windowRules);
    pilotWindow.show();
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    TfrmAircraft aircraftWindow(*ops, aircraftRules);
    aircraftWindow.show();
    ASSERT_TRUE(ops->table(QStringLiteral("tblAircraft")).locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
    QAbstractItemModel* logbook = pilotWindow.findChild<ui::DBGrid*>(QStringLiteral("grdPilotLog"))->model();
    QAbstractItemModel* airframeLog = aircraftWindow.logGrid()->model();
    // Neither the logbook nor the airframe log shows the flight before it is closed.
    ASSERT_EQ(logbook->rowCount() + airframeLog->rowCount(), 0);

    // Closing flight 71 is done by the other program, not through either window.
    const test::ProgramRun::Result closed = wgcli.run({QStringLiteral("--data"), location(), QStringLiteral("close"), QStringLiteral("71")});
    ASSERT_EQ(closed.status, 0) << closed.errorText().toStdString();
    const QDeadlineTimer deadline(2000);
    // Waits up to 2 s until both windows show a row.
    while ((logbook->rowCount() == 0 || airframeLog->rowCount() == 0) && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(logbook->rowCount(), 1) << "the pilot's logbook";
    EXPECT_EQ(airframeLog->rowCount(), 1) << "the aircraft's airframe log";
    pilotWindow.close();
    aircraftWindow.close();
}

// The TEST_P cases above run only once the fixture is instantiated, which this macro does.
WG_BOTH_BACKENDS(PilotWindow);

} // namespace
