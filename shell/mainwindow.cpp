/*
 * Builds the main strip window: menus whose commands stay disabled until a handler is set, toolbar
 * buttons that trigger those commands, and status-bar panels for user, version and data path.
 * Startup, the data-path dialog and backup all reconnect through connectData, then log in and load
 * options where needed. EnableMenu and updateButtons keep menus and buttons in step with the
 * connection. Editing toggles live in checkable actions, persisted by the settings component and
 * copied into the ops object by copyToggles. A 5-second timer drives the inactivity monitor, whose
 * last step closes the window itself, and closeEvent decides whether any close goes ahead.
 */
#include "mainwindow.h"

#include "aboutwindow.h"
#include "dataconnection.h"
#include "datafolderdialog.h"
#include "inactivity.h"
#include "optionsdialog.h"
#include "access/login.h"
#include "access/logindialogs.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "datacore/options.h"
#include "datacore/rightchecks.h"
#include "datacore/timezonerefresh.h"
#include "dbstructure/backupcommand.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/clock.h"
#include "platform/os/folders.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/idleclose.h"
#include "platform/ui/iniout.h"
#include "platform/ui/inputblock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace wg {

namespace {
constexpr int kMainHelpContext = 1011;
constexpr int kIdleTickMs = 5000;

// The menus that need a connection, and the toolbar buttons that do.
const char* const kDataMenus[] = {"mnuLogs", "mnuReports", "mnuConfiguration", "mnuActivities", "mnuLists"};
const char* const kDataButtons[] = {"btnFlightLog", "btnAircraftLog", "btnPilotLog", "btnUpdateFuel", "btnClockIn",
                                    "btnClockOut",  "btnLaunch",      "btnStandardReports", "btnCustRep"};
} // namespace

TfrmMain::TfrmMain(TdmOps& ops, LoginPrompts* prompts, QWidget* parent)
    : QMainWindow(parent)
    , m_ops(ops)
{
    // With no prompts supplied, the window makes Qt ones and owns them; supplied prompts are used
    // as given and not owned.
    if (!prompts) {
        m_ownPrompts = std::make_unique<QtLoginPrompts>(this);
        prompts = m_ownPrompts.get();
    }
    m_prompts = prompts;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Wingledger"));
    // Menus come first: installOwnCommands looks their actions up by name, and buildToolBar reads
    // each button's command for its tooltip and click, so every command named there must already
    // exist.
    buildMenus();
    installOwnCommands();
    buildToolBar();
    buildStatusBar();

    // A full-width strip along the top of the screen.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1280, 1024);
    // The window spans the screen's available width at a height of 120; a 1920-wide screen with
    // its top at 0 gives a 1920 by 120 strip.
    setGeometry(screen.left(), screen.top(), screen.width(), 120);
    setMinimumSize(102, 120);
    setMaximumSize(screen.width() + 10, screen.height() + 10);

    // The workstation's own preferences: the editing toggles and the window state.
    m_iniMain = new ui::TIniOut(this);
    m_iniMain->setObjectName(QStringLiteral("iniMain"));
    m_iniMain->setFileName(os::Folders::settingsFile(QStringLiteral("WingLdgr.ini")));
    m_iniMain->items = QStringList{
        QStringLiteral("cmHints;Checked;True;frmMain;ShowHints;1;0"),
        QStringLiteral("cmCheckRequiredFields;Checked;false;frmMain;CheckRequiredFields;1;0"),
        QStringLiteral("frmMain;WindowState;wsNormal;frmMain;WindowState;1;0"),
        QStringLiteral("cmShowClockInOut;Checked;False;frmMain;ShowClockInOut;1;0"),
        QStringLiteral("cmAllowStickyEdit;Checked;true;frmMain;Multi-RecordEdit;1;0"),
        QStringLiteral("cmAbbreviatedCurrency;Checked;false;frmMain;AbbreviatedCurrency;1;0"),
        QStringLiteral("cmVerifyDeletes;Checked;True;frmMain;VerifyDeletes;1;0"),
        QStringLiteral("cmAutoAdjustFlightLegDates;Checked;False;frmMain;AutoAdjustDates;1;0"),
        QStringLiteral("cmAutoAdjustFlightLegAirports;Checked;False;frmMain;AutoAdjustAirports;1;0"),
        QStringLiteral("cmAllowFuelPriceEditing;Checked;False;frmMain;AllowFuelPriceEditing;1;0"),
    };
    // Loading runs after the menus exist, because several entries name toggle actions such as
    // cmHints.
    m_iniMain->load();
    // The loaded check states are pushed into the ops object and the tooltips before any other
    // window uses them.
    copyToggles();

    // Each hook is optional: tick tests every one of them before calling it.
    m_inactivity = new InactivityMonitor(this);
    m_inactivity->postIdleEdits = [this] { m_ops.PostIdleEdits(); };
    m_inactivity->beep = [] { dialogs().beep(); };
    m_inactivity->closeLayer = [this] { CloseIdleWindows(); };
    m_inactivity->watchApplication();
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleTickMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        // The tick pauses its own timer; an error is told and the timer goes on. Long work
        // takes no input, so its time is not the user's idle time.
        m_idleTimer->stop();
        if (!m_connecting && !ui::InputBlock::active())
            guarded([this] { m_inactivity->tick(); });
        // Once an idle close has begun, the timer stays stopped until EnableIdleTimer or FormShow
        // starts it again.
        if (!m_closingForIdle)
            m_idleTimer->start();
    });
    // Data menus and buttons start off; FormShow turns them on after a connection comes up.
    EnableMenu(false);
    UpdateStatusBar();
}

