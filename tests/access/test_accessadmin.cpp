/*
 * Tests of AccessAdmin, the administration side of access control: new users with default rights
 * and random passwords, users added for pilots, default rights kept in a settings file, password
 * hashing, and the administration password. Administering attaches an AccessAdmin to a second
 * connection on a schema-loaded location; ScriptedDialogs answers input, yes/no and path dialogs
 * and records each one shown, so tests inspect texts, captions and beeps. AdminStart needs no data
 * and checks why a connection fails. AdminPassword adds ScriptedPrompts and checks that the
 * administration key lives in the data, not in any workstation's settings file.
 */
#include "accessfixture.h"
#include "access/accessadmin.h"
#include "access/passwordhash.h"
#include "platform/db/datasettings.h"
#include "platform/os/folders.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/profile.h"

#include <QRegularExpression>
#include <functional>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace wg;
using namespace wg::db;
using wg::test::ScriptedPrompts;

namespace {

// The factory administration password; the tests expect it to open administration only together
// with a change to another password.
const QString kFactory = QStringLiteral("WINGLEDGER");

class Administering : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Settings are loaded before attaching, as on a program start, and the admin gets a fresh
        // connection to the same location.
        admin = std::make_unique<AccessAdmin>();
        admin->LoadSettings();
        ASSERT_TRUE(admin->Attach(connectAgain()));
    }
    void TearDown() override
    {
        // Released before the base tears down the location the admin is attached to.
        admin.reset();
        SchemaTest::TearDown();
    }

    // Walks the admin's own users table from first to eof, so the order is that of the table's
    // current index.
    QStringList userNames()
    {
        QStringList names;
        Table& users = admin->users();
        for (users.first(); !users.eof(); users.next())
            names << users.field(QStringLiteral("Username"))->asString();
        return names;
    }

    // name -> password, as the one message of new passwords lists them.
    QMap<QString, QString> shownPasswords() const
    {
        QMap<QString, QString> shown;
        // MultilineOption makes ^ and $ match at each line, so one message listing several users
        // yields one entry per line; for example a line "SMITH: AB12" maps SMITH to AB12, and
        // lines of any other shape are skipped.
        static const QRegularExpression line(QStringLiteral("^([A-Z0-9 ]+): ([A-Z0-9]+)$"),
                                             QRegularExpression::MultilineOption);
        for (const ScriptedDialogs::Shown& s : dialogs.shown())
            if (s.kind == ScriptedDialogs::Shown::Kind::Message)
                for (auto it = line.globalMatch(s.text); it.hasNext();) {
                    const auto m = it.next();
                    shown.insert(m.captured(1), m.captured(2));
                }
        return shown;
    }

    // Only Message entries count; input prompts and yes/no questions are left out.
    int messagesShown() const
    {
        return int(std::count_if(dialogs.shown().cbegin(), dialogs.shown().cend(),
                                 [](const auto& s) { return s.kind == ScriptedDialogs::Shown::Kind::Message; }));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<AccessAdmin> admin;
};

TEST_P(Administering, ANewUserGetsTheDefaultsAndARandomPasswordShownOnce)
{
    // The answer is padded and lower-case; the test expects it trimmed and upper-cased to SMITH.
    dialogs.answerInput(QStringLiteral(" smith "));
    admin->NewUser();
    ASSERT_EQ(userNames(), QStringList{QStringLiteral("SMITH")});
    EXPECT_EQ(dialogs.shown().value(0).text, QStringLiteral("Enter a unique Username"));
    EXPECT_EQ(dialogs.shown().value(0).caption, QStringLiteral("New User"));

    Table& users = admin->users();
    ASSERT_TRUE(users.locate(QStringLiteral("Username"), QStringLiteral("SMITH")));
    // Every right of the new user must match that right's defaultGranted, one check per right
    // column.
    for (int right = 0; right < Right::Count; ++right)
        EXPECT_EQ(users.field(rightField(right))->asBoolean(), rightInfo(right).defaultGranted) << rightField(right).toStdString();

    const QMap<QString, QString> shown = shownPasswords();
    // Exactly one message, the one listing the new password.
    ASSERT_EQ(messagesShown(), 1);
    ASSERT_TRUE(shown.contains(QStringLiteral("SMITH")));
    const QString stored = rawColumn(QStringLiteral("Password")).value(QStringLiteral("SMITH"));
    // The stored value is marked for a change at first login, yet still verifies against the
    // password shown.
    EXPECT_TRUE(MustChange(stored)) << "the user replaces it at the first login";
    EXPECT_TRUE(VerifyPassword(stored, shown.value(QStringLiteral("SMITH"))));
    EXPECT_FALSE(shown.value(QStringLiteral("SMITH")).startsWith(QLatin1String("SMITH"))) << "not made from the name";

    // One letter is a name like any other; a blank answer or Cancel adds nobody.
    dialogs.clear();
    // Three answers for the three NewUser calls below: a single letter, blanks, and a Cancel.
    dialogs.answerInput(QStringLiteral("j"));
    dialogs.answerInput(QStringLiteral("   "));
    dialogs.answerInput(std::nullopt);
    admin->NewUser();
    admin->NewUser();
    admin->NewUser();
    EXPECT_EQ(userNames(), (QStringList{QStringLiteral("J"), QStringLiteral("SMITH")}));
    // A second user gets a password of its own, ten characters long.
    EXPECT_NE(shownPasswords().value(QStringLiteral("J")), shown.value(QStringLiteral("SMITH")));
    EXPECT_EQ(shownPasswords().value(QStringLiteral("J")).size(), 10);
}

