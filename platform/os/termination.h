#pragma once

#include <QObject>

class QSocketNotifier;

namespace wg::os {

// SIGTERM and SIGINT (a session ending, a service manager, Ctrl+C) turned into a signal
// delivered by the event loop, so the program can end its run as if it quit normally.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

Q_SIGNALS:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace wg::os