TfrmMain::~TfrmMain() = default;

QAction* TfrmMain::addCommand(QMenu* menu, const QString& name, const QString& caption, const QString& hint)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setStatusTip(hint);
    // With no hint, the tooltip is the caption without its & marks; for example, "Air&ports" gives
    // "Airports".
    a->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    a->setEnabled(false); // until a subsystem takes the command over
    // The object name is the key the rest of the window uses to find the command.
    m_actions.insert(name, a);
    return a;
}

QAction* TfrmMain::addToggle(QMenu* menu, const QString& name, const QString& caption, bool checked, const QString& hint)
{
    QAction* a = addCommand(menu, name, caption, hint);
    a->setCheckable(true);
    a->setChecked(checked);
    // Unlike commands, toggles are live at once, and each change is copied straight into the ops
    // object.
    a->setEnabled(true);
    connect(a, &QAction::toggled, this, [this] { copyToggles(); });
    return a;
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));

    QMenu* file = bar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    addCommand(file, QStringLiteral("fmDBMaint"), tr("Set Data Path..."));
    file->addSeparator();
    addCommand(file, QStringLiteral("fmLogin"), tr("Login New User..."));
    addCommand(file, QStringLiteral("fmPswd"), tr("Change User Password..."));
    file->addSeparator();
    addCommand(file, QStringLiteral("fmExit"), tr("E&xit"), tr("Shut down Wingledger."));

    QMenu* logs = bar->addMenu(tr("&Logs"));
    logs->setObjectName(QStringLiteral("mnuLogs"));
    addCommand(logs, QStringLiteral("lmFlitLog"), tr("&Flight Log"), tr("Open Flight Log."));
    addCommand(logs, QStringLiteral("lmAircraft"), tr("&Aircraft Log"), tr("Open Aircraft Log."));
    addCommand(logs, QStringLiteral("lmPilot"), tr("&Pilot Log"), tr("Open Pilot Log."));

    QMenu* lists = bar->addMenu(tr("&Lists"));
    lists->setObjectName(QStringLiteral("mnuLists"));
    addCommand(lists, QStringLiteral("lmAirports"), tr("Air&ports"));
    const std::pair<const char*, const char*> itemLists[] = {
        {"lmTypes", QT_TR_NOOP("&Types")},
        {"lmCategories", QT_TR_NOOP("&Categories")},
        {"lmClasses", QT_TR_NOOP("C&lasses")},
        {"lmActions", QT_TR_NOOP("&Actions")},
        {"lmDelay", QT_TR_NOOP("Delay Codes")},
        {"lmGAMA", QT_TR_NOOP("&GAMA Index")},
        {"lmRoutes", QT_TR_NOOP("Standard &Routes")},
        {"lmCustomers", QT_TR_NOOP("Customers")},
        {"lmPayTypes", QT_TR_NOOP("Payment Types")}};
    // The captions are only marked for translation in the table; tr() translates them here at run
    // time.
    for (const auto& [name, caption] : itemLists)
        addCommand(lists, QString::fromLatin1(name), tr(caption));

    QMenu* activities = bar->addMenu(tr("Activities"));
    activities->setObjectName(QStringLiteral("mnuActivities"));
    addCommand(activities, QStringLiteral("amLaunch"), tr("&Launch a New Flight..."), tr("Launch a new flight."));
    addCommand(activities, QStringLiteral("amClockIn"), tr("Duty Shift Clock-&In..."),
               tr("Clock-in for non-flight duty shift."));
    addCommand(activities, QStringLiteral("amClockOut"), tr("Duty Shift Clock-&Out..."),
               tr("Clock out for non-flight duty shift."));
    addCommand(activities, QStringLiteral("amFuelUpd"), tr("Update Fuel Purchase Info..."),
               tr("Update fuel purchase information."));
    // A doubled && shows a literal ampersand, so the caption reads W&B.
    addCommand(activities, QStringLiteral("amWBClear"), tr("Erase Archived W&&B Info..."));
    activities->addSeparator();
    addCommand(activities, QStringLiteral("amTZRefresh"), tr("Refresh Time Zone Information"));
    addCommand(activities, QStringLiteral("amBackup"), tr("&Backup Data..."), tr("Backup data files."));

    QMenu* reports = bar->addMenu(tr("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    addCommand(reports, QStringLiteral("rmStandardReports"), tr("Standard Reports..."),
               tr("Flight & Duty and other currency reports."));
    addCommand(reports, QStringLiteral("rmCustomReports"), tr("Custom Reports..."),
               tr("Open custom report explorer."));

    QMenu* config = bar->addMenu(tr("&Configuration"));
    config->setObjectName(QStringLiteral("mnuConfiguration"));
    addCommand(config, QStringLiteral("cmOptions"), tr("&Program Options..."));
    addCommand(config, QStringLiteral("cmLogForm"), tr("Flight Log Form..."));
    config->addSeparator();
    QMenu* editing = config->addMenu(tr("Editing Options..."));
    editing->setObjectName(QStringLiteral("cmEditingOptions"));
    addToggle(editing, QStringLiteral("cmAllowStickyEdit"), tr("Multi-Record Editing"), true);
    addToggle(editing, QStringLiteral("cmCheckRequiredFields"), tr("Verify Required Fields"), false,
              tr("Enable required-field checking in Flight Log"));
    addToggle(editing, QStringLiteral("cmVerifyDeletes"), tr("Verify Deletes"), true);
    addToggle(editing, QStringLiteral("cmAutoAdjustFlightLegDates"), tr("Auto-Adjust Flight Leg Dates"), false,
              tr("Automatically adjust Flight leg departure dates during editing."));
    addToggle(editing, QStringLiteral("cmAutoAdjustFlightLegAirports"), tr("Auto-Adjust Flight Leg Airports"), false);
    addToggle(editing, QStringLiteral("cmAllowFuelPriceEditing"), tr("Allow Fuel Price Editing"), false);
    addToggle(config, QStringLiteral("cmHints"), tr("Display Popup &Hints"), true);
    addToggle(config, QStringLiteral("cmShowClockInOut"), tr("Show &Clock In/Out Buttons"), false);
    addToggle(config, QStringLiteral("cmAbbreviatedCurrency"), tr("Abbreviated Launch Currency"), false);

    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    addCommand(help, QStringLiteral("hmContents"), tr("Contents"));
    addCommand(help, QStringLiteral("hmAbout"), tr("&About Wingledger"));
    help->addSeparator();
    addCommand(help, QStringLiteral("hmProblem"), tr("File a Problem Report..."));
}

