/*
 * Exercises the aircraft window end to end: creating an aircraft, posting log entries and squawks
 * through their modal dialogs, the times-to-date summary, the rights and empty-table guards, and
 * red due highlighting. Modal dialogs are handled by whenShown, which queues a zero-delay timer so
 * its code runs inside the dialog's own event loop. That means the callback must be queued before
 * the window call that opens the dialog. Results are read back from the grids the window shows,
 * through cell, and from the database, through stored, which opens a fresh Table so only posted
 * values are seen.
 */
#include "aircraftfixture.h"

#include "aircraft/dlgacftlog.h"
#include "aircraft/dlgactime.h"
#include "aircraft/dlgsquawk.h"
#include "aircraft/frmaircraft.h"
#include "datacore/rights.h"
#include "datacore/usersession.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"

#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace wg;
using namespace wg::db;

namespace {

class AircraftWindow : public test::AircraftGroup {
protected:
    // Types into a field of a dialog, as a user does, and leaves it.
    static void type(QWidget& dialog, const char* field, const char* text)
    {
        // Edits are found by the edt prefix followed by the field name. A missing edit fails the
        // test and returns from this helper only.
        auto* edit = dialog.findChild<ui::DBEdit*>(QStringLiteral("edt") + QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // commit writes the typed text into the field, as leaving the edit would.
        edit->commit();
    }
    // Runs fn on the modal dialog of type T once it shows.
    template <typename T>
    static void whenShown(std::function<void(T&)> fn)
    {
        // The timer fires once the modal loop is running. An ASSERT inside it returns only from
        // the lambda, so the dialog is then left open.
        QTimer::singleShot(0, [fn] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            fn(*dialog);
        });
    }
    // The text a grid shows in the column of the field, on the first row whose column of
    // keyField reads key.
    static QString cell(ui::DBGrid* grid, const char* keyField, const QString& key, const char* field)
    {
        const ui::DatasetModel* model = grid->datasetModel();
        // Columns are matched case-insensitively by field name. A column with no field gets an
        // empty name and never matches.
        int keyColumn = -1, fieldColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString name = model->fieldAt(c) ? model->fieldAt(c)->name() : QString();
            if (name.compare(QLatin1String(keyField), Qt::CaseInsensitive) == 0)
                keyColumn = c;
            if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                fieldColumn = c;
        }
        // Rows are scanned only when both columns were found. If either is missing or no row
        // matches, the sentinel text makes the comparison fail visibly.
        for (int r = 0; keyColumn >= 0 && fieldColumn >= 0 && r < model->rowCount(); ++r)
            if (model->index(r, keyColumn).data().toString() == key)
                return model->index(r, fieldColumn).data().toString();
        return QStringLiteral("(no such cell)");
    }
    // Reads one value from a freshly opened table, located by a text key, and returns a null
    // QVariant if the key is absent.
    QVariant stored(const char* table, const char* keyField, const char* key, const char* field)
    {
        Table t(&db(), QString::fromLatin1(table));
        t.open();
        return t.locate(QString::fromLatin1(keyField), QString::fromLatin1(key)) ? t.field(QString::fromLatin1(field))->value()
                                                                                 : QVariant();
    }
};

