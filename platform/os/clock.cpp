/*
 * Each "now" and sleep call checks one process-wide set of optional replacement functions and uses
 * the matching one when it is set, otherwise the system clock or QThread::msleep. Each setter
 * replaces one function, and reset empties all three, so later calls go back to the system's.
 */
#include "clock.h"

#include <QThread>

namespace wg::os {

namespace {
struct Sources {
    std::function<QDateTime()> local;
    std::function<QDateTime()> utc;
    std::function<void(int)> sleeper;
};

Sources& sources()
{
    // Built on first use, so overrides set before any clock call are kept and every caller sees
    // the same three functions.
    static Sources s;
    return s;
}
} // namespace

QDateTime Clock::nowLocal() { return sources().local ? sources().local() : QDateTime::currentDateTime(); }

QDateTime Clock::nowUtc() { return sources().utc ? sources().utc() : QDateTime::currentDateTimeUtc(); }

void Clock::sleepMs(int milliseconds)
{
    if (sources().sleeper)
        sources().sleeper(milliseconds);
    else
        QThread::msleep(milliseconds);
}

void Clock::setLocalNow(std::function<QDateTime()> source) { sources().local = std::move(source); }
void Clock::setUtcNow(std::function<QDateTime()> source) { sources().utc = std::move(source); }
void Clock::setSleeper(std::function<void(int)> sleeper) { sources().sleeper = std::move(sleeper); }
// Assigning a default-built Sources empties all three functions at once.
void Clock::reset() { sources() = Sources{}; }

} // namespace wg::os