void TfrmMain::installOwnCommands()
{
    const std::pair<const char*, void (TfrmMain::*)()> own[] = {
        {"fmDBMaint", &TfrmMain::setDataPath}, {"fmLogin", &TfrmMain::loginNewUser}, {"fmExit", &TfrmMain::exitCommand},
        {"amTZRefresh", &TfrmMain::refreshTimeZones}, {"hmAbout", &TfrmMain::showAbout}, {"amBackup", &TfrmMain::backupCommand}};
    for (const auto& [name, command] : own)
        setHandler(QString::fromLatin1(name), [this, command = command] { (this->*command)(); });
    setHandler(QStringLiteral("fmPswd"), [this] { ChangePassword(m_ops, *m_prompts); });
    setHandler(QStringLiteral("cmOptions"), [this] {
        withRight(Right::OPOpn, [this] {
            TfrmOptions dialog(m_ops, this);
            dialog.exec();
            // The idle minutes are read again after the options dialog closes, so a changed
            // APIdleMins takes effect without a restart.
            m_inactivity->setIdleMinutes(Options().APIdleMins);
        });
    });
    setHandler(QStringLiteral("hmContents"), [this] { ui::HelpViewer::show(kMainHelpContext, this); });
}

void TfrmMain::setHandler(const QString& command, std::function<void()> handler)
{
    QAction* a = action(command);
    Q_ASSERT_X(a, "TfrmMain::setHandler", "no such command");
    if (!a)
        return;
    // Dropping earlier connections makes a second setHandler replace the handler rather than add
    // to it.
    disconnect(a, &QAction::triggered, this, nullptr);
    // guarded runs the handler so that a thrown error is told instead of escaping into the event
    // loop.
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { guarded(handler); });
    // Enabling here lets a subsystem take over a command at any time, and refreshing the buttons
    // makes their state follow.
    a->setEnabled(true);
    updateButtons();
}

