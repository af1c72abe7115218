/*
 * Drives the custom report designer and the auto-search dialog through their widgets. The designer
 * fixture copies the data dictionary into the program folder, reads it, stores two pilots and
 * saves a blank Roster template in a Crew folder, whose id every designer test opens. A modal
 * dialog opened by a designer call is driven from a zero-delay QTimer callback, which runs inside
 * that dialog's own event loop. The tests build a query, place and drag items with undo and redo,
 * preview, save and reopen, align and delete, answer the unsaved-changes prompt and give search
 * values at preview time.
 */
#include "datacore/options.h"
#include "platform/report/reportpreview.h"
#include "reports/customreportstore.h"
#include "reports/daterangepanel.h"
#include "reports/dlgquerybuilder.h"
#include "reports/frmreportdesigner.h"
#include "reports/querybuilder.h"
#include "reports/templatexml.h"
#include "support/opsmodule.h"
#include "support/programfiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QComboBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace wg;

namespace {

class ReportDesignerTest : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        // Stops early when the base fixture skipped or failed, so nothing below runs without a
        // database.
        if (IsSkipped() || HasFailure())
            return;
        InitOptions();
        // The dictionary must be copied first, or Read cannot find it in the program folder.
        ASSERT_TRUE(test::CopyDataDictionary());
        dictionary = DataDictionary::Read(os::Folders::programFolder());
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("Hale")}});
        addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P2")}, {QStringLiteral("Last_Name"), QStringLiteral("Ortiz")}});
        store = std::make_unique<CustomReportStore>(*ops->adcOps());
        // The blank template is written as XML and saved under a new Crew folder; its id is what
        // each test's designer loads.
        reportId = store->saveItem(store->createFolder(CustomReportStore::kTopFolder, QStringLiteral("Crew")),
                                   QStringLiteral("Roster"), TemplateXml::Write(CustomTemplate::Blank(QStringLiteral("Roster"))));
    }
    void TearDown() override
    {
        // The store is released before the base fixture tears down, the reverse of the order SetUp
        // built them in.
        store.reset();
        OpsModule::TearDown();
    }
    // Index of the first Detail band, or -1 when the template has none.
    static int detailBand(const CustomTemplate& t)
    {
        for (int i = 0; i < t.bands.size(); ++i)
            if (t.bands[i].kind == TemplateBand::Kind::Detail)
                return i;
        return -1;
    }
    template <typename T>
    static T* child(QWidget& parent, const char* name)
    {
        T* found = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Picks the pilots' table and ticks two of its fields, as a user does in the builder.
    static void buildPilotQuery(TdlgQueryBuilder& builder)
    {
        auto* tables = child<QListWidget>(builder, "lbxTables");
        // Matched exactly on the display name Pilots, not the table name PILOTS.
        const auto pilots = tables->findItems(QStringLiteral("Pilots"), Qt::MatchExactly);
        ASSERT_EQ(pilots.size(), 1);
        tables->setCurrentItem(pilots[0]);
        QTest::mouseClick(child<QPushButton>(builder, "btnAddTable"), Qt::LeftButton);
        // Page 1 holds the field tree filled from the added table; fields are found by their
        // display aliases at any depth.
        builder.pages()->setCurrentIndex(1);
        auto* fields = child<QTreeWidget>(builder, "tvFields");
        for (const char* alias : {"Pilot No.", "Last Name"}) {
            const auto found = fields->findItems(QString::fromLatin1(alias), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(found.size(), 1) << alias;
            found[0]->setCheckState(0, Qt::Checked);
        }
    }

    DataDictionary dictionary;
    std::unique_ptr<CustomReportStore> store;
    int reportId = 0;
};

} // namespace

