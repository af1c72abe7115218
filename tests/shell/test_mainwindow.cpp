/*
 * Drives the main window TfrmMain and the dialogs it opens, using a fixture that points the
 * program, session and config folders at a fresh temporary folder, sets an application version,
 * and builds a TdmOps before the window that takes it. ScriptedDialogs supplies the user's
 * answers: a test queues yes/no or path answers before the action that asks, then reads the texts
 * and beeps it recorded. Some tests connect a data folder of their own, install the subsystem
 * rules and commands, and trigger actions by name. Others step the inactivity counter tick by
 * tick, or call the data-path and options dialogs directly.
 */
#include "datacore/dmops.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/folders.h"
#include "shell/inactivity.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wg;

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folders are set before the window is built, so the window and its settings file find the
        // temporary folder.
        os::Folders::setProgramFolder(folder.path());
        os::Folders::setSessionFolder(QDir(folder.path()).filePath(QStringLiteral("Session")));
        os::Folders::setConfigFolder(QDir(folder.path()).filePath(QStringLiteral("config")));
        // The four parts come back in the version panel as 3.5L, Release 9 and Build 1, as the
        // first test checks.
        QApplication::setApplicationVersion(QStringLiteral("3.5.9.1"));
        ops = std::make_unique<TdmOps>();
        // The window is built from *ops, so ops is created first.
        window = std::make_unique<TfrmMain>(*ops);
        window->show();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the window goes before the TdmOps it was built from, then the
        // folder overrides are cleared so the next test starts without them.
        window.reset();
        ops.reset();
        os::Folders::reset();
    }

    // Reads the text of a status-bar label found by its object name.
    QString panel(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // Advances the window's inactivity counter directly, so no timer has to run.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            window->inactivity().tick();
    }

    // Removed with its contents when the fixture is destroyed, together with the session, config
    // and any data folder made below it.
    QTemporaryDir folder;
    // Records each message text and beep, and hands out answers queued with answerYesNo and
    // answerPath in the order they were queued.
    ScriptedDialogs dialogs;
    std::unique_ptr<TdmOps> ops;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindow, UnconnectedItSaysSoAndOnlyFileCommandsWork)
{
    EXPECT_EQ(panel("pnlUser"), QStringLiteral("User: (Unrestricted Access)"));
    EXPECT_EQ(panel("pnlVersion"), QStringLiteral("Version: 3.5L  Release 9  Build 1"));
    EXPECT_TRUE(panel("pnlDataPath").endsWith(QLatin1String(" (not connected)")));
    // Every data menu is disabled while not connected; the menu name is streamed so that a failure
    // names it.
    for (const char* menu : {"mnuLogs", "mnuLists", "mnuActivities", "mnuReports", "mnuConfiguration"})
        EXPECT_FALSE(window->findChild<QMenu*>(QString::fromLatin1(menu))->isEnabled()) << menu;
    EXPECT_TRUE(window->action(QStringLiteral("fmExit"))->isEnabled());
}

TEST_F(MainWindow, TogglesReachTheirFlags)
{
    // The toggle actions write straight into TdmOps fields when checked or unchecked, with no
    // further call.
    window->action(QStringLiteral("cmAllowStickyEdit"))->setChecked(false);
    window->action(QStringLiteral("cmAutoAdjustFlightLegDates"))->setChecked(true);
    EXPECT_FALSE(ops->MultiRecordEdit);
    EXPECT_TRUE(ops->AutoAdjustLegDates);
}

TEST_F(MainWindow, InactivityClosesOneLayerAtATimeThenExits)
{
    window->inactivity().setIdleMinutes(1); // 12 ticks of 5 seconds
    QWidget logWindow;
    logWindow.setWindowTitle(QStringLiteral("Flight Log"));
    logWindow.show();
    QDialog legDialog(&logWindow);
    legDialog.setWindowModality(Qt::ApplicationModal);
    legDialog.show();

    // Twelve ticks reach the one-minute limit but do not pass it, so nothing closes yet.
    ticks(12);
    EXPECT_TRUE(legDialog.isVisible());
    // A key press anywhere restarts the count.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&legDialog, &press);
    EXPECT_EQ(window->inactivity().idleTicks(), 0);
    ticks(12);
    EXPECT_TRUE(legDialog.isVisible());
    // The thirteenth tick after the reset passes the limit and closes only the top layer, the
    // application-modal dialog, with one beep.
    ticks(1);
    EXPECT_FALSE(legDialog.isVisible()) << "the innermost dialog goes first";
    EXPECT_TRUE(logWindow.isVisible());
    EXPECT_EQ(dialogs.beeps(), 1);

    // Closing a layer restarts the count, so each further layer again needs thirteen ticks; the
    // log window goes next.
    ticks(13);
    EXPECT_FALSE(logWindow.isVisible());
    EXPECT_TRUE(window->isVisible());

    // The third close hides the main window itself and marks it as closing for idle, with no
    // shutdown question; three closes give three beeps.
    ticks(13);
    EXPECT_FALSE(window->isVisible()) << "the last layer is the program";
    EXPECT_TRUE(window->closingForIdle());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "no confirmation when closing for inactivity";
    EXPECT_EQ(dialogs.beeps(), 3);
}

