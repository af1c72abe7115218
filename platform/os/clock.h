#pragma once

#include <QDateTime>
#include <functional>

namespace wg::os {

// "Now" and waiting, replaceable so that tests run at fixed moments and without
// real pauses.
class Clock {
public:
    static QDateTime nowLocal();
    static QDateTime nowUtc();
    static void sleepMs(int milliseconds);

    // Overrides for tests; an empty function restores the system's.
    static void setLocalNow(std::function<QDateTime()> source);
    static void setUtcNow(std::function<QDateTime()> source);
    static void setSleeper(std::function<void(int)> sleeper);
    static void reset();
};

} // namespace wg::os
