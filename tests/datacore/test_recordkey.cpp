#include "datacore/datetimevalue.h"
#include "datacore/recordkey.h"
#include "platform/os/clock.h"

#include <gtest/gtest.h>

using namespace wg;

namespace {

struct ClockGuard {
    ~ClockGuard() { os::Clock::reset(); }
};

TEST(RecordKeys, FifteenDigitsFromTheLocalDayCount)
{
    ClockGuard guard;
    struct Case {
        QDateTime moment;
        const char* key;
    };
    const Case cases[] = {
        {QDateTime(QDate(2000, 1, 1), QTime(12, 0)), "365265000000000"},
        {QDateTime(QDate(2000, 1, 2), QTime(0, 0)), "365270000000000"},
        {QDateTime(QDate(2026, 12, 13), QTime(6, 0)), "463692500000000"},
        {QDateTime(QDate(2026, 12, 13), QTime(18, 0, 0, 1)), "463697500000116"},
    };
    for (const Case& c : cases) {
        os::Clock::setLocalNow([m = c.moment] { return m; });
        EXPECT_EQ(NewRecordKey(), QString::fromLatin1(c.key)) << c.moment.toString(Qt::ISODateWithMs).toStdString();
    }
    EXPECT_DOUBLE_EQ(TDateTime::fromQt(QDateTime(QDate(1899, 12, 30), QTime(18, 0))).value(), 0.75);
}

TEST(RecordKeys, TwoKeysInOneMillisecondDifferBecauseTheGeneratorWaits)
{
    ClockGuard guard;
    const QDateTime moment(QDate(2026, 12, 13), QTime(9, 15, 0, 250));
    int reads = 0;
    // The clock stands still for three reads, then moves on by a millisecond.
    os::Clock::setLocalNow([&] { return ++reads <= 4 ? moment : moment.addMSecs(1); });
    const QString first = NewRecordKey();
    const QString second = NewRecordKey();
    EXPECT_NE(first, second);
    EXPECT_EQ(reads, 5);
    EXPECT_LT(first, second) << "keys grow with time";

    os::Clock::reset();
    QStringList keys;
    for (int i = 0; i < 200; ++i)
        keys << NewRecordKey();
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 200);
    for (const QString& k : keys)
        EXPECT_EQ(k.size(), 15);
}

} // namespace
