#pragma once

#include <QString>
#include <atomic>
#include <thread>

namespace wg::bench {

// A loopback TCP proxy that holds every chunk it forwards for a set time in each direction,
// so that a benchmark on a local server pays the round trips a workstation on a network
// pays (0.5 ms each way: a 1 ms round trip). Runs on a thread of its own from construction
// to destruction.
class DelayProxy {
public:
    // serverUri: postgresql://host[:port]/database, the server the proxy forwards to.
    DelayProxy(const QString& serverUri, int delayMicrosecondsEachWay);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // The server URI with its host and port replaced by the proxy's.
    QString uri() const { return m_uri; }
    // Requests that went out on a connection after its answer came back: the round trips
    // its client waited for.
    quint64 roundTrips() const { return m_roundTrips.load(); }

private:
    void run();

    QString m_host;
    quint16 m_targetPort;
    QString m_uri;
    int m_delayMicros;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<quint64> m_roundTrips{0};
    std::thread m_thread;
};

} // namespace wg::bench
