/*
 * Drives the data-aware edits, combo, radio group, grid, navigator and incremental search against
 * an in-memory MemTable of three flight legs reached through a DataSource. The tests check that
 * widgets show the current record, store what is typed, follow moves, order changes and posts, and
 * report values the field refuses. The DataAware fixture builds a fresh table and source for each
 * test; GridEditing adds a shown, editable DBGrid and helpers that type into cells the way a user
 * would. Messages the code shows are read back from the ScriptedDialogs member through texts() and
 * shown().
 */
#include "platform/db/memtable.h"
#include "platform/db/session.h"
#include "platform/dialogs/guarded.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dbnavigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::db;
using namespace wg::ui;

namespace {

// Per-test fixture: a table of three legs ordered by the BYLEG index and positioned on the first,
// with auto-edit off so bound widgets start read-only.
class DataAware : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fields in order are Leg, From (five characters), Hobbs, Dep_Date, Out_Time and Night;
        // the two indexes order by Leg and by From.
        legs = std::make_unique<MemTable>(parseFieldList(
            QStringLiteral("Leg,INTEGER,4,0;From,CHARACTER,5,0;Hobbs,DOUBLE,8,1;Dep_Date,DATE,4,0;Out_Time,TIME,4,0;Night,LOGICAL,1,0;")));
        legs->addIndex(parseIndexDef(QStringLiteral("BYLEG,LEG,,[]")));
        legs->addIndex(parseIndexDef(QStringLiteral("BYFROM,FROM,,[]")));
        legs->setIndexName(QStringLiteral("BYLEG"));
        legs->open();
        const char* airports[] = {"KDEN", "KASE", "KSLC"};
        // The rows are leg 1 KDEN 1.5 Hobbs on 12/10/2026, leg 2 KASE 3.0 on 12/11/2026 and leg 3
        // KSLC 4.5 on 12/12/2026; Out_Time and Night are left unset.
        for (int i = 0; i < 3; ++i) {
            legs->append();
            legs->field(QStringLiteral("Leg"))->setValue(i + 1);
            legs->field(QStringLiteral("From"))->setValue(QString::fromLatin1(airports[i]));
            legs->field(QStringLiteral("Hobbs"))->setValue(1.5 * (i + 1));
            legs->field(QStringLiteral("Dep_Date"))->setValue(QDate(2026, 12, 10 + i));
            legs->post();
        }
        legs->first();
        source = std::make_unique<DataSource>(legs.get());
        // With auto-edit off, typing into a browsed record does not put it into edit; tests that
        // want that turn it on.
        source->setAutoEdit(false);
    }

    // Sends a focus-out straight to the widget, the point at which the edits are expected to store
    // their typed text, without needing a real change of focus.
    static void leave(QWidget& w)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(&w, &out);
    }

    // Collects every message the code under test would show, so refusals can be counted and read.
    ScriptedDialogs dialogs;
    std::unique_ptr<MemTable> legs;
    std::unique_ptr<DataSource> source;
};

