#include "inputblock.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace wg::ui {

namespace {
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The widget whose window decides: a widget itself, an action's widget, a window's widget.
const QWidget* widgetOf(const QObject* target)
{
    for (const QObject* o = target; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o);
    if (const auto* window = qobject_cast<const QWindow*>(target))
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    return nullptr;
}
} // namespace

InputBlock::InputBlock()
{
    // Hidden windows made earlier (a help viewer kept for later) are not in the way.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            m_blocked.append(top);
    qApp->installEventFilter(this);
    ++s_active;
}

InputBlock::~InputBlock()
{
    --s_active;
    qApp->removeEventFilter(this);
}

bool InputBlock::blocks(const QObject* target) const
{
    const QWidget* widget = widgetOf(target);
    if (!widget)
        return false;
    const QWidget* top = widget->window();
    return std::any_of(m_blocked.begin(), m_blocked.end(), [top](const QPointer<QWidget>& w) { return w == top; });
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (!isUserInput(event->type()) || !blocks(watched))
        return false;
    // A close of a blocked window is refused, not only left unhandled.
    event->ignore();
    return true;
}

} // namespace wg::ui
