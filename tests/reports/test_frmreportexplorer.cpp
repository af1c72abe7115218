/*
 * Drives the custom report explorer form through its toolbar actions, folder tree, report list and
 * scripted dialog answers. Each test gets a freshly built, shown explorer over the fixture's
 * database. The store is used directly to set up folders and reports, and refresh makes the form
 * reload them. The tests cover new folders and reports, template export and import, refused
 * imports and deletion. They also cover preview and the idle close, drag-and-drop moves with the
 * remembered view, and the rights each action and the menu command need.
 */
#include "platform/report/reportpreview.h"
#include "reports/customreportcommands.h"
#include "reports/customreportstore.h"
#include "reports/frmreportexplorer.h"
#include "reports/templatexml.h"
#include "support/opsmodule.h"
#include "support/programfiles.h"
#include "support/recordedcommands.h"
#include "datacore/options.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace wg;

namespace {

class ReportExplorerTest : public test::OpsModule {
protected:
    void SetUp() override
    {
        OpsModule::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InitOptions();
        // The explorer is built only after the dictionary is in the program folder.
        ASSERT_TRUE(test::CopyDataDictionary());
        explorer = std::make_unique<TmyReportExplorerForm>(*ops);
        explorer->show();
    }
    void TearDown() override
    {
        // The form is destroyed before the base fixture tears down.
        explorer.reset();
        OpsModule::TearDown();
    }
    // Names at the top level of the report list, in the order shown.
    QStringList shownReports() const
    {
        QStringList names;
        for (int i = 0; i < explorer->reportList()->topLevelItemCount(); ++i)
            names << explorer->reportList()->topLevelItem(i)->text(0);
        return names;
    }
    // Leaves exactly that report selected; a name found zero or several times fails the test.
    void pick(const QString& report)
    {
        const auto found = explorer->reportList()->findItems(report, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << report.toStdString();
        explorer->reportList()->clearSelection();
        found[0]->setSelected(true);
    }
    void trigger(const char* action) { explorer->action(action)->trigger(); }
    // Empty when the file cannot be opened, so a missing export reads as no bytes.
    QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TmyReportExplorerForm> explorer;
};

} // namespace

TEST_P(ReportExplorerTest, FoldersReportsAndTemplateFilesFromTheToolbar)
{
    // Answers are queued before the action that asks for them, and the new folder becomes the
    // tree's current item.
    dialogs.answerInput(QStringLiteral("Crew"));
    trigger("actNewFolder");
    ASSERT_EQ(explorer->folderTree()->currentItem()->text(0), QStringLiteral("Crew"));
    dialogs.answerInput(QStringLiteral("Legs"));
    // A new report opens in the designer.
    QString designing;
    // The new report's designer is modal, so this callback runs in its loop, records its object
    // name and closes it.
    QTimer::singleShot(0, [&] {
        QWidget* designer = QApplication::activeModalWidget();
        ASSERT_NE(designer, nullptr);
        designing = designer->objectName();
        designer->close();
    });
    trigger("actNewReport");
    EXPECT_EQ(designing, QStringLiteral("frmReportDesigner"));
    EXPECT_EQ(shownReports(), QStringList{QStringLiteral("Legs")});

    // Export, and an export over the file answered No leaves it alone.
    pick(QStringLiteral("Legs"));
    EXPECT_TRUE(explorer->action("spbExport")->isEnabled());
    const QString file = QDir(scratchFolder()).filePath(QStringLiteral("Duty.rtm"));
    // The path is answered without an extension, and the export lands in Duty.rtm.
    dialogs.answerPath(QDir(scratchFolder()).filePath(QStringLiteral("Duty")));
    trigger("spbExport");
    const QByteArray exported = fileBytes(file);
    ASSERT_FALSE(exported.isEmpty());
    EXPECT_EQ(TemplateXml::Read(exported).title, QStringLiteral("Legs"));
    dialogs.answerPath(file);
    dialogs.answerYesNo(false);
    {
        // The file is first rewritten with a Changed template; the export answered No must leave
        // that title in place.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TemplateXml::Write(CustomTemplate::Blank(QStringLiteral("Changed"))));
    }
    trigger("spbExport");
    EXPECT_EQ(TemplateXml::Read(fileBytes(file)).title, QStringLiteral("Changed"));

    // Imported twice, then as the third Duty; a file that is no template is refused.
    for (int i = 0; i < 3; ++i) {
        dialogs.answerPath(file);
        trigger("spbImport");
    }
    EXPECT_EQ(shownReports(), (QStringList{QStringLiteral("Duty"), QStringLiteral("Duty (2)"), QStringLiteral("Duty (3)"),
                                           QStringLiteral("Legs")}));
    const QString hostile = QDir(scratchFolder()).filePath(QStringLiteral("evil.rtm"));
    {
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A table name that is not a plain name makes the template unreadable, so nothing is
        // added.
        f.write("<wingledger-report version=\"1\"><query><table name=\"PILOTS;DELETE\" alias=\"P\"/></query></wingledger-report>");
    }
    dialogs.clear();
    dialogs.answerPath(hostile);
    trigger("spbImport");
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("The report template cannot be read")))
        << dialogs.texts().last().toStdString();
    EXPECT_EQ(shownReports().size(), 4);
    // A well-formed template whose query reads the users' table is refused before it is kept.
    CustomTemplate stealing = CustomTemplate::Blank(QStringLiteral("Roster"));
    // The SQL nests comment marks and hides quotes inside them; the import is refused with a
    // message naming the file, and the count stays at four.
    stealing.query.sql = QStringLiteral("SELECT 1 AS X /* /* */ ' */ FROM REGS -- '");
    {
        QFile f(hostile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TemplateXml::Write(stealing));
    }
    dialogs.clear();
    dialogs.answerPath(hostile);
    trigger("spbImport");
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("The report evil.rtm cannot be imported: A comment")))
        << dialogs.texts().last().toStdString();
    EXPECT_EQ(shownReports().size(), 4);

    // Deleting the folder takes its reports, once confirmed.
    explorer->folderTree()->setFocus();
    explorer->reportList()->clearSelection();
    dialogs.answerYesNo(true);
    trigger("actDelete");
    EXPECT_EQ(explorer->selectedFolder(), CustomReportStore::kTopFolder);
    EXPECT_EQ(countWhere("RBITEM", "Name", QStringLiteral("Legs")), 0);
}