TEST_F(DataAware, EditsShowTheRecordAndStoreWhatIsTyped)
{
    DBEdit from;
    from.bind(source.get(), QStringLiteral("From"));
    DBNumericEdit hobbs;
    hobbs.bind(source.get(), QStringLiteral("Hobbs"));
    // The format is set after binding; the next move shows 3.0 through it.
    legs->field(QStringLiteral("Hobbs"))->setDisplayFormat(QStringLiteral("###0.0"));
    DBDateEdit date;
    date.bind(source.get(), QStringLiteral("Dep_Date"));
    DBTimeEdit out;
    out.bind(source.get(), QStringLiteral("Out_Time"));

    EXPECT_EQ(from.text(), QStringLiteral("KDEN"));
    // With no format on the field, the date shows in the session's default format, month first
    // here.
    EXPECT_EQ(date.text(), QStringLiteral("12/10/2026"));
    EXPECT_TRUE(from.isReadOnly()) << "a browsed record is not typed into without auto-edit";
    EXPECT_EQ(from.palette().color(QPalette::Base), browseColour());

    // Moving to leg 2 refreshes every bound edit.
    legs->next();
    EXPECT_EQ(from.text(), QStringLiteral("KASE"));
    EXPECT_EQ(hobbs.text(), QStringLiteral("3.0"));

    legs->edit();
    EXPECT_FALSE(from.isReadOnly());
    EXPECT_NE(from.palette().color(QPalette::Base), browseColour());
    from.setText(QStringLiteral("KEGE"));
    from.setModified(true);
    leave(from);
    date.setText(QStringLiteral("01/02/2027"));
    date.setModified(true);
    leave(date);
    out.setText(QStringLiteral("23:45"));
    out.setModified(true);
    leave(out);
    // abc cannot become a number: the refusal is told once and, while the bad text stands, the
    // post throws, which guarded reports as false, and the record stays in edit.
    hobbs.setText(QStringLiteral("abc"));
    hobbs.setModified(true);
    leave(hobbs);
    EXPECT_EQ(dialogs.texts().size(), 1) << "a value the field refuses is reported";
    EXPECT_FALSE(guarded([&] { legs->post(); })) << "and stops the post while it stands";
    EXPECT_EQ(legs->state(), Table::State::Edit);
    // With valid text in its place the same post succeeds and stores all the fields typed earlier.
    hobbs.setText(QStringLiteral("3.0"));
    hobbs.setModified(true);
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KEGE"));
    EXPECT_EQ(legs->field(QStringLiteral("Dep_Date"))->asDate(), QDate(2027, 1, 2));
    EXPECT_EQ(legs->field(QStringLiteral("Out_Time"))->asTime(), QTime(23, 45));
    EXPECT_DOUBLE_EQ(legs->field(QStringLiteral("Hobbs"))->asFloat(), 3.0);

    // Auto-edit: typing puts the record into edit.
    source->setAutoEdit(true);
    // After the post the edit is read-only again as a browsed record, so it is opened by hand
    // before textEdited is sent as if typed.
    from.setReadOnly(false);
    from.setFocus();
    Q_EMIT from.textEdited(QStringLiteral("K"));
    EXPECT_EQ(legs->state(), Table::State::Edit);
    legs->cancel();

    // A read-only field is expected to show readOnlyColour rather than browseColour once the move
    // shows the record again.
    legs->field(QStringLiteral("From"))->setReadOnly(true);
    legs->first();
    EXPECT_EQ(from.palette().color(QPalette::Base), readOnlyColour());
}

TEST_F(DataAware, DatesWithoutAFormatAreShownAndTypedInTheSessionFormat)
{
    // dd/mm/ccyy puts the day first, so 10 December 2026 shows as 10/12/2026 and the typed
    // 03/04/2026 is 3 April.
    Session::setDateFormat(QStringLiteral("dd/mm/ccyy"));
    // The session format is process-wide, so the guard puts the default back when the test ends
    // and later tests see it unchanged.
    const auto restore = qScopeGuard([] { Session::setDateFormat(Session::defaultDateFormat()); });
    DBDateEdit date;
    date.bind(source.get(), QStringLiteral("Dep_Date"));
    EXPECT_EQ(date.text(), QStringLiteral("10/12/2026"));
    legs->edit();
    // Entering edit keeps the same text rather than switching to another format.
    EXPECT_EQ(date.text(), QStringLiteral("10/12/2026"));
    date.selectAll();
    QTest::keyClicks(&date, QStringLiteral("03/04/2026"));
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("Dep_Date"))->asDate(), QDate(2026, 4, 3));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(DataAware, PlusAndMinusStepNumbersDatesAndTimesAndAreTypedIntoText)
{
    // The windows give every field the same step handler; text keeps its signs.
    QList<int> steps;
    // Each edit's onStep only records the sign it is called with; no value is stepped here.
    const auto stepping = [&steps](DBEdit& edit) { edit.onStep = [&steps](int sign) { steps << sign; }; };
    DBEdit from;
    from.bind(source.get(), QStringLiteral("From"));
    stepping(from);
    DBNumericEdit hobbs;
    hobbs.bind(source.get(), QStringLiteral("Hobbs"));
    stepping(hobbs);
    DBDateEdit date;
    date.bind(source.get(), QStringLiteral("Dep_Date"));
    stepping(date);
    legs->edit();

    from.setFocus();
    from.selectAll();
    // In a text field + and - are ordinary characters and reach the stored string unchanged.
    QTest::keyClicks(&from, QStringLiteral("C-G+A"));
    leave(from);
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("C-G+A"));
    EXPECT_TRUE(steps.isEmpty()) << "typed, not stepped";

    // In a number or date edit the same keys call onStep with +1 and -1 instead of being typed.
    QTest::keyClicks(&hobbs, QStringLiteral("+"));
    QTest::keyClicks(&date, QStringLiteral("-"));
    EXPECT_EQ(steps, (QList<int>{1, -1}));
    legs->cancel();
}

