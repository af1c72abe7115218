/*
 * Counts 5-second ticks since the last key press, mouse move or mouse click seen by the
 * application-wide filter, and calls the beep and close-layer hooks once the count reaches the
 * limit.
 */
#include "inactivity.h"

#include <QCoreApplication>
#include <QEvent>

namespace wg {

InactivityMonitor::InactivityMonitor(QObject* parent)
    : QObject(parent)
{
}

void InactivityMonitor::watchApplication() { QCoreApplication::instance()->installEventFilter(this); }

void InactivityMonitor::tick()
{
    if (postIdleEdits)
        postIdleEdits();
    // At 12 ticks a minute, 15 minutes make a limit of 180; the hooks run on the tick after the
    // count reaches 180, then counting restarts at zero.
    if (m_idleTicks < m_idleMinutes * 12) {
        ++m_idleTicks;
        return;
    }
    if (beep)
        beep();
    if (closeLayer)
        closeLayer();
    m_idleTicks = 0;
}

bool InactivityMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        m_idleTicks = 0;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wg
