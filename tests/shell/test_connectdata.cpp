/*
 * Tests ConnectData, which connects the module to its data, and the main window's start-up over a
 * local SQLite folder and a PostgreSQL server. ScriptedDialogs records every message text and the
 * progress log, and supplies the yes/no and path answers in the order the code asks for them. A
 * local first start offers to create the default Data folder, builds the database with its
 * standard lists and registers the data alias. A server database is only checked, and each failure
 * ends unconnected with one numbered message. The StartUp fixture adds a user to REGS and then
 * drives TfrmMain through login, rights, a failing command, the busy preparation and backup.
 */
#include "datacore/dmops.h"
#include "dbstructure/aliasregistry.h"
#include "dbstructure/revisionupdate.h"
#include "dbstructure/verifystructure.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/folders.h"
#include "shell/dataconnection.h"
#include "support/backends.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUrl>

using namespace wg;
using namespace wg::db;

namespace {

// A program folder with the shipped structure file and list archive, a private
// configuration folder, and the module.
class Connecting : public test::BackendTest {
protected:
    // When the backend is skipped or has already failed, set-up stops before touching folders.
    // usePrivateFolders returns the program folder, which holds the shipped structure file and
    // list archive.
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        program = usePrivateFolders(ShippedFiles::Yes);
        ops = std::make_unique<TdmOps>();
    }
    void TearDown() override
    {
        // The module is destroyed before the base fixture tears down the backend it connected to.
        ops.reset();
        BackendTest::TearDown();
    }

    // Reads DBVersion from the first Rev record of the fixture's own connection, not the module's.
    int storedRevision()
    {
        Table rev(&db(), QStringLiteral("Rev"));
        rev.open();
        return rev.field(QStringLiteral("DBVersion"))->asInteger();
    }

    QString program;
    ScriptedDialogs dialogs;
    std::unique_ptr<TdmOps> ops;
};

// The default data folder is a local folder; a server database is only checked.
class ConnectingLocal : public Connecting {};
// Each of these fixtures is instantiated with a single backend below, so its tests can take local
// or server behaviour for granted.
class ConnectingServer : public Connecting {};