void TfrmMain::buildToolBar()
{
    m_toolBar = addToolBar(tr("Main"));
    m_toolBar->setObjectName(QStringLiteral("tbMain"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        const char* name;
        const char* command;
        const char* caption; // untranslated
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"btnLaunch", "amLaunch", QT_TR_NOOP("Launch"), QStyle::SP_MediaPlay},
        {"btnUpdateFuel", "amFuelUpd", QT_TR_NOOP("Fuel"), QStyle::SP_DriveHDIcon},
        {"btnClockIn", "amClockIn", QT_TR_NOOP("Clock In"), QStyle::SP_ArrowRight},
        {"btnClockOut", "amClockOut", QT_TR_NOOP("Clock Out"), QStyle::SP_ArrowLeft},
        {"btnFlightLog", "lmFlitLog", QT_TR_NOOP("Flight Log"), QStyle::SP_FileDialogDetailedView},
        {"btnAircraftLog", "lmAircraft", QT_TR_NOOP("Acft. Log"), QStyle::SP_FileDialogListView},
        {"btnPilotLog", "lmPilot", QT_TR_NOOP("Pilot Log"), QStyle::SP_FileDialogInfoView},
        {"btnStandardReports", "rmStandardReports", "", QStyle::SP_FileDialogContentsView},
        {"btnCustRep", "rmCustomReports", "", QStyle::SP_DirOpenIcon},
        {"btnBackup", "amBackup", "", QStyle::SP_DialogSaveButton},
        {"ToolButton1", "fmExit", "", QStyle::SP_DialogCloseButton},
    };
    for (const Button& b : buttons) {
        QAction* command = action(QString::fromLatin1(b.command));
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoRaise(true);
        button->setFixedSize(68, 56);
        QFont small = button->font();
        // Captions use 85% of the button's font size; for example, 9 pt becomes 7.65 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        button->setFont(small);
        button->setIcon(style()->standardIcon(b.icon));
        button->setIconSize(QSize(28, 28));
        button->setText(*b.caption ? tr(b.caption) : QString());
        // A button with an empty caption shows only its icon.
        button->setToolButtonStyle(*b.caption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        button->setToolTip(command->toolTip());
        // A click triggers the command's action, so the button runs whatever handler setHandler
        // last attached.
        connect(button, &QToolButton::clicked, command, &QAction::trigger);
        // Each button is paired with its command so that updateButtons can copy the command's
        // enabled state.
        m_buttonCommands.insert(button, command);
        QAction* placed = m_toolBar->addWidget(button);
        // The toolbar wraps each widget in an action of its own; naming it with Place lets
        // ShowButtons hide the clock buttons through that action, which is how a toolbar widget is
        // shown or hidden.
        placed->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Place"));
    }
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    auto panel = [bar](const char* name, int width) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(width);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    };
    m_userPanel = panel("pnlUser", 170);
    m_versionPanel = panel("pnlVersion", 200);
    m_pathPanel = panel("pnlDataPath", 50);
    bar->addWidget(m_userPanel);
    bar->addWidget(m_versionPanel);
    // A stretch of 1 gives the data-path panel all the width the other two leave.
    bar->addWidget(m_pathPanel, 1);
}

