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
        os::Folders::setProgramFolder(folder.path());
        os::Folders::setSessionFolder(QDir(folder.path()).filePath(QStringLiteral("Session")));
        os::Folders::setConfigFolder(QDir(folder.path()).filePath(QStringLiteral("config")));
        QApplication::setApplicationVersion(QStringLiteral("3.5.9.1"));
        ops = std::make_unique<TdmOps>();
        window = std::make_unique<TfrmMain>(*ops);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        ops.reset();
        os::Folders::reset();
    }

    QString panel(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            window->inactivity().tick();
    }

    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdmOps> ops;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindow, UnconnectedItSaysSoAndOnlyFileCommandsWork)
{
    EXPECT_EQ(panel("pnlUser"), QStringLiteral("User: (Unrestricted Access)"));
    EXPECT_EQ(panel("pnlVersion"), QStringLiteral("Version: 3.5L  Release 9  Build 1"));
    EXPECT_TRUE(panel("pnlDataPath").endsWith(QLatin1String(" (not connected)")));
    for (const char* menu : {"mnuLogs", "mnuLists", "mnuActivities", "mnuReports", "mnuConfiguration"})
        EXPECT_FALSE(window->findChild<QMenu*>(QString::fromLatin1(menu))->isEnabled()) << menu;
    EXPECT_TRUE(window->action(QStringLiteral("fmExit"))->isEnabled());
}

TEST_F(MainWindow, TogglesReachTheirFlags)
{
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

    ticks(12);
    EXPECT_TRUE(legDialog.isVisible());
    // A key press anywhere restarts the count.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&legDialog, &press);
    EXPECT_EQ(window->inactivity().idleTicks(), 0);
    ticks(12);
    EXPECT_TRUE(legDialog.isVisible());
    ticks(1);
    EXPECT_FALSE(legDialog.isVisible()) << "the innermost dialog goes first";
    EXPECT_TRUE(logWindow.isVisible());
    EXPECT_EQ(dialogs.beeps(), 1);

    ticks(13);
    EXPECT_FALSE(logWindow.isVisible());
    EXPECT_TRUE(window->isVisible());

    ticks(13);
    EXPECT_FALSE(window->isVisible()) << "the last layer is the program";
    EXPECT_TRUE(window->closingForIdle());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "no confirmation when closing for inactivity";
    EXPECT_EQ(dialogs.beeps(), 3);
}

TEST_F(MainWindow, ClosingAsksFirst)
{
    dialogs.answerYesNo(false);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Shutting down Wingledger")});
    dialogs.answerYesNo(true);
    window->close();
    EXPECT_FALSE(window->isVisible());
}

} // namespace

#include "dbstructure/aliasregistry.h"
#include "shell/dataconnection.h"
#include "shell/datafolderdialog.h"

#include "platform/ui/inputblock.h"
#include "programs/composition/subsystemcommands.h"
#include "programs/composition/subsystemrules.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

TEST_F(MainWindow, DataFileLocationRefusesTheProgramFolderAndRegistersANewFolder)
{
    ops->DataPath = QDir(folder.path()).filePath(QStringLiteral("Data/"));
    TfrmDBMaint dialog(*ops, true);
    dialog.changeDataPath(folder.path());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data cannot be stored in the program folder. Choose another path.")});
    EXPECT_FALSE(dialog.pathChanged());

    dialogs.clear();
    dialog.changeDataPath(ops->DataPath);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "the same folder changes nothing";
    EXPECT_FALSE(dialog.pathChanged());

    const QString other = QDir(folder.path()).filePath(QStringLiteral("Other"));
    dialogs.answerYesNo(false);
    dialog.changeDataPath(other);
    EXPECT_FALSE(dialog.pathChanged()) << "declined: the folder stays";

    dialogs.answerYesNo(true);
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
    QTest::keyClicks(path, unreachable);
    QTest::keyClick(path, Qt::Key_Return);
    ASSERT_EQ(dialogs.texts().size(), 1) << "no offer to create a folder";
    EXPECT_EQ(dialogs.texts()[0].section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("[1001] Unable to connect to server at [%1]. See your system administrator.").arg(unreachable));
    EXPECT_FALSE(dialog.pathChanged());
    EXPECT_EQ(path->text(), ops->DataPath);
    EXPECT_FALSE(QDir(QStringLiteral("postgresql:")).exists());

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
    auto block = std::make_unique<ui::InputBlock>();
    QPushButton cancel(QStringLiteral("Cancel")); // the progress window, shown after the work began
    cancel.show();
    bool cancelled = false;
    QObject::connect(&cancel, &QPushButton::clicked, [&] { cancelled = true; });
    auto* exit = window->findChild<QToolButton*>(QStringLiteral("ToolButton1"));
    ASSERT_TRUE(exit && exit->isEnabled());

    QTest::mouseClick(exit, Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
    window->close();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "the window behind the work stays";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(&cancel, Qt::LeftButton);
    EXPECT_TRUE(cancelled) << "the work's own Cancel still works";

    block.reset();
    dialogs.answerYesNo(false);
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Shutting down Wingledger")}) << "input works again afterwards";
}

TEST_F(MainWindow, AnErrorThatEscapesAnEventHandlerIsToldAndTheLoopGoesOn)
{
    struct Throwing : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw std::runtime_error("The record is locked by another user");
            return QObject::event(e);
        }
    } target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The record is locked by another user")});
    EXPECT_EQ(dialogs.shown().value(0).tone, MessageTone::Error);
}