TEST_P(ConnectingLocal, FirstStartOffersTheDefaultFolderAndBuildsTheDatabase)
{
    dialogs.answerYesNo(true);
    ConnectData(*ops);
    // The expected folder has a trailing slash, and both the question text and DataPath must match
    // it exactly.
    const QString folder = QDir(program).filePath(QStringLiteral("Data")) + QLatin1Char('/');
    ASSERT_EQ(dialogs.texts().value(0), QStringLiteral("Data folder [%1] does not exist. Create it?").arg(folder));
    ASSERT_TRUE(ops->isConnected()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ops->IsLocalData());
    EXPECT_EQ(ops->DataPath, folder);
    EXPECT_EQ(ops->DBRevision, CurrentDBRevision);
    // A freshly built local database has 32 tables.
    EXPECT_EQ(schema::tableNames(*ops->adcOps()).size(), 32);
    {
        Table system(ops->adcOps(), QStringLiteral("SYSTEM"));
        system.open();
        EXPECT_EQ(system.recordCount(), 5) << "the standard lists came from the archive";
        Table airports(ops->adcOps(), QStringLiteral("AIRPORTS"));
        airports.setIndexName(QStringLiteral("ByID"));
        airports.open();
        EXPECT_GT(airports.recordCount(), 3000);
        struct Place {
            const char* id;
            int zone;
            double lat;
            double lon;
        };
        // Each airport is checked for its stored zone, latitude and longitude to within 0.01, and
        // for the Locked flag, as loaded from the list archive.
        for (const Place& p : {Place{"KJFK", 5, 40.64, 73.78}, Place{"KORD", 6, 41.98, 87.90}, Place{"EGLL", 0, 51.47, 0.46},
                               Place{"YSSY", -10, -33.95, -151.18}}) {
            ASSERT_TRUE(airports.findKey({QString::fromLatin1(p.id)})) << p.id;
            EXPECT_EQ(airports.field(QStringLiteral("Zone"))->asInteger(), p.zone) << p.id;
            EXPECT_NEAR(airports.field(QStringLiteral("Lat"))->asFloat(), p.lat, 0.01) << p.id;
            EXPECT_NEAR(airports.field(QStringLiteral("Long"))->asFloat(), p.lon, 0.01) << p.id;
            EXPECT_TRUE(airports.field(QStringLiteral("Locked"))->asBoolean()) << p.id;
        }
        Table payTypes(ops->adcOps(), QStringLiteral("PAYTYPE"));
        payTypes.open();
        EXPECT_GT(payTypes.recordCount(), 0) << "payment types ship with the lists";
    }
    QString registered;
    // ConnectData also records the new folder under the data alias.
    ASSERT_TRUE(GetAliasPath(kDataAlias, registered));
    EXPECT_EQ(registered, folder);
    EXPECT_TRUE(dialogs.workingLog().contains(QStringLiteral("Checking standard lists...")));
    EXPECT_TRUE(dialogs.workingLog().contains(QStringLiteral("Checking database revision number...")))
        << "the progress window outlives the building of the lists";
    EXPECT_FALSE(dialogs.workingShown());

    // The second start verifies without changing anything.
    dialogs.clear();
    ConnectData(*ops);
    EXPECT_TRUE(ops->isConnected());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // On the second start the progress log shows no line containing "--", and no message is
    // raised.
    EXPECT_TRUE(dialogs.workingLog().filter(QStringLiteral("--")).isEmpty()) << dialogs.workingLog().join(QLatin1Char('\n')).toStdString();

    // Declining the folder leaves the program unconnected without a further message.
    ops->DisconnectData();
    // Removing ads.ini and the data folder puts the program back in its first-start state, so the
    // folder question is asked again.
    QFile::remove(QDir(os::Folders::configFolder()).filePath(QStringLiteral("ads.ini")));
    QDir(folder).removeRecursively();
    dialogs.clear();
    dialogs.answerYesNo(false);
    ConnectData(*ops);
    EXPECT_FALSE(ops->isConnected());
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_P(ConnectingServer, AServerDatabaseIsOnlyChecked)
{
    // The alias points at an empty server database. ConnectData must refuse it and create no
    // tables there.
    SetAliasPath(kDataAlias, location(), TableType::ADT);
    // A database that lacks a table: [1003], nothing created.
    dialogs.clear();
    ConnectData(*ops);
    EXPECT_FALSE(ops->isConnected());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("[1003] Database structure needs to be updated. See your system administrator.")});
    EXPECT_TRUE(schema::tableNames(db()).isEmpty());

    // In line with the structure but at another revision: [1005], unchanged.
    ASSERT_TRUE(VerifyDatabaseStructure(kDataAlias, QDir(program).filePath(QStringLiteral("wingldgr.ads")), true, &db()));
    {
        Table rev(&db(), QStringLiteral("Rev"));
        rev.open();
        rev.append();
        rev.field(QStringLiteral("DBVersion"))->setValue(18);
        rev.post();
    }
    dialogs.clear();
    ConnectData(*ops);
    EXPECT_FALSE(ops->isConnected());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("[1005] Database needs to be updated. See your system administrator.")});
    EXPECT_EQ(storedRevision(), 18);

    // At revision 19 it connects and opens every operations table at once.
    {
        Table rev(&db(), QStringLiteral("Rev"));
        rev.open();
        // The Rev record appended above is edited in place, so there is still exactly one revision
        // row.
        rev.edit();
        rev.field(QStringLiteral("DBVersion"))->setValue(19);
        rev.post();
    }
    dialogs.clear();
    ConnectData(*ops);
    ASSERT_TRUE(ops->isConnected()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(ops->IsLocalData());
    EXPECT_TRUE(ops->table(QStringLiteral("tblFltLog")).isActive());
    // Pilot groups open on a server connection.
    EXPECT_TRUE(ops->OpenPilotGroup(true)) << "groups only report on a server";
}

