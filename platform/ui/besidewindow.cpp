/*
 * Turns a widget into an ordinary top-level window that deletes itself on close, then shows it
 * (restored if minimised), raises it and gives it the focus.
 */
#include "besidewindow.h"

#include <QDialog>
#include <QWidget>

namespace wg::ui {

void ShowBeside(QWidget* window)
{
    // New flags are set only once, so a widget that is already a plain window is simply shown and
    // raised again.
    if (!window->isWindow() || window->windowType() != Qt::Window) {
        window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                               | Qt::WindowCloseButtonHint);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A dialog's Close, OK and Escape end in done(), which hides without closing.
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->setModal(false);
            QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        }
    }
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace wg::ui
