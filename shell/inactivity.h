#pragma once

#include <QObject>
#include <functional>

namespace wg {

// The shell side of the inactivity rules: every tick (5 s) posts idle edits; after
// APIdleMins without a key press or mouse movement anywhere in the program it beeps
// and closes one layer of windows, then starts counting again.
class InactivityMonitor : public QObject {
    Q_OBJECT
public:
    explicit InactivityMonitor(QObject* parent = nullptr);

    // Installs the watch for key presses and mouse movement on the application.
    void watchApplication();

    int idleTicks() const { return m_idleTicks; }
    int idleMinutes() const { return m_idleMinutes; }
    void setIdleMinutes(int minutes) { m_idleMinutes = minutes; }

    std::function<void()> postIdleEdits;
    std::function<void()> closeLayer;
    std::function<void()> beep;

    // One 5-second tick.
    void tick();
    void reset() { m_idleTicks = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_idleTicks = 0;
    int m_idleMinutes = 15;
};

} // namespace wg
