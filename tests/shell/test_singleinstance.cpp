#include "platform/os/singleinstance.h"

#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

using wg::os::SingleInstance;

TEST(SingleInstance, ALaterStartAsksTheFirstToShowItselfAndEnds)
{
    const QString program = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(program);
    ASSERT_TRUE(first.isFirst());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    {
        SingleInstance second(program);
        EXPECT_FALSE(second.isFirst());
    }
    EXPECT_TRUE(asked.count() > 0 || asked.wait(2000));
    SingleInstance third(program);
    EXPECT_FALSE(third.isFirst()) << "the first keeps running and keeps its place";
}
