/*
 * Lists the custom report templates kept in a CustomReportStore by folder, and lets the user
 * create, rename, delete, move, import, export, design, preview and print them. The constructor
 * builds the folder tree, the report list, the toolbar actions and the menus, then reads the saved
 * window settings and fills both views. refresh rebuilds the folder tree and calls fillReports,
 * which rebuilds the list and calls updateActions to enable the commands for the current
 * selection. Each toolbar command runs through guarded, and every change to the store is followed
 * by refresh or fillReports so the views show the store's current state. Settings are written back
 * in the destructor.
 */
#include "frmreportexplorer.h"

#include "customquery.h"

#include "customreportrunner.h"
#include "explorerviews.h"
#include "dlgautosearch.h"
#include "frmreportdesigner.h"
#include "templatexml.h"
#include "datacore/dmops.h"
#include "datacore/rightchecks.h"
#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/report/reportpreview.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/iniout.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wg {

namespace {
// Help context handed to HelpViewer by the Help action.
constexpr int kHelpContext = 1015;
// INI section that holds the last import and export folders, apart from the position and state
// sections used by readSettings.
const QString kSection = QStringLiteral("ReportExplorer");
// Filter in caption|pattern form, handed to the dialogs' open and save file calls.
const QString kFilter = QStringLiteral("Report Template (*.rtm)|*.rtm");
// Both trees keep the store id (folder id or report id) of each row in column 0 under this role;
// selectedFolder, selectedReport and selectFolder read it back.
constexpr int kIdRole = Qt::UserRole;

// Folder offered for import and export until one has been remembered: "Reports" under the program
// folder.
QString defaultTemplateFolder() { return QDir(os::Folders::programFolder()).filePath(QStringLiteral("Reports")); }
} // namespace

TmyReportExplorerForm::TmyReportExplorerForm(TdmOps& ops, QWidget* parent)
    : QMainWindow(parent, Qt::Window)
    , m_ops(ops)
    , m_store(*ops.adcOps())
    , m_settings(new ui::TIniOut(this))
    , m_folders(new FolderTreeView(this))
    , m_reports(new ReportListView(this))
    , m_contents(new QLabel(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("frmReportExplorer"));
    setWindowTitle(tr("Custom Report Explorer"));
    // Closing only hides the window, so the settings are written in the destructor rather than on
    // close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_settings->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));

    m_folders->setObjectName(QStringLiteral("tvFolders"));
    m_folders->setHeaderLabel(tr("Folders"));
    m_reports->setObjectName(QStringLiteral("lvReports"));
    m_reports->setRootIsDecorated(false);
    m_reports->setHeaderLabels({tr("Name"), tr("Size"), tr("Modified")});
    m_reports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Starting widths; readSettings replaces them with the saved ones when there are any.
    m_reports->header()->resizeSection(0, 250);
    m_reports->header()->resizeSection(1, 100);
    auto* listPanel = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_contents->setObjectName(QStringLiteral("lblContents"));
    m_contents->setFrameShape(QFrame::Panel);
    m_contents->setFrameShadow(QFrame::Raised);
    listLayout->addWidget(m_contents);
    listLayout->addWidget(m_reports, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_folders);
    splitter->addWidget(listPanel);
    splitter->setStretchFactor(1, 1);
    // The two sizes add up to 790, the width the window is resized to below.
    splitter->setSizes({220, 570});
    setCentralWidget(splitter);
    statusBar()->addWidget(m_status, 1);
    // Actions must exist before buildMenus and readSettings, because both look actions up by
    // object name and dereference the result.
    buildActions();
    buildMenus();
    // The folder tree reports a drop of reports and/or a folder onto a target folder; the move
    // runs through guarded like the toolbar commands.
    static_cast<FolderTreeView*>(m_folders)->dropped = [this](const QList<int>& reports, int folder, int target) {
        guarded([&] { moveInto(reports, folder, target); });
    };

    // Picking another folder refills the report list.
    connect(m_folders, &QTreeWidget::currentItemChanged, this, [this] { guarded([this] { fillReports(); }); });
    connect(m_reports, &QTreeWidget::itemSelectionChanged, this, &TmyReportExplorerForm::updateActions);
    connect(m_reports, &QTreeWidget::itemDoubleClicked, this, [this] { guarded([this] { designReport(); }); });
    resize(790, 600);
    // Sorting is enabled before readSettings, which may choose a different sort column.
    m_reports->setSortingEnabled(true);
    m_reports->sortItems(0, Qt::AscendingOrder);
    // readSettings supplies the folder and report selected when the window was last closed;
    // refresh builds the tree first so that selectFolder can find that folder.
    readSettings();
    refresh();
    selectFolder(m_startFolder);
    // MatchFixedString compares the saved name with column 0 ignoring case.
    for (QTreeWidgetItem* item : m_reports->findItems(m_startItem, Qt::MatchFixedString))
        item->setSelected(true);
}

