#include "guardedapplication.h"

#include "helpkey.h"
#include "platform/dialogs/guarded.h"
#include "platform/os/termination.h"

#include <QScopeGuard>
#include <exception>

namespace wg::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installEventFilter(new HelpKey(this));
    // A session that ends (or Ctrl+C) ends the run as quitting does: every event loop, modal
    // ones too, returns and the program tidies up on its way out.
    connect(new os::TerminationRequests(this), &os::TerminationRequests::requested, this, [] { exit(0); });
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        tell(std::current_exception());
    }
    return false;
}

void GuardedApplication::tell(std::exception_ptr error)
{
    // While one box is up, a handler that fails again (a paint of the same window) is
    // logged, not boxed: boxes would otherwise stack without end.
    if (m_telling) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
        } catch (...) {
        }
        return;
    }
    m_telling = true;
    const auto done = qScopeGuard([this] { m_telling = false; });
    try {
        guarded([&] { std::rethrow_exception(error); });
    } catch (...) {
        qWarning("An unknown error was raised and ignored");
    }
}

} // namespace wg::ui
