/*
 * Drives the flight log window and its leg editor the way a user would. The flight group's launch
 * table holds two legs of flight F100 for aircraft A1. Most tests first turn that launch into a
 * flight through the window, then click, type, drop or double-click on named child widgets. They
 * check the records and the fixture's recorded dialogs afterwards. Dialog answers are queued
 * before the action that asks. Dialogs that run their own modal loop are handled by zero-delay
 * timers. The window and its rules live for the whole test and are torn down before the group.
 */
#include "flightfixture.h"

#include "currency/dmcurrency.h"
#include "flights/dlgflitleg.h"
#include "flights/dlglogform.h"
#include "flights/flightclose.h"
#include "flights/flightwindowrules.h"
#include "flights/frmflightlog.h"
#include "lists/airportrules.h"
#include "lists/dlgarpt.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/iniout.h"
#include "platform/ui/searchdialog.h"
#include "platform/os/folders.h"
#include "support/programfiles.h"

#include <QDir>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include "platform/ui/dbgrid.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace wg;
using namespace wg::db;

namespace {

// The flight log window over the flight group, with a launch of two legs prepared.
class FlightLogWindow : public test::FlightGroup {
protected:
    // Prepares the launch rows the window later turns into a flight, then builds and shows the
    // window. Like the base class, it returns early when the group setup was skipped or failed.
    void SetUp() override
    {
        FlightGroup::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Table& launch = ops->table(QStringLiteral("tblNewLog"));
        launch.open();
        // Each tuple holds a leg number, a departure and an arrival.
        const std::tuple<int, const char*, const char*> legs[] = {{1, "KDEN", "KASE"}, {2, "KASE", "KDEN"}};
        for (const auto& [leg, from, to] : legs) {
            launch.append();
            launch.field(QStringLiteral("Leg"))->setValue(leg);
            launch.field(QStringLiteral("Log_No"))->setValue(QStringLiteral("F100"));
            launch.field(QStringLiteral("Acft_No"))->setValue(QStringLiteral("A1"));
            // Leg 2 is dated a day after leg 1: 1 and 2 April 2024.
            launch.field(QStringLiteral("Dep_Date"))->setValue(QDate(2024, 4, 1).addDays(leg - 1));
            launch.field(QStringLiteral("From"))->setValue(QString::fromLatin1(from));
            launch.field(QStringLiteral("To"))->setValue(QString::fromLatin1(to));
            // The launch's FO and SO become the leg's captain and first officer when the flight is
            // made.
            launch.field(QStringLiteral("FO"))->setValue(QStringLiteral("P1"));
            launch.field(QStringLiteral("SO"))->setValue(QStringLiteral("P2"));
            // Both legs carry a starting Hobbs of 1000, but the flight's legs keep it only on the
            // first.
            launch.field(QStringLiteral("Hobbs_Start"))->setValue(1000.0);
            launch.post();
        }
        launch.close();
        airportRules = new AirportRules(*ops); // owned by the module
        currency = new TdmCurrency(*ops);
        // The window rules bundle the group's record rules with the airport and currency modules.
        // The window and every leg editor take them by reference, so they must outlive all of
        // those.
        windowRules = std::make_unique<FlightWindowRules>(FlightWindowRules{rules, *airportRules, *currency});
        window = std::make_unique<TfrmFlightLog>(*ops, *windowRules);
        window->show();
    }
    // Ends the window as a rejected dialog before freeing it. The group is torn down only
    // afterwards, because the window works on the group's tables.
    void TearDown() override
    {
        if (window)
            window->done(QDialog::Rejected);
        window.reset();
        FlightGroup::TearDown();
    }