void TfrmMain::copyToggles()
{
    auto on = [this](const char* name) { return action(QString::fromLatin1(name))->isChecked(); };
    m_ops.MultiRecordEdit = on("cmAllowStickyEdit");
    m_ops.CheckRequiredFields = on("cmCheckRequiredFields");
    SetVerifyDeletes(on("cmVerifyDeletes"));
    m_ops.AutoAdjustLegDates = on("cmAutoAdjustFlightLegDates");
    m_ops.AutoAdjustLegAirports = on("cmAutoAdjustFlightLegAirports");
    m_ops.AllowFuelPriceEditing = on("cmAllowFuelPriceEditing");
    m_ops.AbbreviatedCurrency = on("cmAbbreviatedCurrency");
    // Listeners on editingFlagsChanged see all the flags already updated together.
    Q_EMIT m_ops.editingFlagsChanged();
    const bool hints = on("cmHints");
    for (QAction* a : std::as_const(m_actions))
        a->setToolTip(hints ? a->statusTip() : QString());
    ShowButtons();
}

void TfrmMain::ShowButtons()
{
    // This guard covers a call made before buildToolBar has created the toolbar.
    if (!m_toolBar)
        return;
    const bool show = action(QStringLiteral("cmShowClockInOut"))->isChecked();
    for (const char* name : {"btnClockInPlace", "btnClockOutPlace"})
        if (auto* placed = m_toolBar->findChild<QAction*>(QString::fromLatin1(name)))
            placed->setVisible(show);
}

void TfrmMain::EnableMenu(bool enabled)
{
    // Menus are on only when asked for and connected, so EnableMenu(true) after a failed
    // connection still leaves them off.
    m_menusEnabled = enabled && m_ops.isConnected();
    for (const char* name : {"fmLogin", "fmPswd"})
        action(QString::fromLatin1(name))->setEnabled(m_menusEnabled);
    for (const char* name : kDataMenus)
        if (auto* menu = menuBar()->findChild<QMenu*>(QString::fromLatin1(name)))
            menu->setEnabled(m_menusEnabled);
    updateButtons();
}

void TfrmMain::updateButtons()
{
    for (auto it = m_buttonCommands.cbegin(); it != m_buttonCommands.cend(); ++it) {
        const QString name = it.key()->objectName();
        // A button follows its command; data buttons also need the data menus on, and Backup also
        // needs local data, so a connected server database leaves Backup off.
        bool on = it.value()->isEnabled();
        if (name == QLatin1String("btnBackup"))
            on = on && m_menusEnabled && m_ops.IsLocalData();
        else if (std::find_if(std::begin(kDataButtons), std::end(kDataButtons),
                              [&name](const char* b) { return name == QLatin1String(b); })
                 != std::end(kDataButtons))
            on = on && m_menusEnabled;
        it.key()->setEnabled(on);
    }
}