TEST_F(MainWindow, CommandsOfTheSubsystemsAreTheirsAndTheRestStayShutUntilBuilt)
{
    auto enabled = [this](const char* name) { return window->action(QString::fromLatin1(name))->isEnabled(); };
    EXPECT_FALSE(enabled("lmAirports")) << "nobody took the command over";
    EXPECT_TRUE(enabled("fmExit"));
    EXPECT_TRUE(enabled("cmAllowStickyEdit")) << "toggles need no handler";
    const SubsystemRules rules = InstallRules(*ops);
    InstallCommands(*ops, rules, *window);
    for (const char* name : {"lmAirports", "lmTypes", "lmCategories", "lmClasses", "lmActions", "lmDelay", "lmGAMA",
                             "lmCustomers", "lmPayTypes", "lmFlitLog", "lmRoutes", "amLaunch", "lmAircraft", "lmPilot",
                             "amClockIn", "amClockOut", "rmStandardReports", "rmCustomReports", "amFuelUpd",
                             "amWBClear", "cmLogForm", "hmProblem"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(MainWindow, DataFileLocationIsReadOnlyWithoutTheRight)
{
    TfrmDBMaint dialog(*ops, false);
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("edtDataPath"))->isReadOnly());
    EXPECT_FALSE(dialog.findChild<QToolButton*>(QStringLiteral("btnBrowseFolder"))->isEnabled());
}

} // namespace

#include "datacore/commonroutines.h"
#include "datacore/options.h"
#include "platform/ui/iniout.h"
#include "shell/optionsdialog.h"

#include <QComboBox>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

namespace {

TEST_F(MainWindow, TogglesLiveInTheSettingsFileAndComeBackAsDefaultsWithoutIt)
{
    window->action(QStringLiteral("cmVerifyDeletes"))->setChecked(false);
    window->action(QStringLiteral("cmAutoAdjustFlightLegAirports"))->setChecked(true);
    dialogs.answerYesNo(true);
    window->close();
    const QString file = os::Folders::settingsFile(QStringLiteral("WingLdgr.ini"));
    ASSERT_TRUE(QFile::exists(file));

    window = std::make_unique<TfrmMain>(*ops);
    EXPECT_FALSE(window->action(QStringLiteral("cmVerifyDeletes"))->isChecked());
    EXPECT_TRUE(ops->AutoAdjustLegAirports);
    EXPECT_FALSE(VerifyDeletes());
    EXPECT_FALSE(window->settings().readBoolean(QStringLiteral("frmMain"), QStringLiteral("PilotsVisible"), true));

    QFile::remove(file);
    window = std::make_unique<TfrmMain>(*ops);
    EXPECT_TRUE(window->action(QStringLiteral("cmVerifyDeletes"))->isChecked());
    EXPECT_TRUE(window->action(QStringLiteral("cmHints"))->isChecked());
    EXPECT_FALSE(ops->AutoAdjustLegAirports);
    EXPECT_TRUE(VerifyDeletes());
}

TEST_F(MainWindow, OptionsDialogCopiesItsControlsAndAsksBeforeDroppingChanges)
{
    InitOptions();
    TfrmOptions dialog(*ops);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtMed_A"))->setValue(9);
    dialog.findChild<QSpinBox*>(QStringLiteral("edtMed_P"))->setValue(36);
    dialog.findChild<QComboBox*>(QStringLiteral("cbxTL_DM"))->setCurrentIndex(1);
    dialog.findChild<QSlider*>(QStringLiteral("tbRoundingFactor"))->setValue(3);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("grdRounding"));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0:00 - 0:08"));
    EXPECT_EQ(table->item(9, 0)->text(), QStringLiteral("0:57 - 0:62"));
    EXPECT_EQ(table->item(9, 1)->text(), QStringLiteral("1.0"));
    dialog.findChild<QSlider*>(QStringLiteral("tbRoundingFactor"))->setValue(4);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0:00 - 0:09"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("0:10 - 0:15"));
    EXPECT_EQ(table->item(9, 0)->text(), QStringLiteral("0:58 - 0:63"));

    dialog.storeOptions(); // no connection: the copy changes, storing reports its error
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][1], 9);
    EXPECT_EQ(Options().Medical[TOptionsRec::ATP][2], 0);
    EXPECT_EQ(Options().Medical[TOptionsRec::Private][3], 36);
    EXPECT_EQ(Options().TL_DM, QStringLiteral("M"));
    EXPECT_EQ(Options().RoundingFactor, 4);

    dialogs.clear();
    dialog.show();
    dialogs.answerYesNo(false);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Cancel ALL changes to Program Options?"));
    dialog.CloseForIdle();
    EXPECT_FALSE(dialog.isVisible()) << "inactivity closes it without asking";
    InitOptions();
}

} // namespace
