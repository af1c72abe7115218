/*
 * The data manager's main window holds the data folder, the column of commands, the log and a
 * progress bar used by the import. Every command first passes dataReady, then runs its work inside
 * runQuietly. runQuietly disables the window, holds the DM.TXT marker and sets m_running so the
 * window cannot close, and it shows any escaped error only after this tidy-up. runCommand adds the
 * confirming question and the BEGIN/END log banners. Restore and import then offer checkTables and
 * indexTables, and each of those asks its own question again.
 */
#include "frmdbutil.h"

#include "aliasregistry.h"
#include "backupcommand.h"
#include "datamanager.h"
#include "legacyimport.h"
#include "restorecommand.h"
#include "revisionupdate.h"
#include "verifystructure.h"
#include "datacore/commonroutines.h"
#include "datacore/paths.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/folders.h"
#include "platform/ui/frmzipstatus.h"
#include "platform/ui/iniout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace wg {

TfrmDBUtil::TfrmDBUtil(TemplateInstaller installTemplates, QWidget* parent)
    : QMainWindow(parent)
    , m_installTemplates(std::move(installTemplates))
    , m_iniMain(new ui::TIniOut(this))
{
    setObjectName(QStringLiteral("frmDBUtil"));
    setWindowTitle(tr("Wingledger Data Manager"));
    m_iniMain->setObjectName(QStringLiteral("iniMain"));
    // The settings file is named after the application name up to its first dot, so "DataMgr.x"
    // gives "DataMgr.ini".
    m_iniMain->setFileName(
        os::Folders::settingsFile(QCoreApplication::applicationName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".ini")));
    // The widgets must exist before the alias path is written into m_dataPath.
    buildWindow();
    GetAliasPath(kDataAlias, m_dataFolder);
    m_dataPath->setText(m_dataFolder);
    showVersionInfo();
    resize(640, 420);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmDBUtil::buildWindow()
{
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);

    auto* pathLabel = new QLabel(tr("Data Path"), central);
    m_dataPath = new QLineEdit(central);
    m_dataPath->setObjectName(QStringLiteral("edtDataPath"));
    m_dataPath->setMaxLength(255);
    pathLabel->setBuddy(m_dataPath);
    m_browse = new QToolButton(central);
    m_browse->setObjectName(QStringLiteral("btnBrowsePath"));
    m_browse->setText(QStringLiteral("..."));
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(0);
    pathRow->addWidget(m_dataPath);
    pathRow->addWidget(m_browse);
    layout->addWidget(pathLabel, 0, 0, 1, 2);
    layout->addLayout(pathRow, 1, 0);

    m_log = new QPlainTextEdit(central);
    m_log->setObjectName(QStringLiteral("Memo1"));
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #00ffff; color: black; }"));
    layout->addWidget(m_log, 2, 0);

    auto* column = new QVBoxLayout;
    auto addCommand = [&](const char* name, const QString& text, void (TfrmDBUtil::*slot)()) {
        auto* button = new QPushButton(text, central);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, slot);
        column->addWidget(button);
        return button;
    };
    // These five buttons, with m_import, are the ones enableCommands switches off while a command
    // runs.
    m_commands << addCommand("btnCheckTables", tr("Check Files"), &TfrmDBUtil::checkTables)
               << addCommand("btnIndexTables", tr("Reindex && Pack Files"), &TfrmDBUtil::indexTables)
               << addCommand("btnUpdReports", tr("Install Report Templates"), &TfrmDBUtil::updateReports)
               << addCommand("btnBackup", tr("Backup Files"), &TfrmDBUtil::backupFiles)
               << addCommand("btnRestore", tr("Restore From Backup"), &TfrmDBUtil::restoreFiles);
    m_import = addCommand("btnImport", tr("Import Version 2.1 Files"), &TfrmDBUtil::importFiles);
    column->addStretch(1);
    m_close = new QPushButton(tr("Close"), central);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(m_close);
    layout->addLayout(column, 2, 1);

    m_progress = new QProgressBar(central);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    // The bar stays hidden until the import reports progress, and the import's end banner hides it
    // again.
    m_progress->hide();
    layout->addWidget(m_progress, 3, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    m_versionPanel = new QLabel(statusBar());
    m_versionPanel->setMinimumWidth(200);
    m_revisionPanel = new QLabel(statusBar());
    statusBar()->addWidget(m_versionPanel);
    statusBar()->addWidget(m_revisionPanel, 1);

    connect(m_dataPath, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires on focus loss, so only a user edit counts. The flag is
        // cleared before changeDataFolder, which can show dialogs and move focus, so a second
        // signal during that call is ignored.
        if (m_dataPath->isModified()) {
            m_dataPath->setModified(false);
            changeDataFolder(m_dataPath->text());
        }
    });
    connect(m_browse, &QToolButton::clicked, this, &TfrmDBUtil::browseDataFolder);
}

