#include "key_table.h"

#include <gtest/gtest.h>

#include "fake_game.h"

namespace {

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
    EXPECT_TRUE(IsKeyJustReleased('B', false));
    fake_game::AdvanceMs(1);
    EXPECT_FALSE(IsKeyJustReleased('B', false));

    Release('C');
    ApplyQueuedKeyMessages();
    EXPECT_TRUE(IsKeyJustReleased('C', true));
    EXPECT_FALSE(IsKeyJustReleased('C', true));
}

TEST_F(KeyTable, APressAfterTheReleaseHidesIt) {
    Release('D');
    Press('D');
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