TEST_F(MainWindow, ClosingAsksFirst)
{
    // The queued No refuses the close, so the window stays and the question is recorded; a Yes
    // then lets the next close through.
    dialogs.answerYesNo(false);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Shutting down Wingledger")});
    dialogs.answerYesNo(true);
    window->close();
    EXPECT_FALSE(window->isVisible());
}

} // namespace

#include "datacore/rightchecks.h"
#include "datacore/usersession.h"
#include "dbstructure/aliasregistry.h"
#include "dbstructure/verifystructure.h"
#include "aircraft/frmaircraft.h"
#include "flights/frmflightlog.h"
#include "pilots/frmpilot.h"
#include "platform/db/connection.h"
#include "shell/dataconnection.h"
#include "shell/datafolderdialog.h"

#include "platform/ui/inputblock.h"
#include "programs/composition/subsystemcommands.h"
#include "programs/composition/subsystemrules.h"

#include <QBitArray>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

TEST_F(MainWindow, DataFileLocationRefusesTheProgramFolderAndRegistersANewFolder)
{
    ops->DataPath = QDir(folder.path()).filePath(QStringLiteral("Data/"));
    TfrmDBMaint dialog(*ops, true);
    // The program folder itself is refused with a message, and the path stays unchanged.
    dialog.changeDataPath(folder.path());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data cannot be stored in the program folder. Choose another path.")});
    EXPECT_FALSE(dialog.pathChanged());

    dialogs.clear();
    // Passing the current DataPath does nothing and shows no message.
    dialog.changeDataPath(ops->DataPath);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "the same folder changes nothing";
    EXPECT_FALSE(dialog.pathChanged());

    const QString other = QDir(folder.path()).filePath(QStringLiteral("Other"));
    // A new folder brings a yes/no question first; No leaves DataPath as it was.
    dialogs.answerYesNo(false);
    dialog.changeDataPath(other);
    EXPECT_FALSE(dialog.pathChanged()) << "declined: the folder stays";

    dialogs.answerYesNo(true);
    // After Yes, DataPath and the registered data alias both hold the new folder with a trailing
    // '/'.
    dialog.changeDataPath(other);
    EXPECT_TRUE(dialog.pathChanged());
    EXPECT_EQ(ops->DataPath, other + QLatin1Char('/'));
    QString registered;
    ASSERT_TRUE(GetAliasPath(kDataAlias, registered));
    EXPECT_EQ(registered, other + QLatin1Char('/'));
}

TEST_F(MainWindow, DataFileLocationChecksAServerAddressByConnecting)
{
    ops->DataPath = QDir(folder.path()).filePath(QStringLiteral("Data/"));
    TfrmDBMaint dialog(*ops, true);
    dialog.show();
    auto* path = dialog.findChild<QLineEdit*>(QStringLiteral("edtDataPath"));
    const QString unreachable = QStringLiteral("postgresql://127.0.0.1:1/nowhere");
    path->setFocus();
    path->selectAll();
    // The address is typed and confirmed with Return, as a user would, so it goes through the line
    // edit's own handler.
    QTest::keyClicks(path, unreachable);
    QTest::keyClick(path, Qt::Key_Return);
    // Exactly one message appears, the connection error, whose first line names the address; no
    // folder question follows and the edit reverts to DataPath.
    ASSERT_EQ(dialogs.texts().size(), 1) << "no offer to create a folder";
    EXPECT_EQ(dialogs.texts()[0].section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("[1001] Unable to connect to server at [%1]. See your system administrator.").arg(unreachable));
    EXPECT_FALSE(dialog.pathChanged());
    EXPECT_EQ(path->text(), ops->DataPath);
    // No folder named after the URI scheme may appear in the current directory.
    EXPECT_FALSE(QDir(QStringLiteral("postgresql:")).exists());

    // The second half runs only when a reachable server URI is given in WG_TEST_PG_URI; otherwise
    // the test ends here.
    const QString server = qEnvironmentVariable("WG_TEST_PG_URI");
    if (server.isEmpty())
        return;
    dialogs.clear();
    dialog.changeDataPath(server);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialog.pathChanged());
    EXPECT_EQ(ops->DataPath, server) << "a server address is kept as it is, without a folder delimiter";
    QString registered;
    ASSERT_TRUE(GetAliasPath(kDataAlias, registered));
    EXPECT_EQ(registered, server);
}