void TfrmDBUtil::changeDataFolder(const QString& text)
{
    const std::optional<QString> folder = ValidateDataPath(text);
    if (!folder) {
        // An unusable folder puts the last accepted folder back into the field.
        m_dataPath->setText(m_dataFolder);
        return;
    }
    m_dataFolder = *folder;
    // The alias is stored before the normalized folder is shown in the field.
    SetAliasPath(kDataAlias, m_dataFolder, TableType::ADT);
    m_dataPath->setText(m_dataFolder);
}

void TfrmDBUtil::browseDataFolder()
{
    const QString current = m_dataPath->text().trimmed();
    // The dialog starts at the typed folder only when it is local and exists; otherwise it starts
    // at the home folder.
    const QString start = IsLocalPath(current) && QFileInfo(current).isDir() ? current : QDir::homePath();
    const std::optional<QString> chosen =
        dialogs().chooseFolder(tr("Select the location of the Wingledger data files."), start);
    // The comparison adds a trailing delimiter to both sides, so "C:/data" and "C:/data/" count as
    // the same folder and change nothing.
    if (chosen && AddPathDelimiter(*chosen) != AddPathDelimiter(current))
        changeDataFolder(*chosen);
}

bool TfrmDBUtil::dataReady()
{
    if (m_dataFolder.isEmpty()) {
        ShowError(tr("Choose the data folder first."));
        return false;
    }
    // Only a local folder is checked or made; a server location goes straight to the user count.
    if (IsLocalPath(m_dataFolder) && !EnsureDataFolder(m_dataFolder))
        return false;
    const QString refusal = DataManager::usersOnlineRefusal(db::Connection::connectedUserCount(m_dataFolder));
    if (!refusal.isEmpty()) {
        dialogs().message(MessageTone::Information, refusal);
        return false;
    }
    return true;
}

void TfrmDBUtil::runQuietly(const std::function<void()>& work)
{
    // The error is kept while the inner block runs, so the marker is destroyed, which removes
    // DM.TXT, before the error is shown.
    std::exception_ptr failure;
    {
        m_running = true;
        OperationMarker marker(m_dataFolder);
        enableCommands(false);
        dialogs().setBusy(true);
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Both hooks are cleared in case the work set one and left it set.
        SetStructureProgressHook({});
        SetRevisionProgressHook({});
        dialogs().setBusy(false);
        enableCommands(true);
        showVersionInfo();
        m_running = false;
    }
    if (failure)
        guarded([&failure] { std::rethrow_exception(failure); });
}

void TfrmDBUtil::runCommand(const QString& question, const QString& begin, const QString& end,
                            const std::function<void()>& work)
{
    // The question comes first; dataReady runs only after the user agrees.
    if (!AskYesNo(question) || !dataReady())
        return;
    runQuietly([&] {
        logLine(begin, true);
        // The END banner is written even when the work throws, before runQuietly's tidy-up.
        const auto banner = qScopeGuard([&] { logLine(end); });
        work();
    });
}