TEST_P(ReportExplorerTest, AReportPreviewsItsRowsAndTheIdleCloseTakesThePreviewFirst)
{
    addRow("PILOTS", {{QStringLiteral("Pilot_No"), QStringLiteral("P1")}, {QStringLiteral("Last_Name"), QStringLiteral("Hale")}});
    CustomTemplate t = CustomTemplate::Blank(QStringLiteral("Pilot List"));
    t.query.tables = {{QStringLiteral("PILOTS"), QStringLiteral("P")}};
    t.query.columns = {{QStringLiteral("P"), QStringLiteral("Last_Name"), QStringLiteral("Name")}};
    TemplateItem name;
    name.kind = TemplateItem::Kind::Field;
    name.column = QStringLiteral("Name");
    name.rect = QRectF(0, 0, 100, 12);
    t.band(TemplateBand::Kind::Detail)->items << name;
    CustomReportStore(*ops->adcOps()).saveItem(CustomReportStore::kTopFolder, QStringLiteral("Pilot List"), TemplateXml::Write(t));
    explorer->refresh();
    pick(QStringLiteral("Pilot List"));
    trigger("actPreview");
    ASSERT_NE(explorer->preview(), nullptr) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    QStringList texts;
    for (const report::PageItem& item : explorer->preview()->document().pages().at(0).items())
        texts << item.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Hale")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Pilot List")));

    explorer->CloseForIdle();
    EXPECT_EQ(explorer->preview(), nullptr);
    EXPECT_TRUE(explorer->isVisible());
    explorer->CloseForIdle();
    EXPECT_FALSE(explorer->isVisible());
}