TEST_P(Administering, ADuplicateNameGoesThroughThePrompt)
{
    dialogs.answerInput(QStringLiteral("SMITH"));
    admin->NewUser();
    Table& users = admin->users();

    // The cases run in order against the same table, so SMITH2 posted by the first case stays in
    // the names expected by the later ones.
    const struct {
        const char* what;
        std::optional<QString> answer;
        QStringList names;
        Table::State state;
    } cases[] = {
        {"a new name posts the user under it", QStringLiteral(" smith2 "), {QStringLiteral("SMITH"), QStringLiteral("SMITH2")},
         Table::State::Browse},
        {"Cancel drops the user", std::nullopt, {QStringLiteral("SMITH"), QStringLiteral("SMITH2")}, Table::State::Browse},
        {"an empty answer leaves the user unposted", QStringLiteral(""), {QStringLiteral("SMITH"), QStringLiteral("SMITH2")},
         Table::State::Insert},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // Every case first enters a name already taken, so the duplicate prompt always appears and
        // takes c.answer.
        dialogs.answerInput(QStringLiteral("smith"));
        dialogs.answerInput(c.answer);
        admin->NewUser();
        EXPECT_EQ(users.state(), c.state);
        // Entry 0 is the first "Enter a unique Username" input; entry 1 is the duplicate prompt.
        const ScriptedDialogs::Shown prompt = dialogs.shown().value(1);
        EXPECT_EQ(prompt.text, QStringLiteral("Please enter a unique Username"));
        EXPECT_EQ(prompt.caption, QStringLiteral("Duplicate Username"));
        // One beep per case, since the recorded dialogs are cleared at the top of each pass.
        EXPECT_EQ(dialogs.beeps(), 1);
        // Discards the record the empty-answer case leaves in Insert, so the names read next are
        // the posted ones only.
        users.cancel();
        EXPECT_EQ(userNames(), c.names);
    }
}

