// Checkpoints: created silently, shown and hidden player by player, removed and given heights
// on every client.

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Runs checkpoint calls as Lua and compares the messages sent, what checkpointPool holds and what
// was logged. Sent() gathers over a whole test, so later checks go by position or pass
// SentNamesAndTargets the number of messages to skip. Each test starts with one joined player, Ann
// in slot 2, as the target of shows and hides. The first checkpoint a test creates has id 0.
class CheckpointTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddJoinedPlayer(2, "Ann");
    }
};

TEST_F(CheckpointTest, CreatedSilentlyAndShownWithEveryValue) {
    EXPECT_EQ(EvalLua("CreateCheckpoint(1, 10, 20, 30, 40, 50, 60, 2.5, 255, 128, 0, 200, 7)"), "0");
    EXPECT_TRUE(Sent().empty());
    Run("ShowCheckpointForPlayer(0, 2)");
    ASSERT_EQ(SentNamesAndTargets(), Names{"ShowCheckpointForPlayer 2"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    EXPECT_EQ(Sent()[0].payload.size(), 64u);
    const auto shown = Sent()[0].As<rpc::ShowCheckpointForPlayer>();
    EXPECT_EQ(shown.checkpoint, 0);
    EXPECT_EQ(shown.type, 1);
    EXPECT_EQ(shown.x, 10.0f);
    EXPECT_EQ(shown.z, 30.0f);
    EXPECT_EQ(shown.targetX, 40.0f);
    EXPECT_EQ(shown.targetZ, 60.0f);
    EXPECT_EQ(shown.radius, 2.5f);
    EXPECT_EQ(shown.red, 255);
    EXPECT_EQ(shown.green, 128);
    EXPECT_EQ(shown.blue, 0);
    EXPECT_EQ(shown.alpha, 200);
    EXPECT_EQ(shown.extra, 7);
    // No argument sets the heights; 100 is what a slot holds until SetCheckpointHeight changes it.
    EXPECT_EQ(shown.height, 100.0f);
    EXPECT_EQ(shown.height2, 100.0f);

    Run("HideCheckpointForPlayer(0, 2)");
    ASSERT_EQ(SentNamesAndTargets(1), Names{"HideCheckpointForPlayer 2"});
    EXPECT_EQ(Sent()[1].As<rpc::HideCheckpointForPlayer>().checkpoint, 0);
}

TEST_F(CheckpointTest, ShowingNeedsACheckpointInUseAndAJoinedPlayer) {
    Run("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)");
    // Filled by hand: AddJoinedPlayer would make the player a joined one.
    playerPool[5].used = true;  // has not joined
    playerPool[5].id = 5;
    playerPool[5].guid = TestGuid(5);
    // Each call breaks one condition: player 5 has not joined, checkpoint 1 was not created,
    // player 100 and checkpoint -1 are outside their pools.
    Run("ShowCheckpointForPlayer(0, 5)\nShowCheckpointForPlayer(1, 2)\nShowCheckpointForPlayer(0, 100)\n"
        "ShowCheckpointForPlayer(-1, 2)\nHideCheckpointForPlayer(1, 2)\nHideCheckpointForPlayer(0, 5)");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CheckpointTest, RemovingHidesOnEveryClientWhetherOrNotItExists) {
    Run("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)\n"
        "CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)");
    // An id in use, a free one and one outside the pool are each told to all clients as given.
    Run("RemoveCheckpoint(0)\nRemoveCheckpoint(42)\nRemoveCheckpoint(-3)");
    ASSERT_EQ(SentNamesAndTargets(),
              (Names{"HideCheckpointForPlayer all", "HideCheckpointForPlayer all", "HideCheckpointForPlayer all"}));
    EXPECT_EQ(Sent()[1].As<rpc::HideCheckpointForPlayer>().checkpoint, 42);
    EXPECT_EQ(Sent()[2].As<rpc::HideCheckpointForPlayer>().checkpoint, -3);
    EXPECT_FALSE(checkpointPool[0].used);
    EXPECT_EQ(checkpointPool[0].id, -1);
    EXPECT_TRUE(checkpointPool[1].used);
    // Slot 0 is given out again at once, though slot 1 is still taken.
    EXPECT_EQ(EvalLua("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)"), "0");

    // An id no 32-bit field can carry would name another checkpoint on the clients.
    Run("RemoveCheckpoint(2^32)");
    // Cut to 32 bits, 2^32 is 0, the checkpoint just created; so nothing more may be sent and slot
    // 0 must stay in use.
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_TRUE(checkpointPool[0].used);
}

TEST_F(CheckpointTest, HeightsGoToEverybodyAndATargetWaitsForTheNextShowing) {
    Run("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)");
    Run("SetCheckpointHeight(0, 5.5, 7)");
    ASSERT_EQ(SentNamesAndTargets(), Names{"SetCheckpointHeight all"});
    const auto heights = Sent()[0].As<rpc::SetCheckpointHeight>();
    EXPECT_EQ(heights.checkpoint, 0);
    EXPECT_EQ(heights.height, 5.5f);
    EXPECT_EQ(heights.height2, 7.0f);

    Run("SetCheckpointPointsTo(0, 1, 2, 3)");
    EXPECT_EQ(Sent().size(), 1u);
    Run("ShowCheckpointForPlayer(0, 2)");
    const auto shown = Sent()[1].As<rpc::ShowCheckpointForPlayer>();
    EXPECT_EQ(shown.targetY, 2.0f);
    EXPECT_EQ(shown.height, 5.5f);
    EXPECT_EQ(shown.height2, 7.0f);

    // A free slot inside the pool is written and told; one outside it is not.
    Run("SetCheckpointHeight(9, 1, 2)\nSetCheckpointPointsTo(9, 4, 5, 6)");
    // One message for two calls: the target is stored in silence.
    ASSERT_EQ(SentNamesAndTargets(2), Names{"SetCheckpointHeight all"});
    EXPECT_EQ(Sent()[2].As<rpc::SetCheckpointHeight>().checkpoint, 9);
    EXPECT_EQ(checkpointPool[9].height2, 2.0f);
    EXPECT_EQ(checkpointPool[9].targetPosition.z, 6.0f);
    // 100 is the first index past the pool.
    Run("SetCheckpointHeight(100, 1, 2)\nSetCheckpointHeight(-1, 1, 2)\nSetCheckpointPointsTo(100, 1, 1, 1)");
    EXPECT_EQ(Sent().size(), 3u);
}

// The heights belong to the slot: set on a free one, or left by a removed checkpoint, they are
// the next checkpoint's there.
TEST_F(CheckpointTest, ASlotsHeightsAreTheNextCheckpointsThere) {
    // Checkpoint 0 must be in use when this runs: a refused show sends nothing, and back() would
    // then not be the message asked for.
    const auto heightsShown = [this] {
        Run("ShowCheckpointForPlayer(0, 2)");
        const auto shown = Sent().back().As<rpc::ShowCheckpointForPlayer>();
        return std::pair{shown.height, shown.height2};
    };
    Run("SetCheckpointHeight(0, 3, 4)");
    EXPECT_EQ(EvalLua("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)"), "0");
    // Creating overwrites neither height, and the removal below doesn't either.
    EXPECT_EQ(heightsShown(), std::pair(3.0f, 4.0f));
    Run("SetCheckpointHeight(0, 8, 9)\nRemoveCheckpoint(0)");
    EXPECT_EQ(EvalLua("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)"), "0");
    EXPECT_EQ(heightsShown(), std::pair(8.0f, 9.0f));
}

TEST_F(CheckpointTest, TheHundredAndFirstIsMinusOne) {
    for (int expected = 0; expected < kMaxCheckpoints; ++expected) {
        ASSERT_EQ(EvalLua("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)"), std::to_string(expected));
    }
    // Drops the traces of the hundred successful calls, so the one line left belongs to the
    // refused call.
    ClearLog();
    EXPECT_EQ(EvalLua("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)"), "-1");
    // A full pool is reported by the -1 alone; the log gets just the usual trace.
    EXPECT_EQ(LogLines(), Names{"[Debug] CreateCheckpoint() was called with 13 arguments "});
}

TEST_F(CheckpointTest, ShowingAndHidingWriteNoLogLine) {
    Run("CreateCheckpoint(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)");
    ClearLog();
    // The last call names a checkpoint that doesn't exist, so a refused show is silent in the log
    // as well.
    Run("ShowCheckpointForPlayer(0, 2)\nHideCheckpointForPlayer(0, 2)\nShowCheckpointForPlayer(1, 2)");
    EXPECT_EQ(LogText(), "");
    Run("SetCheckpointHeight(0, 1, 1)\nSetCheckpointPointsTo(0, 1, 1, 1)\nRemoveCheckpoint(0)");
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetCheckpointHeight() was called with 3 arguments ",
                                 "[Debug] SetCheckpointPointsTo() was called with 4 arguments ",
                                 "[Debug] RemoveCheckpoint() was called with 1 arguments "}));
}

}  // namespace
