/*
 * Closes one layer of windows when the program is idle. An active modal window other than the main
 * window is the only one closed. Otherwise every visible top-level window except the main window,
 * tooltips and popups is closed. A window that implements IdleClosable decides for itself how it
 * closes.
 */
#include "idleclose.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace wg {

bool CloseIdleLayer(QWidget* mainWindow)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != mainWindow) {
        if (auto* closable = dynamic_cast<IdleClosable*>(modal))
            closable->CloseForIdle();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // Returns true once a close was requested, even if the window declines to close.
        return true;
    }
    bool closed = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden windows, tooltips and popups do not count as open layers.
        if (window == mainWindow || !window->isVisible() || window->windowType() == Qt::ToolTip
            || window->windowType() == Qt::Popup)
            continue;
        if (auto* closable = dynamic_cast<IdleClosable*>(window))
            closable->CloseForIdle();
        else
            window->close();
        closed = true;
    }
    return closed;
}

} // namespace wg
