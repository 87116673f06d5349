// Names, spawn points and the questions about connections.

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

class ConnectionTest : public ScriptTest {
protected:
    // Slots 0 and 7 taken, 0 joined; slot 3 was Ann's, who left.
    static void Players() {
        AddJoinedPlayer(0, "Ann");
        AddJoinedPlayer(7, "Bob").joined = false;
        Player& left = playerPool[3];
        left.name = "Ann";
        left.guid = TestGuid(3);
    }
};

TEST_F(ConnectionTest, SetPlayerNameTellsEveryClientTheNameTheSlotHolds) {
    const std::string longName(100, 'n');
    RunCases(
        {
            {"SetPlayerName(0, 'Annie %s')", {ToAll(rpc::SetPlayerName{0, "Annie %s"})}, "GetPlayerName(0)",
             "Annie %s"},
            // Capped as the join caps names.
            {"SetPlayerName(0, string.rep('n', 100))", {ToAll(rpc::SetPlayerName{0, longName.substr(0, 63)})}},
            // The cap splits no character, and cuts bytes that make none at 63.
            {"SetPlayerName(0, string.rep('n', 62) .. '\xC3\xA9')", {ToAll(rpc::SetPlayerName{0, longName.substr(0, 62)})}},
            {"SetPlayerName(0, string.rep('\xE9', 70))", {ToAll(rpc::SetPlayerName{0, std::string(63, '\xE9')})}},
            {"SetPlayerName(0, string.rep('\xA9', 70))", {ToAll(rpc::SetPlayerName{0, std::string(63, '\xA9')})}},
            // Not joined: the name stays, and every client is told it.
            {"SetPlayerName(7, 'Robert')", {ToAll(rpc::SetPlayerName{7, "Bob"})}, "GetPlayerName(7)", ""},
            {"SetPlayerName(3, 'Ghost')", {ToAll(rpc::SetPlayerName{3, "Ann"})}},
            // Outside the pool: nothing at all.
            {"SetPlayerName(-1, 'x') SetPlayerName(100, 'x') SetPlayerName(2^32, 'x')", {}},
        },
        Players);
}

TEST_F(ConnectionTest, QuestionsAboutPlayersAndSlots) {
    Players();
    // Cy left slot 2 and joined again in slot 5.
    AddJoinedPlayer(5, "Cy");
    playerPool[2].name = "Cy";
    playerPool[2].guid = TestGuid(2);
    serverConfig->maxplayers = 32;
    const std::pair<const char*, const char*> cases[] = {
        {"GetPlayerName(0)", "Ann"},
        {"GetPlayerName(100)", ""},
        {"IsPlayerConnected(0)", "true"},
        {"IsPlayerConnected(7)", "false"},  // join accepted, no "PlayerConnect" yet
        {"IsPlayerConnected(-1)", "false"},
        // The players online, not the ones who left, even from a lower slot.
        {"GetPlayerId('Ann')", "0"},
        {"GetPlayerId('Cy')", "5"},
        {"GetPlayerId('Bob')", "7"},
        {"GetPlayerId('ann')", "-1"},
        {"GetPlayerId('')", "-1"},
        {"GetPlayerPoolSize()", "7"},
        {"GetPlayerCount()", "3"},
        {"GetMaxPlayers()", "32"},
        // No connection answers for these: no network here, a free slot, outside the pool.
        {"GetPlayerIp(0)", "UNASSIGNED_SYSTEM_ADDRESS"},
        {"GetPlayerIp(3)", "UNASSIGNED_SYSTEM_ADDRESS"},
        {"GetPlayerIp(-1)", "UNASSIGNED_SYSTEM_ADDRESS"},
        {"GetPlayerPing(0)", "-1"},
        {"GetPlayerPing(3)", "-1"},
    };
    for (const auto& [expression, value] : cases) EXPECT_EQ(EvalLua(expression), value) << expression;

    ResetServerWorld();
    EXPECT_EQ(EvalLua("GetPlayerPoolSize()"), "-1");
    EXPECT_EQ(EvalLua("GetPlayerCount()"), "0");
    AddJoinedPlayer(1, "Ann");
    AddJoinedPlayer(4, "Ann");
    EXPECT_EQ(EvalLua("GetPlayerId('Ann')"), "1");
}

TEST_F(ConnectionTest, SpawnPointsFillToFiftyAndFreedIdsAreGivenAgain) {
    ASSERT_EQ(RunLua("ids = {} for i = 1, 51 do ids[i] = SetSpawnPoint(i, 2.5, -3) end"), "");
    EXPECT_EQ(EvalLua("ids[1] .. ' ' .. ids[50] .. ' ' .. ids[51]"), "0 49 -1");
    EXPECT_EQ(spawnPointPool[4].position.x, 5.0f);
    EXPECT_EQ(spawnPointPool[4].position.z, -3.0f);

    ASSERT_EQ(RunLua("RemoveSpawnPoint(3)"), "");
    EXPECT_FALSE(spawnPointPool[3].used);
    EXPECT_EQ(spawnPointPool[3].id, -1);
    EXPECT_EQ(EvalLua("SetSpawnPoint(9, 9, 9)"), "3");

    // A number truncated toward zero; values no id can have change nothing.
    ASSERT_EQ(RunLua("RemoveSpawnPoint(2.9) RemoveSpawnPoint(-1) RemoveSpawnPoint(0/0) RemoveSpawnPoint(1e300)"
                     "RemoveSpawnPoint('x')"),
              "");
    EXPECT_FALSE(spawnPointPool[2].used);
    EXPECT_FALSE(spawnPointPool[0].used);  // 'x' reads as 0
    int32_t used = 0;
    for (const SpawnPoint& spawn : spawnPointPool) used += spawn.used ? 1 : 0;
    EXPECT_EQ(used, 48);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ConnectionTest, ArgumentlessFunctionsTraceWithoutACount) {
    ASSERT_EQ(RunLua("GetPlayerPoolSize() GetMaxPlayers(1) GetPlayerCount()"), "");
    const std::vector<std::string> expected = {"[Debug] GetPlayerPoolSize() was called",
                                               "[Debug] GetMaxPlayers() was called",
                                               "[Debug] GetPlayerCount() was called"};
    EXPECT_EQ(LogLines(), expected);
}

}  // namespace
