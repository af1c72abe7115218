#pragma once

#include "datacore/rightchecks.h"

#include <QString>
#include <optional>

namespace wg {

class TdmOps;

struct LoginEntry {
    QString username;
    QString password;
};

struct NewPasswordEntry {
    QString oldPassword;
    QString newPassword; // the dialog has already made sure both new entries agree
};

// The password dialogs, as the rules see them: the windows show the real ones, tests
// answer from a script. Each returns nullopt on Cancel.
class LoginPrompts {
public:
    virtual ~LoginPrompts() = default;
    virtual std::optional<LoginEntry> askLogin() = 0;
    virtual std::optional<NewPasswordEntry> askNewPassword(const QString& caption) = 0;
    virtual std::optional<QString> askAdminPassword() = 0;
};

// Untranslated; shown through QCoreApplication::translate("Login", ...).
inline constexpr char kAccessNotActive[] =
    QT_TRANSLATE_NOOP("Login", "Access control not active. All users have full access.");

// Logs a user in from REGS: true when someone logged in or access control is not active
// (then every right is granted). False after Cancel or five failed attempts; the rights
// are then withdrawn.
bool Login(TdmOps& ops, LoginPrompts& prompts);
// "Change User Password...": the current user's own password.
void ChangePassword(TdmOps& ops, LoginPrompts& prompts);

} // namespace wg
