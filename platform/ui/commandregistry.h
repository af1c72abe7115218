#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace wg::ui {

// The named commands of a program's main window as the subsystems see them. A subsystem
// takes over the commands it owns; each then runs its handler under the error guard, so
// no error of a command reaches the event loop. A command nobody took over stays disabled.
class CommandRegistry {
public:
    virtual ~CommandRegistry() = default;
    virtual void setHandler(const QString& command, std::function<void()> handler) = 0;
    // The window that the commands' dialogs belong to.
    virtual QWidget* commandWindow() = 0;
};

} // namespace wg::ui
