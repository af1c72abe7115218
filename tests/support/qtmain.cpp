// Test entry point for tests that make widgets: one application as the programs make it
// (offscreen in CTest).
#include "platform/ui/guardedapplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widget tests never need a display, also when the build lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    wg::ui::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