TEST_F(DataAware, ComboCheckAndRadioStoreTheirValues)
{
    DBComboBox combo;
    // The first list is what the combo shows and the second what it stores, paired by position:
    // Denver for KDEN, Aspen for KASE.
    combo.setItems({QStringLiteral("Denver"), QStringLiteral("Aspen")}, {QStringLiteral("KDEN"), QStringLiteral("KASE")});
    combo.bind(source.get(), QStringLiteral("From"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Denver"));
    legs->edit();
    combo.setCurrentIndex(1);
    // setCurrentIndex changes the selection by code; the signal a user's pick would send is
    // emitted as well.
    Q_EMIT combo.activated(1);
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KASE"));

    // Buttons One and Two stand for the values 1 and 2; clicking the second stores 2 in Leg.
    DBRadioGroup legGroup(QStringLiteral("Leg"), {QStringLiteral("One"), QStringLiteral("Two")}, {1, 2});
    legGroup.bind(source.get(), QStringLiteral("Leg"));
    legs->edit();
    legGroup.findChildren<QAbstractButton*>()[1]->click();
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 2);
}

// The airport of a leg over 4 Hobbs hours shows on red.
void paintLongLegsRed(DBGrid& grid)
{
    grid.setCellColours([](Table& record, const Field& field) {
        CellColours colours;
        // Only leg 3 has more than 4 Hobbs (4.5), so only its From cell, in row 2, is red.
        if (field.name() == QLatin1String("From") && record.field(QStringLiteral("Hobbs"))->asFloat() > 4)
            colours.background = QColor(Qt::red);
        return colours;
    });
}

TEST_F(DataAware, GridShowsTheViewAndFollowsTheCurrentRecord)
{
    DBGrid grid;
    grid.resize(400, 200);
    grid.setColumns({{QStringLiteral("Leg"), QStringLiteral("Leg~No"), 0, Qt::AlignRight},
                     {QStringLiteral("From"), QStringLiteral("Airport"), 80, Qt::AlignLeft}});
    paintLongLegsRed(grid);
    grid.setSource(source.get());
    grid.setFixedColumns(1);
    DatasetModel* model = grid.datasetModel();
    ASSERT_EQ(model->rowCount(), 3);
    // A tilde in a column title becomes a line break in the header.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Leg\nNo"));
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("KSLC"));
    EXPECT_EQ(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());

    legs->last();
    // Moving the table moves the grid's current row, and setting the grid's current index moves
    // the table.
    EXPECT_EQ(grid.currentIndex().row(), 2) << "the grid follows the table";
    grid.selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 1) << "the table follows the grid";

    legs->edit();
    legs->field(QStringLiteral("From"))->setValue(QStringLiteral("KGJT"));
    legs->post();
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("KGJT")) << "a post shows at once";

    // After the post the From values are KGJT, KASE and KSLC; ordered by From they become KASE,
    // KGJT, KSLC, so row 0 shows KASE and the current leg 1 is now on row 1.
    legs->setIndexName(QStringLiteral("BYFROM"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("KASE")) << "a new order shows at once";
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

TEST_F(DataAware, TheSelectedRowKeepsItsWarningColoursOutsideTheCurrentCell)
{
    DBGrid grid;
    grid.resize(400, 200);
    grid.setColumns({{QStringLiteral("Leg"), QStringLiteral("Leg"), 120, Qt::AlignLeft},
                     {QStringLiteral("From"), QStringLiteral("Airport"), 120, Qt::AlignLeft}});
    paintLongLegsRed(grid);
    grid.setSource(source.get());
    grid.show();
    // The colour painted in a cell of the third row, clear of its left-aligned text.
    const auto shown = [&grid](int column) {
        const QRect cell = grid.visualRect(grid.model()->index(2, column));
        const QPoint at = grid.viewport()->mapTo(&grid, QPoint(cell.right() - 4, cell.center().y()));
        return grid.grab().toImage().pixelColor(at);
    };
    // Either highlight colour counts, since whether the grid's window is active during the test is
    // not fixed.
    const auto highlighted = [&grid](const QColor& colour) {
        return colour == grid.palette().color(QPalette::Active, QPalette::Highlight)
            || colour == grid.palette().color(QPalette::Inactive, QPalette::Highlight);
    };

    grid.setCurrentIndex(grid.model()->index(2, 0));
    EXPECT_TRUE(highlighted(shown(0))) << "the current cell";
    EXPECT_EQ(shown(1), QColor(Qt::red)) << "a coloured cell of the selected row";
    grid.setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_TRUE(highlighted(shown(1))) << "the coloured cell, once current";
}

TEST_F(DataAware, NavigatorButtonsFollowTheState)
{
    DBNavigator nav;
    nav.setSource(source.get());
    // In browse Edit is enabled and Post not; in edit Post is enabled and Refresh not, while moves
    // stay enabled.
    EXPECT_TRUE(nav.button(DBNavigator::Edit)->isEnabled());
    EXPECT_FALSE(nav.button(DBNavigator::Post)->isEnabled());
    EXPECT_FALSE(nav.button(DBNavigator::Who)->isEnabled()) << "no who without its message";
    nav.button(DBNavigator::Edit)->click();
    EXPECT_EQ(legs->state(), Table::State::Edit);
    EXPECT_TRUE(nav.button(DBNavigator::Post)->isEnabled());
    EXPECT_TRUE(nav.button(DBNavigator::Next)->isEnabled()) << "a move posts the record in edit";
    EXPECT_FALSE(nav.button(DBNavigator::Refresh)->isEnabled());
    bool cancelAsked = false;
    // The handler does the cancel itself; the test only checks that the Cancel button goes through
    // it.
    nav.onCancel = [&] {
        cancelAsked = true;
        legs->cancel();
    };
    nav.button(DBNavigator::Cancel)->click();
    EXPECT_TRUE(cancelAsked);
    // Last reaches leg 3, the bookmark marks it, First leaves it, and going to the bookmark
    // returns to leg 3.
    nav.button(DBNavigator::Last)->click();
    nav.button(DBNavigator::SetBookmark)->click();
    nav.button(DBNavigator::First)->click();
    nav.button(DBNavigator::GotoBookmark)->click();
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 3);
}