void TfrmDBUtil::closeEvent(QCloseEvent* event)
{
    // The log keeps the window painting during a command; it must not end the program then.
    if (m_running)
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

void TfrmDBUtil::logLine(const QString& text, bool clearFirst)
{
    if (clearFirst)
        m_log->clear();
    m_log->appendPlainText(text);
    // Processing events lets the log repaint during long work. It also lets clicks through, which
    // is why the commands are disabled and closeEvent ignores closing while m_running is true.
    QCoreApplication::processEvents();
}

LogLine TfrmDBUtil::logger()
{
    // The returned function captures this, so it must not outlive the window.
    return [this](const QString& line) { logLine(line); };
}

void TfrmDBUtil::enableCommands(bool on)
{
    // The path field is made read-only rather than disabled, so its text stays readable.
    m_dataPath->setReadOnly(!on);
    m_browse->setEnabled(on);
    m_close->setEnabled(on);
    for (QPushButton* button : std::as_const(m_commands))
        button->setEnabled(on);
    m_import->setEnabled(on);
}

void TfrmDBUtil::showVersionInfo()
{
    m_versionPanel->setText(QStringLiteral(" ") + tr("Version: %1").arg(VersionText(QCoreApplication::applicationVersion(), QString())));
    // This shows the program's revision, CurrentDBRevision, not the revision read from the data.
    m_revisionPanel->setText(QStringLiteral(" ") + tr("Database Revision: %1").arg(CurrentDBRevision));
}

void TfrmDBUtil::checkTables()
{
    runCommand(tr("Preparing to verify and update Wingledger data files. Proceed?"),
               tr("***** BEGIN CHECKING TABLES *****"), tr("***** END CHECKING TABLES *****"), [this] {
                   // A connection or structure failure stores -1.
                   m_lastRevision = DataManager::checkFiles(m_dataFolder, os::Folders::programFolder(), logger());
               });
}

void TfrmDBUtil::indexTables()
{
    runCommand(tr("Preparing to pack and reindex Wingledger data files. Proceed?"),
               tr("***** BEGIN PACKING/INDEXING TABLES *****"), tr("***** END INDEXING TABLES *****"),
               [this] { DataManager::packFiles(m_dataFolder, logger()); });
}

void TfrmDBUtil::updateReports()
{
    // There are two confirmations, with a beep before the warning, and the folder checks run only
    // after both. The work has no log banners.
    if (!AskYesNo(tr("Existing templates will be overwritten. Proceed?")))
        return;
    dialogs().beep();
    if (!dialogs().askYesNo(MessageTone::Warning,
                            tr("Any changes or additions made in the Custom Reports section of Wingledger will be lost! "
                               "Are you sure?")))
        return;
    if (!dataReady())
        return;
    runQuietly([this] {
        ui::TfrmZipStatus status(tr("Installing report templates..."), this);
        status.show();
        const auto data = db::Connection::open(m_dataFolder);
        // The installer's returned count is not used here.
        m_installTemplates(*data, status.progress(tr("Installing  ")));
    });
}

void TfrmDBUtil::backupFiles()
{
    if (!dataReady())
        return;
    runQuietly([this] {
        int revision = -1;
        {
            // This connection is closed at the end of the block, before the backup opens its own.
            const auto data = db::Connection::open(m_dataFolder);
            revision = ReadDBRevision(*data, m_dataFolder);
        }
        // The outcome is dropped, so a cancelled or declined backup ends quietly.
        BackupCommand(*m_iniMain, this).Run(m_dataFolder, revision);
    });
}

void TfrmDBUtil::restoreFiles()
{
    if (!dataReady())
        return;
    bool restored = false;
    runQuietly([&] {
        restored = RestoreCommand(*m_iniMain, this).Run(m_dataFolder, CurrentDBRevision)
            == RestoreCommand::Outcome::Restored;
    });
    // The follow-ups run after runQuietly, with the marker gone and the buttons enabled again.
    // Each one asks its own question again and runs dataReady again.
    if (restored)
        offerCheckAndPack(tr("Run Check Data Files on the restored files? (Recommended)"),
                          tr("Reindex and Pack restored files? (Recommended)"));
}

void TfrmDBUtil::importFiles()
{
    if (!AskYesNo(tr("Preparing to import single-user data files. Proceed?")) || !dataReady())
        return;
    const std::optional<QString> chosen =
        dialogs().chooseFolder(tr("Select the location of the single-user Wingledger data files."), QDir::homePath());
    if (!chosen)
        return;
    const QString source = AddPathDelimiter(*chosen);
    // The source folder goes through the same check as a local data folder before the two
    // confirmations.
    if (!EnsureDataFolder(source))
        return;
    if (!dialogs().askOkCancel(MessageTone::Question,
                               tr("Import single-user data at [%1] to multi-user at [%2].").arg(source, m_dataFolder))
        || !dialogs().askOkCancel(MessageTone::Warning, tr("Any existing multi-user data will be destroyed!")))
        return;
    bool imported = false;
    runQuietly([&] {
        logLine(tr("***** BEGIN IMPORTING TABLES *****"), true);
        const auto banner = qScopeGuard([&] {
            m_progress->hide();
            logLine(tr("***** END IMPORTING TABLES *****"));
        });
        const auto progress = [this](int position, int count) {
            // The range ends at count - 1 so the last position fills the bar. A count of 10 gives
            // 0..9; a count of 0 or 1 still gives 0..1.
            m_progress->setRange(0, qMax(count - 1, 1));
            m_progress->setValue(position);
            m_progress->show();
            QCoreApplication::processEvents();
        };
        // A negative result means the import failed, so the alias is left as it was and no
        // follow-up is offered.
        if (LegacyImport::importFolder(m_dataFolder, source, logger(), progress) >= 0) {
            SetAliasPath(kDataAlias, m_dataFolder, TableType::ADT);
            imported = true;
        }
    });
    if (imported)
        offerCheckAndPack(tr("Run Check Data Files on the imported files? (Recommended)"),
                          tr("Reindex and Pack imported files? (Recommended)"));
}

void TfrmDBUtil::offerCheckAndPack(const QString& checkQuestion, const QString& packQuestion)
{
    // Check runs before pack, and each runs only after its own yes.
    if (AskYesNo(checkQuestion))
        checkTables();
    if (AskYesNo(packQuestion))
        indexTables();
}

} // namespace wg
