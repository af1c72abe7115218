/*
 * GUI tests for TfrmUsers, the user window, and for the login and new-password dialogs.
 * UsersWindow seeds one user, SMITH, with two rights and pilot P1, attaches an AccessAdmin and
 * shows the window, then finds controls by object name and drives them through navigator buttons
 * and QTest key and mouse events. The Base palette colour of each control shows browse, edit and
 * read-only states, and stored values are read straight from REGS with rawColumn. The dialog tests
 * need no data: they type into the dialogs and check what they return and show.
 */
#include "accessfixture.h"
#include "access/accessadmin.h"
#include "access/frmusers.h"
#include "access/logindialogs.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace wg;
using namespace wg::db;
using wg::test::ScriptedPrompts;

namespace {

// The tests read a control's state from this palette role.
QColor base(const QWidget* widget) { return widget->palette().color(QPalette::Base); }

class UsersWindow : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        addUser(QStringLiteral("SMITH"), HashPassword(QStringLiteral("OLD")), {Right::AIOpn, Right::DMAFB},
                QStringLiteral("P1"));
        admin = std::make_unique<AccessAdmin>();
        ASSERT_TRUE(admin->Attach(connectAgain()));
        window = std::make_unique<TfrmUsers>(*admin, prompts);
        window->show();
        // Lets the window finish its show-time work before the tests inspect it.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, as it was built on the admin.
        window.reset();
        admin.reset();
        SchemaTest::TearDown();
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        // A missing child records a failure naming the object sought.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* navigatorButton) { child<QToolButton>(navigatorButton)->click(); }
    QString stored(const QString& field) { return rawColumn(field).value(QStringLiteral("SMITH")); }

    ScriptedDialogs dialogs;
    ScriptedPrompts prompts;
    std::unique_ptr<AccessAdmin> admin;
    std::unique_ptr<TfrmUsers> window;
};

TEST_P(UsersWindow, ShowsTheRightsInFiveGroupsAndPaintsTheRecordState)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wingledger Access"));
    QStringList groups;
    for (const QGroupBox* box : window->findChildren<QGroupBox*>())
        groups << box->title();
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Aircraft Log Permissions"), QStringLiteral("Pilot Log Permissions"),
                                   QStringLiteral("Flight Log Permissions"), QStringLiteral("Reporting Permissions"),
                                   QStringLiteral("Other Permissions")}));
    // Thirty-five data-aware check boxes, with FROpn left without a box.
    EXPECT_EQ(window->findChildren<ui::DBCheckBox*>().size(), 35) << "FROpn has no box";
    EXPECT_EQ(window->findChild<QCheckBox*>(QStringLiteral("chkFROpn")), nullptr);
    EXPECT_EQ(child<QCheckBox>("chkPLModO")->text(), QStringLiteral("Modify Others"));
    EXPECT_TRUE(child<QCheckBox>("chkAIOpn")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkAIIns")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkDMAFB")->isChecked());
    // DMAFB is checked yet disabled, DMRFB disabled too, while DMMDP can be changed.
    EXPECT_FALSE(child<QCheckBox>("chkDMAFB")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("chkDMRFB")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("chkDMMDP")->isEnabled());

    auto* grid = child<ui::DBGrid>("grdUsers");
    auto* password = child<QLineEdit>("edtPassword");
    auto* setDefault = child<QPushButton>("btnSetDefault");
    auto* pilotNo = child<QLineEdit>("edtPilotNo");
    // The application's normal Base colour, to which controls return while editing.
    const QColor window = QApplication::palette().color(QPalette::Base);

    EXPECT_EQ(base(grid), ui::browseColour());
    EXPECT_EQ(base(password), ui::browseColour());
    EXPECT_TRUE(password->text().isEmpty()) << "a stored password is never shown";
    EXPECT_TRUE(password->isReadOnly());
    EXPECT_FALSE(setDefault->isEnabled());
    EXPECT_EQ(base(pilotNo), ui::readOnlyColour());
    EXPECT_EQ(base(child<QLineEdit>("edtUsername")), ui::readOnlyColour());

    // Entering edit mode repaints the grid and password field and enables the default button; the
    // pilot number stays locked.
    click("nbEdit");
    EXPECT_EQ(base(grid), window);
    EXPECT_EQ(base(password), window);
    EXPECT_FALSE(password->isReadOnly());
    EXPECT_TRUE(setDefault->isEnabled());
    EXPECT_EQ(base(pilotNo), ui::readOnlyColour()) << "until double-clicked";

    // A new password is typed masked, in capitals, and only its hash is stored.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Typed in lower case; the field shows capitals.
    QTest::keyClicks(password, QStringLiteral("hunter2"));
    EXPECT_EQ(password->text(), QStringLiteral("HUNTER2"));
    click("nbPost");
    EXPECT_EQ(admin->users().state(), Table::State::Browse);
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("Password")), QStringLiteral("HUNTER2")));
    // After posting, the field is empty again and the window is back in browse state.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(base(grid), ui::browseColour());
    EXPECT_FALSE(setDefault->isEnabled());
}

