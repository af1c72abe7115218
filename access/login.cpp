#include "login.h"

#include "passwordhash.h"
#include "datacore/commonroutines.h"
#include "datacore/dmops.h"
#include "platform/dialogs/dialogs.h"

namespace wg {

namespace {
constexpr int kAttempts = 5;

// REGS is open only for the length of a login or a password change.
class UsersOpen {
public:
    explicit UsersOpen(db::Table& users) : m_users(users)
    {
        try {
            m_users.open();
            m_usable = !m_users.isEmpty();
        } catch (const std::exception&) {
            m_usable = false;
        }
    }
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

QString storedPassword(db::Table& users) { return users.field(QStringLiteral("Password"))->asString(); }

void revokeAllRights(TdmOps& ops)
{
    ops.UserRights = QBitArray(Right::Highest + 1, false);
    ops.UserName.clear();
    ops.UserPilotNo.clear();
}

enum class Change { Cancelled, WrongOld, Changed };

// The change-password dialog for the user whose record is current.
Change changeCurrentPassword(db::Table& users, const QString& caption, LoginPrompts& prompts)
{
    const std::optional<NewPasswordEntry> entry = prompts.askNewPassword(caption);
    if (!entry)
        return Change::Cancelled;
    if (!VerifyPassword(storedPassword(users), entry->oldPassword)) {
        ShowError(QStringLiteral("Old password does not verify."));
        return Change::WrongOld;
    }
    users.edit();
    users.field(QStringLiteral("Password"))->setValue(HashPassword(entry->newPassword));
    users.post();
    dialogs().message(MessageTone::Information, QStringLiteral("Password successfully changed."));
    return Change::Changed;
}

QString changeCaption(const QString& userName) { return QStringLiteral("Change Password - User: ") + userName; }
} // namespace

void GrantAllRights(TdmOps& ops)
{
    ops.UserRights = QBitArray(Right::Highest + 1, true);
    ops.UserName.clear();
    ops.UserPilotNo.clear();
}

bool HasRight(const TdmOps& ops, int right)
{
    return right >= 0 && right <= Right::Highest && right < ops.UserRights.size() && ops.UserRights.testBit(right);
}

bool CheckRight(const TdmOps& ops, int right)
{
    if (HasRight(ops, right))
        return true;
    ShowError(kNoPermission);
    return false;
}

bool CanModifyPilot(const TdmOps& ops)
{
    if (HasRight(ops, Right::PLModO))
        return true;
    const db::Table& pilots = ops.table(QStringLiteral("tblPilots"));
    db::Field* number = pilots.isActive() ? pilots.findField(QStringLiteral("Pilot_No")) : nullptr;
    // A user without a pilot record of his own has no "self" to modify.
    const bool own = number && !ops.UserPilotNo.isEmpty() && number->asString() == ops.UserPilotNo;
    if (own && HasRight(ops, Right::PLModS))
        return true;
    ShowError(kNoPermission);
    return false;
}

bool Login(TdmOps& ops, LoginPrompts& prompts)
{
    db::Table& users = usersOf(ops);
    const UsersOpen open(users);
    if (!open.usable()) {
        ShowWarning(kAccessNotActive);
        GrantAllRights(ops);
        return true;
    }
    // Nothing of the previous user survives an attempt, failed or not.
    revokeAllRights(ops);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<LoginEntry> entry = prompts.askLogin();
        if (!entry)
            return false;
        if (!users.findKey({entry->username})) {
            ShowError(QStringLiteral("Username not found. Try again."));
            continue;
        }
        if (!VerifyPassword(storedPassword(users), entry->password)) {
            ShowError(QStringLiteral("Incorrect password. Try again."));
            continue;
        }
        const QString name = users.field(QStringLiteral("Username"))->asString();
        if (MustChange(storedPassword(users))) {
            dialogs().message(MessageTone::Information,
                              QStringLiteral("Your password was set by the administrator. Choose your own password now."));
            const Change change = changeCurrentPassword(users, changeCaption(name), prompts);
            if (change == Change::Cancelled)
                return false;
            if (change == Change::WrongOld)
                continue;
        }
        ops.UserName = name;
        ops.UserPilotNo = users.field(QStringLiteral("Pilot_No"))->asString();
        for (int right = 0; right < Right::Count; ++right)
            ops.UserRights.setBit(right, users.field(rightField(right))->asBoolean());
        return true;
    }
    return false;
}

void ChangePassword(TdmOps& ops, LoginPrompts& prompts)
{
    db::Table& users = usersOf(ops);
    const UsersOpen open(users);
    if (!open.usable()) {
        ShowWarning(kAccessNotActive);
        return;
    }
    const QString caption = changeCaption(ops.UserName);
    // Without a record of the current user no old password can verify.
    if (ops.UserName.isEmpty() || !users.findKey({ops.UserName})) {
        if (prompts.askNewPassword(caption))
            ShowError(QStringLiteral("Old password does not verify."));
        return;
    }
    changeCurrentPassword(users, caption, prompts);
}

} // namespace wg
