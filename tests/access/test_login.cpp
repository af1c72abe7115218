/*
 * Tests login, password change and rights checks. Each test runs a TdmOps on its own second
 * connection to the schema. ScriptedPrompts supplies queued login and new-password answers and
 * records what was asked; ScriptedDialogs records each message box with its text, tone and help
 * context. Tests queue answers, call Login, ChangePassword, CheckRight or CanModifyPilot, and then
 * compare the recorded dialogs, the session and the granted rights. WG_BOTH_BACKENDS instantiates
 * every test once per backend.
 */
#include "accessfixture.h"
#include "datacore/dmops.h"
#include "platform/dialogs/scripteddialogs.h"

using namespace wg;
using namespace wg::db;
using wg::test::ScriptedPrompts;

namespace {

class LoggingIn : public test::SchemaTest {
protected:
    // If the base SetUp was skipped or failed, ops is left unset. Otherwise ops gets a fresh
    // connection from connectAgain, so its session and open tables are separate from the fixture's
    // own connection.
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        ops = std::make_unique<TdmOps>();
        ops->setOpsConnection(connectAgain(), true);
    }
    void TearDown() override
    {
        // ops is released before the base TearDown, so its connection is gone before the schema
        // fixture tears down.
        ops.reset();
        SchemaTest::TearDown();
    }

    // Probes -1 through Highest + 1, one step past each end of the valid range. A right that
    // HasRight reported outside 0..Highest would therefore land in the set and make it differ from
    // allRights.
    std::set<int> grantedRights() const
    {
        std::set<int> granted;
        for (int right = -1; right <= Right::Highest + 1; ++right)
            if (HasRight(*ops, right))
                granted.insert(right);
        return granted;
    }
    // Used after Login and ChangePassword to check that neither leaves tblUsers open on the ops
    // connection.
    bool usersOpen() const { return ops->table(QStringLiteral("tblUsers")).isActive(); }

    ScriptedDialogs dialogs;
    // Login reads answers from logins and newPasswords, where std::nullopt stands for Cancel. It
    // counts prompts in loginsAsked and keeps each password dialog's caption in
    // newPasswordCaptions.
    ScriptedPrompts prompts;
    std::unique_ptr<TdmOps> ops;
};

// Every valid right, 0 through Highest inclusive: the set that grantedRights should match when
// access control is off.
std::set<int> allRights()
{
    std::set<int> all;
    for (int right = 0; right <= Right::Highest; ++right)
        all.insert(right);
    return all;
}

// Covers two cases: a schema whose users table has no rows, and a memory connection with no such
// table. In both, Login succeeds without a prompt and shows one warning with help context 1007. It
// also leaves an empty user name and grants every right.
TEST_P(LoggingIn, WithoutAUsableUsersTableEveryoneHasEveryRight)
{
    // The order matters: false runs first on the schema connection, because once the connection is
    // switched to the memory one it is not switched back.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no REGS table" : "empty REGS table");
        if (missing)
            ops->setOpsConnection(Connection::openMemory(), true);
        // A prior session with a name and every right bit clear, so the checks below show that
        // Login replaced it rather than kept it.
        ops->setSession(UserSession::loggedIn(QStringLiteral("EARLIER"), QString(), QBitArray(Right::Highest + 1)));
        dialogs.clear();

        EXPECT_TRUE(Login(*ops, prompts));
        EXPECT_EQ(prompts.loginsAsked, 0);
        EXPECT_EQ(dialogs.texts(), QStringList{kAccessNotActive});
        EXPECT_EQ(dialogs.shown().value(0).tone, MessageTone::Warning);
        EXPECT_EQ(dialogs.shown().value(0).helpContext, 1007) << "the box offers the page on access control";
        EXPECT_TRUE(ops->session().userName().isEmpty()) << "the status bar then reads (Unrestricted Access)";
        EXPECT_EQ(grantedRights(), allRights()) << "0 to 39, never above";
        EXPECT_TRUE(CheckRight(*ops, Right::FLOpn));

        // ChangePassword gives the same notice, opens no password dialog and leaves tblUsers
        // closed.
        dialogs.clear();
        ChangePassword(*ops, prompts);
        EXPECT_EQ(dialogs.texts(), QStringList{kAccessNotActive});
        EXPECT_TRUE(prompts.newPasswordCaptions.isEmpty());
        EXPECT_FALSE(usersOpen());
    }
}