TEST_P(Administering, AddPilotsSkipsPilotsWithAUserAndPromptsForASecondName)
{
    // P1 and P3 differ only in case, so both become BAKER and the second needs another name; P2 is
    // already tied to CHIEF and is skipped.
    addPilot(QStringLiteral("P1"), QStringLiteral("Baker"));
    addPilot(QStringLiteral("P2"), QStringLiteral("Adams"));
    addPilot(QStringLiteral("P3"), QStringLiteral("baker"));
    addUser(QStringLiteral("CHIEF"), HashPassword(QStringLiteral("X")), {}, QStringLiteral("P2"));
    // The table is refreshed so the admin sees the row addUser wrote behind it.
    admin->users().refresh();

    // Declining the question adds nobody.
    dialogs.answerYesNo(false);
    admin->AddPilotsToUsers();
    EXPECT_EQ(userNames(), QStringList{QStringLiteral("CHIEF")});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Add pilots to user list?")});

    dialogs.clear();
    dialogs.answerYesNo(true);
    // Answers the duplicate prompt for the second Baker, upper-cased to BAKER2.
    dialogs.answerInput(QStringLiteral("Baker2"));
    admin->AddPilotsToUsers();
    EXPECT_EQ(userNames(), (QStringList{QStringLiteral("BAKER"), QStringLiteral("BAKER2"), QStringLiteral("CHIEF")}))
        << "ordered by name again";
    // Adding pilots leaves the table back on its PRIMARY index, so userNames reads by name.
    EXPECT_EQ(admin->users().indexName(), QStringLiteral("PRIMARY"));
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Please enter a unique Username"));
    const QMap<QString, QString> pilots = rawColumn(QStringLiteral("Pilot_No"));
    EXPECT_EQ(pilots.value(QStringLiteral("BAKER")), QStringLiteral("P1"));
    EXPECT_EQ(pilots.value(QStringLiteral("BAKER2")), QStringLiteral("P3"));
    EXPECT_EQ(pilots.value(QStringLiteral("CHIEF")), QStringLiteral("P2"));

    // One message with the new users' passwords, each of which opens its account.
    EXPECT_EQ(messagesShown(), 1);
    const QMap<QString, QString> shown = shownPasswords();
    EXPECT_EQ(shown.keys(), (QStringList{QStringLiteral("BAKER"), QStringLiteral("BAKER2")}));
    const QMap<QString, QString> stored = rawColumn(QStringLiteral("Password"));
    // Each listed password must open the matching stored hash.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        EXPECT_TRUE(VerifyPassword(stored.value(it.key()), it.value())) << it.key().toStdString();

    // Run again: every pilot has a user now.
    dialogs.clear();
    dialogs.answerYesNo(true);
    admin->AddPilotsToUsers();
    // A second run adds nobody, and the test expects no dialog beyond the scripted yes.
    EXPECT_EQ(userNames().size(), 3);
    EXPECT_EQ(dialogs.unscripted(), 0);
}

TEST_P(Administering, DefaultsAreSavedFromAUserAndKeptInTheSettingsFile)
{
    dialogs.answerInput(QStringLiteral("SMITH"));
    admin->NewUser();
    Table& users = admin->users();

    // While browsing there is no record being edited, so the test expects nothing to change.
    admin->ApplyDefaultRights(); // browsing: nothing to apply to
    users.edit();
    // AIOpn is switched off and AIDel on, so the saved defaults differ from the starting ones in
    // both directions.
    users.field(QStringLiteral("AIOpn"))->setValue(false);
    users.field(QStringLiteral("AIDel"))->setValue(true);
    users.post();

    dialogs.answerYesNo(false);
    admin->SaveAsDefault();
    // After the declined question the defaults still grant AIOpn.
    EXPECT_TRUE(admin->DefaultRights().testBit(Right::AIOpn)) << "declined";
    dialogs.answerYesNo(true);
    admin->SaveAsDefault();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Make the displayed permissions the default settings?"));
    // Writes the defaults to the settings file read back below.
    admin->SaveDefaults();

    const QString ini = AccessAdmin::SettingsFile();
    // Each right is stored under Defaults as "0" or "1".
    EXPECT_EQ(os::profile::readString(ini, QStringLiteral("Defaults"), QStringLiteral("AIOpn"), {}), QStringLiteral("0"));
    EXPECT_EQ(os::profile::readString(ini, QStringLiteral("Defaults"), QStringLiteral("AIDel"), {}), QStringLiteral("1"));
    // A fresh AccessAdmin reading the same file must arrive at the same defaults.
    AccessAdmin reloaded;
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.DefaultRights(), admin->DefaultRights());

    // A user brought back to the defaults while being edited.
    dialogs.answerInput(QStringLiteral("JONES"));
    admin->NewUser();
    users.edit();
    users.field(QStringLiteral("AIDel"))->setValue(false);
    users.field(QStringLiteral("OPOpn"))->setValue(false);
    // Applying the defaults while editing overwrites every right, including the two just changed.
    admin->ApplyDefaultRights();
    for (int right = 0; right < Right::Count; ++right)
        EXPECT_EQ(users.field(rightField(right))->asBoolean(), admin->DefaultRights().testBit(right));
    // Leaves JONES as posted by NewUser.
    users.cancel();
}

