#include "datacore/datetimevalue.h"
#include "datacore/recordkey.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "support/backends.h"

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

// Workstations on one data location: each connection claims a slot of its own, so two keys
// made at the same moment by two workstations differ, whatever their clocks say.
class RecordKeySlots : public test::BackendTest {
protected:
    void TearDown() override
    {
        os::Clock::reset();
        BackendTest::TearDown();
    }
};

TEST_P(RecordKeySlots, KeysOfTwoWorkstationsAtOneMomentDifferAndKeepTheirOrder)
{
    // A moment of its own per engine: the generator waits while the clock shows its last key.
    const QDateTime moment =
        QDateTime(QDate(2026, 12, 13), QTime(9, 15, 0, 250)).addSecs(GetParam() == test::TestBackend::SQLite ? 0 : 60);
    QDateTime now = moment;
    os::Clock::setLocalNow([&] { return now; });
    auto first = connectAgain();
    auto second = connectAgain();
    ASSERT_TRUE(ClaimRecordKeySlot(*first));
    const QString firstKey = NewRecordKey();
    ASSERT_TRUE(ClaimRecordKeySlot(*second));
    const QString secondKey = NewRecordKey();
    EXPECT_NE(firstKey, secondKey) << "the same moment, another slot";
    EXPECT_EQ(firstKey.size(), 15);
    EXPECT_EQ(secondKey.size(), 15);
    now = moment.addMSecs(1);
    const QString later = NewRecordKey();
    EXPECT_LT(firstKey, later);
    EXPECT_LT(secondKey, later) << "a later millisecond sorts after every slot of the earlier one";

    // A slot goes back when its workstation leaves, and the next one to come takes it.
    first.reset();
    auto third = connectAgain();
    ASSERT_TRUE(ClaimRecordKeySlot(*third));
    now = moment;
    EXPECT_EQ(NewRecordKey(), firstKey);
}

WG_BOTH_BACKENDS(RecordKeySlots);

} // namespace
