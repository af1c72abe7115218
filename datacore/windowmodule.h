#pragma once

#include "dmops.h"

#include <functional>
#include <memory>

class QWidget;

namespace wg {

// A window that stands beside the others works on a data module of its own: its own
// connection to the data, table objects (current records, edits in progress) and rules, as
// a second workstation would. What the others commit reaches it through the change feed;
// the main module's data, user, editing flags and idle posting carry over.
template <typename Rules>
struct WindowModule {
    std::unique_ptr<TdmOps> ops;           // owns the rules objects installed on it
    std::shared_ptr<const void> installed; // the subsystems' rules sets that `rules` refers to
    std::unique_ptr<Rules> rules;          // the window keeps a reference
};

// Opens a module for a window; the composition root knows which rules it needs.
template <typename Rules>
using WindowModules = std::function<WindowModule<Rules>()>;

// Holds a window's module as a child of the window: it goes after the window's own clean-up.
template <typename Rules>
class WindowModuleKeeper : public QObject {
public:
    WindowModuleKeeper(WindowModule<Rules> module, QObject* window)
        : QObject(window)
        , m_module(std::move(module))
    {
    }

private:
    WindowModule<Rules> m_module;
};

// A window of type Window (constructed from a module and its rules) on a module of its own.
template <typename Window, typename Rules>
Window* MakeWindowBeside(const WindowModules<Rules>& modules, QWidget* parent)
{
    WindowModule<Rules> module = modules();
    auto* window = new Window(*module.ops, *module.rules, parent);
    new WindowModuleKeeper<Rules>(std::move(module), window);
    return window;
}

// A module with a session folder of its own, not yet connected: rules are installed first,
// as on the main module.
std::unique_ptr<TdmOps> NewModuleBeside();

// Connects the module to the main module's data as the main module is connected, and keeps
// it following the main module's user. Throws when the data cannot be reached.
void ConnectModuleBeside(TdmOps& module, TdmOps& main);

} // namespace wg