TEST_P(Connecting, UnreachableLocationsGiveTheirNumberedMessages)
{
    // On SQLite an unwritable path gives [1000]. On PostgreSQL a closed port gives [1001] naming
    // the URL, and only the first line is compared because the server's reason follows it.
    if (GetParam() == test::TestBackend::SQLite) {
        SetAliasPath(kDataAlias, QStringLiteral("/proc/no/such/folder/"), TableType::ADT);
        ConnectData(*ops);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("[1000] Unable to connect to local server. See your system administrator.")});
    } else {
        SetAliasPath(kDataAlias, QStringLiteral("postgresql://127.0.0.1:1/nowhere"), TableType::ADT);
        ConnectData(*ops);
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts()[0].section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("[1001] Unable to connect to server at [postgresql://127.0.0.1:1/nowhere]. "
                                 "See your system administrator."));
        // The server's reason follows, with the role that was tried.
        QUrl server(location());
        // A valid server with an unknown role makes the message carry the server's own text about
        // that role.
        server.setUserName(QStringLiteral("no_such_role_wg"));
        dialogs.clear();
        SetAliasPath(kDataAlias, server.toString(), TableType::ADT);
        ConnectData(*ops);
        const QString told = dialogs.texts().value(0);
        EXPECT_TRUE(told.contains(QLatin1String("as role \"no_such_role_wg\""))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("does not exist"))) << told.toStdString();
    }
    EXPECT_FALSE(ops->isConnected());
    // Every failure closes the progress window again.
    EXPECT_FALSE(dialogs.workingShown());
}

TEST_P(Connecting, ARevisionThatCannotBeStoredLeavesTheModuleUnconnected)
{
    ASSERT_TRUE(VerifyDatabaseStructure(kDataAlias, QDir(program).filePath(QStringLiteral("wingldgr.ads")), true, &db()));
    // REV is empty and refuses its first record, so reading the revision fails part-way.
    if (GetParam() == test::TestBackend::SQLite) {
        // SQLite aborts the insert with RAISE inside the trigger. PostgreSQL needs the trigger
        // function created before the trigger that calls it.
        db().run(QStringLiteral("CREATE TRIGGER REFUSE_REV BEFORE INSERT ON \"REV\" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        db().run(QStringLiteral("CREATE FUNCTION refuse_rev() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                                "LANGUAGE plpgsql"));
        db().run(QStringLiteral("CREATE TRIGGER refuse_rev BEFORE INSERT ON \"REV\" FOR EACH ROW EXECUTE FUNCTION refuse_rev()"));
    }
    SetAliasPath(kDataAlias, location(), TableType::ADT);
    // Reading the revision must fail with the [1004] message rather than an exception, and must
    // leave no busy state or progress window behind.
    EXPECT_NO_THROW(ConnectData(*ops));
    EXPECT_FALSE(ops->isConnected());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("[1004] Unable to read database revision number. See your system administrator.")});
    EXPECT_FALSE(dialogs.workingShown());
    EXPECT_FALSE(dialogs.busy());
}

WG_BOTH_BACKENDS(Connecting);
// The Local and Server suites each run on one backend only, matching what their tests assume.
INSTANTIATE_TEST_SUITE_P(Local, ConnectingLocal, ::testing::Values(test::TestBackend::SQLite), test::backendName);
INSTANTIATE_TEST_SUITE_P(Server, ConnectingServer, ::testing::Values(test::TestBackend::PostgreSQL), test::backendName);

} // namespace

#include "access/passwordhash.h"
#include "datacore/rightchecks.h"
#include "shell/mainwindow.h"
#include "dbstructure/backuparchive.h"
#include "tests/access/accessfixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

// The main window over the default data folder, with one user in REGS.
class StartUp : public ConnectingLocal {
protected:
    // Connects once so the default folder and database exist, then appends one REGS row with a
    // hashed password. Each right field with index 0 through 35 is set true unless it is listed in
    // withoutRights. The helper then disconnects and clears the dialogs, so the window under test
    // connects on its own and only its messages are recorded.
    void addUser(const QString& name, const QString& password, const QList<int>& withoutRights)
    {
        dialogs.answerYesNo(true); // create the default folder
        ConnectData(*ops);
        ASSERT_TRUE(ops->isConnected());
        Table users(ops->adcOps(), QStringLiteral("REGS"));
        users.open();
        users.append();
        users.field(QStringLiteral("Username"))->setValue(name);
        users.field(QStringLiteral("Password"))->setValue(HashPassword(password));
        for (int right = 0; right < 36; ++right)
            users.field(rightField(right))->setValue(!withoutRights.contains(right));
        users.post();
        users.close();
        ops->DisconnectData();
        dialogs.clear();
    }

