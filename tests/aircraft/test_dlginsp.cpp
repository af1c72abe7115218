/*
 * Drives the inspection and component dialog through its buttons, navigator and edits, then checks
 * the current item's fields, the history written to its notes, the messages the fake dialogs
 * record, and what reaches the stored ACFTINSP table. Each test positions the item list with
 * openOn, builds a TdlgInsp over the fixture's ops and inspection rules, and reads results back
 * through items(), value() and notes(). Answers to questions are queued on dialogs before the
 * click that asks them. The expected values assume today is 1 May 2024 and the shown aircraft is
 * N123.
 */
#include "aircraftfixture.h"

#include "aircraft/acftinsprules.h"
#include "aircraft/aircraftrules.h"
#include "aircraft/aircraftsubsystem.h"
#include "aircraft/dlgcopymaint.h"
#include "aircraft/dlginsp.h"
#include "aircraft/dlgmovecomp.h"
#include "datacore/rights.h"
#include "datacore/usersession.h"
#include "platform/db/expression.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbnavigator.h"

#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace wg;
using namespace wg::db;

namespace {

// Prefix every expected history line starts with: the clock's date as MM/dd/yyyy and its time as
// hh:mm, then a colon and a space.
const QString kStamp = QStringLiteral("05/01/2024 09:00: ");

// Takes the shared aircraft fixture unchanged so these tests are instantiated under their own name
// at the end of the file.
class InspectionDialog : public test::AircraftGroup {};

TEST_P(InspectionDialog, RecordingAnInspectionTakesTheSystemTotals)
{
    openOn("Annual");
    TdlgInsp dialog(*ops, *rules.inspections);
    dialog.show();
    // An inspection item gives the Inspection Record title; the Starter component in the next test
    // gets Component Record.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Aircraft Inspection Record: N123"));
    EXPECT_EQ(button(dialog, "btnRecord")->text(), QStringLiteral("Record Inspection"));

    // A No answer must leave the table in Browse, so Record only edits the item after the
    // confirmation.
    dialogs.answerYesNo(false);
    button(dialog, "btnRecord")->click();
    EXPECT_EQ(items().state(), Table::State::Browse) << "a refused confirmation changes nothing";

    dialogs.answerYesNo(true);
    button(dialog, "btnRecord")->click();
    // The same question is asked on both clicks, which is why the recorded texts hold two copies
    // of it.
    const QString question = QStringLiteral("The Last Inspection Date will be set to today's date, and the Hours and "
                                            "Cycles will be set to match the System Totals.");
    EXPECT_EQ(dialogs.texts(), QStringList(2, question));
    ASSERT_EQ(items().state(), Table::State::Edit) << "the item stays in edit until posted";
    EXPECT_DOUBLE_EQ(value("Insp_Hrs").toDouble(), 1523.4);
    EXPECT_EQ(value("Insp_Cyc").toInt(), 812);
    EXPECT_EQ(value("Insp_Date").toDate(), QDate(2024, 5, 1));
    // Due hours are the last hours plus the interval, 1523.4 + 100 = 1623.4, which leaves 1623.4 −
    // 1523.4 = 100 remaining. Both are compared with a tolerance because the sums are floating
    // point.
    EXPECT_NEAR(value("Insp_Due_Hrs").toDouble(), 1623.4, 1e-9);
    EXPECT_NEAR(value("Hrs_Rem").toDouble(), 100.0, 1e-9);
    EXPECT_EQ(notes(), kStamp + QStringLiteral("Inspection Recorded - [05/01/2024, 1523.4, 812]"))
        << "one line, and no manual change";

    // accept posts the edit. The value is then read again through a separate Table on the same
    // database to prove it was stored, not just held in the edit buffer.
    dialog.accept();
    EXPECT_EQ(items().state(), Table::State::Browse) << "closing posts the item";
    Table stored(&db(), QStringLiteral("ACFTINSP"));
    stored.open();
    ASSERT_TRUE(stored.locate(QStringLiteral("Comp_Name"), QStringLiteral("Annual")));
    EXPECT_DOUBLE_EQ(stored.field(QStringLiteral("Insp_Hrs"))->asFloat(), 1523.4);
}

// A stored item's hours stay read-only until a double click. Typing 110 over 100 writes a
// correction line above the note already stored, and 390 remaining is a due figure of 500 less the
// new 110.
TEST_P(InspectionDialog, TotalsChangedByHandAreWrittenOnTopOfTheNotes)
{
    openOn("Starter");
    TdlgInsp dialog(*ops, *rules.inspections);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Aircraft Component Record: N123"));
    dialog.navigator()->button(ui::DBNavigator::Edit)->click();
    ASSERT_EQ(items().state(), Table::State::Edit);

    ui::DBEdit* hours = dialog.edit("Comp_Hrs");
    EXPECT_TRUE(hours->isReadOnly()) << "a stored item's times open only by a double click";
    QTest::mouseDClick(hours, Qt::LeftButton);
    ASSERT_FALSE(hours->isReadOnly());
    hours->selectAll();
    QTest::keyClicks(hours, QStringLiteral("110"));
    // commit moves the typed text into the field, and that field change is what produces the
    // history line checked next.
    ASSERT_TRUE(hours->commit());
    EXPECT_EQ(notes(), kStamp + QStringLiteral("Component hours manually changed from [ 100.0] to [ 110.0]\n"
                                               "Installed at overhaul"));
    EXPECT_NEAR(value("Hrs_Rem").toDouble(), 390.0, 1e-9) << "what is due follows";
    dialog.accept();
}

TEST_P(InspectionDialog, SynchronizeTakesTheTotalsOfTheItemsSystem)
{
    struct Case {
        const char* name;
        int system;
        double hours;
        int cycles;
    };
    const Case cases[] = {
        {"Engine 2 borescope", 2, 1210.5, 640},
        {"Airframe corrosion", 0, 1600.0, 850},
        {"APU hot section", 5, 75.0, 12}, // no APU totals on the aircraft: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own item under a new name so that openOn finds exactly that item.
        addItem(c.name, {{"System_No", c.system}, {"Comp_Hrs", 75.0}, {"Comp_Cyc", 12}});
        openOn(c.name);
        TdlgInsp dialog(*ops, *rules.inspections);
        dialog.show();
        button(dialog, "btnSync")->click();
        EXPECT_DOUBLE_EQ(value("Comp_Hrs").toDouble(), c.hours);
        EXPECT_EQ(value("Comp_Cyc").toInt(), c.cycles);
        EXPECT_TRUE(notes().isEmpty()) << "no history while synchronising";
        EXPECT_TRUE(dialogs.texts().isEmpty());
        dialog.accept();
    }
}

// Inserting through the navigator unlocks the times and fills the kind from the list tag. itInsp
// gives an inspection with action ISP and empty notes, and itComp gives a component with action
// REP and a New component installed line. Both start at the airframe's 1600 hours and 850 cycles,
// with zero last hours.
TEST_P(InspectionDialog, ANewItemIsOfTheListedKindAndStartsAtTheSystemTimes)
{
    struct Case {
        TInspTag tag;
        const char* shown;
        bool component;
        const char* action;
        QString notes;
    };
    const Case cases[] = {
        {TInspTag::itInsp, "Annual", false, "ISP", QString()},
        {TInspTag::itComp, "Starter", true, "REP", kStamp + QStringLiteral("New component installed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The tag set here decides the Component flag and the Action that the inserted item gets.
        ops->SetAcftInspTag(c.tag);
        openOn(c.shown);
        const int listed = items().recordCount();
        TdlgInsp dialog(*ops, *rules.inspections);
        dialog.show();
        // Before the insert, the times are locked as for any stored item.
        EXPECT_FALSE(dialog.timesUnlocked());
        dialog.navigator()->button(ui::DBNavigator::Insert)->click();
        ASSERT_EQ(items().state(), Table::State::Insert);
        EXPECT_TRUE(dialog.timesUnlocked());
        EXPECT_FALSE(dialog.edit("Comp_Hrs")->isReadOnly()) << "a new item's times are typed freely";
        EXPECT_EQ(value("Component").toBool(), c.component);
        EXPECT_EQ(value("Action").toString(), QString::fromLatin1(c.action));
        EXPECT_DOUBLE_EQ(value("Comp_Hrs").toDouble(), 1600.0) << "the airframe's totals";
        EXPECT_EQ(value("Comp_Cyc").toInt(), 850);
        EXPECT_DOUBLE_EQ(value("Insp_Hrs").toDouble(), 0.0);
        EXPECT_EQ(notes(), c.notes) << "no manual change is written for a new item";
        dialog.accept();
        // Accepting posts the insert, so the list grows by exactly one record.
        EXPECT_EQ(items().recordCount(), listed + 1);
    }
    // Leaves ops with the itAll tag after the loop.
    ops->SetAcftInspTag(TInspTag::itAll);
}

// NewMaintItem(false) starts a blank item at the airframe totals. NewMaintItem(true) copies the
// current record, including System_No 2, but takes engine 2's 1210.5 hours and 640 cycles rather
// than the 1600 the copied item was posted with.
TEST_P(InspectionDialog, ANewItemFromTheAircraftWindowStartsAtItsSystemsTimes)
{
    // The aircraft window's new item, before its dialog opens: nothing left to synchronize by hand.
    rules.inspections->NewMaintItem(false);
    EXPECT_DOUBLE_EQ(value("Comp_Hrs").toDouble(), 1600.0) << "the airframe's hours";
    EXPECT_EQ(value("Comp_Cyc").toInt(), 850);
    EXPECT_DOUBLE_EQ(value("Insp_Hrs").toDouble(), 0.0) << "the last action's, typed by the user";
    items().field(QStringLiteral("System_No"))->setValue(2);
    items().field(QStringLiteral("Comp_Name"))->setValue(QStringLiteral("Engine 2 oil"));
    items().post();
    // A copy of an engine item starts at that engine's times.
    rules.inspections->NewMaintItem(true);
    EXPECT_EQ(value("System_No").toInt(), 2);
    EXPECT_DOUBLE_EQ(value("Comp_Hrs").toDouble(), 1210.5);
    EXPECT_EQ(value("Comp_Cyc").toInt(), 640);
    // cancel drops the copy, so only the posted Engine 2 oil item remains.
    items().cancel();
}

// moveTo opens the dialog on the current item and queues a zero-delay timer before clicking
// btnMove. The timer fires inside the modal move dialog's event loop, picks the destination by its
// Acft_No data and accepts. Starter goes from A1 (N123) to A2 (N456) and back, gaining a line
// above its notes for each move and keeping its 100 hours.
TEST_P(InspectionDialog, AComponentMovesToAnotherAircraftAndBackWithItsHistory)
{
    // The move dialog, once it shows, gets the aircraft chosen and OK.
    const auto moveTo = [this](const char* acftNo) {
        TdlgInsp dialog(*ops, *rules.inspections);
        dialog.show();
        QTimer::singleShot(0, [acftNo] {
            auto* move = qobject_cast<TdlgMoveComp*>(QApplication::activeModalWidget());
            // With no modal move dialog showing, the lambda reports the failure and returns rather
            // than dereferencing null.
            if (!move) {
                ADD_FAILURE() << "no move dialog";
                return;
            }
            QComboBox* list = move->aircraftList();
            const int index = list->findData(QString::fromLatin1(acftNo));
            EXPECT_GE(index, 0) << acftNo;
            // activated is emitted by hand because only a user's choice emits it. findData returns
            // -1 for an unknown number, which is reported and then skipped.
            if (index >= 0)
                Q_EMIT list->activated(index);
            move->accept();
        });
        button(dialog, "btnMove")->click();
        dialog.accept();
    };

    openOn("Starter");
    moveTo("A2");
    // After the move the item no longer appears under A1, and exactly one ACFTINSP record belongs
    // to A2.
    EXPECT_FALSE(items().locate(QStringLiteral("Comp_Name"), QStringLiteral("Starter"))) << "gone from N123's list";
    EXPECT_EQ(storedCount(QStringLiteral("A2")), 1);

    // The aircraft is located first so that openOn looks for Starter among A2's items.
    ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A2")));
    openOn("Starter");
    EXPECT_EQ(notes(), kStamp + QStringLiteral("Component moved from [N123] to [N456]\nInstalled at overhaul"));
    moveTo("A1");
    EXPECT_EQ(storedCount(QStringLiteral("A2")), 0);

    ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
    openOn("Starter");
    // The newer move line sits first, and each line carries its own stamp.
    EXPECT_EQ(notes(), kStamp + QStringLiteral("Component moved from [N456] to [N123]\n") + kStamp
                           + QStringLiteral("Component moved from [N123] to [N456]\nInstalled at overhaul"));
    EXPECT_DOUBLE_EQ(value("Comp_Hrs").toDouble(), 100.0) << "its times go with it";
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Each command is tried with every right granted except the one it needs. The [2002] message must
// be the only text, with no question before it, and the list state, its count and the notes must
// stay as they were.
TEST_P(InspectionDialog, EachCommandNeedsItsRight)
{
    struct Case {
        const char* command;
        int right;
        const char* item;
    };
    const Case cases[] = {
        {"btnRecord", Right::AMMod, "Annual"}, {"btnSync", Right::AMMod, "Annual"},
        {"btnMove", Right::AMMod, "Starter"},  {"nbEdit", Right::AMMod, "Annual"},
        {"nbInsert", Right::AMIns, "Annual"},  {"btnDuplicate", Right::AMIns, "Starter"},
        {"nbDelete", Right::AMDel, "Starter"},
    };
    const QString refused = QStringLiteral("[2002] You have not been granted permission to perform the requested function. "
                                           "See your system administrator.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Right::Highest + 1 bits cover every right index from 0 to Highest, and one of them is
        // cleared per case.
        QBitArray rights(Right::Highest + 1, true);
        rights.clearBit(c.right);
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), QString(), rights));
        openOn(c.item);
        const int listed = items().recordCount();
        const QString before = notes();
        TdlgInsp dialog(*ops, *rules.inspections);
        dialog.show();
        // Clearing after show keeps only the texts the click itself produces.
        dialogs.clear();
        QAbstractButton* command = button(dialog, c.command);
        ASSERT_NE(command, nullptr);
        command->click();
        EXPECT_EQ(dialogs.texts(), QStringList{refused}) << "refused before anything is asked";
        EXPECT_EQ(items().state(), Table::State::Browse);
        EXPECT_EQ(items().recordCount(), listed);
        EXPECT_EQ(notes(), before);
    }
}

// A second connection holds the item in edit. Each command must end on the lock message and leave
// this item in Browse with its notes unchanged.
TEST_P(InspectionDialog, AnItemHeldElsewhereIsLeftAlone)
{
    const auto other = connectAgain();
    const std::pair<const char*, const char*> cases[] = {
        {"btnRecord", "Annual"}, {"btnSync", "Annual"}, {"btnMove", "Starter"}};
    for (const auto& [command, item] : cases) {
        SCOPED_TRACE(command);
        Table held(other.get(), QStringLiteral("ACFTINSP"));
        held.open();
        ASSERT_TRUE(held.locate(QStringLiteral("Comp_Name"), QString::fromLatin1(item)));
        held.edit();
        openOn(item);
        const QString before = notes();
        TdlgInsp dialog(*ops, *rules.inspections);
        dialog.show();
        dialogs.clear();
        dialogs.answerYesNo(true); // what Record asks first
        button(dialog, command)->click();
        // value(size − 1) reads the last text and yields an empty string when nothing was
        // recorded, so the check fails instead of indexing out of range.
        EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1),
                  QStringLiteral("Record is locked by another user. Try again later."));
        EXPECT_EQ(items().state(), Table::State::Browse);
        EXPECT_EQ(notes(), before);
        // cancel releases the hold so the next case can take its own.
        held.cancel();
    }
}

