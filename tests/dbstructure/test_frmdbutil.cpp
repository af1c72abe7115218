/*
 * Drives the data manager window through its widgets, against a scratch program folder and a
 * scratch data folder, and answers its prompts through ScriptedDialogs. The fixture lays out the
 * program files and the shipped report templates, and points the folder settings and the data
 * alias at the scratch folders. It then builds the window with a callback that installs those
 * templates into a given connection. Each test clicks buttons or types a path, then checks the
 * window's log, the dialog texts, the tables through a separate connection and the DM.TXT marker.
 * Answers are queued before the click that asks for them, in the order the prompts come.
 */
#include "dbstructure/aliasregistry.h"
#include "dbstructure/dlgrestoredata.h"
#include "dbstructure/frmdbutil.h"
#include "dbstructure/revisionupdate.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/folders.h"
#include "platform/ui/iniout.h"
#include "reports/customreportstore.h"
#include "reports/shippedtemplates.h"
#include "support/backends.h"
#include "support/paradoxfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace wg;

namespace {

// The data manager's window on a local data folder of its own; nobody else connected.
class DataManagerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir scratchDir(scratch.path());
        program = scratchDir.filePath(QStringLiteral("program"));
        // The data path ends in a slash, and the path and alias checks below compare against that
        // form.
        data = scratchDir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(program);
        QDir().mkpath(data);
        // Both files come from the build output, and a failed copy stops the setup at once.
        for (const char* file : {"wingldgr.ads", "DataTemp.zip"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(WG_BINARY_DIR "/bin/") + QLatin1String(file),
                                    QDir(program).filePath(QLatin1String(file))));
        QDir().mkpath(ShippedTemplates::folder(program));
        const QDir templates(QStringLiteral(WG_SOURCE_DIR "/resources/reports/templates"));
        // Template copies are not asserted; the installing test counts the files that actually
        // landed in the program's template folder.
        for (const QString& name : templates.entryList({QStringLiteral("*.rtm")}, QDir::Files))
            QFile::copy(templates.filePath(name), QDir(ShippedTemplates::folder(program)).filePath(name));
        os::Folders::setProgramFolder(program);
        os::Folders::setSessionFolder(QDir(program).filePath(QStringLiteral("Session")));
        os::Folders::setConfigFolder(scratchDir.filePath(QStringLiteral("config")));
        // The first test expects the path field to show this folder, so the alias is set before
        // the window is built.
        SetAliasPath(kDataAlias, data, TableType::ADT);
        // The window installs templates only through this callback, which reads the .rtm files
        // from the program's template folder into the connection it is handed and reports through
        // the given progress.
        window = std::make_unique<TfrmDBUtil>([this](db::Connection& connection, const archive::Progress& progress) {
            return ShippedTemplates::install(connection, ShippedTemplates::folder(program), progress);
        });
        window->show();
    }
    void TearDown() override
    {
        // The window goes first so that it is torn down while the folder settings still point at
        // the scratch folders; Folders::reset then clears them.
        window.reset();
        os::Folders::reset();
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QLatin1String(name)); }
    QStringList log() const
    {
        // Splitting the Memo1 text at newlines makes first() and last() the opening and closing
        // banner lines.
        return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
    }
    void typePath(const QString& text) const
    {
        auto* edit = window->findChild<QLineEdit*>(QStringLiteral("edtDataPath"));
        edit->setFocus();
        // Selecting all first makes the typed text replace the current path instead of being
        // inserted into it, and Return commits it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void checkFiles()
    {
        // Queues the yes for the Check Files confirmation before the click, because the click runs
        // the whole check before it returns.
        dialogs.answerYesNo(true);
        QTest::mouseClick(button("btnCheckTables"), Qt::LeftButton);
    }
    int rows(const char* table) const
    {
        // Opens and drops its own connection on each call, so counting rows never leaves another
        // user connected for later commands.
        const auto connection = db::Connection::open(data);
        return connection->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))).toInt();
    }
    // DM.TXT in the data folder is the marker that a command must not leave behind, whether it
    // finishes or is refused.
    bool markerLeft() const { return QFile::exists(QDir(data).filePath(QStringLiteral("DM.TXT"))); }

    QTemporaryDir scratch;
    QString program;
    QString data;
    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmDBUtil> window;
};

TEST_F(DataManagerWindow, ATypedPathIsCheckedCreatedOnRequestAndRegistered)
{
    // The program folder is refused with a message, and the field falls back to the current data
    // folder.
    typePath(program);
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Data cannot be stored in the program folder. Choose another path.")));
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("edtDataPath"))->text(), data);

    const QString fresh = QDir(scratch.path()).filePath(QStringLiteral("new/data"));
    // The yes accepts the offer to create the missing folder, which is then stored with a trailing
    // slash and written to the alias.
    dialogs.answerYesNo(true);
    typePath(fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(window->dataFolder(), fresh + QLatin1Char('/'));
    QString registered;
    ASSERT_TRUE(GetAliasPath(kDataAlias, registered));
    EXPECT_EQ(registered, fresh + QLatin1Char('/'));
}

