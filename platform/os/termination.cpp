/*
 * Turns SIGTERM and SIGINT into the Qt signal requested(). The handler writes one byte into one
 * end of a global socket pair, and a QSocketNotifier on the other end reads it in the event loop
 * and emits. The pair is created by the first instance only; destruction restores default handling
 * of both signals.
 */
#include "termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace wg::os {

namespace {
int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte down the pipe.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
}
} // namespace

TerminationRequests::TerminationRequests(QObject* parent)
    : QObject(parent)
{
    // When socketpair fails, no notifier or handler is installed and requested() is never emitted.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The byte is drained so that the notifier does not fire again for the same signal.
        [[maybe_unused]] const auto read = ::read(g_pipe[1], &byte, 1);
        Q_EMIT requested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts are resumed instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationRequests::~TerminationRequests()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    // Later signals end the program by default again, since the notifier goes away with this
    // object.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace wg::os