// Hours due are 1500 + 100 = 1600 against 1560 current, so Hrs_Rem shows white on red. Cycles have
// 1000 − 10 = 990 left and keep the read-only colour.
TEST_P(InspectionDialog, WhatFallsDueSoonShowsWhiteOnRed)
{
    // Due by 30 April 2024 (a day ago), 40 hours left, 990 cycles left.
    addItem("Mag timing", {{"Insp_Date", QDate(2023, 4, 15)}, {"Freq_Int", 12}, {"Freq_DM", "M"}, {"Freq_Hrs", 100.0},
                           {"Insp_Hrs", 1500.0}, {"Comp_Hrs", 1560.0}, {"Freq_Cyc", 1000}, {"Comp_Cyc", 10}});
    openOn("Mag timing");
    TdlgInsp dialog(*ops, *rules.inspections);
    dialog.show();
    const auto base = [&dialog](const char* field) { return dialog.edit(field)->palette().color(QPalette::Base); };
    EXPECT_EQ(base("Insp_Due_Date"), QColor(Qt::red));
    EXPECT_EQ(base("Days_Rem"), QColor(Qt::red));
    EXPECT_EQ(base("Hrs_Rem"), QColor(Qt::red));
    EXPECT_EQ(base("Cyc_Rem"), ui::readOnlyColour());
    EXPECT_EQ(dialog.edit("Hrs_Rem")->palette().color(QPalette::Text), QColor(Qt::white));
}