TEST_P(Administering, NoPasswordOrReversibleFormReachesTheTable)
{
    dialogs.answerInput(QStringLiteral("SMITH"));
    dialogs.answerInput(QStringLiteral("JONES"));
    admin->NewUser();
    admin->NewUser();
    const QMap<QString, QString> initial = shownPasswords();
    Table& users = admin->users();
    for (const QString& name : {QStringLiteral("SMITH"), QStringLiteral("JONES")}) {
        ASSERT_TRUE(users.locate(QStringLiteral("Username"), name));
        users.edit();
        // Both users get the same password, so any difference between their stored values comes
        // from salting.
        admin->SetUserPassword(QStringLiteral("HUNTER2"));
        users.post();
    }

    QStringList forms;
    // For the common password and each initial random one, the plain text, Base64, lower and upper
    // hex, and the reversed text are searched in every column of every REGS row.
    for (const QString& password : QStringList{QStringLiteral("HUNTER2")} + initial.values()) {
        const QByteArray bytes = password.toUtf8();
        forms << password << QString::fromLatin1(bytes.toBase64()) << QString::fromLatin1(bytes.toHex())
              << QString::fromLatin1(bytes.toHex()).toUpper();
        QString reversed = password;
        std::reverse(reversed.begin(), reversed.end());
        forms << reversed;
    }
    QSqlQuery& q = db().run(QStringLiteral("SELECT * FROM \"REGS\""));
    while (q.next())
        for (int column = 0; column < q.record().count(); ++column)
            for (const QString& form : std::as_const(forms))
                EXPECT_FALSE(q.value(column).toString().contains(form))
                    << q.record().fieldName(column).toStdString() << " holds " << form.toStdString();
    q.finish();

    const QMap<QString, QString> stored = rawColumn(QStringLiteral("Password"));
    // Same password, different stored values.
    EXPECT_NE(stored.value(QStringLiteral("SMITH")), stored.value(QStringLiteral("JONES"))) << "salted";
    for (const QString& hash : stored) {
        // Each stored value must carry this prefix and verify against the common password.
        EXPECT_TRUE(hash.startsWith(QLatin1String("!$argon2id$"))) << hash.toStdString();
        EXPECT_TRUE(VerifyPassword(hash, QStringLiteral("HUNTER2")));
    }
}

TEST_P(Administering, PasswordsInClearFromAnOlderVersionBecomeHashes)
{
    // A clear password as an older version left it, next to a user that already has a hash.
    addUser(QStringLiteral("OLD"), QStringLiteral("TIGER"));
    const QString hashed = HashPassword(QStringLiteral("KEEP"));
    addUser(QStringLiteral("NEW"), hashed);
    admin->users().refresh();

    admin->HashClearPasswords();
    const QMap<QString, QString> stored = rawColumn(QStringLiteral("Password"));
    // The clear password becomes a hash that still opens with it and must be changed at the next
    // login.
    EXPECT_TRUE(MustChange(stored.value(QStringLiteral("OLD"))));
    EXPECT_TRUE(VerifyPassword(stored.value(QStringLiteral("OLD")), QStringLiteral("TIGER")));
    // An existing hash is left exactly as it was.
    EXPECT_EQ(stored.value(QStringLiteral("NEW")), hashed);
}

// Instantiates the parameterised Administering tests over the backend parameter.
WG_BOTH_BACKENDS(Administering);

// ---- the start: no data needed ------------------------------------------------------------------

class AdminStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // Program and configuration folders point into the scratch directory, so no real settings
        // or alias file is touched.
        os::Folders::setProgramFolder(scratch.filePath(QStringLiteral("program")));
        os::Folders::setConfigFolder(scratch.filePath(QStringLiteral("config")));
        QDir().mkpath(scratch.filePath(QStringLiteral("program")));
        admin.LoadSettings();
    }
    // Puts the folders back for later tests.
    void TearDown() override { os::Folders::reset(); }

    QTemporaryDir scratch;
    ScriptedDialogs dialogs;
    AccessAdmin admin;
};

