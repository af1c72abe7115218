/*
 * Tests the pilot logbook entry dialog against both backends. The fixture fixes the clock at 1 May
 * 2024, installs the aircraft, pilot and airport rules, adds two pilots, opens the pilot group and
 * shows P1. Helpers type into the dialog's edits and commit them as leaving the edit would, read
 * stored rows through fresh tables, and log in a user with chosen rights. The tests cover
 * hand-typed entries computed by the logbook rules, initialization records, default dates, key
 * shortcuts on counts and hours, adding an unknown aircraft, the right to modify only one's own
 * logbook, and Esc on a new entry.
 */
#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "aircraft/dlgaircraft.h"
#include "datacore/dmops.h"
#include "datacore/rights.h"
#include "datacore/usersession.h"
#include "lists/airportrules.h"
#include "pilots/dlgpltleg.h"
#include "pilots/pilotssubsystem.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"
#include "support/opsmodule.h"

#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace wg;
using namespace wg::db;

namespace {

// The refusal text expected for each denied navigator action; the bracketed number is part of the
// expected text.
const char kRefused[] =
    "[2002] You have not been granted permission to perform the requested function. See your system administrator.";

// Pilots Al Able (P1, shown) and Bo Baker (P2), the pilot group open with the pilot, aircraft
// and airport rules installed; the local clock reads 1 May 2024.
class LogbookDialog : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Each clock call returns one millisecond later than the last, so time stamps never
        // repeat.
        os::Clock::setLocalNow([tick = qint64(0)]() mutable {
            return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addMSecs(++tick);
        });
        aircraftRules = InstallAircraftRules(*ops);
        pilotRules = InstallPilotRules(*ops);
        airportRules = new AirportRules(*ops); // owned by the module
        // The pilots are added before the group opens, so P1 can be located without a refresh.
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("First_Name"), QStringLiteral("Al")},
                          {QStringLiteral("Last_Name"), QStringLiteral("Able")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("First_Name"), QStringLiteral("Bo")},
                          {QStringLiteral("Last_Name"), QStringLiteral("Baker")}});
        ASSERT_TRUE(ops->OpenPilotGroup(true));
        ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    }

    Table& pilots() { return ops->table(QStringLiteral("tblPilots")); }
    Table& log() { return ops->table(QStringLiteral("tblPilotLog")); }
    // Reads a field of the log's current record as a float number of hours.
    double hours(const char* field) { return log().field(QString::fromLatin1(field))->asFloat(); }

    // Returning a unique_ptr lets a test destroy the dialog early, as the initialization test does
    // before reading the stored row.
    std::unique_ptr<TdlgPltLeg> openDialog()
    {
        auto dialog = std::make_unique<TdlgPltLeg>(*ops, *airportRules, *aircraftRules.aircraft);
        dialog->show();
        return dialog;
    }

    // Typed into the dialog's edit of the field and stored, as leaving the edit stores it.
    static bool type(TdlgPltLeg& dialog, const char* field, const char* text)
    {
        ui::DBEdit* edit = dialog.edit(QString::fromLatin1(field));
        if (!edit) {
            ADD_FAILURE() << "no edit for " << field;
            return false;
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        return edit->commit();
    }

    // Returns an invalid QVariant when no row has the key, which the tests use to check that
    // nothing was stored.
    QVariant stored(const char* table, const char* keyField, const QString& key, const char* field)
    {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        return t.locate(QString::fromLatin1(keyField), key) ? t.field(QString::fromLatin1(field))->value() : QVariant();
    }

    int storedEntries()
    {
        Table t(&db(), QStringLiteral("PILOTLOG"));
        t.open();
        return t.recordCount();
    }

    // The bit array is sized Right::Highest + 1 so every right index fits. Only the listed rights
    // are set.
    void logIn(const QString& pilotNo, std::initializer_list<int> granted)
    {
        QBitArray rights(Right::Highest + 1);
        for (int right : granted)
            rights.setBit(right);
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), pilotNo, rights));
    }

    AircraftSubsystem aircraftRules;
    PilotsSubsystem pilotRules;
    AirportRules* airportRules = nullptr;
};

