/*
 * An application event filter that catches plain F1 key presses. It picks the modal window in
 * front, or else the window of the widget that received the key. If that window has a visible,
 * enabled Help button, it is clicked, so F1 does exactly what the button does. Otherwise the help
 * viewer opens at context 0.
 */
#include "helpkey.h"

#include "helpviewer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QWidget>

namespace wg::ui {

namespace {
constexpr int kContents = 0;

QAbstractButton* helpButton(QWidget* window)
{
    // Help buttons of button boxes are checked first; any button whose text reads Help (ignoring
    // the "&" in "&Help") comes second.
    for (auto* box : window->findChildren<QDialogButtonBox*>())
        if (QAbstractButton* help = box->button(QDialogButtonBox::Help); help && help->isVisible() && help->isEnabled())
            return help;
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        if (text.compare(QLatin1String("Help"), Qt::CaseInsensitive) == 0 && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}
} // namespace

HelpKey::HelpKey(QObject* parent)
    : QObject(parent)
{
}

void HelpKey::showHelpFor(QWidget* window)
{
    if (QAbstractButton* help = window ? helpButton(window) : nullptr)
        help->click();
    else
        HelpViewer::show(kContents, window);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    // Only F1 with no modifiers counts, so Shift+F1 passes through. Returning true consumes the
    // key so no widget sees it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
        // An open modal window takes precedence over the window of the widget that got the key.
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            window = static_cast<QWidget*>(watched)->window();
        showHelpFor(window);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wg::ui