    AirportRules* airportRules = nullptr;
    TdmCurrency* currency = nullptr;
    std::unique_ptr<FlightWindowRules> windowRules;
    // Reset in TearDown, ahead of the group. One test also frees and recreates it to check what a
    // new window restores.
    std::unique_ptr<TfrmFlightLog> window;
};

TEST_P(FlightLogWindow, ALaunchBecomesAFlightWithItsLegs)
{
    // Turning the launch into F100 leaves the flight and its first leg in edit. Tests therefore
    // post both before using controls that need a posted flight.
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    EXPECT_EQ(flight().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("F100"));
    ASSERT_EQ(legs().recordCount(), 2);
    legs().first();
    EXPECT_EQ(legs().field(QStringLiteral("Captain"))->asString(), QStringLiteral("P1"));
    EXPECT_EQ(legs().field(QStringLiteral("FirstOfficer"))->asString(), QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Hobbs_Out"))->asFloat(), 1000.0);
    legs().next();
    // Leg 2 was launched a day later but takes the first leg's date.
    EXPECT_EQ(legs().field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 4, 1)) << "every leg the first leg's date";
    EXPECT_TRUE(legs().field(QStringLiteral("Hobbs_Out"))->isNull()) << "only the first leg starts the Hobbs";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flight Log"));
    EXPECT_TRUE(flight().isEditing() && legs().isEditing()) << "the dispatcher goes on with the flight and its first leg";
    // The aircraft box follows the flight's edit state. It is enabled now and disabled once the
    // flight is posted.
    auto* aircraft = window->findChild<QComboBox*>(QStringLiteral("cbxAcft_No"));
    EXPECT_TRUE(aircraft->isEnabled());
    legs().post();
    flight().post();
    EXPECT_FALSE(aircraft->isEnabled()) << "the aircraft is changed only while the flight is edited";
}

TEST_P(FlightLogWindow, ThePrintButtonShowsTheFlightsLogForm)
{
    // The log form reads its report from the program files, so that file is copied there before
    // the button is clicked.
    ASSERT_TRUE(test::CopyProgramFiles({QStringLiteral("BASIC LOG SHEET.rtm")}));
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().post();
    flight().post();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnPrintLogForm")), Qt::LeftButton);
    auto* form = window->findChild<TdlgLogForm*>();
    ASSERT_NE(form, nullptr);
    // If no preview opened, the recorded dialog texts are printed to show what was said instead.
    ASSERT_NE(form->preview(), nullptr) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(form->preview()->isVisible());
    form->preview()->close();
}

TEST_P(FlightLogWindow, TheButtonClosesAndReopensAndAClosedFlightRefusesChanges)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    // The close button stays disabled while the flight or its leg is being edited.
    EXPECT_FALSE(window->closeButton()->isEnabled()) << "not while the flight is edited";
    legs().post();
    flight().post();
    // The close asks two yes/no questions. Both answers are queued before the click, so the third
    // recorded text is the outcome message.
    dialogs.answerYesNo(true);
    dialogs.answerYesNo(true);
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().value(2), QStringLiteral("Flight successfully closed!")) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flight Log [Closed]"));
    EXPECT_EQ(window->closeButton()->text(), QStringLiteral("Open Flight"));
    // Closing writes four pilot log rows for F100, which fits two legs with two crew members each.
    // Reopening below removes all of them.
    EXPECT_EQ(countWhere("PILOTLOG", "FltLog_No", QStringLiteral("F100")), 4);

    dialogs.clear();
    // With the legs grid focused, the delete is refused for the closed flight by a rule error, and
    // both legs remain.
    window->legsGrid()->setFocus();
    try {
        window->deleteLeg();
        ADD_FAILURE() << "deleted";
    } catch (const RuleError& e) {
        EXPECT_STREQ(e.what(), "Altering of closed Flight Logs is not permitted.");
    }
    EXPECT_EQ(legs().recordCount(), 2);

    // The same two yes answers reopen the flight, restore the plain title and remove the pilot log
    // rows.
    dialogs.answerYesNo(true);
    dialogs.answerYesNo(true);
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().value(2), QStringLiteral("Flight successfully opened!"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Flight Log"));
    EXPECT_EQ(countWhere("PILOTLOG", "FltLog_No", QStringLiteral("F100")), 0);
}