// The tail "n208wl" is typed but stored as aircraft number A1, and the airports are stored
// upper-cased. From 07:40 to 08:38 of block time and 07:52 to 08:31 in the air, the rules compute
// the hours, day split, landing and distance checked below.
TEST_P(LogbookDialog, AnEntryTypedByHandIsComputedByTheLogbookRules)
{
    addRow("AIRPORTS", {{QStringLiteral("ID"), QStringLiteral("KDEN")}, {QStringLiteral("Lat"), 39.8617},
                        {QStringLiteral("Long"), 104.6731}, {QStringLiteral("Zone"), 7}});
    addRow("AIRPORTS", {{QStringLiteral("ID"), QStringLiteral("KASE")}, {QStringLiteral("Lat"), 39.2232},
                        {QStringLiteral("Long"), 106.8688}, {QStringLiteral("Zone"), 7}});
    addRow("AIRCRAFT", {{QStringLiteral("Acft_No"), QStringLiteral("A1")}, {QStringLiteral("Acft_ID"), QStringLiteral("N208WL")},
                        {QStringLiteral("Acft_Type"), QStringLiteral("C208")}});
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Logbook Record: Al Able"));
    // In an ordinary logbook entry the block time is computed, so its edit is read-only.
    EXPECT_TRUE(dialog->edit(QStringLiteral("Block_Time"))->link().readOnly()) << "computed from the times";
    EXPECT_TRUE(dialog->edit(QStringLiteral("Time_Out"))->isEnabled());

    dialog->insertEntry();
    ASSERT_EQ(log().state(), Table::State::Insert);
    const std::pair<const char*, const char*> typed[] = {
        {"Dep_Date", "04/01/2024"}, {"Acft_No", "n208wl"},   {"From", "kden"},     {"To", "kase"},    {"Zone", "7"},
        {"Time_Out", "0740"},       {"Time_Off", "0752"},    {"Time_On", "0831"},  {"Time_In", "0838"}};
    for (const auto& [field, text] : typed)
        ASSERT_TRUE(type(*dialog, field, text)) << field;
    EXPECT_EQ(dialog->edit(QStringLiteral("Acft_Type"))->text(), QStringLiteral("C208")) << "the type of the tail typed";
    auto* timeType = dialog->findChild<QComboBox*>(QStringLiteral("cbxType_Of_Time"));
    ASSERT_EQ(timeType->count(), 4) << "fewer kinds of time than a flight leg";
    // activated is emitted directly because setCurrentIndex does not emit it. Entry 0 then goes
    // through the same handler as a user's pick and stores type "135".
    Q_EMIT timeType->activated(0);
    dialog->accept();

    EXPECT_FALSE(log().isEditing()) << "OK posts the entry";
    EXPECT_EQ(dialogs.beeps(), 0) << "airports and aircraft on file ask nothing";
    EXPECT_EQ(log().field(QStringLiteral("Acft_No"))->asString(), QStringLiteral("A1")) << "the aircraft by its number";
    EXPECT_EQ(log().field(QStringLiteral("From"))->asString(), QStringLiteral("KDEN"));
    EXPECT_EQ(log().field(QStringLiteral("To"))->asString(), QStringLiteral("KASE"));
    EXPECT_EQ(log().field(QStringLiteral("Type_Of_Time"))->asString(), QStringLiteral("135"));
    EXPECT_TRUE(log().field(QStringLiteral("CFT"))->asBoolean()) << "Part-135 time is commercial";
    EXPECT_DOUBLE_EQ(hours("Block_Time"), 1.0) << "58 minutes";
    EXPECT_DOUBLE_EQ(hours("Flit_Time"), 0.6) << "39 minutes";
    EXPECT_DOUBLE_EQ(hours("Day_Hrs"), 1.0) << "a daylight flight: its block time";
    EXPECT_DOUBLE_EQ(hours("Nit_Hrs"), 0.0);
    EXPECT_EQ(log().field(QStringLiteral("Day_Ldg"))->asInteger(), 1);
    EXPECT_GT(hours("Distance"), 80.0);
    EXPECT_EQ(dialog->edit(QStringLiteral("Acft_No"))->text(), QStringLiteral("N208WL")) << "browsing shows the tail, not the number";
}