TEST_P(ReportExplorerTest, ReportsAndFoldersDroppedOnAFolderMoveThereAndTheViewIsRemembered)
{
    CustomReportStore s(*ops->adcOps());
    const int crew = s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("Crew"));
    const int old = s.createFolder(CustomReportStore::kTopFolder, QStringLiteral("Old"));
    const int legs = s.saveItem(CustomReportStore::kTopFolder, QStringLiteral("Legs"), TemplateXml::Write(CustomTemplate::Blank(QStringLiteral("Legs"))));
    explorer->refresh();
    // Finds the tree row whose user data is the folder id, then sends it a drag enter followed by
    // a drop carrying the given format and id.
    const auto dropOn = [this](int folder, const QString& format, const QByteArray& payload) {
        QTreeWidget* tree = explorer->folderTree();
        QTreeWidgetItem* target = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == folder)
                target = *it;
        ASSERT_NE(target, nullptr);
        QMimeData mime;
        mime.setData(format, payload);
        // Entered first: a drop goes only where a drag was taken in.
        const QPoint at = tree->visualItemRect(target).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &drop);
    };
    // A report id in the reports format moves the report, and a folder id in the folder format
    // moves the folder under Crew.
    dropOn(crew, QStringLiteral("application/x-wingledger-reports"), QByteArray::number(legs));
    EXPECT_EQ(s.item(legs).folderId, crew);
    dropOn(crew, QStringLiteral("application/x-wingledger-folder"), QByteArray::number(old));
    EXPECT_EQ(s.folderPath(old), QStringLiteral("Crew\\Old"));
    dialogs.clear();
    // Crew now holds Old, so dropping Crew onto Old is refused with a message.
    dropOn(old, QStringLiteral("application/x-wingledger-folder"), QByteArray::number(crew));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("A folder cannot be moved into itself or one of its own folders."));

    // The folder and list view are stored when the form is destroyed and read back by a new one;
    // the list view hides column 1.
    explorer->selectFolder(crew);
    explorer->action("actViewList")->trigger();
    explorer.reset();
    explorer = std::make_unique<TmyReportExplorerForm>(*ops);
    EXPECT_EQ(explorer->selectedFolder(), crew) << "the folder last shown";
    EXPECT_TRUE(explorer->action("actViewList")->isChecked());
    EXPECT_TRUE(explorer->reportList()->isColumnHidden(1));
}

TEST_P(ReportExplorerTest, AddingChangingAndDeletingReportsNeedTheirRights)
{
    CustomReportStore s(*ops->adcOps());
    s.saveItem(CustomReportStore::kTopFolder, QStringLiteral("Legs"), TemplateXml::Write(CustomTemplate::Blank(QStringLiteral("Legs"))));
    explorer->refresh();
    // Logs in a session holding every right but one and clears earlier messages.
    const auto without = [this](int right) {
        QBitArray rights(Right::Highest + 1, true);
        rights.clearBit(right);
        ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), {}, rights));
        dialogs.clear();
    };
    // Each refused action shows a message starting [2002] and leaves folders and reports
    // unchanged.
    without(Right::CRIns);
    trigger("actNewFolder");
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(QStringLiteral("[2002]")));
    EXPECT_TRUE(s.folders().isEmpty());
    without(Right::CRDel);
    pick(QStringLiteral("Legs"));
    explorer->reportList()->setFocus();
    trigger("actDelete");
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(QStringLiteral("[2002]")));
    EXPECT_EQ(shownReports(), QStringList{QStringLiteral("Legs")});
    without(Right::CRMod);
    pick(QStringLiteral("Legs"));
    trigger("actRename");
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(QStringLiteral("[2002]")));
}

TEST_P(ReportExplorerTest, TheMenuCommandNeedsItsRight)
{
    // Commands are installed into a recording registry and run by name.
    test::RecordedCommands registry;
    InstallCustomReportCommands(*ops, registry);
    QBitArray rights(Right::Highest + 1, true);
    rights.clearBit(Right::CROpn);
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), {}, rights));
    registry.run(QStringLiteral("rmCustomReports"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("[2002]")));

    // With every right, the command opens a second explorer, found among the top-level widgets
    // apart from the fixture's own.
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), {}, QBitArray(Right::Highest + 1, true)));
    registry.run(QStringLiteral("rmCustomReports"));
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmReportExplorer") && w != explorer.get() && w->isVisible())
            shown = w;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Custom Report Explorer"));
    shown->close();
}

WG_BOTH_BACKENDS(ReportExplorerTest);