TEST_P(FlightLogWindow, DeletingALegRenumbersAndTheWindowRemembersItsFlight)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    // Adds a third leg through the insert, then deletes the first. The remaining two renumber to 1
    // and 2.
    rules.legs->tblFltLegInsert(0, QDate());
    legs().post();
    legs().first();
    // The delete asks a yes/no question and then for a typed confirmation, so both answers are
    // queued before the call.
    dialogs.answerYesNo(true);
    dialogs.answerInput(QStringLiteral("Yes")); // deletes verified
    window->deleteLeg();
    QList<int> numbers;
    for (legs().first(); !legs().eof(); legs().next())
        numbers << legs().field(QStringLiteral("Leg"))->asInteger();
    EXPECT_EQ(numbers, (QList<int>{1, 2}));

    addFlight(QStringLiteral("F200"));
    // The window is closed while on F100, and the cursor is moved to the last flight before a new
    // window opens. Finding F100 again shows the new window restores the flight the old one was
    // left on.
    ASSERT_TRUE(flight().locate(QStringLiteral("Log_No"), QStringLiteral("F100")));
    window->done(QDialog::Accepted);
    window.reset();
    flight().last();
    window = std::make_unique<TfrmFlightLog>(*ops, *windowRules);
    EXPECT_EQ(flight().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("F100")) << "back on the flight left";
}

TEST_P(FlightLogWindow, ALegTypedThroughTheEditor)
{
    // Both airports are stored with coordinates and zone, and the airport list is opened. This
    // lets the editor compute the leg's distance from them.
    addRow("AIRPORTS", {{QStringLiteral("ID"), QStringLiteral("KDEN")}, {QStringLiteral("Lat"), 39.8617},
                        {QStringLiteral("Long"), 104.6731}, {QStringLiteral("Zone"), 7}});
    addRow("AIRPORTS", {{QStringLiteral("ID"), QStringLiteral("KASE")}, {QStringLiteral("Lat"), 39.2232},
                        {QStringLiteral("Long"), 106.8688}, {QStringLiteral("Zone"), 7}});
    ops->OpenAirports(true);
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().first();
    legs().edit();
    TdlgFlitLeg editor(*ops, *windowRules, window.get());
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Flight Log F100 - Leg 1"));
    // Times are typed as hhmm: out 07:40, off 07:52, on 08:31, in 08:38. Block time is 58 minutes
    // and flight time 39 minutes, which read back as 1.0 and 0.6 hours.
    const std::pair<const char*, const char*> typed[] = {
        {"edtZone", "7"}, {"edtTime_Out", "0740"}, {"edtTime_Off", "0752"}, {"edtTime_On", "0831"}, {"edtTime_In", "0838"}};
    for (const auto& [name, text] : typed) {
        auto* edit = editor.findChild<ui::DBEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // Commit writes the typed text into the field and returns false when the field refuses it.
        ASSERT_TRUE(edit->commit()) << name;
    }
    editor.accept();
    EXPECT_FALSE(legs().isEditing()) << "OK posts the leg";
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Block_Time"))->asFloat(), 1.0) << "58 minutes";
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Flit_Time"))->asFloat(), 0.6) << "39 minutes";
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("C_Day_Hrs"))->asFloat(), 1.0) << "a daylight flight: its block time";
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("C_Nit_Hrs"))->asFloat(), 0.0);
    // 80 is only a lower bound for the distance between the two stored airports.
    EXPECT_GT(legs().field(QStringLiteral("Distance"))->asFloat(), 80.0);
    ops->OpenAirports(false);
}

