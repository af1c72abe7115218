/*
 * Checks how the dialog service handles help contexts. The Qt service shows a Help button only
 * when a context is given, and clicking it opens help while the box stays up. The scripted service
 * records each box's context. whenBoxShows queues its check on a zero-delay timer, which fires
 * inside the event loop of the modal call that follows, so it must be armed before askYesNo or
 * message is called.
 */
#include "platform/dialogs/scripteddialogs.h"
#include "platform/ui/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace wg;
using namespace wg::ui;

namespace {

// Runs check on the modal box once it is up, then answers it with the button.
void whenBoxShows(std::function<void(QMessageBox&)> check, QMessageBox::StandardButton answer)
{
    // A zero-delay single shot fires only once an event loop runs, here the modal box's own loop.
    // The modal call blocks until the click below answers the box.
    QTimer::singleShot(0, [check, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal box up, the failure is recorded and no button is clicked.
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        check(*box);
        box->button(answer)->click();
    });
}

QWidget* helpWindow()
{
    // Searches every widget rather than the box's children, so a help window made as its own top
    // level is found. Only a visible one counts.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible())
            return w;
    return nullptr;
}

TEST(DialogsHelp, AHelpContextGivesAHelpButtonThatLeavesTheBoxUp)
{
    QtDialogs service;
    bool helpOpened = false;
    bool boxStayed = false;
    whenBoxShows(
        [&](QMessageBox& box) {
            auto* help = box.findChild<QAbstractButton*>(QStringLiteral("btnHelp"));
            ASSERT_NE(help, nullptr);
            help->click();
            // Lets the Help click's effects run before checking for the help window and for the
            // box still being up.
            QApplication::processEvents();
            helpOpened = helpWindow() != nullptr;
            boxStayed = box.isVisible();
        },
        QMessageBox::Yes);
    // Returns true only because the queued answer is Yes. Clicking Help first must not have closed
    // the box with some other result.
    EXPECT_TRUE(service.askYesNo(MessageTone::Warning, QStringLiteral("Proceed?"), {}, 1007)) << "the box answered Yes";
    EXPECT_TRUE(helpOpened);
    EXPECT_TRUE(boxStayed);

    bool hasHelp = true;
    whenBoxShows([&](QMessageBox& box) { hasHelp = box.findChild<QAbstractButton*>(QStringLiteral("btnHelp")) != nullptr; },
                 QMessageBox::Ok);
    service.message(MessageTone::Information, QStringLiteral("Done."), {});
    EXPECT_FALSE(hasHelp) << "no context, no Help button";
}

TEST(DialogsHelp, TheScriptedServiceRecordsTheContext)
{
    // Constructing ScriptedDialogs makes it the service that dialogs() returns, so the two calls
    // below are recorded instead of shown.
    ScriptedDialogs scripted;
    dialogs().message(MessageTone::Warning, QStringLiteral("Access"), {}, 1007);
    dialogs().askOkCancel(MessageTone::Question, QStringLiteral("Go on?"));
    ASSERT_EQ(scripted.shown().size(), 2);
    EXPECT_EQ(scripted.shown()[0].helpContext, 1007);
    // A call given no context records it as 0.
    EXPECT_EQ(scripted.shown()[1].helpContext, 0);
}

} // namespace