TmyReportExplorerForm::~TmyReportExplorerForm()
{
    // Runs at destruction, since closing does not delete the window.
    writeSettings();
}

void TmyReportExplorerForm::buildActions()
{
    auto* toolbar = m_toolbar = addToolBar(tr("Toolbar"));
    toolbar->setObjectName(QStringLiteral("tbExplorer"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setMovable(false);
    // One row per toolbar command: name becomes the action's object name so action() can find it,
    // and a null run means the action is wired separately below.
    struct Command {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap icon;
        void (TmyReportExplorerForm::*run)();
        const char* hint;
    };
    const Command commands[] = {
        {"actUp", QT_TR_NOOP("Up One Level"), QStyle::SP_FileDialogToParent, nullptr, nullptr},
        {"actNewFolder", QT_TR_NOOP("New Folder"), QStyle::SP_FileDialogNewFolder, &TmyReportExplorerForm::newFolder, nullptr},
        {"actNewReport", QT_TR_NOOP("New Report"), QStyle::SP_FileIcon, &TmyReportExplorerForm::newReport, nullptr},
        {"actRename", QT_TR_NOOP("Rename"), QStyle::SP_FileDialogDetailedView, &TmyReportExplorerForm::renameSelected, nullptr},
        {"actDelete", QT_TR_NOOP("Delete"), QStyle::SP_TrashIcon, &TmyReportExplorerForm::deleteSelected, nullptr},
        {"actDesign", QT_TR_NOOP("Design"), QStyle::SP_FileDialogInfoView, &TmyReportExplorerForm::designReport, nullptr},
        {"actPreview", QT_TR_NOOP("Print Preview"), QStyle::SP_FileDialogContentsView, &TmyReportExplorerForm::previewReport, nullptr},
        {"actPrint", QT_TR_NOOP("Print"), QStyle::SP_DialogApplyButton, &TmyReportExplorerForm::printReport, nullptr},
        {"spbImport", QT_TR_NOOP("Import"), QStyle::SP_ArrowDown, &TmyReportExplorerForm::importReport,
         QT_TR_NOOP("Import report from RTM file.")},
        {"spbExport", QT_TR_NOOP("Export"), QStyle::SP_ArrowUp, &TmyReportExplorerForm::exportReport,
         QT_TR_NOOP("Export report to RTM file.")},
        {"actRefresh", QT_TR_NOOP("Refresh"), QStyle::SP_BrowserReload, &TmyReportExplorerForm::refresh, nullptr},
        {"actHelp", QT_TR_NOOP("Help"), QStyle::SP_DialogHelpButton, nullptr, nullptr},
        {"actClose", QT_TR_NOOP("Close"), QStyle::SP_DialogCloseButton, nullptr, nullptr},
    };
    for (const Command& c : commands) {
        auto* a = toolbar->addAction(style()->standardIcon(c.icon), tr(c.caption));
        a->setObjectName(QString::fromLatin1(c.name));
        if (c.hint)
            a->setToolTip(tr(c.hint));
        // The member function is captured by value and run through guarded, so a thrown error from
        // any command is handled there.
        if (c.run)
            connect(a, &QAction::triggered, this, [this, run = c.run] { guarded([this, run] { (this->*run)(); }); });
    }
    // Up selects the parent of the current folder; the top folder has no entry in folders(), so
    // nothing happens there (updateActions also disables Up at the top).
    connect(action("actUp"), &QAction::triggered, this, [this] {
        const int current = selectedFolder();
        for (const ReportFolder& f : m_store.folders())
            if (f.id == current) {
                selectFolder(f.parentId);
                break;
            }
    });
    action("actRefresh")->setShortcut(QKeySequence::Refresh);
    connect(action("actHelp"), &QAction::triggered, this, [this] { ui::HelpViewer::show(kHelpContext, this); });
    connect(action("actClose"), &QAction::triggered, this, &QWidget::close);
    // Context menus: the list offers report commands, the tree folder commands; Rename and Delete
    // appear in both and decide by focus what they act on.
    m_reports->addActions({action("actDesign"), action("actPreview"), action("actRename"), action("actDelete"), action("spbExport")});
    m_reports->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_folders->addActions({action("actNewFolder"), action("actNewReport"), action("actRename"), action("actDelete"), action("spbImport")});
    m_folders->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QAction* TmyReportExplorerForm::action(const char* name) const
{
    // findChild searches all descendants by object name and returns null for an unknown one;
    // callers dereference the result, so each name must match one set in buildActions or
    // buildMenus.
    return findChild<QAction*>(QString::fromLatin1(name));
}

report::ReportPreview* TmyReportExplorerForm::preview() const
{
    // A preview counts only while it is visible; the QPointer becomes null once the preview
    // deletes itself on close.
    return m_preview && m_preview->isVisible() ? m_preview.data() : nullptr;
}

int TmyReportExplorerForm::selectedFolder() const
{
    const QTreeWidgetItem* item = m_folders->currentItem();
    // With no current row the top folder is assumed.
    return item ? item->data(0, kIdRole).toInt() : CustomReportStore::kTopFolder;
}

int TmyReportExplorerForm::selectedReport() const
{
    const QList<QTreeWidgetItem*> selected = m_reports->selectedItems();
    // Only a single selection counts: 0 means none or several, so report ids are taken to be
    // non-zero.
    return selected.size() == 1 ? selected[0]->data(0, kIdRole).toInt() : 0;
}

void TmyReportExplorerForm::selectFolder(int folderId)
{
    // The iterator walks every row of the tree, nested folders included; an unknown id leaves the
    // current folder as it is.
    for (QTreeWidgetItemIterator it(m_folders); *it; ++it)
        if ((*it)->data(0, kIdRole).toInt() == folderId) {
            m_folders->setCurrentItem(*it);
            return;
        }
}

void TmyReportExplorerForm::refresh()
{
    // The current folder id is kept before clearing, and signals are blocked so that clearing and
    // rebuilding do not call fillReports on each current-row change; it is called once at the end.
    const int keep = selectedFolder();
    const QSignalBlocker quiet(m_folders);
    m_folders->clear();
    auto* top = new QTreeWidgetItem(m_folders, {tr("All Folders")});
    top->setData(0, kIdRole, CustomReportStore::kTopFolder);
    top->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    const QList<ReportFolder> folders = m_store.folders();
    // Parents before children: add what has a place until nothing more does (a damaged
    // tree's orphans stay out).
    QHash<int, QTreeWidgetItem*> placed{{CustomReportStore::kTopFolder, top}};
    // Passes repeat until one places nothing. Example: folder 5 with parent 7 listed before folder
    // 7 under the top: the first pass skips 5 and places 7, the second places 5, the third places
    // none and ends.
    for (bool added = true; added;) {
        added = false;
        for (const ReportFolder& f : folders)
            if (!placed.contains(f.id) && placed.contains(f.parentId)) {
                auto* item = new QTreeWidgetItem(placed[f.parentId], {f.name});
                item->setData(0, kIdRole, f.id);
                item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
                placed.insert(f.id, item);
                added = true;
            }
    }
    m_folders->expandAll();
    // If the kept folder no longer exists (deleted or orphaned), the top folder becomes current.
    m_folders->setCurrentItem(placed.value(keep, top));
    fillReports();
}

void TmyReportExplorerForm::fillReports()
{
    m_reports->clear();
    const int folder = selectedFolder();
    const QList<ReportItem> items = m_store.items(folder);
    for (const ReportItem& r : items) {
        // Size is shown in whole KB rounded up with a minimum of 1: 0 or 1 byte gives 1 KB, 1024
        // gives 1 KB, 1025 gives 2 KB.
        auto* item = new QTreeWidgetItem(m_reports, {r.name, tr("%1 KB").arg(std::max(1, (r.size + 1023) / 1024)),
                                                     QLocale::c().toString(r.modified.toLocalTime(), QStringLiteral("MM/dd/yyyy hh:mm"))});
        item->setData(0, kIdRole, r.id);
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
    m_contents->setText(tr(" Contents of ") + (folder == CustomReportStore::kTopFolder ? tr("All Folders") : m_store.folderPath(folder)));
    updateActions();
}

void TmyReportExplorerForm::updateActions()
{
    // Export, Preview, Design and Print need exactly one selected report; several selected
    // disables them.
    const int report = selectedReport();
    action("spbExport")->setEnabled(report != 0);
    action("actPreview")->setEnabled(report != 0);
    action("actDesign")->setEnabled(report != 0);
    action("actPrint")->setEnabled(report != 0);
    action("actUp")->setEnabled(selectedFolder() != CustomReportStore::kTopFolder);
    const int count = m_reports->topLevelItemCount();
    // The count covers every row in the list; the size column of the selected report is added only
    // for a single selection.
    QString status = tr("%n item(s)", nullptr, count);
    if (report)
        status += QStringLiteral("    ") + m_reports->selectedItems()[0]->text(1);
    m_status->setText(status);
}

void TmyReportExplorerForm::newFolder()
{
    // Without the insert right CheckRight returns false and nothing is created.
    if (!CheckRight(m_ops, Right::CRIns))
        return;
    const std::optional<QString> name = dialogs().inputText(tr("New Folder"), tr("Folder name:"), tr("New Folder"));
    if (!name)
        return;
    // The new folder goes under the current folder; refresh rebuilds the tree, then the new folder
    // is selected.
    const int id = m_store.createFolder(selectedFolder(), *name);
    refresh();
    selectFolder(id);
}

void TmyReportExplorerForm::newReport()
{
    if (!CheckRight(m_ops, Right::CRIns))
        return;
    const int folder = selectedFolder();
    // The suggested name is already made unique within the folder.
    const std::optional<QString> name =
        dialogs().inputText(tr("New Report"), tr("Report name:"), m_store.uniqueItemName(folder, tr("New Report")));
    if (!name)
        return;
    // The entered name is accepted only when uniqueItemName returns it unchanged, compared trimmed
    // and ignoring case; any other result counts as a clash and raises a RuleError, handled by
    // guarded.
    if (m_store.uniqueItemName(folder, *name).compare(name->trimmed(), Qt::CaseInsensitive) != 0)
        throw db::RuleError(tr("A report named \"%1\" already exists here.").arg(name->trimmed()));
    // The new report is stored as a blank template titled with the trimmed name.
    const int id = m_store.saveItem(folder, *name, TemplateXml::Write(CustomTemplate::Blank(name->trimmed())));
    fillReports();
    // Only the new row is selected, so that selectedReport, and so designReport, picks it.
    for (int i = 0; i < m_reports->topLevelItemCount(); ++i)
        m_reports->topLevelItem(i)->setSelected(m_reports->topLevelItem(i)->data(0, kIdRole).toInt() == id);
    designReport();
}

const DataDictionary& TmyReportExplorerForm::dictionary()
{
    // The dictionary is read from the program folder on first use and kept for every later
    // designer.
    if (!m_dictionary)
        m_dictionary = DataDictionary::Read(os::Folders::programFolder());
    return *m_dictionary;
}

void TmyReportExplorerForm::designReport()
{
    const int report = selectedReport();
    if (!report)
        return;
    // The busy cursor covers only building the designer, not the modal session.
    std::unique_ptr<TfrmReportDesigner> designer;
    {
        BusyCursor busy;
        designer = std::make_unique<TfrmReportDesigner>(m_ops, m_store, report, dictionary(), this);
    }
    // Kept so that CloseForIdle can pass an idle close on to the running designer.
    m_designer = designer.get();
    designer->exec();
    // The designer may have saved the report, so the views are rebuilt after it closes.
    refresh();
}

void TmyReportExplorerForm::renameSelected()
{
    if (!CheckRight(m_ops, Right::CRMod))
        return;
    // A report is renamed only when exactly one is selected and the list has focus; otherwise the
    // current folder is renamed, and the top folder never is.
    if (const int report = selectedReport(); report && m_reports->hasFocus()) {
        const std::optional<QString> name = dialogs().inputText(tr("Rename"), tr("Report name:"), m_store.item(report).name);
        if (name)
            m_store.renameItem(report, *name);
        // Refilled even when the rename was cancelled.
        fillReports();
        return;
    }
    const int folder = selectedFolder();
    if (folder == CustomReportStore::kTopFolder)
        return;
    const std::optional<QString> name = dialogs().inputText(tr("Rename"), tr("Folder name:"), m_folders->currentItem()->text(0));
    if (name)
        m_store.renameFolder(folder, *name);
    refresh();
}

void TmyReportExplorerForm::deleteSelected()
{
    if (!CheckRight(m_ops, Right::CRDel))
        return;
    const QList<QTreeWidgetItem*> selected = m_reports->selectedItems();
    // Reports are deleted when some are selected and either the list has focus or the tree does
    // not; otherwise the current folder is the one deleted.
    if (!selected.isEmpty() && (m_reports->hasFocus() || !m_folders->hasFocus())) {
        const QString what = selected.size() == 1 ? tr("the report \"%1\"").arg(selected[0]->text(0)) : tr("%n report(s)", nullptr, int(selected.size()));
        if (!dialogs().askYesNo(MessageTone::Question, tr("Delete %1?").arg(what)))
            return;
        for (const QTreeWidgetItem* item : selected)
            m_store.deleteItem(item->data(0, kIdRole).toInt());
        fillReports();
        return;
    }
    const int folder = selectedFolder();
    if (folder == CustomReportStore::kTopFolder)
        return;
    if (!dialogs().askYesNo(MessageTone::Question,
                            tr("Delete the folder \"%1\" with its folders and reports?").arg(m_folders->currentItem()->text(0))))
        return;
    // The parent is read before deletion, because the deleted folder's row is gone after refresh
    // and the selection moves to its parent.
    const int parent = m_folders->currentItem()->parent() ? m_folders->currentItem()->parent()->data(0, kIdRole).toInt()
                                                           : CustomReportStore::kTopFolder;
    m_store.deleteFolder(folder);
    refresh();
    selectFolder(parent);
}

void TmyReportExplorerForm::moveInto(const QList<int>& reports, int folder, int target)
{
    if (!CheckRight(m_ops, Right::CRMod))
        return;
    // The guard refreshes the views on every exit, even when a move throws halfway, so they match
    // whatever the store holds.
    const auto refreshed = qScopeGuard([this] { refresh(); });
    for (int report : reports)
        m_store.moveItem(report, target);
    // A dropped folder is moved only when it is a real folder other than the target itself.
    if (folder != CustomReportStore::kTopFolder && folder != target)
        m_store.moveFolder(folder, target);
}

void TmyReportExplorerForm::setDetailsView(bool details)
{
    // List view hides every column after the name and the header; details view shows them.
    for (int column = 1; column < m_reports->columnCount(); ++column)
        m_reports->setColumnHidden(column, !details);
    m_reports->setHeaderHidden(!details);
    action("actViewDetails")->setChecked(details);
    action("actViewList")->setChecked(!details);
}

void TmyReportExplorerForm::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    for (const char* name : {"actDesign", "actNewFolder", "actNewReport", "actPreview", "actPrint", "actRename", "actDelete",
                             "spbImport", "spbExport", "actClose"}) {
        file->addAction(action(name));
        // A separator follows New Report, Delete and Export to group the File menu.
        if (QByteArray(name) == "actNewReport" || QByteArray(name) == "actDelete" || QByteArray(name) == "spbExport")
            file->addSeparator();
    }
    QMenu* view = menuBar()->addMenu(tr("&View"));
    auto* mode = new QActionGroup(this);
    // List and Details are exclusive through the action group; each sets the view mode when
    // triggered.
    for (const auto& [name, caption, details] : {std::tuple{"actViewList", QT_TR_NOOP("&List"), false},
                                                 std::tuple{"actViewDetails", QT_TR_NOOP("&Details"), true}}) {
        QAction* a = view->addAction(tr(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        mode->addAction(a);
        connect(a, &QAction::triggered, this, [this, details = details] { setDetailsView(details); });
    }
    view->addSeparator();
    QAction* toolbar = view->addAction(tr("&Toolbar"));
    toolbar->setObjectName(QStringLiteral("actViewToolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    // Unchecking hides the toolbar; the status bar item below works the same way.
    connect(toolbar, &QAction::toggled, m_toolbar, &QToolBar::setVisible);
    QAction* status = view->addAction(tr("&Status Bar"));
    status->setObjectName(QStringLiteral("actViewStatusBar"));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    view->addSeparator();
    view->addAction(action("actUp"));
    view->addAction(action("actRefresh"));
    // Details is the starting mode; readSettings may switch to list.
    setDetailsView(true);
}

void TmyReportExplorerForm::readSettings()
{
    const QString position = QStringLiteral("Explorer Form Position");
    const QString state = QStringLiteral("Explorer Form State");
    // The very first time the window keeps its own size and view.
    if (m_settings->readText(position, QStringLiteral("Left"), QString()).isEmpty())
        return;
    const QString windowState = m_settings->readText(position, QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
    if (windowState == QLatin1String("wsNormal")) {
        setGeometry(m_settings->readInteger(position, QStringLiteral("Left"), x()), m_settings->readInteger(position, QStringLiteral("Top"), y()),
                    m_settings->readInteger(position, QStringLiteral("Width"), width()),
                    m_settings->readInteger(position, QStringLiteral("Height"), height()));
    } else {
        // A maximized (or any non-normal) state sizes the window in proportion to the screen width
        // over 1024: a 1920-wide screen gives scale 1.875 and 1481×1125, centered. Without a
        // primary screen 1024×768 is assumed.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
        const qreal scale = screen.width() / 1024.0;
        resize(qRound(790 * scale), qRound(600 * scale));
        move(screen.center() - rect().center());
        if (windowState == QLatin1String("wsMaximized"))
            setWindowState(Qt::WindowMaximized);
    }
    // The stored flag means list view, so details is its negation.
    setDetailsView(!m_settings->readBoolean(state, QStringLiteral("ViewList"), false));
    action("actViewToolbar")->setChecked(m_settings->readBoolean(state, QStringLiteral("ViewToolbar"), true));
    action("actViewStatusBar")->setChecked(m_settings->readBoolean(state, QStringLiteral("ViewStatusBar"), true));
    const int sort = m_settings->readInteger(state, QStringLiteral("SortMode"), 1);
    // SortMode is a 1-based column clamped to 1..3: 1 sorts by name, 3 by modified, and a stored 5
    // is treated as 3.
    m_reports->sortItems(std::clamp(sort, 1, 3) - 1, Qt::AscendingOrder);
    // Defaults for up to four columns; the loop uses as many as the list has.
    const int defaults[] = {250, 120, 100, 140};
    for (int column = 0; column < m_reports->columnCount(); ++column)
        m_reports->setColumnWidth(column, m_settings->readInteger(state, QStringLiteral("ListViewColumn%1Width").arg(column + 1), defaults[column]));
    m_startFolder = m_settings->readInteger(state, QStringLiteral("Selected Folder"), CustomReportStore::kTopFolder);
    m_startItem = m_settings->readText(state, QStringLiteral("Selected Item"), QString());
}

void TmyReportExplorerForm::writeSettings()
{
    const QString position = QStringLiteral("Explorer Form Position");
    const QString state = QStringLiteral("Explorer Form State");
    // The normal geometry lets a maximized window save its restored size, so reopening in normal
    // state is not full-screen sized.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    m_settings->writeInteger(position, QStringLiteral("Left"), normal.x());
    m_settings->writeInteger(position, QStringLiteral("Top"), normal.y());
    m_settings->writeInteger(position, QStringLiteral("Width"), normal.width());
    m_settings->writeInteger(position, QStringLiteral("Height"), normal.height());
    m_settings->writeText(position, QStringLiteral("WindowState"), isMaximized() ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
    m_settings->writeBoolean(state, QStringLiteral("ViewList"), action("actViewList")->isChecked());
    m_settings->writeBoolean(state, QStringLiteral("ViewToolbar"), action("actViewToolbar")->isChecked());
    m_settings->writeBoolean(state, QStringLiteral("ViewStatusBar"), action("actViewStatusBar")->isChecked());
    // Stored 1-based to match the reading in readSettings.
    m_settings->writeInteger(state, QStringLiteral("SortMode"), m_reports->sortColumn() + 1);
    for (int column = 0; column < m_reports->columnCount(); ++column)
        m_settings->writeInteger(state, QStringLiteral("ListViewColumn%1Width").arg(column + 1), m_reports->columnWidth(column));
    m_settings->writeInteger(state, QStringLiteral("Selected Folder"), selectedFolder());
    const QList<QTreeWidgetItem*> selected = m_reports->selectedItems();
    // The report is remembered by name, and only for a single selection.
    m_settings->writeText(state, QStringLiteral("Selected Item"), selected.size() == 1 ? selected[0]->text(0) : QString());
}

std::shared_ptr<report::Document> TmyReportExplorerForm::runSelected()
{
    const int report = selectedReport();
    if (!report)
        return nullptr;
    // The stored template is parsed and the user is asked for its query's search values;
    // cancelling returns null and nothing runs.
    CustomTemplate t = TemplateXml::Read(m_store.loadItem(report));
    if (!TmyAutoSearchDialog::AskSearchValues(t.query, ItemListPicker(m_ops), this))
        return nullptr;
    BusyCursor busy;
    // The report runs on the explorer's database with today's local date.
    return CustomReportRunner::Run(*m_ops.adcOps(), t, os::Clock::nowLocal().date());
}

void TmyReportExplorerForm::previewReport()
{
    if (const auto document = runSelected())
        openPreview(document);
}

void TmyReportExplorerForm::printReport()
{
    // Printing uses a preview object that is never shown and is destroyed at the end of the
    // statement.
    if (const auto document = runSelected())
        report::ReportPreview(document).print();
}

void TmyReportExplorerForm::openPreview(std::shared_ptr<const report::Document> document)
{
    // The preview opens as its own maximized, application-modal window that deletes itself on
    // close; m_preview follows it so preview() and CloseForIdle can find it.
    m_preview = new report::ReportPreview(std::move(document), this);
    m_preview->setWindowFlag(Qt::Window);
    m_preview->setWindowModality(Qt::ApplicationModal);
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    m_preview->showMaximized();
}

void TmyReportExplorerForm::importReport()
{
    if (!CheckRight(m_ops, Right::CRIns))
        return;
    // Starts in the last import folder, or the default templates folder.
    const QString folder = m_settings->readText(kSection, QStringLiteral("ImportDir"), defaultTemplateFolder());
    const std::optional<QString> path = dialogs().openFile(tr("Import Report"), folder, kFilter);
    if (!path)
        return;
    BusyCursor busy;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::RuleError(tr("The file %1 cannot be read: %2").arg(QDir::toNativeSeparators(*path), file.errorString()));
    // Read no further than a template may be: a bigger file is refused as such.
    const QByteArray data = file.read(TemplateXml::kMaxBytes + 1);
    // The folder is remembered before the template is checked, so it is kept even when the file is
    // refused below.
    m_settings->writeText(kSection, QStringLiteral("ImportDir"), QFileInfo(*path).absolutePath());
    CustomTemplate t = TemplateXml::Read(data);
    // A template from outside is held to what a report may run before it is kept.
    try {
        CustomQuery::RequireRunnable(t.query);
    } catch (const db::RuleError& e) {
        // Re-raised with the file name so the message says which file was refused.
        throw db::RuleError(tr("The report %1 cannot be imported: %2").arg(QFileInfo(*path).fileName(), e.message()));
    }
    // The report is named after the file; the name is then made unique in the target folder so an
    // import never replaces a stored report.
    QString name = QFileInfo(*path).fileName();
    if (name.contains(QLatin1String(".rtm")))
        name.chop(4);
    const int target = selectedFolder();
    name = m_store.uniqueItemName(target, name);
    m_store.saveItem(target, name, TemplateXml::Write(t));
    refresh();
    selectFolder(target);
}

void TmyReportExplorerForm::exportReport()
{
    const int report = selectedReport();
    if (!report)
        return;
    const ReportItem item = m_store.item(report);
    const QString folder = m_settings->readText(kSection, QStringLiteral("ExportDir"), defaultTemplateFolder());
    std::optional<QString> path =
        dialogs().saveFile(tr("Export Report [%1]").arg(item.name), folder, item.name + QStringLiteral(".rtm"), kFilter);
    if (!path)
        return;
    QString file = *path;
    // A name without the .rtm suffix gets it: "log.txt" becomes "log.rtm" and "log" becomes
    // "log.rtm", both in the chosen folder.
    if (QFileInfo(file).suffix().compare(QLatin1String("rtm"), Qt::CaseInsensitive) != 0)
        file = QDir(QFileInfo(file).absolutePath()).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".rtm"));
    // An existing file is replaced only after the user agrees.
    if (QFileInfo::exists(file)
        && !dialogs().askYesNo(MessageTone::Question, tr("Overwrite existing file [%1]?").arg(QDir::toNativeSeparators(file))))
        return;
    BusyCursor busy;
    QFile out(file);
    // The stored bytes are written as they are, without parsing; a failed open, write or flush
    // raises a RuleError with the file's error text.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(m_store.loadItem(report)) < 0 || !out.flush())
        throw db::RuleError(tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
    // The export folder is remembered only after a successful write.
    m_settings->writeText(kSection, QStringLiteral("ExportDir"), QFileInfo(file).absolutePath());
}

void TmyReportExplorerForm::CloseForIdle()
{
    // An idle close shuts the innermost open window: the preview if visible, else the designer,
    // else the explorer itself.
    if (preview())
        m_preview->close();
    else if (m_designer)
        m_designer->CloseForIdle();
    else
        close();
}

void TmyReportExplorerForm::closeEvent(QCloseEvent* event)
{
    // Closing the explorer also closes an open preview, which would otherwise outlive it as a
    // separate window.
    if (preview())
        m_preview->close();
    QMainWindow::closeEvent(event);
}

} // namespace wg