TEST_P(FlightLogWindow, AnAirportMissingFromTheListIsAddedFromTheLeg)
{
    addRow("AIRPORTS", {{QStringLiteral("ID"), QStringLiteral("KDEN")}, {QStringLiteral("Lat"), 39.8617},
                        {QStringLiteral("Long"), 104.6731}, {QStringLiteral("Zone"), 7}});
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().first();
    legs().edit();
    TdlgFlitLeg editor(*ops, *windowRules, window.get());
    editor.show();
    auto* to = editor.findChild<ui::DBEdit*>(QStringLiteral("edtTo"));
    // The airport dialog, once it shows, gets what the user types there and ends with OK
    // (or Cancel, confirmed); before OK the user posts and moves on to another airport.
    const auto completeAirport = [](bool keep) {
        // The timer fires inside the modal loop the commit opens, so the handler finds the airport
        // dialog as the active modal widget. The ID typed in lower case arrives there upper-cased.
        // Keeping posts the new airport, then moves to another record before OK.
        QTimer::singleShot(0, [keep] {
            auto* airport = qobject_cast<TdlgArpt*>(QApplication::activeModalWidget());
            ASSERT_NE(airport, nullptr);
            EXPECT_EQ(airport->edit("ID")->text(), QStringLiteral("KBJC"));
            for (const auto& [name, text] : {std::pair{"Zone", "7"}, {"Lat_D", "39"}, {"Long_D", "105"}}) {
                ui::DBEdit* edit = airport->edit(QString::fromLatin1(name));
                edit->setFocus();
                QTest::keyClicks(edit, QString::fromLatin1(text));
                edit->commit();
            }
            if (keep) {
                airport->findChild<ui::DBNavigator*>()->button(ui::DBNavigator::Post)->click();
                airport->findChild<ui::DBNavigator*>()->button(ui::DBNavigator::Prior)->click();
                airport->accept();
            } else {
                airport->reject();
            }
        });
    };
    // Replaces the arrival text with the given letters and returns whether the commit was
    // accepted.
    const auto type = [to](const char* text) {
        to->setFocus();
        to->selectAll();
        QTest::keyClicks(to, QString::fromLatin1(text));
        return to->commit();
    };

    // The first pass cancels the airport dialog, and the queued yes confirms the cancel. The leg
    // keeps KASE, the edit shows it again, and no airport row is stored.
    completeAirport(false);
    dialogs.answerYesNo(true);
    EXPECT_FALSE(type("kbjc")) << "an airport dropped in its dialog refuses the value";
    EXPECT_EQ(legs().field(QStringLiteral("To"))->asString(), QStringLiteral("KASE"));
    EXPECT_EQ(to->text(), QStringLiteral("KASE"));
    EXPECT_EQ(countWhere("AIRPORTS", "ID", QStringLiteral("KBJC")), 0);

    // The second pass keeps KBJC and stores one airport row. Each unknown airport typed beeps
    // once, two in all.
    completeAirport(true);
    EXPECT_TRUE(type("kbjc"));
    EXPECT_EQ(legs().field(QStringLiteral("To"))->asString(), QStringLiteral("KBJC"));
    EXPECT_EQ(countWhere("AIRPORTS", "ID", QStringLiteral("KBJC")), 1);
    EXPECT_EQ(dialogs.beeps(), 2);

    // KDEN is already listed, so it is taken without a dialog or a beep.
    EXPECT_TRUE(type("kden")) << "a listed airport takes no dialog";
    EXPECT_EQ(legs().field(QStringLiteral("To"))->asString(), QStringLiteral("KDEN"));
    EXPECT_EQ(dialogs.beeps(), 2);

    // A save nobody watches (inactivity) leaves an unknown airport unstored and asks nothing.
    to->setFocus();
    to->selectAll();
    QTest::keyClicks(to, QStringLiteral("kxyz"));
    // The watchdog runs on the first pass of the event loop during the post. If a modal dialog is
    // up then, the test fails and the dialog is rejected so the post can finish.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog opened during the idle save";
            modal->reject();
        }
    });
    watchdog.start(0);
    // Automatic posting is on for this one post only. With it on, the unknown kxyz is dropped
    // without asking and the leg is saved with KDEN.
    ops->AutoPosting = true;
    legs().post();
    ops->AutoPosting = false;
    EXPECT_FALSE(legs().isEditing()) << "the leg is saved with the airport it had";
    EXPECT_EQ(legs().field(QStringLiteral("To"))->asString(), QStringLiteral("KDEN"));
    EXPECT_EQ(dialogs.beeps(), 2);
    editor.done(QDialog::Rejected);
}

