#pragma once

#include "platform/ui/commandregistry.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace wg {

namespace ui {
class TIniOut;
}
class LoginPrompts;
class InactivityMonitor;
class TdmOps;

// The operations program's main window: a full-width strip with the menu, the toolbar
// and the status bar from which every other window opens; the editing toggles; the
// inactivity timer. The subsystems take over their commands through the command registry.
class TfrmMain : public QMainWindow, public ui::CommandRegistry {
    Q_OBJECT
    Q_PROPERTY(TWindowState WindowState READ windowStateSetting WRITE setWindowStateSetting)
public:
    // The window states as the settings file names them.
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    Q_ENUM(TWindowState)

    // The password prompts default to the program's dialogs.
    explicit TfrmMain(TdmOps& ops, LoginPrompts* prompts = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Connects, then enables the menus and starts the inactivity timer.
    void FormShow();

    // Menus and buttons that need a connection follow the flag and the connection.
    void EnableMenu(bool enabled);
    void UpdateStatusBar();
    void ShowButtons();
    // Closes the windows open beside this one, each posting what it holds; false when one
    // stays open (its post was refused), and nothing that needs them all closed may go on.
    bool CloseAllForms();
    void EnableIdleTimer(bool active);
    void CloseIdleWindows();

    QAction* action(const QString& name) const { return m_actions.value(name); }
    void setHandler(const QString& command, std::function<void()> handler) override;
    QWidget* commandWindow() override { return this; }
    InactivityMonitor& inactivity() const { return *m_inactivity; }
    ui::TIniOut& settings() const { return *m_iniMain; }
    TWindowState windowStateSetting() const;
    void setWindowStateSetting(TWindowState state);
    bool closingForIdle() const { return m_closingForIdle; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QString& hint = {});
    QAction* addToggle(QMenu* menu, const QString& name, const QString& caption, bool checked, const QString& hint = {});
    void buildMenus();
    void installOwnCommands();
    void buildToolBar();
    void buildStatusBar();
    void copyToggles();
    // Connects and prepares the data; nothing can disconnect while that runs.
    void connectData();
    void refreshTimeZones();
    void setDataPath();
    void showAbout();
    void exitCommand();
    void backupCommand();
    // Disconnects, backs the data up, connects again; false when an existing backup was not
    // to be replaced or the backup failed.
    bool backupData();
    void updateButtons();
    void loginNewUser();
    // Logs in after a connection; a refused login ends the program.
    bool loginOrQuit();
    // Runs the command when the user holds the right, else says why not.
    void withRight(int right, const std::function<void()>& command);

    TdmOps& m_ops;
    QHash<QString, QAction*> m_actions;
    QToolBar* m_toolBar = nullptr;
    QHash<QToolButton*, QAction*> m_buttonCommands;
    bool m_menusEnabled = false;
    QLabel* m_userPanel = nullptr;
    QLabel* m_versionPanel = nullptr;
    QLabel* m_pathPanel = nullptr;
    QTimer* m_idleTimer = nullptr;
    InactivityMonitor* m_inactivity = nullptr;
    ui::TIniOut* m_iniMain = nullptr;
    bool m_closingForIdle = false;
    bool m_quitting = false;
    bool m_connecting = false;
    std::unique_ptr<LoginPrompts> m_ownPrompts;
    LoginPrompts* m_prompts = nullptr;
};

} // namespace wg