void TfrmMain::UpdateStatusBar()
{
    const QString user = m_ops.session().userName().trimmed();
    // An empty or blank user name is shown as unrestricted access.
    m_userPanel->setText(tr("User: %1").arg(user.isEmpty() ? tr("(Unrestricted Access)") : user));
    m_versionPanel->setText(tr("Version: %1").arg(GetVersionText()));
    m_pathPanel->setText(tr("Data Path: %1").arg(m_ops.DataPathDescription()));
}

void TfrmMain::FormShow()
{
    connectData();
    // Login and loading options happen only when a connection came up; a refused login closes the
    // program, and the rest of startup is skipped.
    if (m_ops.isConnected()) {
        if (!loginOrQuit())
            return;
        LoadOptions(m_ops);
    }
    // Idle minutes are set from Options() even when no connection was made.
    m_inactivity->setIdleMinutes(Options().APIdleMins);
    EnableMenu(m_ops.isConnected());
    UpdateStatusBar();
    m_idleTimer->start();
}

void TfrmMain::connectData()
{
    QList<QAction*> disabled;
    for (const char* name : {"fmDBMaint", "fmLogin", "fmPswd", "fmExit"}) {
        QAction* a = action(QString::fromLatin1(name));
        // Only the actions that were enabled are turned off and remembered, so the guard
        // re-enables exactly those and leaves alone any that were already off.
        if (a->isEnabled()) {
            a->setEnabled(false);
            disabled << a;
        }
    }
    updateButtons();
    // While this is set, idle ticks are not counted and closeEvent refuses to close.
    m_connecting = true;
    // The scope guard restores the flag and the actions however ConnectData ends, an exception
    // included.
    const auto restore = qScopeGuard([&] {
        m_connecting = false;
        for (QAction* a : std::as_const(disabled))
            a->setEnabled(true);
        updateButtons();
    });
    ConnectData(m_ops);
}

bool TfrmMain::CloseAllForms()
{
    bool allClosed = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only visible top-level windows other than this one are closed; the window-type test
        // skips dialogs, tool windows and other special types.
        if (window == this || !window->isVisible() || window->windowType() != Qt::Window)
            continue;
        // A window counts as still open only if its close is refused and it stays visible.
        if (!window->close() && window->isVisible())
            allClosed = false;
    }
    return allClosed;
}

void TfrmMain::EnableIdleTimer(bool active)
{
    if (active)
        m_idleTimer->start();
    else
        m_idleTimer->stop();
}

void TfrmMain::CloseIdleWindows()
{
    // When CloseIdleLayer reports true, nothing more is done; otherwise the main window itself
    // closes, flagged so that closeEvent skips the shut-down question.
    if (CloseIdleLayer(this))
        return;
    m_closingForIdle = true;
    close();
}

void TfrmMain::setDataPath()
{
    // Every other window must close first, because the data is disconnected before the dialog
    // shows the location.
    if (!CloseAllForms())
        return;
    EnableMenu(false);
    m_ops.DisconnectData();
    UpdateStatusBar();
    bool pathChanged = false;
    {
        // Only the DMMDP right lets the dialog change the path; the block ends the dialog's life
        // before reconnecting.
        TfrmDBMaint dialog(m_ops, HasRight(m_ops, Right::DMMDP), this);
        dialog.exec();
        pathChanged = dialog.pathChanged();
    }
    connectData();
    // A new login is needed only when the path changed; reconnecting the same location keeps the
    // session without one.
    if (m_ops.isConnected() && pathChanged) {
        if (!loginOrQuit())
            return;
        LoadOptions(m_ops);
    }
    m_inactivity->setIdleMinutes(Options().APIdleMins);
    EnableMenu(true);
    UpdateStatusBar();
}

bool TfrmMain::loginOrQuit()
{
    if (Login(m_ops, *m_prompts))
        return true;
    // A refused login at start ends the program, without the closing question.
    m_quitting = true;
    // Menus go off before the close, so nothing can be used while the window shuts down.
    EnableMenu(false);
    close();
    return false;
}

void TfrmMain::loginNewUser()
{
    if (!CloseAllForms())
        return;
    EnableMenu(false);
    // A failed login leaves the menus off; the status bar then shows the session as Login left it.
    if (!Login(m_ops, *m_prompts)) {
        UpdateStatusBar();
        close(); // with its question; the window stays when it is declined
        return;
    }
    UpdateStatusBar();
    EnableMenu(true);
}