// Five wrong entries refuse the login. The sixth, correct entry is never read, which proves the
// limit is five. Both the user name and the password are compared with exact case.
TEST_P(LoggingIn, FiveFailedAttemptsRefuseTheLogin)
{
    addUser(QStringLiteral("SMITH"), HashPassword(QStringLiteral("SECRET")), {Right::AIOpn});
    prompts.logins = {LoginEntry{QStringLiteral("NOBODY"), QStringLiteral("SECRET")},
                      LoginEntry{QStringLiteral("SMITH"), QStringLiteral("WRONG")},
                      LoginEntry{QStringLiteral("SMITH"), QStringLiteral("secret")}, // compared exactly
                      LoginEntry{QStringLiteral("smith"), QStringLiteral("SECRET")},
                      LoginEntry{QStringLiteral("SMITH"), QStringLiteral("")},
                      LoginEntry{QStringLiteral("SMITH"), QStringLiteral("SECRET")}};

    EXPECT_FALSE(Login(*ops, prompts));
    EXPECT_EQ(prompts.loginsAsked, 5);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Username not found. Try again."),
                                            QStringLiteral("Incorrect password. Try again."),
                                            QStringLiteral("Incorrect password. Try again."),
                                            QStringLiteral("Username not found. Try again."),
                                            QStringLiteral("Incorrect password. Try again.")}));
    EXPECT_TRUE(grantedRights().empty()) << "a refused login leaves nothing granted";
    EXPECT_TRUE(ops->session().userName().isEmpty());
    EXPECT_FALSE(usersOpen());
}