TEST_P(FlightLogWindow, TheOptionalLegFieldsFollowTheSettingsFile)
{
    ui::TIniOut settings(nullptr);
    // The editor reads which optional fields to show from this settings file when it opens, so
    // both keys are written before it is created.
    settings.setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    settings.writeBoolean(QStringLiteral("dlgFlitLeg"), QStringLiteral("ShowRelease"), false);
    settings.writeBoolean(QStringLiteral("dlgFlitLeg"), QStringLiteral("Showched_FTime"), false);
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    {
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        // A field counts as shown when it is not hidden. Widgets not yet painted therefore still
        // count as shown.
        const auto shown = [&editor](const char* name) { return !editor.findChild<QWidget*>(QString::fromLatin1(name))->isHidden(); };
        EXPECT_FALSE(shown("edtRelease_No"));
        EXPECT_FALSE(shown("edtSched_FTime"));
        EXPECT_TRUE(shown("edtPax"));
        EXPECT_TRUE(shown("edtA2_Day_Hrs"));
        // The label is found by its text, CM2, among all the editor's labels.
        QLabel* cm2 = nullptr;
        for (QLabel* label : editor.findChildren<QLabel*>())
            if (label->text() == QLatin1String("CM2"))
                cm2 = label;
        ASSERT_NE(cm2, nullptr);
        // A plain double-click on the row label changes nothing. With Ctrl, it hides every field
        // of that crew row, and the hidden state is written under the row fields' Show keys.
        QTest::mouseDClick(cm2, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(shown("edtA2_Day_Hrs")) << "without Ctrl nothing happens";
        QTest::mouseDClick(cm2, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_FALSE(shown("edtA2_Day_Hrs")) << "Ctrl hides the whole row";
        EXPECT_FALSE(shown("edtACM2"));
        editor.done(QDialog::Rejected);
    }
    // Each read passes the opposite of the expected value as its default, so a match proves the
    // key was written. ShowPax reads true because the field stayed visible.
    EXPECT_FALSE(settings.readBoolean(QStringLiteral("dlgFlitLeg"), QStringLiteral("ShowA2_Day_Hrs"), true));
    EXPECT_FALSE(settings.readBoolean(QStringLiteral("dlgFlitLeg"), QStringLiteral("ShowACM2"), true));
    EXPECT_TRUE(settings.readBoolean(QStringLiteral("dlgFlitLeg"), QStringLiteral("ShowPax"), false));
}

TEST_P(FlightLogWindow, KeypadKeysOfTheLegEditor)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().first();
    legs().edit();
    // Leg 1's ending Hobbs is posted first, so it exists as the reading before leg 2.
    legs().field(QStringLiteral("Hobbs_In"))->setValue(1001.2);
    legs().post();
    legs().next(); // leaving leg 1 for leg 2
    legs().edit();
    legs().field(QStringLiteral("Block_Time"))->setValue(1.5);
    {
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        auto* hobbs = editor.findChild<ui::DBEdit*>(QStringLiteral("edtHobbs_Out"));
        // On a Hobbs field, Ctrl with keypad plus copies the previous leg's ending reading. On an
        // hours field, it copies the block time, and keypad minus sets the field to zero.
        QTest::keyClick(hobbs, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Hobbs_Out"))->asFloat(), 1001.2) << "the ending reading of leg 1";
        auto* day = editor.findChild<ui::DBEdit*>(QStringLiteral("edtC_Day_Hrs"));
        QTest::keyClick(day, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("C_Day_Hrs"))->asFloat(), 1.5) << "the block time";
        QTest::keyClick(day, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("C_Day_Hrs"))->asFloat(), 0.0);
        QTest::keyClick(day, Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("C_Day_Hrs"))->asFloat(), 0.0) << "a typed + is swallowed";
        editor.accept();
    }
    legs().first(); // back to leg 1, after leg 2
    legs().edit();
    {
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        // From leg 1 no earlier leg exists, even though leg 2 was edited just before, so the key
        // only beeps.
        const int beeps = dialogs.beeps();
        QTest::keyClick(editor.findChild<ui::DBEdit*>(QStringLiteral("edtHobbs_Out")), Qt::Key_Plus,
                        Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(dialogs.beeps(), beeps + 1) << "leg 2 is not the leg before leg 1";
        editor.accept();
    }
}