// With the initialization tag, times of day, airports, zone, flight number, delay and approach
// type are all disabled. Block and flight time are typed directly instead.
TEST_P(LogbookDialog, AnInitializationRecordTakesBlockAndFlightTimeWithoutTimesOfDay)
{
    ops->SetLogbookTag(TLogbookTag::ltInitial);
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Initialization Record: Al Able"));
    dialog->insertEntry();
    ASSERT_EQ(log().state(), Table::State::Insert);
    for (const char* name : {"edtTime_Out", "edtTime_Off", "edtTime_On", "edtTime_In", "edtFrom", "edtTo", "edtZone",
                             "edtFlight_No", "cbxDelay", "cbxApch_Type"}) {
        const QWidget* control = dialog->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(control && !control->isEnabled()) << name;
    }
    EXPECT_TRUE(dialog->edit(QStringLiteral("Day_Hrs"))->isEnabled());
    ASSERT_FALSE(dialog->edit(QStringLiteral("Block_Time"))->link().readOnly()) << "typed directly";
    EXPECT_TRUE(type(*dialog, "Block_Time", "1234.5"));
    EXPECT_TRUE(type(*dialog, "Flit_Time", "1100.2"));
    dialog->accept();
    EXPECT_FALSE(log().isEditing());
    // The dialog is destroyed and the tag set back to ltAll before the stored row is read through
    // a fresh table.
    dialog.reset();
    ops->SetLogbookTag(TLogbookTag::ltAll);

    Table entries(&db(), QStringLiteral("PILOTLOG"));
    entries.open();
    ASSERT_EQ(entries.recordCount(), 1);
    EXPECT_TRUE(entries.field(QStringLiteral("InitializationRecord"))->asBoolean());
    EXPECT_DOUBLE_EQ(entries.field(QStringLiteral("Block_Time"))->asFloat(), 1234.5);
    EXPECT_DOUBLE_EQ(entries.field(QStringLiteral("Flit_Time"))->asFloat(), 1100.2);
    // With no times of day, the rules put the whole block time into day hours.
    EXPECT_DOUBLE_EQ(entries.field(QStringLiteral("Day_Hrs"))->asFloat(), 1234.5) << "the rules split the block time";
    EXPECT_TRUE(entries.field(QStringLiteral("Time_Out"))->isNull());
}

// E2 is added after E1 but dated earlier. A new entry takes the latest date on file, 10 April,
// rather than the last one added. P2, with no entries, gets no date at all.
TEST_P(LogbookDialog, ANewEntryTakesTheDateOfTheLastEntryOrNone)
{
    addLogEntry(QStringLiteral("E1"), QDate(2024, 4, 10));
    addLogEntry(QStringLiteral("E2"), QDate(2024, 3, 1)); // added later, dated earlier
    log().first();
    auto dialog = openDialog();
    QPushButton* cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    // Cancel is disabled while browsing an entry on file and enabled only once an insert is under
    // way.
    EXPECT_FALSE(cancel->isEnabled()) << "an entry on file is not dropped with Cancel";
    const std::pair<const char*, QDate> cases[] = {{"P1", QDate(2024, 4, 10)}, {"P2", QDate()}};
    for (const auto& [pilot, date] : cases) {
        SCOPED_TRACE(pilot);
        ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QString::fromLatin1(pilot)));
        dialog->insertEntry();
        ASSERT_EQ(log().state(), Table::State::Insert);
        EXPECT_EQ(log().field(QStringLiteral("Dep_Date"))->asDate(), date) << "not today's date";
        EXPECT_EQ(dialog->edit(QStringLiteral("Dep_Date"))->text().isEmpty(), !date.isValid());
        EXPECT_TRUE(cancel->isEnabled());
        // Each Cancel is confirmed with yes, giving two questions and leaving the two stored
        // entries untouched.
        dialogs.answerYesNo(true);
        dialog->navigator()->button(ui::DBNavigator::Cancel)->click();
        EXPECT_EQ(log().state(), Table::State::Browse);
    }
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("Cancel changes?")));
    EXPECT_EQ(storedEntries(), 2);
}