// The prompt's " a3 " is stored as A3 and the tail n350ka as N350KA. Choosing BE350, which has two
// engines, sets No_Engines to 2, shows the E2 hours column 6 at once and keeps the E3 column 8
// hidden. The aircraft then posts with Class MEL and Rating_Req set.
TEST_P(AircraftWindow, ANewAircraftTakesItsNumberTailAndTypeWithItsEngines)
{
    addRow("TYPES", {{QStringLiteral("Acft_Type"), QStringLiteral("BE350")}, {QStringLiteral("Manufacturer"), QStringLiteral("Beech")},
                     {QStringLiteral("No_Engines"), 2}});
    TfrmAircraft window(*ops, rules);
    window.show();
    dialogs.answerInput(QStringLiteral(" a3 "));
    QTest::mouseClick(window.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"))->button(ui::DBNavigator::Insert),
                      Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Enter unique Acft # or Serial # (NOT Tail #)"));
    ASSERT_EQ(aircraft().state(), Table::State::Edit) << "a new aircraft goes on in edit";
    type(window, "Acft_ID", "n350ka");
    auto* typeList = window.findChild<QComboBox*>(QStringLiteral("cbxAcft_Type"));
    ASSERT_TRUE(typeList->isEnabled());
    const int be350 = typeList->findData(QStringLiteral("BE350"));
    typeList->setCurrentIndex(be350);
    // activated is emitted by hand because setCurrentIndex alone does not emit it, and the engine
    // count follows the choice.
    Q_EMIT typeList->activated(be350);
    EXPECT_EQ(window.edit(QStringLiteral("No_Engines"))->text(), QStringLiteral("2")) << "the type's engines";
    EXPECT_FALSE(window.logGrid()->isColumnHidden(6)) << "E2 hours, at once";
    EXPECT_TRUE(window.logGrid()->isColumnHidden(8)) << "E3 hours";
    window.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"))->button(ui::DBNavigator::Post)->click();
    EXPECT_EQ(stored("AIRCRAFT", "Acft_No", "A3", "Acft_ID").toString(), QStringLiteral("N350KA"));
    EXPECT_EQ(stored("AIRCRAFT", "Acft_No", "A3", "Class").toString(), QStringLiteral("MEL"));
    EXPECT_TRUE(stored("AIRCRAFT", "Acft_No", "A3", "Rating_Req").toBool());
    EXPECT_EQ(stored("AIRCRAFT", "Acft_No", "A3", "No_Engines").toInt(), 2);
    window.done(QDialog::Accepted);
}

// A log entry of 2.5 airframe hours, 3 landings and 2.5 hours on engine 2 moves the totals from
// 1600 to 1602.5, 850 to 853 and 1210.5 to 1213.0. Starter goes from 100 to 102.5 with 397.5 left,
// and the components grid shows both values.
TEST_P(AircraftWindow, ALogEntryMovesTheTotalsAndWhatRemainsToTheItems)
{
    TfrmAircraft window(*ops, rules);
    window.show();
    window.showMaintenanceTab(0); // components
    // Queued before newLogEntry, which opens the entry dialog modally and returns only after it
    // closes.
    whenShown<TdlgAcftLog>([](TdlgAcftLog& entry) {
        EXPECT_EQ(entry.windowTitle(), QStringLiteral("Aircraft Log Entry: N123"));
        EXPECT_TRUE(entry.edit(QStringLiteral("E3_Hrs"))->isReadOnly()) << "a twin has no third engine";
        type(entry, "AF_Hrs", "2.5");
        type(entry, "AF_Ldgs", "3");
        type(entry, "E2_Hrs", "2.5");
        entry.accept();
    });
    window.newLogEntry();
    EXPECT_DOUBLE_EQ(stored("AIRCRAFT", "Acft_No", "A1", "AF_Hrs").toDouble(), 1602.5);
    EXPECT_EQ(stored("AIRCRAFT", "Acft_No", "A1", "AF_Ldgs").toInt(), 853);
    EXPECT_DOUBLE_EQ(stored("AIRCRAFT", "Acft_No", "A1", "E2_Hrs").toDouble(), 1213.0);
    EXPECT_DOUBLE_EQ(stored("ACFTINSP", "Comp_Name", "Starter", "Comp_Hrs").toDouble(), 102.5);
    EXPECT_DOUBLE_EQ(stored("ACFTINSP", "Comp_Name", "Starter", "Hrs_Rem").toDouble(), 397.5);
    // The components shown say so at once, without another look at the tab.
    EXPECT_EQ(cell(window.maintenanceGrid(), "Comp_Name", QStringLiteral("Starter"), "Comp_Hrs"), QStringLiteral("102.5"));
    EXPECT_EQ(cell(window.maintenanceGrid(), "Comp_Name", QStringLiteral("Starter"), "Hrs_Rem"), QStringLiteral("397.5"));

    // Recalculated from the log, the totals become what the log holds.
    window.recalcTotals();
    // The log holds only this 2.5-hour entry, so the airframe total drops from 1602.5 to 2.5. The
    // aircraft must not be left in edit afterwards.
    EXPECT_DOUBLE_EQ(stored("AIRCRAFT", "Acft_No", "A1", "AF_Hrs").toDouble(), 2.5);
    EXPECT_FALSE(aircraft().isEditing());
    window.done(QDialog::Accepted);
}

// A new aircraft, and any aircraft moved to without records, shows none of another's.
TEST_P(AircraftWindow, ANewAircraftShowsNoRecordsOfAnother)
{
    addRow("ACFTLOG", {{QStringLiteral("ALog_No"), QStringLiteral("L1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                       {QStringLiteral("Date"), QDate(2024, 4, 30)}, {QStringLiteral("AF_Hrs"), 1.0}});
    addRow("SQUAWK", {{QStringLiteral("SqkNo"), QStringLiteral("Q1")}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                      {QStringLiteral("Date_Noted"), QDate(2024, 4, 30)}});
    TfrmAircraft window(*ops, rules);
    window.show();
    const auto rowsShown = [&window] {
        return QList<int>{window.logGrid()->model()->rowCount(), window.maintenanceGrid()->model()->rowCount(),
                          window.squawkGrid()->model()->rowCount()};
    };
    // A1 starts with one log entry, one maintenance item and one squawk, one row in each grid.
    ASSERT_EQ(rowsShown(), (QList<int>{1, 1, 1}));
    ui::DBNavigator* navigator = window.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"));
    dialogs.answerInput(QStringLiteral("A3"));
    navigator->button(ui::DBNavigator::Insert)->click();
    ASSERT_EQ(aircraft().state(), Table::State::Edit);
    EXPECT_EQ(rowsShown(), (QList<int>{0, 0, 0})) << "being inserted";
    // Posting the new aircraft, then First, Last and Refresh, must neither land on A1 nor show any
    // of its rows.
    for (const auto button : {ui::DBNavigator::Post, ui::DBNavigator::First, ui::DBNavigator::Last, ui::DBNavigator::Refresh}) {
        navigator->button(button)->click();
        EXPECT_NE(aircraft().field(QStringLiteral("Acft_No"))->asString(), QStringLiteral("A1"));
        EXPECT_EQ(rowsShown(), (QList<int>{0, 0, 0})) << "after button " << int(button);
    }
    // Locating A1 again brings back its three rows, proving the grids follow the aircraft shown.
    ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
    EXPECT_EQ(rowsShown(), (QList<int>{1, 1, 1}));
    window.close();
}

TEST_P(AircraftWindow, TimesToDateCountEveryEntryOfThatDay)
{
    const std::tuple<const char*, QDate, double> entries[] = {
        {"L1", QDate(2024, 5, 5), 1.2}, {"L2", QDate(2024, 5, 5), 0.8}, {"L3", QDate(2024, 5, 4), 2.0}, {"L4", QDate(2024, 5, 6), 4.0}};
    for (const auto& [key, date, hours] : entries)
        addRow("ACFTLOG", {{QStringLiteral("ALog_No"), QString::fromLatin1(key)}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                           {QStringLiteral("Date"), date}, {QStringLiteral("AF_Hrs"), hours}, {QStringLiteral("AF_Ldgs"), 1}});
    TfrmAircraft window(*ops, rules);
    window.show();
    ops->table(QStringLiteral("tblAcftLog")).refresh();
    int row = -1;
    // Column 1 of the log grid shows the date as MM/dd/yyyy. The last matching row is kept, and
    // either 5 May row gives the same totals.
    for (int r = 0; r < window.logGrid()->model()->rowCount(); ++r)
        if (window.logGrid()->model()->index(r, 1).data().toString() == QStringLiteral("05/05/2024"))
            row = r;
    ASSERT_GE(row, 0);
    whenShown<TdlgACTime>([](TdlgACTime& times) {
        EXPECT_EQ(times.findChild<QLabel*>(QStringLiteral("lblHeading"))->text(),
                  QStringLiteral("Airframe/Engine Times for N123 thru 05/05/2024"));
        EXPECT_EQ(times.findChild<QLineEdit*>(QStringLiteral("edtHours0"))->text(), QStringLiteral("4.0"));
        EXPECT_EQ(times.findChild<QLineEdit*>(QStringLiteral("edtCycles0"))->text(), QStringLiteral("3"));
        times.accept();
    });
    window.showTimesToDate(row);
    window.done(QDialog::Accepted);
}

// Category B, at index 2 of the list, stores an interval of 3 and a due date of 5 May, four days
// after today's 1 May. The typed description is posted and the squawk table is left out of edit.
TEST_P(AircraftWindow, ASquawkInCategoryBIsDueFourDaysAfterItWasReported)
{
    TfrmAircraft window(*ops, rules);
    window.show();
    whenShown<TdlgSquawk>([](TdlgSquawk& squawk) {
        EXPECT_EQ(squawk.windowTitle(), QStringLiteral("Squawk Record: N123"));
        // The posted check box is hidden when the squawk dialog is opened from the aircraft
        // window.
        EXPECT_FALSE(squawk.findChild<QWidget*>(QStringLiteral("chkPosted"))->isVisible()) << "aircraft mode";
        auto* category = squawk.findChild<QComboBox*>(QStringLiteral("cbxMEL_Category"));
        category->setCurrentIndex(2);
        Q_EMIT category->activated(2);
        auto* description = squawk.findChild<ui::DBMemo*>(QStringLiteral("memDescription"));
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("Left landing light inoperative"));
        squawk.accept();
    });
    window.newSquawk();
    Table& squawks = ops->table(QStringLiteral("tblSquawk"));
    ASSERT_EQ(squawks.recordCount(), 1);
    EXPECT_EQ(squawks.field(QStringLiteral("MEL_Interval"))->asInteger(), 3);
    EXPECT_EQ(squawks.field(QStringLiteral("MEL_Due_Date"))->asDate(), QDate(2024, 5, 5));
    EXPECT_EQ(squawks.field(QStringLiteral("Description"))->asString(), QStringLiteral("Left landing light inoperative"));
    EXPECT_FALSE(squawks.isEditing());
    window.done(QDialog::Accepted);
}

// Without ALIns, a log entry is refused with the [2002] message before any dialog opens, and
// nothing is stored. With no aircraft at all, Edit is disabled.
TEST_P(AircraftWindow, WithoutTheRightOrAnAircraftNothingHappens)
{
    QBitArray rights(Right::Highest + 1, true);
    rights.clearBit(Right::ALIns);
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), QString(), rights));
    TfrmAircraft window(*ops, rules);
    window.show();
    window.newLogEntry();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("[2002] You have not been granted permission to perform the "
                                                          "requested function. See your system administrator.")});
    EXPECT_TRUE(ops->table(QStringLiteral("tblAcftLog")).isEmpty());
    window.done(QDialog::Accepted);

    for (const char* number : {"A1", "A2"}) {
        ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QString::fromLatin1(number)));
        aircraft().deleteRecord();
    }
    // All rights are granted again, so the empty-table guard, not the rights check, is what the
    // second half tests.
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), QString(), QBitArray(Right::Highest + 1, true)));
    TfrmAircraft empty(*ops, rules);
    empty.show();
    dialogs.clear();
    EXPECT_FALSE(empty.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"))->button(ui::DBNavigator::Edit)->isEnabled());
    // Enabling the button by hand reaches the window's own check behind the disabled button, which
    // only asks for an aircraft record.
    empty.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"))->button(ui::DBNavigator::Edit)->setEnabled(true);
    empty.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"))->button(ui::DBNavigator::Edit)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please add an aircraft record.")});
    EXPECT_FALSE(empty.findChild<ui::DBNavigator*>(QStringLiteral("navAcftLog"))->isEnabled());
    empty.done(QDialog::Accepted);
}