TEST_P(FlightLogWindow, ComputedFiguresAreLockedAndAClosedFlightWhole)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().first();
    legs().edit();
    {
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        auto* block = editor.findChild<ui::DBEdit*>(QStringLiteral("edtBlock_Time"));
        // Block time is computed, so its edit is read-only and skipped by Tab. A typed field such
        // as Pax stays writable.
        EXPECT_TRUE(block->link().readOnly());
        EXPECT_EQ(block->focusPolicy(), Qt::ClickFocus) << "passed over by Tab";
        EXPECT_FALSE(editor.findChild<ui::DBEdit*>(QStringLiteral("edtPax"))->link().readOnly());
        // A double-click unlocks the computed figure for one edit.
        QTest::mouseDClick(block, Qt::LeftButton);
        EXPECT_FALSE(block->link().readOnly()) << "a double click opens it for one edit";
        editor.accept();
    }
    // After the flight is closed through the close rules, every field is read-only, typed and
    // computed alike.
    ASSERT_TRUE(rules.close->CloseFlightLog(false));
    {
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        for (const char* name : {"edtPax", "edtFrom", "edtC_Day_Hrs", "edtTime_Out"})
            EXPECT_TRUE(editor.findChild<ui::DBEdit*>(QString::fromLatin1(name))->link().readOnly()) << name;
        editor.reject();
    }
}

TEST_P(FlightLogWindow, PlusAndMinusStepTheVorFieldsOfAnOpenFlight)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    flight().edit();
    // Plus and minus step the Nav1 edit by one while the flight is edited: 10, 11, 12, then back
    // to 11.
    flight().field(QStringLiteral("VC_Nav1"))->setValue(10);
    auto* nav1 = window->findChild<ui::DBEdit*>(QStringLiteral("edtVC_Nav1"));
    QTest::keyClick(nav1, Qt::Key_Plus);
    QTest::keyClick(nav1, Qt::Key_Plus);
    QTest::keyClick(nav1, Qt::Key_Minus);
    EXPECT_EQ(flight().field(QStringLiteral("VC_Nav1"))->asInteger(), 11);
    flight().post();
}

