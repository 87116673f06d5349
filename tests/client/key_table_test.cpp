/*
 * Checks the way of a key release from the keyboard callback to the scripts. OnKeyboardMessage
 * queues a message, ApplyQueuedKeyMessages carries the queue into the key table, and
 * IsKeyJustReleased compares the table with the fake clock. Without the middle step a release
 * stays invisible. The key table outlives a single test, so each test uses keys of its own.
 */
#include "key_table.h"

#include <gtest/gtest.h>

#include "fake_game.h"
#include "keyboard_queue.h"

namespace {

// The two helpers differ in the last two arguments: both true for a release, both false for a
// first press.
void Release(uint32_t key) { OnKeyboardMessage(key, 1, 0, false, false, true, true); }
void Press(uint32_t key) { OnKeyboardMessage(key, 1, 0, false, false, false, false); }

class KeyTable : public ::testing::Test {
protected:
    void SetUp() override { fake_game::Reset(); }
};

TEST_F(KeyTable, AReleaseIsSeenOnlyOnceTheScriptPassHasTakenTheQueue) {
    Release('A');
    EXPECT_FALSE(IsKeyJustReleased('A', false));
    ApplyQueuedKeyMessages();
    EXPECT_TRUE(IsKeyJustReleased('A', true));
}

TEST_F(KeyTable, AReleaseStaysVisibleFor100MsUnlessTakenWithClear) {
    Release('B');
    ApplyQueuedKeyMessages();
    fake_game::AdvanceMs(99);
    EXPECT_TRUE(IsKeyJustReleased('B', false));
    // Asking with false leaves the release in place, so a second reader sees it too.
    EXPECT_TRUE(IsKeyJustReleased('B', false));
    fake_game::AdvanceMs(1);
    EXPECT_FALSE(IsKeyJustReleased('B', false));

    Release('C');
    ApplyQueuedKeyMessages();
    EXPECT_TRUE(IsKeyJustReleased('C', true));
    EXPECT_FALSE(IsKeyJustReleased('C', true));
}

TEST_F(KeyTable, TheWindowSurvivesTheTickCounterWrapping) {
    // The 1000 allows for the fake clock's start value. The release is then at 2^32 - 30 and its
    // window ends at tick 70 after the wrap, so comparing the plain tick values would fail; the
    // difference has to be taken in 32 bits.
    fake_game::AdvanceMs((uint64_t{1} << 32) - 1000 - 30);  // 30 ms before the wrap
    Release('W');
    ApplyQueuedKeyMessages();
    fake_game::AdvanceMs(10);
    EXPECT_TRUE(IsKeyJustReleased('W', false)) << "10 ms old, its window ending past the wrap";
    fake_game::AdvanceMs(50);
    EXPECT_TRUE(IsKeyJustReleased('W', false)) << "60 ms old across the wrap";
    fake_game::AdvanceMs(40);
    EXPECT_FALSE(IsKeyJustReleased('W', false)) << "100 ms old";
}

TEST_F(KeyTable, APressAfterTheReleaseHidesIt) {
    Release('D');
    Press('D');
    // One pass takes both messages, so their order in the queue decides the result.
    ApplyQueuedKeyMessages();
    EXPECT_FALSE(IsKeyJustReleased('D', true));
}

TEST_F(KeyTable, TheReleaseTimeIsWhenTheMessageArrivedNotWhenThePassTookIt) {
    Release('E');
    fake_game::AdvanceMs(150);
    ApplyQueuedKeyMessages();
    EXPECT_FALSE(IsKeyJustReleased('E', true));
}

TEST_F(KeyTable, KeysFrom255OnAreNeverRecorded) {
    Release(255);
    Release(300);
    ApplyQueuedKeyMessages();
    EXPECT_FALSE(IsKeyJustReleased(255, true));
    EXPECT_FALSE(IsKeyJustReleased(300, true));
    Release(254);
    ApplyQueuedKeyMessages();
    EXPECT_TRUE(IsKeyJustReleased(254, true));
}

}  // namespace

namespace {

TEST(KeyboardQueueCapacity, APassThatFallsBehindLosesTheOldestMessages) {
    KeyboardQueue<> queue;
    // Keys 0 to kCapacity + 43 go in, 44 more than fit. The first 44 are dropped, which leaves key
    // 44 at the front.
    for (uint32_t key = 0; key < KeyboardQueue<>::kCapacity + 44; ++key) queue.Push({.key = key});
    const std::vector<KeyboardMessage> taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), KeyboardQueue<>::kCapacity);
    EXPECT_EQ(taken.front().key, 44u);
    EXPECT_EQ(taken.back().key, KeyboardQueue<>::kCapacity + 43);
    EXPECT_TRUE(queue.TakeAll().empty());
}

}  // namespace