// A1's VOR check of 31 March 2024 is 31 days old on 1 May, so VC_Due shows white on red there, and
// the read-only colour with black text on the other aircraft. Stepping First, Last, First, Last
// checks the colours are reset on every move. On A1 the log is on its later entry, 20 April.
TEST_P(AircraftWindow, TheDueVorCheckAndTheLatestEntryShowOnEveryAircraft)
{
    ASSERT_TRUE(aircraft().locate(QStringLiteral("Acft_No"), QStringLiteral("A1")));
    aircraft().edit();
    aircraft().field(QStringLiteral("VC_Date"))->setValue(QDate(2024, 3, 31));
    aircraft().post();
    for (const auto& [key, date] : {std::pair{"L1", QDate(2024, 4, 2)}, {"L2", QDate(2024, 4, 20)}})
        addRow("ACFTLOG", {{QStringLiteral("ALog_No"), QString::fromLatin1(key)}, {QStringLiteral("Acft_No"), QStringLiteral("A1")},
                           {QStringLiteral("Date"), date}, {QStringLiteral("AF_Hrs"), 1.0}});
    TfrmAircraft window(*ops, rules);
    window.show();
    ui::DBNavigator* navigator = window.findChild<ui::DBNavigator*>(QStringLiteral("navAircraft"));
    for (ui::DBNavigator::Button step : {ui::DBNavigator::First, ui::DBNavigator::Last, ui::DBNavigator::First,
                                         ui::DBNavigator::Last}) {
        navigator->button(step)->click();
        const bool onA1 = aircraft().field(QStringLiteral("Acft_No"))->asString() == QLatin1String("A1");
        const QPalette vor = window.edit(QStringLiteral("VC_Due"))->palette();
        EXPECT_EQ(vor.color(QPalette::Base), onA1 ? QColor(Qt::red) : ui::readOnlyColour()) << "checked 31 days ago";
        EXPECT_EQ(vor.color(QPalette::Text), onA1 ? QColor(Qt::white) : QColor(Qt::black));
        if (onA1) {
            EXPECT_EQ(ops->table(QStringLiteral("tblAcftLog")).field(QStringLiteral("Date"))->asDate(), QDate(2024, 4, 20));
        }
    }
    window.done(QDialog::Accepted);
}

WG_BOTH_BACKENDS(AircraftWindow);

} // namespace