TEST_F(MainWindow, LongWorkTakesNoInputExceptThatOfItsOwnWindow)
{
    // While the InputBlock lives, input to windows that existed before it is dropped, yet the
    // Cancel button shown afterwards still takes clicks.
    auto block = std::make_unique<ui::InputBlock>();
    QPushButton cancel(QStringLiteral("Cancel")); // the progress window, shown after the work began
    cancel.show();
    bool cancelled = false;
    QObject::connect(&cancel, &QPushButton::clicked, [&] { cancelled = true; });
    auto* exit = window->findChild<QToolButton*>(QStringLiteral("ToolButton1"));
    ASSERT_TRUE(exit && exit->isEnabled());

    // The tool button, the Alt+X shortcut and close() are each tried, and none of them reaches the
    // shutdown question.
    QTest::mouseClick(exit, Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
    window->close();
    // Delivers queued events, so a close or click that was posted rather than handled at once
    // would show up here.
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "the window behind the work stays";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(&cancel, Qt::LeftButton);
    EXPECT_TRUE(cancelled) << "the work's own Cancel still works";

    // Destroying the block restores input; the queued No keeps the window open once the question
    // has been checked.
    block.reset();
    dialogs.answerYesNo(false);
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Shutting down Wingledger")}) << "input works again afterwards";
}

TEST_F(MainWindow, AnErrorThatEscapesAnEventHandlerIsToldAndTheLoopGoesOn)
{
    // A QObject whose handler throws on the User event type and passes every other event on.
    struct Throwing : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw std::runtime_error("The record is locked by another user");
            return QObject::event(e);
        }
    } target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // The exception does not leave processEvents; its text is shown once, with the error tone.
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The record is locked by another user")});
    EXPECT_EQ(dialogs.shown().value(0).tone, MessageTone::Error);
}

TEST_F(MainWindow, CommandsOfTheSubsystemsAreTheirsAndTheRestStayShutUntilBuilt)
{
    // Before InstallCommands the subsystem actions are disabled, while exit and the checkable
    // toggles work on their own.
    auto enabled = [this](const char* name) { return window->action(QString::fromLatin1(name))->isEnabled(); };
    EXPECT_FALSE(enabled("lmAirports")) << "nobody took the command over";
    EXPECT_TRUE(enabled("fmExit"));
    EXPECT_TRUE(enabled("cmAllowStickyEdit")) << "toggles need no handler";
    // Rules are built from ops first and handed to InstallCommands, which enables every action in
    // the list below.
    const SubsystemRules rules = InstallRules(*ops);
    InstallCommands(*ops, rules, *window);
    for (const char* name : {"lmAirports", "lmTypes", "lmCategories", "lmClasses", "lmActions", "lmDelay", "lmGAMA",
                             "lmCustomers", "lmPayTypes", "lmFlitLog", "lmRoutes", "amLaunch", "lmAircraft", "lmPilot",
                             "amClockIn", "amClockOut", "rmStandardReports", "rmCustomReports", "amFuelUpd",
                             "amWBClear", "cmLogForm", "hmProblem"})
        EXPECT_TRUE(enabled(name)) << name;
}

// A data folder of the test's own with every table, registered and connected.
void connectNewDataFolder(const QTemporaryDir& folder, TdmOps& ops)
{
    // Data lives in a Data subfolder of the test's temporary folder, with a trailing '/'.
    const QString data = QDir(folder.path()).filePath(QStringLiteral("Data")) + QLatin1Char('/');
    QDir().mkpath(data);
    // The alias is registered first, because the structure check below is given the alias name
    // rather than the path.
    SetAliasPath(QStringLiteral("WINGLDGR"), data, TableType::ADT);
    // ASSERT in a void helper only returns from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(
        VerifyDatabaseStructure(QStringLiteral("WINGLDGR"), QStringLiteral(WG_SOURCE_DIR "/resources/wingldgr.ads"), true));
    ops.setOpsConnection(db::Connection::open(data), true);
}