TEST_F(AdminStart, ConnectingSaysWhyTheProgramCannotGoOn)
{
    // A folder that exists but has no tables.
    const QString empty = scratch.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString server = QStringLiteral("postgresql://127.0.0.1:1/none");
    const struct {
        const char* what;
        QString location; // empty: nothing registered
        QString message;
    } cases[] = {
        {"no folder registered, browsing cancelled", QString(), QString()},
        {"a local folder that is not there", scratch.filePath(QStringLiteral("gone")),
         QStringLiteral("[1000] Unable to connect to local server. See your system administrator.")},
        {"a server that does not answer", server,
         QStringLiteral("[1001] Unable to connect to server at [%1]. See your system administrator.").arg(server)},
        {"a folder without the tables", empty,
         QStringLiteral("[1007] Unable to open data files. See your system administrator.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The alias file is removed every pass, so a case starts with nothing registered unless it
        // registers a location.
        QFile::remove(AliasFile());
        if (!c.location.isEmpty())
            SetAliasPath(QStringLiteral("WINGLDGR"), c.location, TableType::ADT);
        dialogs.clear();
        // The folder browser is scripted to Cancel, so with nothing registered Connect fails
        // without any message.
        dialogs.answerPath(std::nullopt);
        EXPECT_FALSE(admin.Connect());
        EXPECT_FALSE(admin.isConnected());
        QStringList errors;
        for (const auto& s : dialogs.shown())
            if (s.kind == ScriptedDialogs::Shown::Kind::Message)
                errors << s.text;
        // Each failing case expects one message with its own number; the cancelled browse expects
        // none.
        EXPECT_EQ(errors, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// The administration password belongs to the data: what a workstation's settings say does not
// open it.
class AdminPassword : public Administering {
protected:
    // The raw bytes of the settings file, empty when it cannot be opened.
    QByteArray settingsFile() const
    {
        QFile file(AccessAdmin::SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The key as the data holds it, empty when it has none.
    QString storedKey() { return db::ReadDataSetting(db(), QStringLiteral("WGKey")).value_or(QString()); }
    // Another start of the administrator, as a program starting afresh.
    std::unique_ptr<AccessAdmin> startAgain()
    {
        auto next = std::make_unique<AccessAdmin>();
        next->LoadSettings();
        EXPECT_TRUE(next->Attach(connectAgain()));
        return next;
    }

    ScriptedPrompts prompts;
};

TEST_P(AdminPassword, TheFactoryPasswordOpensOnlyTogetherWithItsChange)
{
    // A wrong guess first, then the factory password; the change it leads to is cancelled.
    prompts.adminPasswords = {QStringLiteral("GUESS"), kFactory};
    prompts.newPasswords = {std::nullopt};
    EXPECT_FALSE(admin->CheckAdminPassword(prompts)) << "the change was cancelled";
    EXPECT_TRUE(storedKey().isEmpty());
    // The wrong guess costs one message and one beep.
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Incorrect password. Try again."));
    EXPECT_EQ(dialogs.beeps(), 1);

    dialogs.clear();
    prompts.adminPasswords = {kFactory};
    // Choosing the factory password again as the new one is refused.
    prompts.newPasswords = {NewPasswordEntry{kFactory, kFactory}, };
    EXPECT_FALSE(admin->CheckAdminPassword(prompts)) << "the factory password again is no change";

    dialogs.clear();
    prompts.adminPasswords = {kFactory};
    prompts.newPasswords = {NewPasswordEntry{kFactory, QStringLiteral("S3CRET")}};
    EXPECT_TRUE(admin->CheckAdminPassword(prompts));
    EXPECT_EQ(prompts.newPasswordCaptions.last(), QStringLiteral("Change Administrator Password"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Password successfully changed."));
    // The new key is stored in the data as a hash; the settings file holds neither the key nor the
    // password.
    EXPECT_TRUE(storedKey().startsWith(QStringLiteral("$argon2id$"))) << storedKey().toStdString();
    EXPECT_FALSE(settingsFile().contains("WGKey=$")) << "the key is not the workstation's";
    EXPECT_FALSE(settingsFile().contains("S3CRET"));

    // From now on the factory password is refused and the new one opens at once.
    const auto next = startAgain();
    // On a fresh start the factory password is refused and the new one accepted without asking for
    // another change.
    prompts.adminPasswords = {kFactory, QStringLiteral("S3CRET")};
    prompts.newPasswords.clear();
    prompts.newPasswordCaptions.clear();
    EXPECT_TRUE(next->CheckAdminPassword(prompts));
    EXPECT_TRUE(prompts.newPasswordCaptions.isEmpty());
}

TEST_P(AdminPassword, NoWorkstationSettingOpensItOnceTheDataHoldsAKey)
{
    prompts.newPasswords = {NewPasswordEntry{kFactory, QStringLiteral("S3CRET")}};
    // Sets a key in the data before any workstation change is tried.
    ASSERT_TRUE(admin->ChangeAdminPassword(prompts));
    const QString config = os::Folders::configFolder();
    const struct {
        const char* what;
        std::function<void()> change;
    } workstations[] = {
        {"the settings file deleted", [] { QFile::remove(AccessAdmin::SettingsFile()); }},
        {"the key in it edited", [] {
             os::profile::writeString(AccessAdmin::SettingsFile(), QStringLiteral("Defaults"), QStringLiteral("WGKey"),
                                      QStringLiteral("x"));
         }},
        {"the settings file damaged", [] {
             QFile f(AccessAdmin::SettingsFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("\xff\xfe[Defaults\nWGKey\n");
         }},
        {"another user's home", [this] {
             os::Folders::setConfigFolder(QDir(scratchFolder()).filePath(QStringLiteral("another-home")));
         }},
    };
    // The changes pile up from case to case; after each, a fresh start must refuse the factory
    // password and accept the key in the data.
    for (const auto& w : workstations) {
        SCOPED_TRACE(w.what);
        w.change();
        const auto next = startAgain();
        dialogs.clear();
        // The refusal is followed by a Cancel, ending the check.
        prompts.adminPasswords = {kFactory, std::nullopt};
        EXPECT_FALSE(next->CheckAdminPassword(prompts));
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Incorrect password. Try again."));
        prompts.adminPasswords = {QStringLiteral("S3CRET")};
        EXPECT_TRUE(next->CheckAdminPassword(prompts));
        // Undoes the folder switch of the last case.
        os::Folders::setConfigFolder(config);
    }
}

TEST_P(AdminPassword, AKeyAnEarlierVersionKeptInTheSettingsFileMovesToTheDataOnce)
{
    const QString earlier = HashPassword(QStringLiteral("OLDKEY"));
    // An earlier key left in the workstation's settings file.
    os::profile::writeString(AccessAdmin::SettingsFile(), QStringLiteral("Defaults"), QStringLiteral("WGKey"), earlier);
    const auto next = startAgain();
    // A fresh start moves the key into the data and takes it out of the file.
    EXPECT_EQ(storedKey(), earlier);
    EXPECT_FALSE(settingsFile().contains("$argon2id$")) << "moved, not copied";
    prompts.adminPasswords = {QStringLiteral("OLDKEY")};
    EXPECT_TRUE(next->CheckAdminPassword(prompts));

    // A second workstation's older key does not replace the data's.
    os::profile::writeString(AccessAdmin::SettingsFile(), QStringLiteral("Defaults"), QStringLiteral("WGKey"),
                             HashPassword(QStringLiteral("OTHER")));
    const auto third = startAgain();
    EXPECT_EQ(storedKey(), earlier);
    prompts.adminPasswords = {QStringLiteral("OTHER"), std::nullopt};
    EXPECT_FALSE(third->CheckAdminPassword(prompts));
}

TEST_P(AdminPassword, WrongAdministrationPasswordsEndTheStart)
{
    // Five wrong answers, then the factory password, which is never asked for.
    prompts.adminPasswords = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                              QStringLiteral("E"), kFactory};
    EXPECT_FALSE(admin->CheckAdminPassword(prompts));
    EXPECT_EQ(dialogs.texts(), QStringList(5, QStringLiteral("Incorrect password. Try again.")));
    EXPECT_EQ(dialogs.beeps(), 5);
    // The factory answer remains queued, as the check ends after the fifth failure.
    EXPECT_EQ(prompts.adminPasswords.size(), 1u) << "a sixth try is never offered";

    dialogs.clear();
    // Cancelling the first prompt ends the check without any message.
    prompts.adminPasswords = {std::nullopt};
    EXPECT_FALSE(admin->CheckAdminPassword(prompts));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_P(AdminPassword, AWrongOldAdministrationPasswordChangesNothing)
{
    // The entry's first member is the old password; a change from the factory password sets FIRST.
    prompts.newPasswords = {NewPasswordEntry{kFactory, QStringLiteral("FIRST")}};
    ASSERT_TRUE(admin->ChangeAdminPassword(prompts));
    const QString before = storedKey();

    dialogs.clear();
    // The factory password is no longer the old one, so the change is refused and the key stays.
    prompts.newPasswords = {NewPasswordEntry{kFactory, QStringLiteral("SECOND")}};
    EXPECT_FALSE(admin->ChangeAdminPassword(prompts));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Old password does not verify.")});
    EXPECT_EQ(storedKey(), before);
}

// Instantiates the parameterised AdminPassword tests over the backend parameter.
WG_BOTH_BACKENDS(AdminPassword);

} // namespace