TEST_P(UsersWindow, ThePilotNumberOpensForOneChangeOnADoubleClick)
{
    auto* pilotNo = child<QLineEdit>("edtPilotNo");
    QTest::mouseDClick(pilotNo, Qt::LeftButton);
    // A double-click while browsing leaves the field locked.
    EXPECT_TRUE(pilotNo->isReadOnly()) << "not while browsing";

    click("nbEdit");
    pilotNo->setFocus();
    QTest::mouseDClick(pilotNo, Qt::LeftButton);
    EXPECT_FALSE(pilotNo->isReadOnly());
    EXPECT_EQ(base(pilotNo), QApplication::palette().color(QPalette::Base));
    pilotNo->selectAll();
    QTest::keyClicks(pilotNo, QStringLiteral("P9"));
    child<QLineEdit>("edtPassword")->setFocus();
    // Lets focus-out handling run, after which the field locks again.
    QApplication::processEvents();
    EXPECT_TRUE(pilotNo->isReadOnly());
    EXPECT_EQ(base(pilotNo), ui::readOnlyColour());

    click("nbPost");
    // The value typed during its one opening is posted.
    EXPECT_EQ(stored(QStringLiteral("Pilot_No")), QStringLiteral("P9"));
}

WG_BOTH_BACKENDS(UsersWindow);

TEST(PasswordDialogs, TheNewPasswordMustBeTypedTwiceAlike)
{
    ScriptedDialogs dialogs;
    TdlgNewPswd dialog(QStringLiteral("Change Password - User: SMITH"));
    dialog.show();
    auto* old = dialog.findChild<QLineEdit*>(QStringLiteral("edtOldPassword"));
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword1"));
    auto* second = dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword2"));
    ASSERT_TRUE(old && first && second);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change Password - User: SMITH"));

    // Typed in lower case; the old password is expected back in capitals.
    QTest::keyClicks(old, QStringLiteral("old"));
    QTest::keyClicks(first, QStringLiteral("abc"));
    QTest::keyClicks(second, QStringLiteral("abd"));
    dialog.accept();
    // Different new passwords bring a message and keep the dialog open, clearing both new fields
    // but not the old one.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("New Password doesn't verify. Please re-enter")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(first->text().isEmpty());
    EXPECT_TRUE(second->text().isEmpty());
    EXPECT_EQ(old->text(), QStringLiteral("OLD"));

    QTest::keyClicks(first, QStringLiteral("abc"));
    // Both entries are upper-cased as typed, so "abc" and "ABC" agree and the dialog accepts.
    QTest::keyClicks(second, QStringLiteral("ABC"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.newPassword(), QStringLiteral("ABC"));

    // Shown again, it starts empty.
    dialog.show();
    // Showing the dialog again clears the old password.
    EXPECT_TRUE(old->text().isEmpty());
}

TEST(PasswordDialogs, TheLoginTakesNamesAndPasswordsInCapitals)
{
    TdlgLogin dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wingledger Login"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("edtUsername"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edtPassword"));
    ASSERT_TRUE(name && password);
    QTest::keyClicks(name, QStringLiteral("smith"));
    QTest::keyClicks(password, QStringLiteral("Se1cret"));
    // Both values come back upper-cased, whatever the case of the keys typed.
    EXPECT_EQ(dialog.username(), QStringLiteral("SMITH"));
    EXPECT_EQ(dialog.password(), QStringLiteral("SE1CRET"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

} // namespace