// The three log windows stand side by side, each on a module of its own: the main module's
// tables stay closed, a command brings its window to the front, and the program's exit
// closes them all.
TEST_F(MainWindow, TheLogWindowsOpenTogetherBesideTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(connectNewDataFolder(folder, *ops));
    const SubsystemRules rules = InstallRules(*ops);
    InstallCommands(*ops, rules, *window);
    // The data menus start disabled, as the first test shows, and are turned on here.
    window->EnableMenu(true);
    window->show();

    // Collects the class names of visible top-level log windows and sorts them, so the comparison
    // does not depend on the order of the windows.
    const auto logWindows = [] {
        QStringList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::Window && (qobject_cast<TfrmFlightLog*>(w) || qobject_cast<TfrmAircraft*>(w)
                                                                    || qobject_cast<TfrmPilot*>(w)))
                shown << QString::fromLatin1(w->metaObject()->className());
        shown.sort();
        return shown;
    };
    // lmAircraft is triggered twice, yet the expected list holds one aircraft window, so a
    // repeated command adds no second window.
    for (const char* command : {"lmFlitLog", "lmAircraft", "lmPilot", "lmAircraft"})
        window->action(QString::fromLatin1(command))->trigger();
    EXPECT_EQ(logWindows(), (QStringList{QStringLiteral("wg::TfrmAircraft"), QStringLiteral("wg::TfrmFlightLog"),
                                         QStringLiteral("wg::TfrmPilot")}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The main module's tables are not opened by these windows.
    EXPECT_FALSE(ops->table(QStringLiteral("tblAircraft")).isActive()) << "the windows' own modules hold the tables";
    EXPECT_FALSE(ops->table(QStringLiteral("tblPilots")).isActive());

    // Idle, the open windows close as one layer and the program stays; then all of it again.
    window->CloseIdleWindows();
    // Delivers pending deferred-delete events, so windows closed for idle are destroyed before
    // they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logWindows().isEmpty());
    EXPECT_TRUE(window->isVisible());
    for (const char* command : {"lmFlitLog", "lmAircraft", "lmPilot"})
        window->action(QString::fromLatin1(command))->trigger();
    ASSERT_EQ(logWindows().size(), 3);

    dialogs.answerYesNo(false); // no backup now
    dialogs.answerYesNo(true);  // shutting down
    window->action(QStringLiteral("fmExit"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logWindows().isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, DataFileLocationIsReadOnlyWithoutTheRight)
{
    TfrmDBMaint dialog(*ops, false);
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtDataPath"))->isReadOnly());
    EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("btnBrowseFolder"))->isEnabled());
}

TEST_F(MainWindow, WithoutTheDataManagersRightNoBackupIsMadeOrOffered)
{
    ASSERT_NO_FATAL_FAILURE(connectNewDataFolder(folder, *ops));
    // One bit per right, indices 0 to Right::Highest, all set except DMMDP.
    QBitArray rights(Right::Highest + 1, true);
    rights.clearBit(Right::DMMDP);
    ops->setSession(UserSession::loggedIn(QStringLiteral("JONES"), {}, rights));
    window->EnableMenu(true);

    const QString archive = QDir(folder.path()).filePath(QStringLiteral("Friday.WGM"));
    // A path is queued so that a file dialog, if one were shown, would get an answer; the test
    // then checks that none was asked.
    dialogs.answerPath(archive);
    window->action(QStringLiteral("amBackup"))->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoPermission}) << "no file dialog";
    EXPECT_FALSE(QFile::exists(archive));
    // The refusal leaves the connection open.
    EXPECT_TRUE(ops->isConnected());

    // Never backed up, yet the exit does not offer it.
    dialogs.clear();
    // Only one Yes is queued: the exit asks to shut down and says nothing about a backup.
    dialogs.answerYesNo(true);
    window->action(QStringLiteral("fmExit"))->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Shutting down Wingledger")});
    EXPECT_FALSE(window->isVisible());
}

} // namespace

#include "datacore/commonroutines.h"
#include "datacore/options.h"
#include "platform/ui/iniout.h"
#include "shell/optionsdialog.h"

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