TEST_F(DataManagerWindow, CheckFilesBuildsTheDataBetweenItsBannersAndLeavesNoMarker)
{
    // On a fresh folder the check builds every table: lastRevision stays 0, and the stored
    // revision becomes CurrentDBRevision.
    checkFiles();
    const QStringList lines = log();
    EXPECT_EQ(lines.first(), QStringLiteral("***** BEGIN CHECKING TABLES *****"));
    EXPECT_EQ(lines.last(), QStringLiteral("***** END CHECKING TABLES *****"));
    EXPECT_EQ(window->lastRevision(), 0);
    const auto connection = db::Connection::open(data);
    EXPECT_EQ(ReadDBRevision(*connection, data), CurrentDBRevision);
    EXPECT_FALSE(markerLeft());
    // After the run the button is enabled again and no dialog is still in progress.
    EXPECT_TRUE(button("btnCheckTables")->isEnabled());
    EXPECT_FALSE(dialogs.busy());
}

TEST_F(DataManagerWindow, WithOneOtherUserEveryDataCommandIsRefusedInTheSingular)
{
    checkFiles();
    // Holding this connection open is what makes the one other user, so the refusal uses the
    // singular.
    const auto other = db::Connection::open(data);
    const QString refusal = QStringLiteral("There is 1 Wingledger user online. You must shut down Wingledger on all "
                                           "workstations before running this function.");
    // yeses is the number of confirmations each command asks for before it counts users, so that
    // the click reaches the refusal; Backup and Restore count users before asking anything.
    const struct {
        const char* button;
        int yeses;
    } commands[] = {{"btnCheckTables", 1}, {"btnIndexTables", 1}, {"btnUpdReports", 2},
                    {"btnBackup", 0},      {"btnRestore", 0},     {"btnImport", 1}};
    for (const auto& c : commands) {
        // Clearing between commands makes texts().last() the refusal of this command alone.
        dialogs.clear();
        for (int i = 0; i < c.yeses; ++i)
            dialogs.answerYesNo(true);
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        EXPECT_EQ(dialogs.texts().last(), refusal) << c.button;
        EXPECT_FALSE(markerLeft()) << c.button;
    }
    // Only the first Check Files wrote to the log, so its closing banner is still the last line.
    EXPECT_EQ(log().last(), QStringLiteral("***** END CHECKING TABLES *****")) << "no command ran";
}

TEST_F(DataManagerWindow, ABackupRestoredFromTheWindowBringsBackTheData)
{
    checkFiles();
    {
        // This block closes its connection before the backup, so no other user is online when the
        // button is clicked.
        const auto connection = db::Connection::open(data);
        db::Table pilots(connection.get(), QStringLiteral("PILOTS"));
        pilots.open();
        pilots.append();
        pilots.field(QStringLiteral("Pilot_No"))->setValue(QStringLiteral("P1"));
        pilots.post();
    }
    // The archive sits outside the data folder, and the settings keep only its file name under
    // System/BkUpFile.
    const QString archive = QDir(scratch.path()).filePath(QStringLiteral("WG20261213.WGM"));
    dialogs.answerPath(archive);
    QTest::mouseClick(button("btnBackup"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(archive)) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(window->settings().readText(QStringLiteral("System"), QStringLiteral("BkUpFile"), {}),
              QStringLiteral("WG20261213.WGM"));

    {
        const auto connection = db::Connection::open(data);
        connection->run(QStringLiteral("DELETE FROM \"PILOTS\""));
    }
    // The warning declined: nothing happens.
    QTimer::singleShot(0, [] { qobject_cast<TdlgRestoreData*>(QApplication::activeModalWidget())->reject(); });
    // The click does not return until the modal restore dialog closes, which is why the zero timer
    // that answers it is armed first.
    QTest::mouseClick(button("btnRestore"), Qt::LeftButton);
    EXPECT_EQ(rows("PILOTS"), 0);

    // The path answer picks the archive, and the two noes skip the follow-up check and pack,
    // leaving exactly the three prompts listed below.
    dialogs.clear();
    dialogs.answerPath(archive);
    dialogs.answerYesNo(false); // no check afterwards
    dialogs.answerYesNo(false); // no packing
    QTimer::singleShot(0, [] { qobject_cast<TdlgRestoreData*>(QApplication::activeModalWidget())->accept(); });
    QTest::mouseClick(button("btnRestore"), Qt::LeftButton);
    // The one pilot row is back, taken from the archive made before the delete.
    EXPECT_EQ(rows("PILOTS"), 1);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Restore From Backup"), QStringLiteral("Run Check Data Files on the restored files? (Recommended)"),
                                            QStringLiteral("Reindex and Pack restored files? (Recommended)")}));
    EXPECT_FALSE(markerLeft());
}