TEST_P(ReportDesignerTest, AReportBuiltFromTheQueryBuilderIsPlacedPreviewedSavedAndReopened)
{
    TfrmReportDesigner designer(*ops, *store, reportId, dictionary);
    designer.show();
    bool built = false;
    // editQuery blocks in the builder's modal loop, so this callback runs inside it and finds the
    // builder as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* builder = qobject_cast<TdlgQueryBuilder*>(QApplication::activeModalWidget());
        ASSERT_NE(builder, nullptr);
        buildPilotQuery(*builder);
        // Typed SQL that writes is refused and the builder stays open.
        builder->pages()->setCurrentIndex(4);
        // Typed SQL is switched on from page 4, and the DELETE replaces the text shown there.
        child<QCheckBox>(*builder, "chkTypedSql")->setChecked(true);
        auto* sql = child<QPlainTextEdit>(*builder, "memSql");
        sql->selectAll();
        QTest::keyClicks(sql, QStringLiteral("DELETE FROM PILOTS"));
        builder->accept();
        EXPECT_TRUE(builder->isVisible());
        // Unticking typed SQL brings back the built query, so the second accept closes the builder
        // and editQuery returns true.
        child<QCheckBox>(*builder, "chkTypedSql")->setChecked(false);
        built = true;
        builder->accept();
    });
    ASSERT_TRUE(designer.editQuery());
    ASSERT_TRUE(built);
    // P1 still exists, so the DELETE never ran. The kept query is the built one: no SQL text, two
    // columns, both listed.
    EXPECT_EQ(countWhere("PILOTS", "Pilot_No", QStringLiteral("P1")), 1);
    EXPECT_TRUE(dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral("Only a single SELECT")));
    EXPECT_TRUE(designer.report().query.sql.isEmpty());
    ASSERT_EQ(designer.report().query.columns.size(), 2);
    EXPECT_EQ(designer.columnList()->count(), 2);

    const int detail = detailBand(designer.report());
    // The fields become detail items 0 and 1 at x 0 and 120, and placing them marks the report
    // modified.
    designer.placeColumn(QStringLiteral("Pilot_No"), detail, QPointF(0, 1));
    designer.placeColumn(QStringLiteral("Last_Name"), detail, QPointF(120, 1));
    ASSERT_EQ(designer.report().bands[detail].items.size(), 2);
    EXPECT_TRUE(designer.isModified());

    // Dragged with the mouse 60 points to the right.
    QGraphicsView* view = designer.view();
    const QRectF placed = designer.report().bands[detail].items[1].rect;
    QGraphicsItem* item = nullptr;
    // Scene items carry their band index in data(0) and item index in data(1); only movable ones
    // stand for report items.
    for (QGraphicsItem* i : designer.scene()->items())
        if (i->flags() & QGraphicsItem::ItemIsMovable && i->data(0).toInt() == detail && i->data(1).toInt() == 1)
            item = i;
    ASSERT_NE(item, nullptr);
    // Grab 20 left of centre, drop 40 right of it. The mouse moves in two steps, and the 2-point
    // tolerance allows for view-to-scene rounding.
    const QPoint from = view->mapFromScene(item->mapToScene(item->boundingRect().center() - QPointF(20, 0)));
    const QPoint to = view->mapFromScene(item->mapToScene(item->boundingRect().center() + QPointF(40, 0)));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(5, 0));
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    EXPECT_NEAR(designer.report().bands[detail].items[1].rect.x(), placed.x() + 60, 2);

    // Undo restores the placed rect exactly, and redo moves it again.
    designer.undo();
    EXPECT_EQ(designer.report().bands[detail].items[1].rect, placed);
    designer.redo();
    EXPECT_NEAR(designer.report().bands[detail].items[1].rect.x(), placed.x() + 60, 2);

    // Two picked items dragged together both move, in one step.
    designer.scene()->select({{detail, 0}, {detail, 1}});
    // Item 0 is grabbed 20 left of centre and dropped 10 right of it, a 30-point move that item 1
    // must share; a single undo then restores both rects.
    const QRectF first = designer.report().bands[detail].items[0].rect;
    const QRectF second = designer.report().bands[detail].items[1].rect;
    for (QGraphicsItem* i : designer.scene()->items())
        if (i->flags() & QGraphicsItem::ItemIsMovable && i->data(0).toInt() == detail && i->data(1).toInt() == 0)
            item = i;
    const QPoint grab = view->mapFromScene(item->mapToScene(item->boundingRect().center() - QPointF(20, 0)));
    const QPoint drop = view->mapFromScene(item->mapToScene(item->boundingRect().center() + QPointF(10, 0)));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(view->viewport(), grab + QPoint(5, 0));
    QTest::mouseMove(view->viewport(), drop);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, drop);
    QCoreApplication::processEvents();
    EXPECT_NEAR(designer.report().bands[detail].items[0].rect.x(), first.x() + 30, 2);
    EXPECT_NEAR(designer.report().bands[detail].items[1].rect.x(), second.x() + 30, 2);
    designer.undo();
    EXPECT_EQ(designer.report().bands[detail].items[0].rect, first);
    EXPECT_EQ(designer.report().bands[detail].items[1].rect, second);
    designer.redo();

    // The preview runs the query against the two stored pilots. The first page must hold both
    // rows, the headings taken from the aliases and the report title.
    designer.previewReport();
    ASSERT_NE(designer.preview(), nullptr) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QStringList texts;
    for (const report::PageItem& printed : designer.preview()->document().pages().at(0).items())
        texts << printed.text;
    for (const char* expected : {"Hale", "Ortiz", "P1", "Pilot No.", "Last Name", "Roster"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
    designer.preview()->close();

    // Saving clears the modified flag. A fresh designer on the same id must load a template equal
    // to the saved one, so the XML round trip keeps every field compared.
    designer.action("actSave")->trigger();
    EXPECT_FALSE(designer.isModified());
    const CustomTemplate saved = designer.report();
    designer.done(QDialog::Accepted);
    TfrmReportDesigner again(*ops, *store, reportId, dictionary);
    EXPECT_TRUE(again.report() == saved);
}

TEST_P(ReportDesignerTest, ItemsAreAddedAlignedDeletedAndUnsavedChangesAreAskedAbout)
{
    TfrmReportDesigner designer(*ops, *store, reportId, dictionary);
    designer.show();
    const int detail = detailBand(designer.report());
    // The label becomes item 0 at x 10 and the box item 1 at x 30.
    designer.addItem(TemplateItem::Kind::Label, detail, QPointF(10, 1));
    designer.addItem(TemplateItem::Kind::Box, detail, QPointF(30, 2));
    // A Sum throws RuleError while the query has no columns.
    EXPECT_THROW(designer.addItem(TemplateItem::Kind::Sum, detail, QPointF(0, 0)), db::RuleError) << "nothing to sum yet";
    designer.scene()->select({{detail, 0}, {detail, 1}});
    // Left alignment moves the box onto the label's left edge, x 10.
    designer.alignSelected(TfrmReportDesigner::Edge::Left);
    EXPECT_EQ(designer.report().bands[detail].items[1].rect.x(), 10);
    designer.scene()->select({{detail, 0}});
    // Deleting item 0 moves the box down to index 0.
    designer.deleteSelected();
    ASSERT_EQ(designer.report().bands[detail].items.size(), 1);
    EXPECT_EQ(designer.report().bands[detail].items[0].kind, TemplateItem::Kind::Box);

    // Answering No to the save prompt closes without writing, so the stored detail band stays
    // empty.
    dialogs.answerYesNo(false);
    designer.done(QDialog::Rejected);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Save the changes to Roster?")});
    EXPECT_TRUE(TemplateXml::Read(store->loadItem(reportId)).band(TemplateBand::Kind::Detail)->items.isEmpty());
}

TEST_P(ReportDesignerTest, SearchValuesAskedAtEachRunNarrowItAndPrintTheirFilterLine)
{
    // The clock is pinned to March 25, so past 30 days takes the March 20 leg and leaves the
    // January 10 leg out.
    os::Clock::setLocalNow([] { return QDateTime(QDate(2026, 3, 25), QTime(9, 0)); });
    addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("E1")}, {QStringLiteral("Pilot_No"), QStringLiteral("P1")},
                        {QStringLiteral("Dep_Date"), QDate(2026, 3, 20)}, {QStringLiteral("From"), QStringLiteral("KBOS")}});
    addRow("PILOTLOG", {{QStringLiteral("Entry_No"), QStringLiteral("E2")}, {QStringLiteral("Pilot_No"), QStringLiteral("P2")},
                        {QStringLiteral("Dep_Date"), QDate(2026, 1, 10)}, {QStringLiteral("From"), QStringLiteral("KPWM")}});
    CustomTemplate t = TemplateXml::Read(store->loadItem(reportId));
    // Adds PILOTLOG with a From column and criteria on Dep_Date and From, then a From field in the
    // detail band and a filter memo in the page header. All of it is saved under the same id
    // before the designer opens.
    QueryBuilder builder(t.query, dictionary);
    const QString legs = builder.addTable(QStringLiteral("PILOTLOG"));
    builder.addColumn(legs, QStringLiteral("From"));
    builder.addCriterion(legs, QStringLiteral("Dep_Date"));
    builder.addCriterion(legs, QStringLiteral("From"));
    TemplateItem route;
    route.kind = TemplateItem::Kind::Field;
    route.column = QStringLiteral("From");
    route.rect = QRectF(0, 0, 200, 12);
    TemplateItem memo;
    memo.kind = TemplateItem::Kind::FilterMemo;
    memo.rect = QRectF(0, 0, 400, 12);
    t.band(TemplateBand::Kind::Detail)->items << route;
    t.band(TemplateBand::Kind::PageHeader)->items << memo;
    store->saveItem(store->item(reportId).folderId, QStringLiteral("Roster"), TemplateXml::Write(t));

    TfrmReportDesigner designer(*ops, *store, reportId, dictionary);
    designer.show();
    // The search dialog opens modally at preview time. Past 30 days is set on the date criterion,
    // and Tab commits the typed count before OK.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Search Filter (press F1 for help)"));
        auto* dates = dialog->findChild<DateRangePanel*>();
        ASSERT_NE(dates, nullptr);
        dates->choiceBox()->setCurrentIndex(TDateFilter::PastDays);
        dates->countEdit()->selectAll();
        QTest::keyClicks(dates->countEdit(), QStringLiteral("30"));
        QTest::keyClick(dates->countEdit(), Qt::Key_Tab);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    designer.previewReport();
    ASSERT_NE(designer.preview(), nullptr) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QStringList texts;
    for (const report::PageItem& printed : designer.preview()->document().pages().at(0).items())
        texts << printed.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("KBOS")));
    EXPECT_FALSE(texts.contains(QStringLiteral("KPWM"))) << "before the past 30 days";
    EXPECT_TRUE(texts.contains(QStringLiteral("FILTER: Departure Date is within past 30 days")))
        << texts.join(QLatin1Char('|')).toStdString();
    // The From criterion left untouched adds no filter line.
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("From "))) << "the untouched field adds no line";
    EXPECT_FALSE(designer.isModified()) << "asked values narrow the run, not the report";
    designer.preview()->close();
    // Restores the real clock for later tests.
    os::Clock::reset();
}