TEST_P(FlightLogWindow, CrewValuesDropOnFieldsOfTheirKind)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().first();
    legs().edit();
    TdlgFlitLeg editor(*ops, *windowRules, window.get());
    editor.show();
    // Sends a drag-enter and, only if that is accepted, the drop. It returns whether the field
    // took the drag.
    const auto drop = [&editor](const char* kindAndValue, const char* target) {
        QMimeData data;
        // The payload is a kind letter, a newline and the value.
        data.setData(QStringLiteral("application/x-wingledger-leg-value"), QByteArray(kindAndValue));
        QWidget* edit = editor.findChild<QWidget*>(QString::fromLatin1(target));
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(edit, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(edit, &dropped);
        return true;
    };
    EXPECT_TRUE(drop("F\n1.5", "edtF_Day_Hrs"));
    EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("F_Day_Hrs"))->asFloat(), 1.5);
    EXPECT_FALSE(drop("F\n1.5", "edtF_Day_TO")) << "hours are no count";
    EXPECT_TRUE(drop("I\n2", "edtA1_Day_Ldg"));
    EXPECT_EQ(legs().field(QStringLiteral("A1_Day_Ldg"))->asInteger(), 2);
    EXPECT_TRUE(drop("S\nILS", "edtA2_Apch_Type"));
    EXPECT_EQ(legs().field(QStringLiteral("A2_Apch_Type"))->asString(), QStringLiteral("ILS"));
    EXPECT_FALSE(drop("F\n1.5", "edtPax")) << "only crew fields take values";
    editor.accept();
}

TEST_P(FlightLogWindow, TheLegEditorNamesTheCrewAndShowsTheAircraftsEngines)
{
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P5")}, {QStringLiteral("Last_Name"), QStringLiteral("Hale")}});
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P6")}, {QStringLiteral("Last_Name"), QStringLiteral("Kerr")}});
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().post();
    flight().post();
    for (const int engines : {1, 2}) {
        SCOPED_TRACE(engines);
        {
            // A separate table on the database changes A1's engine count, 1 in the first round and
            // 2 in the second.
            Table aircraft(&db(), QStringLiteral("AIRCRAFT"));
            aircraft.open();
            ASSERT_TRUE(aircraft.locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
            aircraft.edit();
            aircraft.field(QStringLiteral("No_Engines"))->setValue(engines);
            aircraft.post();
        }
        flight().refresh(); // its aircraft's engines read again
        legs().first();
        legs().edit();
        legs().field(QStringLiteral("Captain"))->setValue(QStringLiteral("P5"));
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        EXPECT_EQ(editor.findChild<QComboBox*>(QStringLiteral("edtCaptain"))->currentText(), QStringLiteral("Hale"));
        // The captain box shows the pilot's last name. Typing K picks Kerr, so the field stores
        // his number, P6.
        QTest::keyClicks(editor.findChild<QComboBox*>(QStringLiteral("edtFirstOfficer")), QStringLiteral("K"));
        EXPECT_EQ(legs().field(QStringLiteral("FirstOfficer"))->asString(), QStringLiteral("P6")) << "picked by name";

        const auto shown = [&editor](const char* name) {
            const QWidget* w = editor.findChild<QWidget*>(QString::fromLatin1(name));
            return w && !w->isHidden();
        };
        // Engine 2's fields appear only for a two-engine aircraft, and engine 3's never do. The
        // lambda counts a missing widget as hidden.
        EXPECT_TRUE(shown("edtE1_Hrs"));
        EXPECT_EQ(shown("edtE2_Hrs"), engines == 2);
        EXPECT_EQ(shown("edtE2_Cycles"), engines == 2);
        EXPECT_FALSE(shown("edtE3_Hrs"));
        // The guard skips the check when the second engine's cycle edit does not exist.
        if (auto* second = editor.findChild<ui::DBEdit*>(QStringLiteral("edtE2_Cycles"))) {
            EXPECT_TRUE(second->link().readOnly()) << "computed, like engine 1";
        }
        editor.accept();
    }
}

TEST_P(FlightLogWindow, AFlightTimeBeyondTheBlockTimeIsPostedOnlyWhenConfirmed)
{
    ASSERT_TRUE(window->NewFltLogFromLaunch());
    legs().post();
    flight().post();
    const QString question = QStringLiteral("Flight time exceeds block time. Save anyway?");
    const struct {
        const char* flight;
        const char* block; // null: left empty
        bool asked;
    } cases[] = {{"0.6", "1.0", false}, {"1.0", "1.0", false}, {"1.2", "1.0", true}, {"1.2", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flight) + " / " + (c.block ? c.block : "empty"));
        rules.legs->tblFltLegInsert(0, QDate());
        TdlgFlitLeg editor(*ops, *windowRules, window.get());
        editor.show();
        // Each figure is unlocked by a double-click, replaced and committed, and its acceptance is
        // returned.
        const auto type = [&editor](const char* name, const char* text) {
            auto* edit = editor.findChild<ui::DBEdit*>(QString::fromLatin1(name));
            QTest::mouseDClick(edit, Qt::LeftButton); // a computed figure opens for one edit
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
            return edit->commit();
        };
        if (c.block) {
            ASSERT_TRUE(type("edtBlock_Time", c.block));
        }
        ASSERT_TRUE(type("edtFlit_Time", c.flight));
        dialogs.clear();
        // When asked, a No keeps the leg in edit and the editor open. The second accept, answered
        // Yes, posts it, so the question is recorded twice.
        if (c.asked) {
            dialogs.answerYesNo(false);
            editor.accept();
            EXPECT_TRUE(legs().isEditing() && editor.isVisible()) << "No keeps the leg in the editor";
            dialogs.answerYesNo(true);
        }
        editor.accept();
        EXPECT_FALSE(legs().isEditing());
        EXPECT_EQ(dialogs.texts(), c.asked ? QStringList({question, question}) : QStringList());
        if (c.asked) {
            EXPECT_EQ(dialogs.shown().front().tone, MessageTone::Warning);
        }
        // The typed flight time is stored unchanged in every case.
        EXPECT_DOUBLE_EQ(legs().field(QStringLiteral("Flit_Time"))->asFloat(), QByteArray(c.flight).toDouble());
    }
}