TEST_F(DataManagerWindow, ANewDataFolderStartsWithTheShippedTemplatesAsTheyAre)
{
    // A fresh folder receives every shipped template in the top folder, under its base name and
    // byte for byte as the .rtm file holds it.
    checkFiles();
    const auto connection = db::Connection::open(data);
    const CustomReportStore store(*connection);
    const QList<ReportItem> items = store.items(CustomReportStore::kTopFolder);
    const QDir shipped(QStringLiteral(WG_SOURCE_DIR "/resources/reports/templates"));
    const QFileInfoList files = shipped.entryInfoList({QStringLiteral("*.rtm")}, QDir::Files);
    // Equal counts together with a match for each file mean that no other report sits in the top
    // folder.
    ASSERT_EQ(items.size(), files.size());
    for (const QFileInfo& info : files) {
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const ReportItem& i) { return i.name == info.completeBaseName(); });
        ASSERT_NE(item, items.cend()) << info.fileName().toStdString();
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(store.loadItem(item->id), file.readAll()) << info.fileName().toStdString();
    }
}

TEST_F(DataManagerWindow, InstallingTheTemplatesAsksTwiceAndStoresTheShippedOnes)
{
    checkFiles();
    // Counts the templates copied into the program folder, which is the set the installer callback
    // reads.
    const int shipped = QDir(ShippedTemplates::folder(program)).entryList({QStringLiteral("*.rtm")}).size();
    {
        const auto connection = db::Connection::open(data);
        // A user report is added beside the shipped ones; the second run must remove it.
        CustomReportStore(*connection).saveItem(CustomReportStore::kTopFolder, QStringLiteral("Mine"), "m");
    }
    dialogs.clear();
    dialogs.answerYesNo(true);
    // The yes passes the first question and the no declines the warning, so the table keeps the
    // shipped rows plus one.
    dialogs.answerYesNo(false);
    QTest::mouseClick(button("btnUpdReports"), Qt::LeftButton);
    EXPECT_EQ(rows("RBITEM"), shipped + 1) << "declined at the warning";

    dialogs.answerYesNo(true);
    dialogs.answerYesNo(true);
    QTest::mouseClick(button("btnUpdReports"), Qt::LeftButton);
    // With both answers yes the store is rebuilt from the shipped files alone, and there are two
    // beeps over the two runs.
    EXPECT_EQ(rows("RBITEM"), shipped) << "the user's report replaced";
    EXPECT_EQ(dialogs.beeps(), 2);
}

TEST_F(DataManagerWindow, ImportedOldTablesAreLoggedAndStored)
{
    const QString old = QDir(scratch.path()).filePath(QStringLiteral("old"));
    QDir().mkpath(old);
    // A two-row Paradox table with two string columns stands in the old folder as the data to
    // import.
    test::WriteParadoxTable(QDir(old).filePath(QStringLiteral("Pilots.DB")),
                            {{"Pilot_No", paradox::FieldKind::String, 15}, {"Last_Name", paradox::FieldKind::String, 25}},
                            {{QStringLiteral("P1"), QStringLiteral("Smith")}, {QStringLiteral("P2"), QStringLiteral("Jones")}},
                            1);
    // Six answers are used in prompt order: proceed, the source folder, the from/to confirmation,
    // the data-loss warning, then no to the follow-up check and no to the pack.
    dialogs.answerYesNo(true);  // proceed
    dialogs.answerPath(old);
    dialogs.answerYesNo(true);  // from ... to ...
    dialogs.answerYesNo(true);  // existing data destroyed
    dialogs.answerYesNo(false); // no check
    dialogs.answerYesNo(false); // no packing
    QTest::mouseClick(button("btnImport"), Qt::LeftButton);

    EXPECT_EQ(rows("PILOTS"), 2);
    const QStringList lines = log();
    EXPECT_EQ(lines.first(), QStringLiteral("***** BEGIN IMPORTING TABLES *****"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Importing Pilots ...")));
    // The PRIMARY line shows that the table's key was rebuilt as an index tag during the import.
    EXPECT_TRUE(lines.contains(QStringLiteral("...creating index: PRIMARY")));
    EXPECT_EQ(lines.last(), QStringLiteral("***** END IMPORTING TABLES *****"));
    // The progress bar is visible only while the import runs.
    EXPECT_FALSE(window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->isVisible());
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Run Check Data Files on the imported files? (Recommended)")));
}

} // namespace
