/*
 * Builds the three password dialogs from one helper that adds a captioned, length-limited,
 * upper-casing entry, and serves them through the LoginPrompts interface. Each QtLoginPrompts call
 * creates its dialog on the stack and runs it modally with exec. It reads the entries only when
 * the dialog was accepted, so Cancel or closing the window gives nullopt. The new-password dialog
 * keeps its own check: its accept refuses to close until both new entries match, so
 * NewPasswordEntry needs only one new password.
 */
#include "logindialogs.h"

#include "platform/dialogs/dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace wg {

namespace {
// Users and passwords of the original table were 15 characters wide.
constexpr int kEntryLength = 15;

// Both widgets are children of the dialog and are destroyed with it. The caller keeps only the
// returned entry so it can read the text later. Masked entries echo in password mode.
QLineEdit* addEntry(QDialog* dialog, QVBoxLayout* layout, const QString& label, const QString& name, bool masked)
{
    auto* caption = new QLabel(label, dialog);
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(name);
    edit->setMaxLength(kEntryLength);
    // The upper-casing is connected before anything can be typed, so every keyboard edit of the
    // entry passes through it.
    SetUpperCaseEntry(edit);
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

void addButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}
} // namespace

void SetUpperCaseEntry(QLineEdit* edit)
{
    // textEdited fires only for user edits, not for setText, so writing the upper-case text below
    // does not call this lambda again. setText moves the cursor to the end, so it is saved and
    // restored. For example, typing "b" between "A" and "C" gives "AbC" with the cursor at 2,
    // which becomes "ABC" with the cursor still at 2.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Text that is already upper case is left alone, because setText would also clear the
        // entry's undo history.
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

// ---- TdlgLogin ------------------------------------------------------------------------

TdlgLogin::TdlgLogin(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgLogin"));
    setWindowTitle(tr("Wingledger Login"));
    auto* layout = new QVBoxLayout(this);
    m_username = addEntry(this, layout, tr("Please enter your Username"), QStringLiteral("edtUsername"), false);
    m_password = addEntry(this, layout, tr("Please enter your Password"), QStringLiteral("edtPassword"), true);
    addButtons(this, layout);
}

QString TdlgLogin::username() const { return m_username->text(); }

QString TdlgLogin::password() const { return m_password->text(); }

// ---- TdlgNewPswd ----------------------------------------------------------------------

TdlgNewPswd::TdlgNewPswd(const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgNewPswd"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_old = addEntry(this, layout, tr("Enter your old password"), QStringLiteral("edtOldPassword"), true);
    m_new1 = addEntry(this, layout, tr("Enter your new password"), QStringLiteral("edtPassword1"), true);
    m_new2 = addEntry(this, layout, tr("Enter new password again"), QStringLiteral("edtPassword2"), true);
    addButtons(this, layout);
}

QString TdlgNewPswd::oldPassword() const { return m_old->text(); }

QString TdlgNewPswd::newPassword() const { return m_new1->text(); }

// Every showing starts with three empty entries and the cursor in the old password.
void TdlgNewPswd::showEvent(QShowEvent* event)
{
    for (QLineEdit* edit : {m_old, m_new1, m_new2})
        edit->clear();
    m_old->setFocus();
    QDialog::showEvent(event);
}

void TdlgNewPswd::accept()
{
    // On a mismatch only the two new entries are cleared; the old password stays. The return skips
    // QDialog::accept, so exec keeps the dialog open for another try.
    if (m_new1->text() != m_new2->text()) {
        dialogs().message(MessageTone::Error, tr("New Password doesn't verify. Please re-enter"));
        m_new1->clear();
        m_new2->clear();
        m_new1->setFocus();
        return;
    }
    QDialog::accept();
}

// ---- TdlgPswd -------------------------------------------------------------------------

TdlgPswd::TdlgPswd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPswd"));
    setWindowTitle(tr("Wingledger Access"));
    auto* layout = new QVBoxLayout(this);
    m_password = addEntry(this, layout, tr("Enter the System Adminstration Password:"),
                          QStringLiteral("edtPassword"), true);
    addButtons(this, layout);
}

QString TdlgPswd::password() const { return m_password->text(); }

// ---- the prompts ----------------------------------------------------------------------

std::optional<LoginEntry> QtLoginPrompts::askLogin()
{
    // m_parent is a QPointer, so a parent that has since been destroyed reads as null and the
    // dialog opens without one.
    TdlgLogin dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return LoginEntry{dialog.username(), dialog.password()};
}

std::optional<NewPasswordEntry> QtLoginPrompts::askNewPassword(const QString& caption)
{
    // The caption becomes the window title, so each caller names the dialog.
    TdlgNewPswd dialog(caption, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return NewPasswordEntry{dialog.oldPassword(), dialog.newPassword()};
}

std::optional<QString> QtLoginPrompts::askAdminPassword()
{
    TdlgPswd dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

} // namespace wg