    test::ScriptedPrompts prompts;
};

TEST_P(StartUp, FiveWrongPasswordsEndTheStartWithoutTheDataMenus)
{
    addUser(QStringLiteral("BAKER"), QStringLiteral("SECRET"), {});
    // Five wrong logins are queued, and each prompt takes one.
    for (int i = 0; i < 5; ++i)
        prompts.logins.push_back(LoginEntry{QStringLiteral("BAKER"), QStringLiteral("WRONG")});
    TfrmMain window(*ops, &prompts);
    window.show();
    window.FormShow();
    EXPECT_EQ(prompts.loginsAsked, 5);
    // After the fifth refusal the window closes without the shutdown question, and the data menus
    // stay disabled.
    EXPECT_FALSE(window.isVisible()) << "the program ends";
    EXPECT_FALSE(window.findChild<QMenu*>(QStringLiteral("mnuLogs"))->isEnabled());
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Shutting down Wingledger")));
}

TEST_P(StartUp, AMissingRightRefusesTheCommandWithItsMessage)
{
    // The user lacks only Right::OPOpn. The Configuration menu stays enabled, and its Options
    // command refuses with kNoPermission.
    addUser(QStringLiteral("BAKER"), QStringLiteral("SECRET"), {Right::OPOpn});
    prompts.logins.push_back(LoginEntry{QStringLiteral("BAKER"), QStringLiteral("SECRET")});
    TfrmMain window(*ops, &prompts);
    window.show();
    window.FormShow();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("pnlUser"))->text(), QStringLiteral("User: BAKER"));
    EXPECT_TRUE(window.findChild<QMenu*>(QStringLiteral("mnuConfiguration"))->isEnabled());
    dialogs.clear();
    window.action(QStringLiteral("cmOptions"))->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoPermission});
    // The yes answer is queued for the shutdown question that close asks.
    dialogs.answerYesNo(true);
    window.close();
}

TEST_P(StartUp, WithoutUsersEveryoneHasEveryRight)
{
    dialogs.answerYesNo(true);
    TfrmMain window(*ops, &prompts);
    window.show();
    window.FormShow();
    // With no REGS rows nobody is asked to log in, and the user shows as unrestricted.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("pnlUser"))->text(), QStringLiteral("User: (Unrestricted Access)"));
    EXPECT_TRUE(window.findChild<QMenu*>(QStringLiteral("mnuLogs"))->isEnabled());
    EXPECT_EQ(prompts.loginsAsked, 0);
    dialogs.answerYesNo(true);
    window.close();
}

TEST_P(StartUp, ACommandThatFailsIsToldAndTheProgramGoesOn)
{
    addUser(QStringLiteral("BAKER"), QStringLiteral("SECRET"), {});
    prompts.logins.push_back(LoginEntry{QStringLiteral("BAKER"), QStringLiteral("SECRET")});
    TfrmMain window(*ops, &prompts);
    window.show();
    window.FormShow();
    ASSERT_TRUE(window.isVisible());

    // Another workstation holds the user's record while he changes his password.
    const auto other = Connection::open(ops->DataPath);
    Table users(other.get(), QStringLiteral("REGS"));
    users.setIndexName(QStringLiteral("PRIMARY"));
    users.open();
    ASSERT_TRUE(users.findKey({QStringLiteral("BAKER")}));
    users.edit();
    prompts.newPasswords.push_back(NewPasswordEntry{QStringLiteral("SECRET"), QStringLiteral("NEWER")});
    dialogs.clear();
    EXPECT_NO_THROW(window.action(QStringLiteral("fmPswd"))->trigger());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().value(0).tone, MessageTone::Error);
    // The failure appears as exactly one Error message that does not include the text "5035", and
    // the window stays open.
    EXPECT_FALSE(dialogs.texts().value(0).contains(QLatin1String("5035"))) << dialogs.texts().value(0).toStdString();
    EXPECT_TRUE(window.isVisible());
    // The edit is cancelled before closing, which releases the record the second connection held.
    users.cancel();

    dialogs.answerYesNo(true);
    window.close();
}