// A cancelled first prompt ends Login with false after one prompt, with no message and without
// reading the valid second entry.
TEST_P(LoggingIn, CancelEndsTheLoginAtOnce)
{
    addUser(QStringLiteral("SMITH"), HashPassword(QStringLiteral("SECRET")));
    prompts.logins = {std::nullopt, LoginEntry{QStringLiteral("SMITH"), QStringLiteral("SECRET")}};
    EXPECT_FALSE(Login(*ops, prompts));
    EXPECT_EQ(prompts.loginsAsked, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// ADAMS has pilot number P1 and three rights, BAKER one right and no pilot number. Logging in one
// after the other shows that the session is rebuilt from the users table each time.
TEST_P(LoggingIn, ALoginGrantsExactlyThatUsersRights)
{
    addUser(QStringLiteral("ADAMS"), HashPassword(QStringLiteral("ONE")), {Right::AIOpn, Right::PLModS, Right::OPOpn},
            QStringLiteral("P1"));
    addUser(QStringLiteral("BAKER"), HashPassword(QStringLiteral("TWO")), {Right::FLIns});

    prompts.logins = {LoginEntry{QStringLiteral("ADAMS"), QStringLiteral("ONE")}};
    ASSERT_TRUE(Login(*ops, prompts));
    EXPECT_EQ(ops->session().userName(), QStringLiteral("ADAMS"));
    EXPECT_EQ(ops->session().pilotNo(), QStringLiteral("P1"));
    EXPECT_EQ(grantedRights(), (std::set<int>{Right::AIOpn, Right::PLModS, Right::OPOpn}));
    EXPECT_FALSE(usersOpen());

    // The next user keeps nothing of the previous one.
    prompts.logins = {LoginEntry{QStringLiteral("BAKER"), QStringLiteral("TWO")}};
    ASSERT_TRUE(Login(*ops, prompts));
    EXPECT_EQ(ops->session().userName(), QStringLiteral("BAKER"));
    EXPECT_TRUE(ops->session().pilotNo().isEmpty());
    EXPECT_EQ(grantedRights(), std::set<int>{Right::FLIns});

    dialogs.clear();
    // Without the right, CheckRight shows kNoPermission as an error and returns false. With the
    // right, it returns true silently.
    EXPECT_FALSE(CheckRight(*ops, Right::FLOpn)) << "no right 18: the flight log stays shut";
    EXPECT_EQ(dialogs.texts(), QStringList{kNoPermission});
    EXPECT_EQ(dialogs.shown().value(0).tone, MessageTone::Error);
    dialogs.clear();
    EXPECT_TRUE(CheckRight(*ops, Right::FLIns));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// CanModifyPilot compares the current tblPilots record with the session's pilot number. PLModO
// allows any record. PLModS allows only the user's own record. An empty pilot number never
// matches, and each refusal shows kNoPermission once.
TEST_P(LoggingIn, PilotChangesDependOnWhosePilotRecordIsCurrent)
{
    ASSERT_TRUE(ops->OpenPilotGroup(true));
    addPilot(QStringLiteral("P1"), QStringLiteral("Adams"));
    addPilot(QStringLiteral("P2"), QStringLiteral("Baker"));
    Table& pilots = ops->table(QStringLiteral("tblPilots"));
    pilots.refresh();

    const struct {
        const char* what;
        std::set<int> rights;
        const char* userPilot;
        const char* current;
        bool allowed;
    } cases[] = {
        {"self only, own record", {Right::PLModS}, "P1", "P1", true},
        {"self only, another's record", {Right::PLModS}, "P1", "P2", false},
        {"others, another's record", {Right::PLModO}, "P1", "P2", true},
        {"others, own record", {Right::PLModO}, "P1", "P1", true},
        {"neither, own record", {}, "P1", "P1", false},
        {"self only, no pilot record of his own", {Right::PLModS}, "", "P1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QBitArray(Highest + 1) starts with every bit clear, so only the case's rights are set.
        QBitArray rights(Right::Highest + 1);
        for (int right : c.rights)
            rights.setBit(right);
        ops->setSession(UserSession::loggedIn(QStringLiteral("USER"), QString::fromLatin1(c.userPilot), rights));
        // Makes the case's pilot the current record, which is what CanModifyPilot judges.
        ASSERT_TRUE(pilots.locate(QStringLiteral("Pilot_No"), QString::fromLatin1(c.current)));
        dialogs.clear();
        EXPECT_EQ(CanModifyPilot(*ops), c.allowed);
        EXPECT_EQ(dialogs.texts(), c.allowed ? QStringList() : QStringList{kNoPermission});
    }
}

// A wrong old password leaves the stored value untouched. The right one stores an argon2id hash
// that verifies the new password, rejects the old one and does not contain the new text.
TEST_P(LoggingIn, AWrongOldPasswordLeavesTheStoredHashAlone)
{
    addUser(QStringLiteral("SMITH"), HashPassword(QStringLiteral("SECRET")));
    prompts.logins = {LoginEntry{QStringLiteral("SMITH"), QStringLiteral("SECRET")}};
    ASSERT_TRUE(Login(*ops, prompts));
    // rawColumn is keyed by user name and gives the stored Password column as it is, so hashes can
    // be compared before and after.
    const QString before = rawColumn(QStringLiteral("Password")).value(QStringLiteral("SMITH"));

    dialogs.clear();
    prompts.newPasswords = {NewPasswordEntry{QStringLiteral("GUESS"), QStringLiteral("NEWONE")}};
    ChangePassword(*ops, prompts);
    // The password dialog's caption names the logged-in user.
    EXPECT_EQ(prompts.newPasswordCaptions, QStringList{QStringLiteral("Change Password - User: SMITH")});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Old password does not verify.")});
    EXPECT_EQ(rawColumn(QStringLiteral("Password")).value(QStringLiteral("SMITH")), before);

    dialogs.clear();
    prompts.newPasswords = {NewPasswordEntry{QStringLiteral("SECRET"), QStringLiteral("NEWONE")}};
    ChangePassword(*ops, prompts);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Password successfully changed.")});
    const QString after = rawColumn(QStringLiteral("Password")).value(QStringLiteral("SMITH"));
    EXPECT_TRUE(after.startsWith(QLatin1String("$argon2id$"))) << after.toStdString();
    EXPECT_FALSE(after.contains(QLatin1String("NEWONE")));
    EXPECT_TRUE(VerifyPassword(after, QStringLiteral("NEWONE")));
    EXPECT_FALSE(VerifyPassword(after, QStringLiteral("SECRET")));
    EXPECT_FALSE(usersOpen());
}

TEST_P(LoggingIn, APasswordTheAdministratorChoseIsReplacedAtTheFirstLogin)
{
    // The stored hash is marked by MarkMustChange, so a correct password alone does not finish the
    // login.
    addUser(QStringLiteral("JONES"), MarkMustChange(HashPassword(QStringLiteral("GIVEN"))), {Right::AIOpn});
    const auto raw = [this] { return rawColumn(QStringLiteral("Password")).value(QStringLiteral("JONES")); };
    const QString given = raw();

    // No login without the change.
    prompts.logins = {LoginEntry{QStringLiteral("JONES"), QStringLiteral("GIVEN")}};
    // Cancelling the forced change refuses the login, leaves the marked hash as it was and sets no
    // session user.
    prompts.newPasswords = {std::nullopt};
    EXPECT_FALSE(Login(*ops, prompts));
    EXPECT_EQ(raw(), given);
    EXPECT_TRUE(ops->session().userName().isEmpty());

    prompts.logins = {LoginEntry{QStringLiteral("JONES"), QStringLiteral("GIVEN")}};
    // The old password is given again as the first part of the change. The new hash no longer
    // carries the mark and verifies MINE.
    prompts.newPasswords = {NewPasswordEntry{QStringLiteral("GIVEN"), QStringLiteral("MINE")}};
    EXPECT_TRUE(Login(*ops, prompts));
    EXPECT_EQ(ops->session().userName(), QStringLiteral("JONES"));
    EXPECT_FALSE(MustChange(raw()));
    EXPECT_TRUE(VerifyPassword(raw(), QStringLiteral("MINE")));

    prompts.logins = {LoginEntry{QStringLiteral("JONES"), QStringLiteral("MINE")}};
    prompts.newPasswords.clear();
    // Cleared so the next check sees only captions from this login: without the mark, no change is
    // asked for.
    prompts.newPasswordCaptions.clear();
    EXPECT_TRUE(Login(*ops, prompts));
    EXPECT_TRUE(prompts.newPasswordCaptions.isEmpty()) << "asked only once";
}

WG_BOTH_BACKENDS(LoggingIn);

} // namespace
