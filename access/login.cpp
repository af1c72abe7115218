/*
 * Logs a user in, and changes a logged-in user's password, against the TdmOps users table, which
 * is open only during each call. An unopenable or empty table means access control is off: Login
 * warns and gives an unrestricted session, and ChangePassword only warns. Otherwise a matching
 * username and password give a session with that user's name, pilot number and rights. A password
 * marked must-change forces a change first.
 */
#include "login.h"

#include "passwordhash.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/dialogs/dialogs.h"
#include "schema/tables.h"

#include <QCoreApplication>

namespace wg {

namespace {
// The help page on access control, offered with the warning that it is not active.
constexpr int kAccessControlHelpContext = 1007;
constexpr int kAttempts = 5;

// REGS is open only for the length of a login or a password change.
class UsersOpen {
public:
    // Both an open failure and an empty table count as unusable. The destructor still cancels and
    // closes either way.
    explicit UsersOpen(db::Table& users) : m_users(users)
    {
        try {
            m_users.open();
            m_usable = !m_users.isEmpty();
        } catch (const std::exception&) {
            m_usable = false;
        }
    }
    // Cancel drops an edit left behind by an exception, then the table closes. Errors are
    // swallowed because a destructor must not throw.
    ~UsersOpen()
    {
        try {
            m_users.cancel();
            m_users.close();
        } catch (...) {
        }
    }
    UsersOpen(const UsersOpen&) = delete;
    UsersOpen& operator=(const UsersOpen&) = delete;
    bool usable() const { return m_usable; }

private:
    db::Table& m_users;
    bool m_usable = false;
};

db::Table& usersOf(TdmOps& ops) { return ops.table(QStringLiteral("tblUsers")); }

QString storedPassword(db::Table& users) { return users.field(tbl::REGS::Password)->asString(); }

enum class Change { Cancelled, WrongOld, Changed };

// The change-password dialog for the user whose record is current.
Change changeCurrentPassword(db::Table& users, const QString& caption, LoginPrompts& prompts)
{
    // The new password is hashed without the must-change mark, so the next login asks for no
    // change.
    const std::optional<NewPasswordEntry> entry = prompts.askNewPassword(caption);
    if (!entry)
        return Change::Cancelled;
    if (!VerifyPassword(storedPassword(users), entry->oldPassword)) {
        ShowError(QCoreApplication::translate("Login", "Old password does not verify."));
        return Change::WrongOld;
    }
    // Exceptions from edit or post reach the caller, and UsersOpen cancels a half-done edit as it
    // goes out of scope.
    users.edit();
    users.field(tbl::REGS::Password)->setValue(HashPassword(entry->newPassword));
    users.post();
    dialogs().message(MessageTone::Information, QCoreApplication::translate("Login", "Password successfully changed."));
    return Change::Changed;
}

QString changeCaption(const QString& userName)
{
    return QCoreApplication::translate("Login", "Change Password - User: %1").arg(userName);
}
} // namespace

bool Login(TdmOps& ops, LoginPrompts& prompts)
{
    db::Table& users = usersOf(ops);
    const UsersOpen open(users);
    if (!open.usable()) {
        ShowWarning(QCoreApplication::translate("Login", kAccessNotActive), kAccessControlHelpContext);
        ops.setSession(UserSession::unrestricted());
        return true;
    }
    // Nothing of the previous user survives an attempt, failed or not.
    ops.setSession(UserSession::withoutRights());
    // A cancelled prompt ends the login with false at once. A wrong username or password uses one
    // of the five tries.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<LoginEntry> entry = prompts.askLogin();
        if (!entry)
            return false;
        if (!users.findKey({entry->username})) {
            ShowError(QCoreApplication::translate("Login", "Username not found. Try again."));
            continue;
        }
        if (!VerifyPassword(storedPassword(users), entry->password)) {
            ShowError(QCoreApplication::translate("Login", "Incorrect password. Try again."));
            continue;
        }
        const QString name = users.field(tbl::REGS::Username)->asString();
        // At the forced change, a wrong old password uses a try and asks for the login again,
        // while cancelling abandons the login.
        if (MustChange(storedPassword(users))) {
            dialogs().message(MessageTone::Information,
                              QCoreApplication::translate("Login", "Your password was set by the administrator. "
                                                                   "Choose your own password now."));
            const Change change = changeCurrentPassword(users, changeCaption(name), prompts);
            if (change == Change::Cancelled)
                return false;
            if (change == Change::WrongOld)
                continue;
        }
        // Bits from Count up to Highest stay false.
        QBitArray rights(Right::Highest + 1, false);
        for (int right = 0; right < Right::Count; ++right)
            rights.setBit(right, users.field(rightField(right))->asBoolean());
        ops.setSession(UserSession::loggedIn(name, users.field(tbl::REGS::Pilot_No)->asString(), rights));
        return true;
    }
    return false;
}

void ChangePassword(TdmOps& ops, LoginPrompts& prompts)
{
    db::Table& users = usersOf(ops);
    const UsersOpen open(users);
    if (!open.usable()) {
        ShowWarning(QCoreApplication::translate("Login", kAccessNotActive), kAccessControlHelpContext);
        return;
    }
    const QString userName = ops.session().userName();
    const QString caption = changeCaption(userName);
    // Without a record of the current user no old password can verify.
    if (userName.isEmpty() || !users.findKey({userName})) {
        if (prompts.askNewPassword(caption))
            ShowError(QCoreApplication::translate("Login", "Old password does not verify."));
        return;
    }
    changeCurrentPassword(users, caption, prompts);
}

} // namespace wg