TEST_P(LogbookDialog, KeysStepCountsAndDatesAndFillTheHours)
{
    auto dialog = openDialog();
    dialog->insertEntry();
    log().field(QStringLiteral("Dep_Date"))->setValue(QDate(2024, 4, 1));
    log().field(QStringLiteral("Block_Time"))->setValue(1.5);
    // Minus on the date steps back a day (1 April becomes 31 March), and plus on a count steps it
    // up by one.
    QTest::keyClick(dialog->edit(QStringLiteral("Dep_Date")), Qt::Key_Minus);
    QTest::keyClick(dialog->edit(QStringLiteral("Day_TO")), Qt::Key_Plus);
    QTest::keyClick(dialog->edit(QStringLiteral("Day_TO")), Qt::Key_Plus);
    EXPECT_EQ(log().field(QStringLiteral("Dep_Date"))->asDate(), QDate(2024, 3, 31));
    EXPECT_EQ(log().field(QStringLiteral("Day_TO"))->asInteger(), 2);

    ui::DBEdit* day = dialog->edit(QStringLiteral("Day_Hrs"));
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrlKeypad = Qt::ControlModifier | Qt::KeypadModifier;
    struct Step {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double day, night;
    };
    // With a block time of 1.5, night hours always equal block minus day. Ctrl+keypad minus sets
    // day to 0 (night 1.5). Keypad plus adds 1.0 (1.0 and 0.5). Ctrl+keypad plus fills the block
    // time (1.5 and 0.0). Keypad minus takes 1.0 away (0.5 and 1.0). Plain plus and minus change
    // nothing.
    const Step steps[] = {
        {"CtrlKeypadMinusSetsZero", Qt::Key_Minus, ctrlKeypad, 0.0, 1.5},
        {"KeypadPlusStepsUp", Qt::Key_Plus, keypad, 1.0, 0.5},
        {"CtrlKeypadPlusFillsTheBlockTime", Qt::Key_Plus, ctrlKeypad, 1.5, 0.0},
        {"KeypadMinusStepsDown", Qt::Key_Minus, keypad, 0.5, 1.0},
        {"TypedPlusIsSwallowed", Qt::Key_Plus, Qt::NoModifier, 0.5, 1.0},
        {"TypedMinusIsSwallowed", Qt::Key_Minus, Qt::NoModifier, 0.5, 1.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(day, step.key, step.modifiers);
        EXPECT_DOUBLE_EQ(hours("Day_Hrs"), step.day);
        EXPECT_DOUBLE_EQ(hours("Nit_Hrs"), step.night) << "the night hours follow";
    }
    EXPECT_FALSE(day->text().contains(QLatin1Char('+')) || day->text().contains(QLatin1Char('-')));
    // Ctrl+keypad plus fills IFR hours with the block time too. The cancel that follows is
    // confirmed so the insert is dropped.
    QTest::keyClick(dialog->edit(QStringLiteral("IFR_Hrs")), Qt::Key_Plus, ctrlKeypad);
    EXPECT_DOUBLE_EQ(hours("IFR_Hrs"), 1.5);
    dialogs.answerYesNo(true);
    dialog->navigator()->button(ui::DBNavigator::Cancel)->click();
}

TEST_P(LogbookDialog, AnUnknownTailIsAddedAsANewAircraft)
{
    auto dialog = openDialog();
    dialog->insertEntry();
    // The aircraft dialog, once it shows, ends with OK or with Cancel (confirmed).
    const auto completeAircraft = [](bool keep) {
        QTimer::singleShot(0, [keep] {
            auto* added = qobject_cast<TdlgAircraft*>(QApplication::activeModalWidget());
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(added->windowTitle(), QStringLiteral("Add New Aircraft"));
            EXPECT_EQ(added->findChild<ui::DBEdit*>(QStringLiteral("edtAcft_ID"))->text(), QStringLiteral("N999X"));
            keep ? added->accept() : added->reject();
        });
    };
    Table& aircraft = ops->table(QStringLiteral("tblAircraft"));

    // The aircraft dialog is rejected and the cancel confirmed with yes. The tail is refused,
    // nothing is stored and the aircraft table is closed again.
    completeAircraft(false);
    dialogs.answerYesNo(true);
    EXPECT_FALSE(type(*dialog, "Acft_No", "n999x")) << "an aircraft dropped in its dialog refuses the tail";
    EXPECT_TRUE(log().field(QStringLiteral("Acft_No"))->isNull());
    EXPECT_TRUE(dialog->edit(QStringLiteral("Acft_No"))->text().isEmpty());
    EXPECT_FALSE(stored("AIRCRAFT", "Acft_ID", QStringLiteral("N999X"), "Acft_No").isValid());
    EXPECT_FALSE(aircraft.isActive()) << "the aircraft group is closed again";

    // Accepting the dialog stores the new aircraft, and the entry takes its number while the edit
    // shows the tail.
    completeAircraft(true);
    EXPECT_TRUE(type(*dialog, "Acft_No", "n999x"));
    const QVariant number = stored("AIRCRAFT", "Acft_ID", QStringLiteral("N999X"), "Acft_No");
    ASSERT_FALSE(number.isNull());
    EXPECT_EQ(log().field(QStringLiteral("Acft_No"))->asString(), number.toString());
    EXPECT_EQ(dialog->edit(QStringLiteral("Acft_No"))->text(), QStringLiteral("N999X"));
    EXPECT_FALSE(aircraft.isActive());
    EXPECT_EQ(dialogs.beeps(), 2);
    dialog->accept();
    EXPECT_EQ(stored("PILOTLOG", "Acft_No", number.toString(), "Pilot_No").toString(), QStringLiteral("P1"));
}

TEST_P(LogbookDialog, AUserWhoMayModifyOnlyHimselfIsRefusedOnAnotherPilotsLogbook)
{
    // E1 is added while P1 is shown and E2 after locating P2. The user logged in as P1 holds only
    // PLModS.
    addLogEntry(QStringLiteral("E1"), QDate(2024, 4, 1));
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P2")));
    addLogEntry(QStringLiteral("E2"), QDate(2024, 4, 2));
    logIn(QStringLiteral("P1"), {Right::PLModS});
    auto dialog = openDialog();
    // The Edit, Insert and Delete buttons stay enabled on another pilot's logbook, but each click
    // is refused with the message, so nothing changes.
    for (ui::DBNavigator::Button button : {ui::DBNavigator::Edit, ui::DBNavigator::Insert, ui::DBNavigator::Delete}) {
        QToolButton* b = dialog->navigator()->button(button);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }
    EXPECT_EQ(dialogs.texts(), QStringList(3, QString::fromLatin1(kRefused)));
    EXPECT_EQ(log().state(), Table::State::Browse);
    EXPECT_EQ(storedEntries(), 2);

    // Back on P1's logbook, Edit succeeds with no new message, and Post ends the edit.
    ASSERT_TRUE(pilots().locate(QStringLiteral("Pilot_No"), QStringLiteral("P1")));
    dialog->navigator()->button(ui::DBNavigator::Edit)->click();
    EXPECT_EQ(log().state(), Table::State::Edit) << "his own logbook he may change";
    EXPECT_EQ(dialogs.texts().size(), 3);
    dialog->navigator()->button(ui::DBNavigator::Post)->click();
}

TEST_P(LogbookDialog, EscAsksBeforeDroppingANewEntry)
{
    auto dialog = openDialog();
    dialog->insertEntry();
    ASSERT_EQ(log().state(), Table::State::Insert);
    // Esc asks before dropping a new entry. With no, the entry and the dialog stay; with yes, the
    // dialog closes and nothing is stored.
    dialogs.answerYesNo(false);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(log().state(), Table::State::Insert) << "kept when the user says no";
    EXPECT_TRUE(dialog->isVisible());
    dialogs.answerYesNo(true);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Cancel changes?"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(storedEntries(), 0);
}

WG_BOTH_BACKENDS(LogbookDialog);

} // namespace
