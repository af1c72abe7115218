#pragma once

class QWidget;

namespace wg {

// A window that decides for itself how it closes for inactivity (its own child
// dialogs first).
class IdleClosable {
public:
    virtual ~IdleClosable() = default;
    virtual void CloseForIdle() = 0;
};

// Closes one layer of windows over the main window: the innermost modal dialog when
// one is open, otherwise every other visible window. False when nothing was open.
bool CloseIdleLayer(QWidget* mainWindow);

} // namespace wg
