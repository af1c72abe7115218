#pragma once

#include <QApplication>
#include <exception>

namespace wg::ui {

// The application of the programs with windows: an error that escapes an event handler
// is told in an error box and the program goes on, instead of leaving the event loop.
// Commands run under their own guard; this is the last one. F1 opens the help of the
// window in front; SIGTERM and SIGINT end the run as quitting does.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void tell(std::exception_ptr error);

    bool m_telling = false;
};

} // namespace wg::ui
