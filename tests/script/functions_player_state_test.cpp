// Money, score, health, armour, facing angle, name-tag distance, model, control, weapons and
// the kick: the record after each call, what it sends to the player's own client, and the
// absent values for players who have not joined.

#include <chrono>
#include <cmath>

#include "rpc_catalogue.h"
#include "script_fixture.h"
#include "server_network.h"

namespace {

// Each test runs Lua source in the test process and then looks at three things: the calls recorded
// by Sent(), the player's record in playerPool, and what the getters give back to Lua. Players()
// sets up the same pair each time, so a case can compare an id that is served (3) with one that
// has a slot but must be ignored (4).
class PlayerStateTest : public ScriptTest {
protected:
    // Player 3 has joined; player 4 has a slot but has not joined yet.
    static void Players() {
        AddJoinedPlayer(3, "Ann");
        // The slot stays used while joined is cleared, so a function that tested only used would
        // wrongly serve this player.
        AddJoinedPlayer(4, "Bob").joined = false;
    }
};

// Each row gives the Lua source, the calls expected in order, and for some rows an expression with
// the value it must yield afterwards. An empty call list is a check too: scores are stored without
// telling the client, and a model id outside the accepted range is neither stored nor sent.
TEST_F(PlayerStateTest, SettersStoreAndTellThePlayer) {
    // Numbers are clamped, not wrapped: 4294967346 is 2^32 + 50, which would wrap to 50, yet
    // INT32_MAX is expected. NaN becomes 0. A health with a fraction, 50.5, gives 0 and not 50.
    // Angles go out as 360 minus the script's value, so 90 is sent as 270, and 1e300, infinite as
    // a float, is sent as minus infinity. Flags follow Lua truth, where 0 is true and a missing
    // argument false.
    RunCases(
        {
            {"SetPlayerMoney(3, 100)", {ToOne(3, rpc::SetPlayerMoney{3, 100})}, "GetPlayerMoney(3)", "100"},
            {"SetPlayerMoney(3, 100) GivePlayerMoney(3, -30)",
             {ToOne(3, rpc::SetPlayerMoney{3, 100}), ToOne(3, rpc::SetPlayerMoney{3, 70})},
             "GetPlayerMoney(3)",
             "70"},
            // Sums never leave the 32-bit range.
            {"SetPlayerMoney(3, 2147483000) GivePlayerMoney(3, 1000)",
             {ToOne(3, rpc::SetPlayerMoney{3, 2147483000}), ToOne(3, rpc::SetPlayerMoney{3, INT32_MAX})},
             "GetPlayerMoney(3)",
             "2147483647"},
            {"SetPlayerMoney(3, -2147483000) GivePlayerMoney(3, -2^40)",
             {ToOne(3, rpc::SetPlayerMoney{3, -2147483000}), ToOne(3, rpc::SetPlayerMoney{3, INT32_MIN})},
             "GetPlayerMoney(3)",
             "-2147483648"},
            {"SetPlayerMoney(3, 2^40)", {ToOne(3, rpc::SetPlayerMoney{3, INT32_MAX})}},
            {"SetPlayerMoney(3, 1/0)", {ToOne(3, rpc::SetPlayerMoney{3, INT32_MAX})}},
            {"SetPlayerMoney(3, -1/0)", {ToOne(3, rpc::SetPlayerMoney{3, INT32_MIN})}},
            {"SetPlayerMoney(3, 0/0)", {ToOne(3, rpc::SetPlayerMoney{3, 0})}},
            {"SetPlayerScore(3, 7) GivePlayerScore(3, 5)", {}, "GetPlayerScore(3)", "12"},
            {"SetPlayerScore(3, -2147483600) GivePlayerScore(3, -100)", {}, "GetPlayerScore(3)", "-2147483648"},
            {"SetPlayerHealth(3, 50.5)", {ToOne(3, rpc::SetPlayerHealth{3, 0})}, "GetPlayerHealth(3)", "0"},
            {"SetPlayerHealth('3', 80)", {ToOne(3, rpc::SetPlayerHealth{3, 80})}, "GetPlayerHealth(3)", "80"},
            {"SetPlayerHealth(3)", {ToOne(3, rpc::SetPlayerHealth{3, 0})}},
            {"SetPlayerHealth(3, 4294967346)", {ToOne(3, rpc::SetPlayerHealth{3, INT32_MAX})}},
            {"SetPlayerArmour(3, 60)", {ToOne(3, rpc::SetPlayerArmour{3, 60})}, "GetPlayerArmour(3)", "60"},
            {"SetPlayerFacingAngle(3, 90)", {ToOne(3, rpc::SetPlayerFacingAngle{3, 270.0f})},
             "GetPlayerFacingAngle(3)", "90.0"},
            {"SetPlayerFacingAngle(3, 1e300)", {ToOne(3, rpc::SetPlayerFacingAngle{3, -HUGE_VALF})}},
            {"SetPlayerMaxTagDrawDistance(3, 20.5)", {ToOne(3, rpc::SetPlayerMaxNickDrawDistance{3, 20.5f})}},
            {"SetPlayerModelID(3, 689)", {ToOne(3, rpc::SetPlayerModelID{3, 689})}, "GetPlayerModel(3)", "689"},
            {"SetPlayerModel(3, 0)", {ToOne(3, rpc::SetPlayerModelID{3, 0})}},
            {"SetPlayerModelID(3, 690) SetPlayerModel(3, -1) SetPlayerModelID(3, 2^32 + 5)", {}, "GetPlayerModel(3)",
             "0"},
            {"SetPlayerModelName(3, 'a_m_y_%d')", {ToOne(3, rpc::SetPlayerModelName{3, "a_m_y_%d"})}},
            {"SetPlayerControllable(3, false)", {ToOne(3, rpc::SetPlayerControlable{3, false})}},
            {"SetPlayerControllable(3, 0)", {ToOne(3, rpc::SetPlayerControlable{3, true})}},
            {"SetPlayerInvincible(3, 1)", {ToOne(3, rpc::SetPlayerInvincible{true})}},
            {"SetPlayerInvincible(3)", {ToOne(3, rpc::SetPlayerInvincible{false})}},
            {"GivePlayerWeapon(3, 'WEAPON_%d', 250)", {ToOne(3, rpc::GivePlayerWeapon{3, "WEAPON_%d", 250})}},
            {"RemovePlayerWeapon(3, 'WEAPON_PISTOL')", {ToOne(3, rpc::RemovePlayerWeapon{3, "WEAPON_PISTOL"})}},
            {"RemovePlayerWeapons(3)", {ToOne(3, rpc::RemovePlayerWeapons{3})}},
            {"GivePlayerAmmo(3, 'WEAPON_PISTOL', 12)", {ToOne(3, rpc::GivePlayerAmmo{3, "WEAPON_PISTOL", 12})}},
            {"RemovePlayerAmmo(3, 'WEAPON_PISTOL', 3)", {ToOne(3, rpc::RemovePlayerAmmo{3, "WEAPON_PISTOL", 3})}},
            {"GivePlayerWeapon(3)", {ToOne(3, rpc::GivePlayerWeapon{3, "", 0})}},
        },
        Players);
}

// Reads the record directly, because a getter that converts could hide a wrong stored value.
TEST_F(PlayerStateTest, TheRecordHoldsWhatWasSet) {
    Players();
    ASSERT_EQ(RunLua("SetPlayerFacingAngle(3, 90) SetPlayerMaxTagDrawDistance(3, 1.1)"
                     "SetPlayerModelName(3, 'u_m_m_jesus_01') SetPlayerModelID(3, 12)"),
              "");
    const Player& player = playerPool[3];
    EXPECT_EQ(player.heading, 270.0f);
    // The Lua number is a double and the field a float, so the comparison needs the float literal;
    // 1.1 as a double would not be equal.
    EXPECT_EQ(player.nickDrawDistance, 1.1f);
    EXPECT_EQ(player.modelName, "u_m_m_jesus_01");
    // Name and id are separate fields: setting the id after the name leaves the name in place.
    EXPECT_EQ(player.modelId, 12);
    // A heading the client reported is read back as the script's angle.
    playerPool[3].heading = 30.0f;
    // The conversion is undone on reading: 360 - 30 = 330.
    EXPECT_EQ(EvalLua("GetPlayerFacingAngle(3)"), "330.0");
    // The model getter knows only what the script set, not the synced model.
    playerPool[3].model = 55;
    EXPECT_EQ(EvalLua("GetPlayerModel(3)"), "12");
}

// Covers an id whose slot is used but not joined (4) as well as ids with no player behind them (-1
// and 100).
TEST_F(PlayerStateTest, NobodyWhoHasNotJoinedIsChangedOrTold) {
    Players();
    const std::string setters =
        "SetPlayerMoney(4, 1) GivePlayerMoney(4, 1) SetPlayerScore(4, 1) GivePlayerScore(4, 1)"
        "SetPlayerHealth(4, 1) SetPlayerArmour(4, 1) SetPlayerFacingAngle(4, 1) SetPlayerMaxTagDrawDistance(4, 1)"
        "SetPlayerModelID(4, 1) SetPlayerModel(-1, 1) SetPlayerModelName(100, 'x') SetPlayerControllable(4, true)"
        "SetPlayerInvincible(4, true) GivePlayerWeapon(4, 'w', 1) RemovePlayerWeapon(4, 'w')"
        "RemovePlayerWeapons(4) GivePlayerAmmo(4, 'w', 1) RemovePlayerAmmo(4, 'w', 1) KickPlayer(4, 'x')";
    // All the setters share one chunk, so an error raised by one would skip those after it; the
    // empty result shows that every call ran.
    ASSERT_EQ(RunLua(setters), "");
    EXPECT_TRUE(Sent().empty());
    const Player& player = playerPool[4];
    EXPECT_EQ(player.money, 0);
    // 100 here and 50 for the distance below are the values of an untouched record, where each
    // setter would have left 1.
    EXPECT_EQ(player.health, 100);
    EXPECT_EQ(player.modelName, "");
    EXPECT_EQ(player.nickDrawDistance, 50.0f);
    // The KickPlayer at the end of the chunk must not free the slot of a player who is still
    // joining.
    EXPECT_TRUE(player.used);
    for (const char* getter : {"GetPlayerMoney(4)", "GetPlayerScore(4)", "GetPlayerHealth(4)", "GetPlayerArmour(4)",
                               "GetPlayerModel(4)", "GetPlayerMoney(-1)", "GetPlayerHealth(100)"}) {
        // The record of player 4 holds a health of 100, so the 0 shows that the getter tests
        // joined before it reads the record.
        EXPECT_EQ(EvalLua(getter), "0") << getter;
    }
    EXPECT_EQ(EvalLua("GetPlayerFacingAngle(4)"), "0.0");
    // select('#') counts results: surplus arguments must not add to the single value returned.
    EXPECT_EQ(EvalLua("select('#', GetPlayerMoney(4, 'extra', 'arguments'))"), "1");
}

TEST_F(PlayerStateTest, KickSendsTheReasonWaitsThenDropsThePlayerOnce) {
    Players();
    // The handler kicks the same player again, so a kick that did not notice the leaving under way
    // would call the handler again and lengthen the log.
    ASSERT_EQ(RunLua("log = ''\n"
                     "function OnPlayerDisconnect(id, reason) log = log .. id .. ':' .. reason .. ';'"
                     " KickPlayer(id, 'again') end"),
              "");
    const auto start = std::chrono::steady_clock::now();
    // Copying log into after within the same chunk fixes what had happened by the time KickPlayer
    // returned; reading log later could not prove that order.
    ASSERT_EQ(RunLua("KickPlayer(3, 'spam %d') after = log"), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // OnPlayerDisconnect ran before KickPlayer returned, once, although it kicks again.
    EXPECT_EQ(EvalLua("after"), "3:2;");
    ASSERT_GE(Sent().size(), 1u);
    const ExpectedCall message = ToOne(3, rpc::ShowMessageToPlayer{"You were kicked out of the server. Reason: ~b~spam %d"},
                                       net::RELIABLE_SEQUENCED);
    // Only the first call is compared, which proves that the message goes out ahead of anything
    // else the leaving sends.
    ExpectCalls({Sent()[0]}, {message}, "kick message");
    EXPECT_FALSE(playerPool[3].used);
    EXPECT_FALSE(playerPool[3].joined);
}

TEST_F(PlayerStateTest, AKickOfAPlayerWhoIsAlreadyLeavingSendsNothingAndDoesNotWait) {
    Players();
    AddJoinedPlayer(5, "Cy");
    // Fifty kicks that each waited would hold the server for five seconds.
    ASSERT_EQ(RunLua("function OnPlayerDisconnect(id, reason) for i = 1, 50 do KickPlayer(id, 'again') end end"), "");
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunLua("KickPlayer(3, 'first')"), "");
    // One real kick waits about 100 ms and fifty waiting repeats would add 5000 ms, so 2500 ms
    // separates the two cases with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The whole list is compared, so a message from any of the fifty repeats would fail here.
    ExpectCalls(Sent(),
                {ToOne(3, rpc::ShowMessageToPlayer{"You were kicked out of the server. Reason: ~b~first"},
                       net::RELIABLE_SEQUENCED)},
                "one kick message");
    EXPECT_FALSE(playerPool[3].used);

    // A player who closes his own connection is leaving too.
    ClearSent();
    start = std::chrono::steady_clock::now();
    LeavePlayer(5, DISCONNECT_CLOSED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // The streamed name is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Sent().empty()) << SentNames().front();
    EXPECT_FALSE(playerPool[5].used);
}

}  // namespace