// Each designer test runs on both backends.
WG_BOTH_BACKENDS(ReportDesignerTest);

#include "reports/dlgautosearch.h"

#include <QRadioButton>

TEST(AutoSearchDialog, ItemListsPickFromTheListAndAWrongNumberChangesNothing)
{
    InitOptions();
    // Each field belongs to table L and is marked for auto search, so the dialog gives it a panel
    // named pnl plus the field name.
    const auto field = [](const char* name, const char* alias, SearchKind kind) {
        SearchField f;
        f.table = QStringLiteral("L");
        f.field = QString::fromLatin1(name);
        f.alias = QString::fromLatin1(alias);
        f.kind = kind;
        f.autoSearch = true;
        return f;
    };
    QList<SearchField> fields{field("From", "From", SearchKind::Text), field("Component", "Component", SearchKind::Logical),
                              field("Hrs_Rem", "Hours Remaining", SearchKind::Number)};
    QString askedFor;
    // The picker records the field and current text it was asked with, and answers with a fixed
    // two-code list.
    TmyAutoSearchDialog dialog(fields, [&askedFor](const QString& name, const QString& current, QWidget*) {
        askedFor = name + QLatin1Char('=') + current;
        return std::optional<QString>(QStringLiteral("KBOS,KALB"));
    });
    dialog.show();
    auto* from = dialog.findChild<QGroupBox*>(QStringLiteral("pnlFrom"));
    ASSERT_NE(from, nullptr);
    // Lowercase typing is shown in capitals.
    QTest::keyClicks(from->findChild<QLineEdit*>(), QStringLiteral("kb"));
    EXPECT_EQ(from->findChild<QLineEdit*>()->text(), QStringLiteral("KB")) << "a code list's items are capitals";
    // Picking sends the current text KB to the picker, and taking its list switches the operator
    // to is in list.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnPickFrom")), Qt::LeftButton);
    EXPECT_EQ(askedFor, QStringLiteral("From=KB"));
    EXPECT_EQ(from->findChild<QComboBox*>()->currentText(), QStringLiteral("is in list"));
    auto* component = dialog.findChild<QGroupBox*>(QStringLiteral("pnlComponent"));
    // The second radio of the logical Component field yields the Inspections only description.
    component->findChildren<QRadioButton*>().at(1)->click();
    auto* hours = dialog.findChild<QGroupBox*>(QStringLiteral("pnlHrs_Rem"));
    QTest::keyClicks(hours->findChild<QLineEdit*>(), QStringLiteral("ten"));

    // ScriptedDialogs captures the messages shown from here on.
    ScriptedDialogs dialogs;
    // A non-numeric Hours Remaining refuses the accept with one message and leaves the dialog
    // open. Nothing is written, not even the valid From field.
    dialog.accept();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Hours Remaining: \"ten\" is not a number.")});
    EXPECT_FALSE(fields[0].active) << "nothing changed while a value is wrong";
    EXPECT_TRUE(dialog.isVisible());

    // With 10 entered, accept writes all three fields: the picked list, the description and an
    // equal-to number.
    hours->findChild<QLineEdit*>()->setText(QStringLiteral("10"));
    dialog.accept();
    EXPECT_EQ(fields[0].op, SearchOperator::InList);
    EXPECT_EQ(fields[0].expression, QStringLiteral("KBOS,KALB"));
    EXPECT_EQ(fields[1].description, QStringLiteral("Inspections only"));
    EXPECT_EQ(fields[2].op, SearchOperator::Equal);
    EXPECT_EQ(fields[2].expression, QStringLiteral("10"));
    // The first filter line starts with FILTER: and each later line is indented with spaces.
    EXPECT_EQ(SearchCriteria::FilterLines(fields),
              (QStringList{QStringLiteral("FILTER: From is in list KBOS,KALB"), QStringLiteral("              Inspections only"),
                           QStringLiteral("              Hours Remaining is equal to 10")}));
}
