// The hook library on its own: what it answers before any host has installed itself.

#include <gtest/gtest.h>

#include "game_host.h"
#include "host_interface.h"

namespace {

// Calls the hook's functions first with no host in the process and then around a host's lifetime.
// Without a host a native call still gives a readable result of zero slots, queries report zero or
// failure, and waits return at once, so a caller needs no check of its own. The constructor of
// GameHost installs it and its destructor takes it out again, one at a time.
TEST(HookWithoutHost, AnswersZerosFailuresAndNoOps) {
    ASSERT_EQ(hookInstalledHost(), nullptr);
    nativeInit(0x7239B21A38F536BA);
    nativePush64(5);
    uint64_t* result = nativeCall();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result[0], 0u);
    EXPECT_EQ(result[2], 0u);
    char path[16] = "unchanged";
    EXPECT_EQ(platformGetOwnModulePath(nullptr, path, sizeof path), 0u);
    ModuleInfo info{};
    EXPECT_FALSE(platformGetMainModuleInfo(&info));
    EXPECT_FALSE(platformAllocConsole());
    EXPECT_EQ(platformGetTickCount(), 0u);
    int hour = -1, minute = -1, second = -1;
    platformGetLocalTime(&hour, &minute, &second);
    EXPECT_EQ(hour + minute + second, 0);
    scriptWait(0);  // returns at once
    platformSleep(0);
}

TEST(HookWithoutHost, AHostInstallsItselfForItsLifetimeOnly) {
    {
        gamehost::GameHost host;
        EXPECT_NE(hookInstalledHost(), nullptr);
        // The constructor throws before the second host exists, so no destructor runs that could
        // uninstall the first.
        EXPECT_THROW(gamehost::GameHost second, std::logic_error);
        EXPECT_NE(hookInstalledHost(), nullptr) << "the refused second host leaves the first in place";
    }
    EXPECT_EQ(hookInstalledHost(), nullptr);
}

}  // namespace