// Copying from the shown aircraft itself must add nothing, leaving A1 with its two items. Copying
// Components only from A2 brings Battery but not Gear swing, and A2 keeps both.
TEST_P(InspectionDialog, TheCopyDialogCopiesFromTheChosenAircraftOnly)
{
    ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A2")));
    // These items are added while A2 is current, and the count of two on A2 below depends on that.
    addItem("Gear swing", {{"Component", false}});
    addItem("Battery", {{"Component", true}});
    ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));

    TdlgCopyMaint itself(*ops);
    EXPECT_EQ(itself.kindList()->currentText(), QStringLiteral("Both"));
    itself.fromList()->setCurrentIndex(itself.fromList()->findData(QStringLiteral("A1")));
    itself.accept();
    EXPECT_EQ(storedCount(QStringLiteral("A1")), 2) << "the shown aircraft copies nothing from itself";

    TdlgCopyMaint copy(*ops);
    const int from = copy.fromList()->findData(QStringLiteral("A2"));
    ASSERT_GE(from, 0);
    EXPECT_TRUE(copy.fromList()->itemText(from).startsWith(QStringLiteral("N456")));
    copy.fromList()->setCurrentIndex(from);
    copy.kindList()->setCurrentIndex(copy.kindList()->findText(QStringLiteral("Components")));
    copy.accept();
    EXPECT_EQ(copy.result(), QDialog::Accepted);
    EXPECT_EQ(storedCount(QStringLiteral("A1")), 3);
    EXPECT_EQ(storedCount(QStringLiteral("A2")), 2) << "the \"From\" aircraft keeps its items";
    // refresh rereads the list so that locate can see the copied row.
    items().refresh();
    EXPECT_TRUE(items().locate(QStringLiteral("Comp_Name"), QStringLiteral("Battery")));
    EXPECT_FALSE(items().locate(QStringLiteral("Comp_Name"), QStringLiteral("Gear swing")));
}

// Instantiates the parameterized tests above through the project's WG_BOTH_BACKENDS macro.
WG_BOTH_BACKENDS(InspectionDialog);

} // namespace
