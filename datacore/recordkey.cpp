#include "recordkey.h"

#include "datetimevalue.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"

#include <atomic>
#include <cmath>

namespace wg {

namespace {
std::atomic<int> g_slot{0};

QString keyOf(double dayCount, int slot)
{
    // Five digits of the day leave ten for the fraction, in steps of 1e-10 day.
    if (dayCount >= 10000 && dayCount < 100000)
        return QString::number(std::llround(dayCount * 1e10) + slot);
    QString digits = QString::number(dayCount, 'g', 15);
    digits.remove(QLatin1Char('.'));
    while (digits.size() < 15)
        digits += QLatin1Char('0');
    return digits;
}
} // namespace

QString NewRecordKey()
{
    static QString lastKey;
    QString key;
    do {
        key = keyOf(TDateTime::fromQt(os::Clock::nowLocal()).value(), g_slot.load());
    } while (key == lastKey);
    lastKey = key;
    return key;
}

bool ClaimRecordKeySlot(db::Connection& connection)
{
    // Slot 0 stays for programs that claim none (tools reading a copy, tests).
    for (int slot = 1; slot < kRecordKeySlots; ++slot) {
        if (connection.tryLockForSession(QStringLiteral("record-key-slot:%1").arg(slot))) {
            g_slot = slot;
            return true;
        }
    }
    g_slot = 0;
    return false;
}

} // namespace wg