TEST_F(DataAware, NavigatorActionsTakeTheValueStillBeingTyped)
{
    DBEdit from;
    from.bind(source.get(), QStringLiteral("From"));
    DBDateEdit date;
    date.bind(source.get(), QStringLiteral("Dep_Date"));
    DBNavigator nav;
    nav.setSource(source.get());

    // legTyped is the leg whose From is typed into: Post stays on leg 1, Next from leg 1 ends on
    // leg 2 and Prior from leg 2 returns to leg 1, so each case starts where the last ended.
    struct Case {
        DBNavigator::Button button;
        int legTyped;
    };
    for (const Case& c : {Case{DBNavigator::Post, 1}, Case{DBNavigator::Next, 1}, Case{DBNavigator::Prior, 2}}) {
        ASSERT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), c.legTyped);
        nav.button(DBNavigator::Edit)->click();
        from.selectAll();
        // The text is K plus the button's enum value, so each case stores a string the lookup can
        // tell apart.
        QTest::keyClicks(&from, QStringLiteral("K%1").arg(c.button));
        // A mouse click can take focus to the button, yet the text still being typed in the edit
        // is expected to reach the field before the action.
        QTest::mouseClick(nav.button(c.button), Qt::LeftButton);
        EXPECT_EQ(legs->state(), Table::State::Browse) << c.button;
        // lookup reads From of the leg by its key, so the check does not depend on which record is
        // current after the move.
        EXPECT_EQ(legs->lookup({QStringLiteral("Leg")}, {c.legTyped}, QStringLiteral("From")).toString(),
                  QStringLiteral("K%1").arg(c.button))
            << "button " << c.button;
    }

    // A value the field refuses stops the post and keeps the record in edit.
    nav.button(DBNavigator::Edit)->click();
    date.selectAll();
    // 13/45/2026 is no date in the month-first default format; the post is refused, told once, and
    // the record stays in edit.
    QTest::keyClicks(&date, QStringLiteral("13/45/2026"));
    QTest::mouseClick(nav.button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(legs->state(), Table::State::Edit);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'13/45/2026' is not a valid date")});

    // A cancel drops it.
    QTest::mouseClick(nav.button(DBNavigator::Cancel), Qt::LeftButton);
    EXPECT_EQ(legs->state(), Table::State::Browse);
    // Leg 1, current since the Prior case, keeps its original date.
    EXPECT_EQ(legs->field(QStringLiteral("Dep_Date"))->asDate(), QDate(2026, 12, 10));

    // Posts and moves made by code take it as well.
    legs->edit();
    from.selectAll();
    QTest::keyClicks(&from, QStringLiteral("KXYZ"));
    legs->post();
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KXYZ"));
    legs->first();
    legs->edit();
    from.selectAll();
    QTest::keyClicks(&from, QStringLiteral("KMOV"));
    // The move by code is expected to post leg 1 with the typed text before leaving it.
    legs->next();
    EXPECT_EQ(legs->lookup({QStringLiteral("Leg")}, {1}, QStringLiteral("From")).toString(), QStringLiteral("KMOV"))
        << "a move by code from a record whose only change is still being typed";
}

