#include "recordkey.h"

#include "datetimevalue.h"
#include "platform/os/clock.h"

namespace wg {

namespace {
QString keyOf(double dayCount)
{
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
        key = keyOf(TDateTime::fromQt(os::Clock::nowLocal()).value());
    } while (key == lastKey);
    lastKey = key;
    return key;
}

} // namespace wg