void TfrmMain::withRight(int right, const std::function<void()>& command)
{
    if (CheckRight(m_ops, right))
        command();
}

void TfrmMain::refreshTimeZones()
{
    // Without a connection the command does nothing, and no question is asked.
    if (!m_ops.isConnected())
        return;
    if (dialogs().askOkCancel(MessageTone::Question,
                              QCoreApplication::translate("TimeZoneRefresh", kRefreshTimeZonesQuestion)))
        RefreshTimeZones(*m_ops.adcOps(), true);
}

void TfrmMain::showAbout() { AboutWindow::showFor(m_ops, this); }

bool TfrmMain::backupData()
{
    if (!CloseAllForms())
        return false;
    EnableMenu(false);
    const QString location = m_ops.DataPath;
    // The location and revision are copied before DisconnectData, so the backup is handed the
    // values of the connection just closed.
    const int revision = m_ops.DBRevision;
    m_ops.DisconnectData();
    UpdateStatusBar();
    // However the backup ends, the program connects again (no new login).
    const auto reconnect = qScopeGuard([this] {
        connectData();
        EnableMenu(true);
        UpdateStatusBar();
    });
    auto outcome = BackupCommand::Outcome::Declined;
    // An error in the backup returns false just as a declined backup does; the reconnect guard
    // runs on both paths.
    if (!guarded([&] { outcome = BackupCommand(*m_iniMain, this).Run(location, revision); }))
        return false;
    return outcome != BackupCommand::Outcome::Declined;
}

void TfrmMain::backupCommand()
{
    // The backup carries every table, the users' passwords among them: the data manager's right.
    if (m_ops.isConnected())
        withRight(Right::DMMDP, [this] { backupData(); });
}

void TfrmMain::exitCommand()
{
    // The reminder applies only to a connected user with the DMMDP right when Due says a backup is
    // owed. Answering No goes straight on to close.
    if (m_ops.isConnected() && HasRight(m_ops, Right::DMMDP)
        && BackupCommand(*m_iniMain, this).Due(os::Clock::nowLocal().date())
        && dialogs().askYesNo(MessageTone::Question,
                              tr("It has been more than 5 days since you last backed up your data. Would you like to run Backup now?"))
        && !backupData())
        return; // a declined overwrite or an error keeps the program open
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_connecting) {
        event->ignore(); // the data being prepared is still in use
        // Clearing the flag makes a later close by the user ask its question again.
        m_closingForIdle = false;
        return;
    }
    // An idle close and a refused login at start close without asking.
    if (!m_closingForIdle && !m_quitting
        && !dialogs().askOkCancel(MessageTone::Question, tr("Shutting down Wingledger"))) {
        event->ignore();
        return;
    }
    if (!CloseAllForms()) {
        // A window whose record could not be posted stays open, and so does the program.
        event->ignore(); // a window's record could not be posted: it stays, with the program
        m_closingForIdle = false;
        return;
    }
    m_idleTimer->stop();
    m_iniMain->save();
    // The log windows are not reopened at the next start.
    for (const char* key : {"PilotsVisible", "AircraftVisible", "FlightLogVisible"})
        m_iniMain->writeBoolean(QStringLiteral("frmMain"), QString::fromLatin1(key), false);
    // Data is disconnected last, after every other window has posted and closed.
    m_ops.DisconnectData();
    event->accept();
}

TfrmMain::TWindowState TfrmMain::windowStateSetting() const
{
    // Maximized is tested first, so a state carrying both flags reads as maximized.
    if (windowState() & Qt::WindowMaximized)
        return wsMaximized;
    if (windowState() & Qt::WindowMinimized)
        return wsMinimized;
    return wsNormal;
}

void TfrmMain::setWindowStateSetting(TWindowState state)
{
    setWindowState(state == wsMaximized   ? Qt::WindowMaximized
                   : state == wsMinimized ? Qt::WindowMinimized
                                          : Qt::WindowNoState);
}

} // namespace wg
