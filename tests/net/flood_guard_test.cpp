#include "flood_guard.h"

#include <gtest/gtest.h>

namespace net {
namespace {

// How many of `count` messages sent at one moment get through.
int Admitted(FloodGuard& guard, int count, bool reliable, uint64_t nowMs, const IncomingLimits& limits) {
    int admitted = 0;
    for (int i = 0; i < count; ++i) admitted += guard.Admit(reliable, nowMs, limits) ? 1 : 0;
    return admitted;
}

IncomingLimits Limits(uint32_t messages, uint32_t reliable, uint32_t kickAfter = 0) {
    IncomingLimits limits;
    limits.messagesPerSecond = messages;
    limits.reliablePerSecond = reliable;
    limits.kickAfterSeconds = kickAfter;
    return limits;
}

TEST(FloodGuard, ABurstOfASecondsWorthPassesThenTheRateRefills) {
    struct Step {
        uint64_t atMs;
        int sent;
        int admitted;
    };
    // At 10 a second one message comes back every 100 ms. The refused ones at 50 ms use up
    // nothing, so the half saved by then still makes a whole one at 100 ms. The 1900 ms after that
    // would be worth 19 but are capped at 10.
    const Step steps[] = {
        {0, 15, 10},    // a second's worth at once, no more
        {50, 5, 0},     // half a message refilled: nothing yet
        {100, 5, 1},    // one refilled
        {2000, 30, 10}, // a long pause fills the bucket, never beyond it
    };
    FloodGuard guard;
    const IncomingLimits limits = Limits(10, 0);
    uint64_t dropped = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(Admitted(guard, step.sent, false, step.atMs, limits), step.admitted) << step.atMs;
        dropped += static_cast<uint64_t>(step.sent - step.admitted);
    }
    // 5 + 5 + 4 + 20 = 34 drops. Taking the count also resets it, so the next call returns 0.
    EXPECT_EQ(guard.TakeDropped(), dropped);
    EXPECT_EQ(guard.TakeDropped(), 0u);
}

TEST(FloodGuard, TheReliableLimitBindsOnlyReliableMessages) {
    FloodGuard guard;
    const IncomingLimits limits = Limits(100, 5);
    EXPECT_EQ(Admitted(guard, 20, true, 0, limits), 5);
    // The reliable limit is used up by now, but the general limit of 100 has room for these 20.
    EXPECT_EQ(Admitted(guard, 20, false, 0, limits), 20);
    EXPECT_EQ(guard.TakeDropped(), 15u);
}

// File-transfer messages and game messages draw on limits of their own: a download's
// acknowledgements never take a game message's room, nor a flood of game messages a download's.
TEST(FloodGuard, TheBulkLimitAndTheGameLimitsAreApart) {
    FloodGuard guard;
    IncomingLimits limits = Limits(10, 5);
    limits.bulkPerSecond = 30;
    int bulk = 0;
    for (int i = 0; i < 50; ++i) bulk += guard.AdmitBulk(0, limits) ? 1 : 0;
    EXPECT_EQ(bulk, 30);
    EXPECT_EQ(Admitted(guard, 20, true, 0, limits), 5);
    EXPECT_EQ(Admitted(guard, 20, false, 0, limits), 5);
    EXPECT_EQ(guard.TakeDropped(), 20u + 15u + 15u);
    bulk = 0;
    for (int i = 0; i < 10; ++i) bulk += guard.AdmitBulk(100, limits) ? 1 : 0;
    EXPECT_EQ(bulk, 3);  // a tenth of a second refilled
}

TEST(FloodGuard, ABulkFloodEarnsAKickAndThenNothingGetsThrough) {
    FloodGuard guard;
    IncomingLimits limits = Limits(1000, 100, 2);
    limits.bulkPerSecond = 10;
    for (uint64_t second = 0; second < 2; ++second)
        for (int i = 0; i < 101; ++i) guard.AdmitBulk(second * 1000, limits);
    EXPECT_FALSE(guard.ShouldKick(limits));  // judged once the second is over
    guard.AdmitBulk(2000, limits);
    EXPECT_TRUE(guard.ShouldKick(limits));
    EXPECT_FALSE(guard.AdmitBulk(5000, limits));
    EXPECT_EQ(Admitted(guard, 5, true, 5000, limits), 0);
}

TEST(FloodGuard, NoLimitsLetEverythingThrough) {
    FloodGuard guard;
    EXPECT_EQ(Admitted(guard, 100000, true, 0, IncomingLimits{}), 100000);
    for (int i = 0; i < 100000; ++i) ASSERT_TRUE(guard.AdmitBulk(0, IncomingLimits{}));
    EXPECT_EQ(guard.TakeDropped(), 0u);
    EXPECT_FALSE(guard.ShouldKick(IncomingLimits{}));
}

TEST(FloodGuard, OnlySecondsInARowFarAboveALimitEarnAKick) {
    struct Case {
        const char* what;
        std::vector<int> perSecond;  // messages sent in each second, one second apart
        bool kick;
    };
    // The limit is 10 a second, a kick comes after 2 seconds above 100.
    const Case cases[] = {
        {"two seconds far above", {101, 101, 1}, true},
        {"exactly ten times is not far above", {100, 100, 1}, false},
        {"one second far above", {500, 5, 1}, false},
        {"a quiet second between", {500, 0, 500, 1}, false},
        {"far above, calm, far above twice", {500, 5, 500, 500, 1}, true},
    };
    for (const Case& c : cases) {
        FloodGuard guard;
        const IncomingLimits limits = Limits(10, 0, 2);
        uint64_t second = 0;
        for (int sent : c.perSecond) {
            Admitted(guard, sent, false, second * 1000, limits);
            ++second;
        }
        EXPECT_EQ(guard.ShouldKick(limits), c.kick) << c.what;
        EXPECT_FALSE(guard.ShouldKick(Limits(10, 0, 0))) << c.what << ": 0 never kicks";
    }
}

TEST(FloodGuard, AConnectionNamedForAKickGetsNothingMoreThrough) {
    struct Case {
        const char* what;
        IncomingLimits limits;
        bool reliable;
        int flood;  // in the first second, over ten times the limit
    };
    const Case cases[] = {
        {"all messages", Limits(10, 0, 1), false, 200},
        {"reliable ones", Limits(1000, 10, 1), true, 150},
    };
    for (const Case& c : cases) {
        FloodGuard guard;
        Admitted(guard, c.flood, c.reliable, 0, c.limits);
        // One message in the next second completes the flooded one, and with kickAfterSeconds at 1
        // that is enough.
        Admitted(guard, 1, c.reliable, 1000, c.limits);
        ASSERT_TRUE(guard.ShouldKick(c.limits)) << c.what;
        // Two more seconds have passed, enough to refill 10 messages, so these 5 would fit the
        // limit; none passing shows that the kick decides and not the rate.
        EXPECT_EQ(Admitted(guard, 5, c.reliable, 3000, c.limits), 0) << c.what;
    }
}

}  // namespace
}  // namespace net