// Adds a shown, focused grid over all six fields with editing on; the extra true on Leg goes with
// the column the tests expect to open no editor.
class GridEditing : public DataAware {
protected:
    void SetUp() override
    {
        DataAware::SetUp();
        grid.resize(600, 200);
        grid.setColumns({{QStringLiteral("Leg"), QStringLiteral("Leg"), 40, Qt::AlignRight, true},
                         {QStringLiteral("From"), QStringLiteral("From"), 80},
                         {QStringLiteral("Hobbs"), QStringLiteral("Hobbs"), 60},
                         {QStringLiteral("Dep_Date"), QStringLiteral("Date"), 90},
                         {QStringLiteral("Out_Time"), QStringLiteral("Out"), 60},
                         {QStringLiteral("Night"), QStringLiteral("Night"), 40}});
        grid.setSource(source.get());
        grid.setEditing(true);
        // Key clicks are sent to the grid, so it is shown, activated and given focus first.
        grid.show();
        grid.activateWindow();
        grid.setFocus();
    }
    // Types into the cell: the first key opens its editor, the rest go to the editor.
    void typeInto(int column, const QString& text)
    {
        // Keeps the current row and only changes the column.
        grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), column));
        // toLatin1 gives the first key as a char; the texts used here are plain ASCII.
        QTest::keyClick(&grid, text.at(0).toLatin1());
        // When the first key opens no line edit, the rest of the text is dropped.
        if (auto* line = editor<QLineEdit>())
            QTest::keyClicks(line, text.mid(1));
    }
    // The open editor; closed ones are gone once their deletion has run.
    template <typename T>
    T* editor() const
    {
        // Editors closed by deleteLater stay children until the deferred delete runs, so it is
        // flushed before searching, and only a visible editor counts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (T* w : grid.viewport()->findChildren<T*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Enter commits the cell once the events have run.
    void enter()
    {
        // With no editor open only the pending events run.
        if (QWidget* open = editor<QWidget>())
            QTest::keyClick(open, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    DBGrid grid;
};

TEST_F(GridEditing, TypedCellsAreStoredAndTheRowPostedOnLeavingIt)
{
    source->setAutoEdit(true);
    // kgjt is four characters, within From's five, so the maxLength of 5 below shows the editor
    // takes its limit from the field.
    typeInto(1, QStringLiteral("kgjt"));
    ASSERT_NE(editor<QLineEdit>(), nullptr) << "typing opens the cell's editor";
    EXPECT_EQ(editor<QLineEdit>()->maxLength(), 5) << "no longer than the field";
    EXPECT_EQ(legs->state(), Table::State::Edit) << "typing put the record into edit";
    // Tab leaves the cell, storing the text in the field while the record stays in edit.
    QTest::keyClick(editor<QLineEdit>(), Qt::Key_Tab);
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("kgjt")) << "stored on leaving the cell";
    enter();
    typeInto(3, QStringLiteral("01/31/2027"));
    enter();
    // 0730 is typed without a colon and expected to be stored as 7:30.
    typeInto(4, QStringLiteral("0730"));
    enter();
    grid.setCurrentIndex(grid.model()->index(0, 5));
    // F2 opens the Night cell; a logical field's editor is a check box, and Space ticks it.
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_NE(editor<QCheckBox>(), nullptr) << "a logical field is a check box";
    QTest::keyClick(editor<QCheckBox>(), Qt::Key_Space);
    enter();
    EXPECT_TRUE(legs->field(QStringLiteral("Night"))->asBoolean());
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("kgjt")) << "the row shows the record in edit";

    // Moving down posts leg 1 and goes on to leg 2; the lookups then read leg 1's stored values.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(legs->state(), Table::State::Browse);
    EXPECT_EQ(legs->field(QStringLiteral("Leg"))->asInteger(), 2) << "the move went on";
    EXPECT_EQ(legs->lookup({QStringLiteral("Leg")}, {1}, QStringLiteral("Dep_Date")).toDate(), QDate(2027, 1, 31));
    EXPECT_EQ(legs->lookup({QStringLiteral("Leg")}, {1}, QStringLiteral("Out_Time")).toTime(), QTime(7, 30));
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("kgjt"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(GridEditing, ReadOnlyColumnsAndBrowsedRecordsAreNotTypedInto)
{
    // Column 0 is the Leg column marked read-only in the fixture; column 1 is editable, but with
    // auto-edit off and no edit command nothing opens.
    typeInto(0, QStringLiteral("9"));
    EXPECT_EQ(editor<QLineEdit>(), nullptr) << "a read-only column";
    typeInto(1, QStringLiteral("X"));
    EXPECT_EQ(editor<QLineEdit>(), nullptr) << "no auto-edit and no edit command";
    EXPECT_EQ(legs->state(), Table::State::Browse);

    int asked = 0;
    // With onEdit set, the first key asks it; this handler does not start edit, so still no editor
    // opens.
    grid.onEdit = [&] { ++asked; };
    typeInto(1, QStringLiteral("X"));
    EXPECT_EQ(asked, 1) << "the window's edit command decides";
    EXPECT_EQ(editor<QLineEdit>(), nullptr) << "and it refused";
}

TEST_F(GridEditing, RefusalsAreToldAndKeepTheRecordEscCancels)
{
    source->setAutoEdit(true);
    // A rule run before each post refuses an empty From with a RuleError, whose message is
    // expected as the second dialog.
    legs->events.beforePost.add(EventPhase::Rules, [](Table& t) {
        if (t.field(QStringLiteral("From"))->asString().isEmpty())
            throw RuleError(QStringLiteral("An airport is required."));
    });
    // Leg 1's Hobbs of 1.5 stays in the editor because the letters are not accepted; Esc closes
    // it.
    typeInto(2, QStringLiteral("abc"));
    EXPECT_EQ(editor<QLineEdit>()->text(), QStringLiteral("1.5")) << "letters are not typed into a number";
    QTest::keyClick(editor<QLineEdit>(), Qt::Key_Escape);
    // February 30 does not exist, so the cell is refused and told, and the record stays in edit.
    typeInto(3, QStringLiteral("02/30/2027"));
    enter();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'02/30/2027' is not a valid date")});
    EXPECT_EQ(legs->state(), Table::State::Edit);

    // A space opens the From editor, Backspace empties it and Enter stores the empty text; the
    // move down then tries to post.
    typeInto(1, QStringLiteral(" "));
    QTest::keyClick(editor<QLineEdit>(), Qt::Key_Backspace);
    enter();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("An airport is required.")) << "a refused post is told";
    EXPECT_EQ(legs->state(), Table::State::Edit) << "and the record stays in edit";
    EXPECT_EQ(grid.currentIndex().row(), 0) << "on its row";

    // The first Esc drops only the cell's typed text, leaving From empty as stored; the second
    // cancels the record and brings back KDEN.
    typeInto(1, QStringLiteral("KBJC"));
    QTest::keyClick(editor<QLineEdit>(), Qt::Key_Escape);
    EXPECT_EQ(legs->state(), Table::State::Edit) << "the first Esc drops the cell";
    EXPECT_TRUE(legs->field(QStringLiteral("From"))->asString().isEmpty());
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(legs->state(), Table::State::Browse) << "the second the record";
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KDEN"));
}

TEST_F(GridEditing, AnInsertedRecordHasItsOwnRowUntilPosted)
{
    // Each new record gets Leg 9 from the new-record event before anything is typed.
    legs->events.onNewRecord.add(EventPhase::Rules, [](Table& t) { t.field(QStringLiteral("Leg"))->setValue(9); });
    legs->append();
    // The inserted record adds a fourth row shown at row 0 while unposted; once posted it sits on
    // row 3, after legs 1 to 3 in the BYLEG order.
    ASSERT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), QStringLiteral("9"));
    typeInto(1, QStringLiteral("KCOS"));
    enter();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(legs->state(), Table::State::Browse);
    EXPECT_EQ(legs->lookup({QStringLiteral("Leg")}, {9}, QStringLiteral("From")).toString(), QStringLiteral("KCOS"));
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->index(3, 1).data().toString(), QStringLiteral("KCOS")) << "in its place in the order";
}

TEST_F(DataAware, IncrementalSearchMovesToTheNearestRecord)
{
    // The table is ordered by From before searching; with upper case on, ks is looked up as KS and
    // lands on KSLC.
    legs->setIndexFieldNames(QStringLiteral("From"));
    IncrementalSearch search;
    search.setTable(legs.get());
    search.setUpperCase(true);
    Q_EMIT search.textEdited(QStringLiteral("ks"));
    EXPECT_EQ(legs->field(QStringLiteral("From"))->asString(), QStringLiteral("KSLC"));
}

} // namespace