TEST_P(StartUp, WhileTheDataIsPreparedNothingCanDisconnectIt)
{
    dialogs.answerYesNo(true); // create the default folder
    TfrmMain window(*ops, &prompts);
    window.show();
    QStringList enabledDuringWork;
    int statusLines = 0;
    // A user who reaches for the commands at each step of the preparation.
    dialogs.whileWorking([&](const QString&) {
        ++statusLines;
        for (const char* name : {"fmDBMaint", "fmLogin", "fmPswd", "fmExit"}) {
            QAction* command = window.action(QString::fromLatin1(name));
            if (command->isEnabled())
                enabledDuringWork << QString::fromLatin1(name);
            command->trigger();
        }
        window.close();
    });
    window.FormShow();
    // The callback is cleared so that later work, such as the final close, does not run it again.
    dialogs.whileWorking({});
    EXPECT_GT(statusLines, 2);
    EXPECT_TRUE(enabledDuringWork.isEmpty()) << enabledDuringWork.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(window.isVisible()) << "a close during the preparation is refused";
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Shutting down Wingledger")));
    EXPECT_TRUE(ops->isConnected());
    EXPECT_TRUE(window.action(QStringLiteral("fmExit"))->isEnabled());
    dialogs.answerYesNo(true);
    window.close();
}

TEST_P(StartUp, TheBackupCommandWritesTheArchiveAndTheExitRemindsOfIt)
{
    dialogs.answerYesNo(true);
    TfrmMain window(*ops, &prompts);
    window.show();
    window.FormShow();
    ASSERT_TRUE(ops->isConnected());
    const QString folder = QDir(scratchFolder()).filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const QString archive = QDir(folder).filePath(QStringLiteral("Friday.WGM"));

    dialogs.clear();
    // The path is given with .zip, but the archive is written as Friday.WGM.
    dialogs.answerPath(QDir(folder).filePath(QStringLiteral("Friday.zip")));
    window.action(QStringLiteral("amBackup"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(archive)) << "the extension is always .WGM";
    EXPECT_TRUE(ops->isConnected()) << "connected again";
    EXPECT_TRUE(window.action(QStringLiteral("amBackup"))->isEnabled());
    const QString check = QDir(scratchFolder()).filePath(QStringLiteral("check")) + QLatin1Char('/');
    QDir().mkpath(check);
    // The archive is restored into a separate folder at the current revision, and more than 20
    // tables must come back.
    EXPECT_GT(BackupArchive::Restore(archive, check, CurrentDBRevision)
                  .tables.size(),
              20);
    const QString settings = os::Folders::settingsFile(QStringLiteral("WingLdgr.ini"));
    QSettings ini(settings, QSettings::IniFormat);
    // A successful backup records today's date as MM/dd/yyyy and the archive's file name in
    // WingLdgr.ini.
    EXPECT_EQ(ini.value(QStringLiteral("System/LastBackup")).toString(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(ini.value(QStringLiteral("System/BkUpFile")).toString(), QStringLiteral("Friday.WGM"));

    // Over an existing backup, declined: nothing written; at exit an old backup is asked
    // about, and a declined overwrite keeps the program open.
    ini.setValue(QStringLiteral("System/LastBackup"), QStringLiteral("01/02/2020"));
    ini.sync();
    const QDateTime written = QFileInfo(archive).lastModified();
    dialogs.clear();
    // Answers are used in order: yes to run the backup, the existing archive as the path, then no
    // to overwriting it.
    dialogs.answerYesNo(true);  // run the backup now
    dialogs.answerPath(archive);
    dialogs.answerYesNo(false); // do not overwrite
    window.action(QStringLiteral("fmExit"))->trigger();
    EXPECT_TRUE(window.isVisible());
    // The declined overwrite leaves the archive's time stamp and the recorded LastBackup date
    // unchanged, and the program open.
    EXPECT_EQ(QFileInfo(archive).lastModified(), written);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("It has been more than 5 days since you last backed up your data. Would you like to run Backup now?"));
    QSettings again(settings, QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("System/LastBackup")).toString(), QStringLiteral("01/02/2020"));

    // Declining the backup and then confirming shutdown closes the window.
    dialogs.answerYesNo(false); // no backup now
    dialogs.answerYesNo(true);  // shutting down
    window.action(QStringLiteral("fmExit"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Local, StartUp, ::testing::Values(test::TestBackend::SQLite), test::backendName);

} // namespace
