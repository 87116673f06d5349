// Wetness, visibility, waypoint, respawn time and revival, team and velocity.

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

// These tests cover the states that mostly concern how others see a player and how he comes back
// after death. Wetness and visibility are sent to every client, while waypoint, revival and team
// go to the player alone, and the respawn time is only stored. Player 2 is the joined target and
// player 9 has a slot without having joined. Some tests write the record directly, to create a
// state the Lua calls then act on or read.
class PlayerStatusTest : public ScriptTest {
protected:
    // Player 2 has joined; player 9 has a slot but has not joined yet.
    static void Players() {
        AddJoinedPlayer(2, "Ann");
        AddJoinedPlayer(9, "Bob").joined = false;
    }
};

TEST_F(PlayerStatusTest, SettersStoreAndTellTheirTargets) {
    // SetPlayerRespawnTime adds to the stored time: 5000 twice gives 10000, 5000 and -8000 give
    // -3000, and a sum past the 32-bit range stops at 2147483647. Hiding the waypoint keeps its
    // coordinates and sends them again with the flag off. The last case runs no setter and reads
    // team -1 although the case before set 4, so every case starts with new records.
    RunCases(
        {
            {"SetPlayerWetness(2, 0.5)", {ToAll(rpc::SetPlayerWetness{2, 0.5f})}},
            {"ClearPlayerWetness(2)", {ToAll(rpc::ClearPlayerWetness{2})}},
            {"SetPlayerVisible(2, false)", {ToAll(rpc::SetPlayerVisible{2, false})}, "IsPlayerVisible(2)", "false"},
            {"SetPlayerVisible('2', 0)", {ToAll(rpc::SetPlayerVisible{2, true})}, "IsPlayerVisible(2)", "true"},
            {"SetPlayerWaypointPos(2, 100.0, -200.0)", {ToOne(2, rpc::SetPlayerWaypointPos{true, 100.0f, -200.0f})},
             "IsWaypointVisibleForPlayer(2)", "true"},
            {"SetPlayerWaypointPos(2, 100.0, -200.0) HidePlayerWaypoint(2)",
             {ToOne(2, rpc::SetPlayerWaypointPos{true, 100.0f, -200.0f}),
              ToOne(2, rpc::SetPlayerWaypointPos{false, 100.0f, -200.0f})},
             "table.concat({GetPlayerWaypointPos(2)}, ',') .. ' ' .. tostring(IsWaypointVisibleForPlayer(2))",
             "100.0,-200.0 false"},
            {"SetPlayerRespawnTime(2, 5000) SetPlayerRespawnTime(2, 5000)", {}, "GetPlayerRespawnTime(2)", "10000"},
            {"SetPlayerRespawnTime(2, 5000) SetPlayerRespawnTime(2, -8000)", {}, "GetPlayerRespawnTime(2)", "-3000"},
            {"SetPlayerRespawnTime(2, 2^31 - 1) SetPlayerRespawnTime(2, 2^31 - 1)", {}, "GetPlayerRespawnTime(2)",
             "2147483647"},
            {"RevivePlayer(2)", {ToOne(2, rpc::RevivePlayer{false})}},
            {"SetPlayerTeam(2, 4)", {ToOne(2, rpc::SetPlayerTeam{4})}, "GetPlayerTeam(2)", "4"},
            {"", {}, "GetPlayerTeam(2)", "-1"},
        },
        Players);
}

TEST_F(PlayerStatusTest, RecordsFeedTheRespawnTaskAndTheJoin) {
    Players();
    playerPool[2].health = 0;
    playerPool[2].dead = true;
    ASSERT_EQ(RunLua("SetPlayerRespawnTime(2, 5000) SetPlayerRespawnTime(2, 5000) ClearPlayerWetness(2)"
                     "SetPlayerWaypointPos(2, 1.5, 2.5)"),
              "");
    const Player& player = playerPool[2];
    EXPECT_EQ(player.respawnTime, 10000);
    // Each call also restarts the countdown with the new total, not just with the amount added.
    EXPECT_EQ(player.respawnCountdown, 10000);
    // Clearing stores -1, which stays distinct from a wetness of 0.
    EXPECT_EQ(player.wetness, -1.0f);
    EXPECT_EQ(player.waypointX, 1.5f);
    EXPECT_EQ(player.waypointY, 2.5f);
    // With the countdown nearly over, the check below can show that reviving winds it back to the
    // full 10000.
    playerPool[2].respawnCountdown = 3;
    ASSERT_EQ(RunLua("RevivePlayer(2)"), "");
    EXPECT_EQ(player.health, 200);
    EXPECT_FALSE(player.dead);
    EXPECT_EQ(player.respawnCountdown, 10000);
}

TEST_F(PlayerStatusTest, GettersAndTheirAbsentValues) {
    Players();
    // 0.1f reads back as 0.10000000149012, the float's value at Lua's 14 digits; 1.5 and -2.0 are
    // exact in binary.
    playerPool[2].velocity = {1.5f, -2.0f, 0.1f};
    // For a player who has not joined, velocity and waypoint give zeros and visibility gives
    // false, but team and respawn time give no value at all.
    const std::pair<const char*, const char*> cases[] = {
        {"table.concat({GetPlayerVelocity(2)}, ',')", "1.5,-2.0,0.10000000149012"},
        {"select('#', GetPlayerVelocity(2, 'extra', 7))", "3"},
        {"table.concat({GetPlayerVelocity(9)}, ',')", "0.0,0.0,0.0"},
        {"table.concat({GetPlayerWaypointPos(9)}, ',')", "0.0,0.0"},
        {"IsPlayerVisible(2)", "true"},
        {"IsPlayerVisible(9)", "false"},
        {"IsWaypointVisibleForPlayer(100)", "false"},
        {"select('#', GetPlayerTeam(9))", "0"},
        {"select('#', GetPlayerRespawnTime(9))", "0"},
        {"select('#', GetPlayerTeam(-1))", "0"},
    };
    for (const auto& [expression, value] : cases) EXPECT_EQ(EvalLua(expression), value) << expression;
    // Setters on a player who has not joined change and send nothing.
    ASSERT_EQ(RunLua("SetPlayerWetness(9, 1) ClearPlayerWetness(9) SetPlayerVisible(9, false)"
                     "SetPlayerWaypointPos(9, 1, 1) HidePlayerWaypoint(9) SetPlayerRespawnTime(9, 5)"
                     "RevivePlayer(9) SetPlayerTeam(9, 1)"),
              "");
    EXPECT_TRUE(Sent().empty());
    // The record still says visible while IsPlayerVisible(9) answered false above, so that answer
    // comes from the missing join.
    EXPECT_TRUE(playerPool[9].visible);
    EXPECT_EQ(playerPool[9].team, -1);
    EXPECT_EQ(playerPool[9].respawnTime, 0);
}

TEST_F(PlayerStatusTest, IdCheckedGettersRefuseIdsThatAreNoLuaIntegers) {
    Players();
    // A string, a float and a missing id all fail, although '2' and 2.0 could be converted.
    for (const char* lua : {"IsPlayerVisible('2')", "GetPlayerWaypointPos(2.0)", "IsWaypointVisibleForPlayer()",
                            "GetPlayerVelocity('2')"}) {
        EXPECT_EQ(RunLua(lua), "Incorrect argument to 'playerid'") << lua;
    }
    // The setter has no such check and reads '2' as player 2.
    ASSERT_EQ(RunLua("SetPlayerVisible('2', false)"), "");
    EXPECT_FALSE(playerPool[2].visible);
}

}  // namespace
