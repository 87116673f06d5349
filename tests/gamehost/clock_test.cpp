// Every clock the plug-in reads comes from the host: simulated exactly, or real.

#include <ctime>

#include "host_fixture.h"
#include "platform.h"

namespace gamehost_test {
namespace {

// Checks the milliseconds, tick count, wall clock and local time that the platform functions
// report against the progress of the host. In simulated mode time moves only by a fixed step per
// frame or by the length of a sleep, so exact values can be expected; in real-time mode only lower
// bounds can. Tests that need other clock options replace the fixture's host through makeHost,
// which starts the clocks afresh.
class ClockTest : public HostTest {};

TEST_F(ClockTest, EachFrameMovesTheSimulatedClocksByItsStep) {
    auto options = this->options();
    options.frameStepMs = 25;
    makeHost(options);
    EXPECT_EQ(platformGetMilliseconds(), 0u);
    EXPECT_EQ(platformGetTickCount(), 0u);
    host().runFrames(4);
    EXPECT_EQ(platformGetMilliseconds(), 100u);
    EXPECT_EQ(platformGetTickCount(), 100u);
    // With the 4 frames before, 40 frames of 25 ms make 1000 ms, exactly the point at which the
    // wall clock gains its first second.
    host().runFrames(36);
    EXPECT_EQ(platformGetWallClockSeconds(), 1464782400 + 1);
}

TEST_F(ClockTest, TickCountWrapsAtThirtyTwoBits) {
    auto options = this->options();
    // 0xFFFFFFF0 lies 16 below 2^32, so one default step of 16 ms brings the count to 0 and the
    // next to 16.
    options.tickStartMs = 0xFFFFFFF0u;
    makeHost(options);
    host().runFrame();
    EXPECT_EQ(platformGetTickCount(), 0u);
    host().runFrame();
    EXPECT_EQ(platformGetTickCount(), 16u);
    EXPECT_EQ(platformGetMilliseconds(), 32u) << "the 64-bit clock does not wrap";
}

TEST_F(ClockTest, SleepingMovesSimulatedTimeAtOnce) {
    platformSleep(15000);
    EXPECT_EQ(platformGetMilliseconds(), 15000u);
    EXPECT_EQ(platformGetWallClockSeconds(), 1464782400 + 15);
}

TEST_F(ClockTest, LocalTimeFollowsTheWallClock) {
    // 63 frames of 16 ms make 1008 ms; 62 would stop at 992 ms, still within the first second.
    host().runFrames(63);  // a little over a second
    std::time_t expected = 1464782400 + 1;
    std::tm parts{};
    // The expected parts go through the machine's own time zone, so the test holds wherever it
    // runs.
    localtime_r(&expected, &parts);
    int hour = -1, minute = -1, second = -1;
    platformGetLocalTime(&hour, &minute, &second);
    EXPECT_EQ(hour, parts.tm_hour);
    EXPECT_EQ(minute, parts.tm_min);
    EXPECT_EQ(second, parts.tm_sec);
}

TEST_F(ClockTest, WallClockStartsAtThePresentUnlessSet) {
    auto options = this->options();
    options.wallClockStart = 0;
    // The present is read before the host is made and again after the query, so the answer is
    // bracketed without a fixed tolerance.
    int64_t before = std::time(nullptr);
    makeHost(options);
    int64_t now = platformGetWallClockSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

TEST_F(ClockTest, RealTimeClockMovesOnItsOwn) {
    auto options = this->options();
    options.realTime = true;
    // At 1000 frames a second the three real frames below cost the test only a few milliseconds.
    options.framesPerSecond = 1000;
    makeHost(options);
    uint64_t start = platformGetMilliseconds();
    platformSleep(5);
    EXPECT_GE(platformGetMilliseconds(), start + 5);
    host().runFrames(3);
    EXPECT_EQ(host().frame(), 3u);
}

TEST_F(ClockTest, TimedInputsArriveAtTheFirstFrameAtOrAfterTheirTime) {
    host().scheduleKeyDown(40, 'G');
    host().scheduleKeyUp(90, 'G');
    host().runFrames(3);  // 0, 16, 32 ms
    EXPECT_FALSE(host().keyHeld('G'));
    host().runFrame();  // 48 ms
    EXPECT_TRUE(host().keyHeld('G'));
    // The release due at 90 ms misses the frame at 80 and arrives with the one at 96.
    host().runFrames(3);  // 64, 80, 96 ms
    EXPECT_FALSE(host().keyHeld('G'));
}

}  // namespace
}  // namespace gamehost_test