TEST_P(FlightLogWindow, FindFlightGoesBackWhenCancelled)
{
    addFlight(QStringLiteral("101"));
    addFlight(QStringLiteral("202"));
    ASSERT_TRUE(flight().locate(QStringLiteral("Log_No"), QStringLiteral("101")));
    flight().setIndexName(QStringLiteral("PRIMARY")); // as the window searches
    // The search works on the flight data source with a single Log_No column.
    ui::SearchDialog search(QStringLiteral("Find Flight"), &ops->source(QStringLiteral("dtsFltLog")),
                            {{QStringLiteral("Log_No"), QStringLiteral("Flight No"), 100}}, true);
    search.show();
    // Typing 20 moves the flight cursor to 202 as the text is entered.
    QTest::keyClicks(search.search(), QStringLiteral("20"));
    EXPECT_EQ(flight().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("202"));
    // Rejecting returns the cursor to 101, where the search began.
    search.reject();
    EXPECT_EQ(flight().field(QStringLiteral("Log_No"))->asString(), QStringLiteral("101"));
}

TEST_P(FlightLogWindow, TheAircraftsSquawkHistoryNumbersAShopSquawkAsTheAircraftWindowDoes)
{
    // A squawk written up on a flight shows as its log and sequence numbers, 90-2. One with no log
    // shows as Shop.
    addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                      {QStringLiteral("Log_No"), QStringLiteral("90")}, {QStringLiteral("Seq_No"), 2},
                      {QStringLiteral("Description"), QStringLiteral("Loose fairing")}});
    addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("S2")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                      {QStringLiteral("Description"), QStringLiteral("Cracked windshield")}});
    addFlight(QStringLiteral("101"));
    auto* history = window->findChild<ui::DBGrid*>(QStringLiteral("grdSquawkHistory"));
    ASSERT_NE(history, nullptr);
    QStringList numbers;
    for (int row = 0; row < history->model()->rowCount(); ++row)
        numbers << history->model()->index(row, 0).data().toString();
    // Sorting makes the check independent of the grid's row order.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("90-2"), QStringLiteral("Shop")}));
}

WG_BOTH_BACKENDS(FlightLogWindow);

} // namespace