namespace {

TEST_F(MainWindow, TogglesLiveInTheSettingsFileAndComeBackAsDefaultsWithoutIt)
{
    // The toggles are saved when the window closes; the queued Yes answers the shutdown question.
    window->action(QStringLiteral("cmVerifyDeletes"))->setChecked(false);
    window->action(QStringLiteral("cmAutoAdjustFlightLegAirports"))->setChecked(true);
    dialogs.answerYesNo(true);
    window->close();
    // The settings file sits in the config folder set in SetUp.
    const QString file = os::Folders::settingsFile(QStringLiteral("WingLdgr.ini"));
    ASSERT_TRUE(QFile::exists(file));

    // A new window reads the file back: the unchecked toggle stays off, the flag reaches ops, and
    // the global VerifyDeletes() follows it.
    window = std::make_unique<TfrmMain>(*ops);
    EXPECT_FALSE(window->action(QStringLiteral("cmVerifyDeletes"))->isChecked());
    EXPECT_TRUE(ops->AutoAdjustLegAirports);
    EXPECT_FALSE(VerifyDeletes());
    // PilotsVisible was written as false, since the default of true passed to readBoolean is not
    // what comes back.
    EXPECT_FALSE(window->settings().readBoolean(QStringLiteral("frmMain"), QStringLiteral("PilotsVisible"), true));

    // Without the file the toggles fall back to their defaults: cmVerifyDeletes and cmHints
    // checked, and leg airport adjustment off.
    QFile::remove(file);
    window = std::make_unique<TfrmMain>(*ops);
    EXPECT_TRUE(window->action(QStringLiteral("cmVerifyDeletes"))->isChecked());
    EXPECT_TRUE(window->action(QStringLiteral("cmHints"))->isChecked());
    EXPECT_FALSE(ops->AutoAdjustLegAirports);
    EXPECT_TRUE(VerifyDeletes());
}

TEST_F(MainWindow, OptionsDialogCopiesItsControlsAndAsksBeforeDroppingChanges)
{
    // Resets the global options so the dialog starts from defaults; the same call at the end
    // leaves them that way for later tests.
    InitOptions();
    TfrmOptions dialog(*ops);
    // edtMed_A feeds Medical[ATP][1] and edtMed_P feeds Medical[Private][3]; the cbxTL_DM entry at
    // index 1 stores "M".
    dialog.findChild<QSpinBox*>(QStringLiteral("edtMed_A"))->setValue(9);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtMed_P"))->setValue(36);
    dialog.findChild<QComboBox*>(QStringLiteral("cbxTL_DM"))->setCurrentIndex(1);
    dialog.findChild<QSlider*>(QStringLiteral("tbRoundingFactor"))->setValue(3);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("grdRounding"));
    // At factor 3 the first row ends at 0:08, and row 9 covers 0:57 - 0:62 with the value 1.0.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0:00 - 0:08"));
    EXPECT_EQ(table->item(9, 0)->text(), QStringLiteral("0:57 - 0:62"));
    EXPECT_EQ(table->item(9, 1)->text(), QStringLiteral("1.0"));
    // Raising the factor to 4 moves each bound up by one minute: row 0 ends at 0:09, row 1 starts
    // at 0:10 and row 9 becomes 0:58 - 0:63.
    dialog.findChild<QSlider*>(QStringLiteral("tbRoundingFactor"))->setValue(4);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0:00 - 0:09"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("0:10 - 0:15"));
    EXPECT_EQ(table->item(9, 0)->text(), QStringLiteral("0:58 - 0:63"));

    dialog.storeOptions(); // no connection: the copy changes, storing reports its error
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][1], 9);
    // Medical[ATP][2] was not touched and stays 0.
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][2], 0);
    EXPECT_EQ(Options().Medical[TOptionsRec::Private][3], 36);
    EXPECT_EQ(Options().TL_DM, QStringLiteral("M"));
    EXPECT_EQ(Options().RoundingFactor, 4);

    dialogs.clear();
    dialog.show();
    // A change made since the dialog was shown makes reject ask first; the queued No keeps the
    // dialog open.
    dialog.findChild<QSpinBox*>(QStringLiteral("edtMed_A"))->setValue(10);
    dialogs.answerYesNo(false);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cancel ALL changes to Program Options?")});
    // CloseForIdle closes the dialog despite the unsaved change.
    dialog.CloseForIdle();
    EXPECT_FALSE(dialog.isVisible()) << "inactivity closes it without asking";

    // Shown again, or changed and changed back: nothing to lose, no question.
    dialogs.clear();
    dialog.show();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // Set to 2 and back to 4, the values match those the dialog was shown with, so reject has
    // nothing to ask about.
    dialog.findChild<QSlider*>(QStringLiteral("tbRoundingFactor"))->setValue(2);
    dialog.findChild<QSlider*>(QStringLiteral("tbRoundingFactor"))->setValue(4);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    InitOptions();
}

} // namespace
