/*
 * Runs a loopback TCP proxy that delays traffic in both directions. The constructor takes the
 * target host and port from the server URI and binds a listener on a port the system picks. It
 * builds the URI clients use and starts run() on its own thread. The destructor wakes that thread
 * through a self-pipe and joins it. run() polls the listener, the wake pipe and each open socket,
 * stamps each chunk it reads with a due time, and forwards the chunks whose time has come. It
 * counts a round trip whenever a request follows an answer on a link.
 */
#include "delayproxy.h"

#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <list>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace wg::bench {

namespace {
using Clock = std::chrono::steady_clock;

// The bytes of one recv, and the moment they may be sent on.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
};

// One direction of one connection: what was read from `from`, held until due, for `to`.
struct Pipe {
    int from = -1;
    int to = -1;
    // Every chunk gets the same delay from the moment it is read, so due times rise from front to
    // back and only the front needs checking.
    std::deque<Chunk> held{};
    bool ended = false; // `from` hung up; what it sent still goes on
};

// One client's connection: its requests, the server's answers.
struct Link {
    Pipe requests;
    Pipe answers;
    // Starts true, so the first request on a new link counts as a round trip.
    bool answered = true; // the last thing through was an answer: the next request waits anew
};

// Turns off Nagle's algorithm, so a small chunk leaves as soon as it is due instead of waiting to
// be joined with later bytes.
void noDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int connectTo(const QString& host, quint16 port)
{
    addrinfo hints{};
    // AF_UNSPEC lets IPv4 and IPv6 results through. They are tried in order until one connects,
    // and -1 is returned if resolution fails or none connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int s = -1;
    for (addrinfo* a = found; a && s < 0; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s >= 0 && connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            close(s);
            s = -1;
        }
    }
    freeaddrinfo(found);
    if (s >= 0)
        noDelay(s);
    return s;
}

void sendAll(int socket, const std::vector<char>& bytes)
{
    // Without MSG_NOSIGNAL a peer gone meanwhile would end the whole program (SIGPIPE).
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // Partial sends loop until done. An error or zero-length send stops the loop with the rest
        // unsent.
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}
} // namespace

DelayProxy::DelayProxy(const QString& serverUri, int delayMicrosecondsEachWay)
    : m_delayMicros(delayMicrosecondsEachWay)
{
    QUrl url(serverUri);
    m_host = url.host();
    // 5432 when the URI names no port.
    m_targetPort = quint16(url.port(5432));
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Zero-initialised, so sin_port is 0 and the system picks a free loopback port. getsockname
    // below reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 64) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || pipe(m_wake) != 0)
        throw std::runtime_error("the delay proxy cannot listen");
    // Only host and port change. The user, database and query of the URI carry over.
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(ntohs(address.sin_port));
    m_uri = url.toString();
    // Started last, once every field run() reads is set.
    m_thread = std::thread([this] { run(); });
}

DelayProxy::~DelayProxy()
{
    // Any byte on the pipe makes run() leave its loop. Its value is not read.
    const char stop = 0;
    (void)!write(m_wake[1], &stop, 1);
    // Joined before the descriptors close, so the thread never polls a closed one.
    m_thread.join();
    close(m_listener);
    close(m_wake[0]);
    close(m_wake[1]);
}

void DelayProxy::run()
{
    // A list keeps each Link and its Pipes at fixed addresses while sources points at them.
    std::list<Link> links;
    const auto delay = std::chrono::microseconds(m_delayMicros);
    for (;;) {
        // Index 0 is the listener and 1 the wake pipe. Pipe sockets start at 2 and match sources
        // by position.
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        std::vector<std::pair<Link*, Pipe*>> sources; // of watched[2...]
        Clock::time_point next = Clock::time_point::max();
        for (Link& l : links)
            for (Pipe* p : {&l.requests, &l.answers}) {
                // An ended pipe is no longer polled, but its held chunks still set the next
                // wake-up.
                if (!p->ended) {
                    watched.push_back({p->from, POLLIN, 0});
                    sources.emplace_back(&l, p);
                }
                if (!p->held.empty())
                    next = std::min(next, p->held.front().due);
            }
        // With nothing held, ppoll waits at most one second. Otherwise it waits until the earliest
        // due chunk: a chunk due in 300 µs gives {0, 300000}.
        timespec wait{1, 0};
        if (next != Clock::time_point::max()) {
            // Clamped so that an overdue chunk gives a zero wait rather than a negative one.
            const auto left = std::max<Clock::duration>(next - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait = {time_t(ns / 1000000000), long(ns % 1000000000)};
        }
        // A failed ppoll, such as one interrupted by a signal, starts the pass again with fresh
        // lists.
        if (ppoll(watched.data(), watched.size(), &wait, nullptr) < 0)
            continue;
        // Checked before any reads, so a stop leaves at once and undelivered chunks stay unsent.
        if (watched[1].revents)
            break;
        for (size_t i = 0; i < sources.size(); ++i) {
            // POLLHUP and POLLERR are read too, so a hang-up shows as recv returning 0 or less and
            // marks the pipe ended.
            if (!(watched[i + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const auto [link, p] = sources[i];
            char buffer[65536];
            const ssize_t n = recv(p->from, buffer, sizeof buffer, 0);
            if (n <= 0) {
                p->ended = true;
                continue;
            }
            const bool request = p == &link->requests;
            // Only the first request chunk after an answer counts, so a request split over several
            // reads counts once. For example request, request, answer, request gives 2.
            if (request && link->answered)
                ++m_roundTrips;
            link->answered = !request;
            p->held.push_back({Clock::now() + delay, std::vector<char>(buffer, buffer + n)});
        }
        // Read once after the reads. A chunk read in this pass is due only if the delay has
        // already passed.
        const Clock::time_point now = Clock::now();
        for (Link& l : links)
            for (Pipe* p : {&l.requests, &l.answers})
                for (; !p->held.empty() && p->held.front().due <= now; p->held.pop_front())
                    sendAll(p->to, p->held.front().bytes);
        // Closed once a side that hung up has had what it sent passed on (a client's last
        // message, a server's last error).
        for (auto l = links.begin(); l != links.end();) {
            // Once either direction has ended and sent all it held, both sockets of the link are
            // closed and the link is removed.
            if ((l->requests.ended && l->requests.held.empty()) || (l->answers.ended && l->answers.held.empty())) {
                // requests.from is the client and answers.from the server, so this closes both.
                close(l->requests.from);
                close(l->answers.from);
                l = links.erase(l);
            } else {
                ++l;
            }
        }
        // Accepted after forwarding, so a new link is first polled on the next pass.
        if (watched[0].revents & POLLIN) {
            const int client = accept(m_listener, nullptr, nullptr);
            // A client is kept only paired with a fresh server connection. If the server cannot be
            // reached, the client is closed at once.
            const int server = client >= 0 ? connectTo(m_host, m_targetPort) : -1;
            if (server >= 0) {
                noDelay(client);
                links.push_back({{client, server}, {server, client}});
            } else if (client >= 0) {
                close(client);
            }
        }
    }
    // On stop, every remaining socket is closed and held chunks are dropped.
    for (const Link& l : links) {
        close(l.requests.from);
        close(l.answers.from);
    }
}

} // namespace wg::bench
