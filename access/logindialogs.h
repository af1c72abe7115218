#pragma once

#include "login.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;

namespace wg {

// Whatever the keyboard state, the entry holds capitals.
void SetUpperCaseEntry(QLineEdit* edit);

class TdlgLogin : public QDialog {
    Q_OBJECT
public:
    explicit TdlgLogin(QWidget* parent = nullptr);
    QString username() const;
    QString password() const;

private:
    QLineEdit* m_username;
    QLineEdit* m_password;
};

// Old password and the new one twice; OK closes only when the two new entries agree.
class TdlgNewPswd : public QDialog {
    Q_OBJECT
public:
    explicit TdlgNewPswd(const QString& caption, QWidget* parent = nullptr);
    QString oldPassword() const;
    QString newPassword() const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_old;
    QLineEdit* m_new1;
    QLineEdit* m_new2;
};

// The access administrator's password prompt.
class TdlgPswd : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPswd(QWidget* parent = nullptr);
    QString password() const;

private:
    QLineEdit* m_password;
};

// The rules' password prompts shown as these dialogs.
class QtLoginPrompts final : public LoginPrompts {
public:
    explicit QtLoginPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    std::optional<LoginEntry> askLogin() override;
    std::optional<NewPasswordEntry> askNewPassword(const QString& caption) override;
    std::optional<QString> askAdminPassword() override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace wg
