// Where a player sits, as his own client last reported it, and the request to seat him.

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

// Every test starts from World(), which writes player and vehicle records straight into the pools.
// The getters are then read back through Lua, while the seating request is judged by the calls it
// sends and the lines it logs.
class PlayerVehicleTest : public ScriptTest {
protected:
    // Player 1 sits in vehicle 3, seat 2; player 6 is on foot; player 8 has not joined.
    static void World() {
        Player& driver = AddJoinedPlayer(1, "Ann");
        driver.vehicleId = 3;
        driver.seat = 2;
        AddJoinedPlayer(6, "Bob");
        // The record is filled first and then marked as not joined, so a refusal for player 8
        // comes from the joined flag and not from an empty record.
        AddJoinedPlayer(8, "Cy").joined = false;
        vehiclePool[3].used = true;
        vehiclePool[5].used = false;
    }
};

TEST_F(PlayerVehicleTest, GettersReadTheLastReportedSeat) {
    World();
    // On foot is stored as vehicle -1, so asking whether player 6 is in vehicle -1 gives true,
    // while the same question about player 8 gives false because he has not joined. 2^32 + 3 would
    // become 3 if cut to 32 bits, and must not match the driver's vehicle.
    const std::pair<const char*, const char*> cases[] = {
        {"IsPlayerInAnyVehicle(1)", "true"},   {"IsPlayerInAnyVehicle(6)", "false"},
        {"IsPlayerInVehicle(1, 3)", "true"},   {"IsPlayerInVehicle(1, 2^32 + 3)", "false"},
        {"IsPlayerInVehicle(6, 0)", "false"},  {"IsPlayerInVehicle(6, -1)", "true"},
        {"GetPlayerVehicleID(1)", "3"},        {"GetPlayerVehicleSeat(1)", "2"},
        {"GetPlayerVehicleID(6)", "-1"},       {"GetPlayerVehicleSeat(6)", "0"},
        // Absent values: not joined, outside the pool.
        {"IsPlayerInAnyVehicle(8)", "false"},  {"IsPlayerInVehicle(8, -1)", "false"},
        {"GetPlayerVehicleID(8)", "-1"},       {"GetPlayerVehicleSeat(100)", "-1"},
        {"select('#', GetPlayerVehicleSeat(1, 2, 3))", "1"},
    };
    for (const auto& [expression, value] : cases) EXPECT_EQ(EvalLua(expression), value) << expression;
}

TEST_F(PlayerVehicleTest, PutPlayerInVehicleAsksOnlyForVehiclesInUse) {
    // The vehicle must be in use, with -1 as the one exception that is still sent. The seat is
    // passed on unchecked, as 77 shows.
    RunCases(
        {
            {"PutPlayerInVehicle(6, 3, -1)", {ToOne(6, rpc::PutPlayerInVehicle{6, 3, -1})}},
            {"PutPlayerInVehicle(1, -1, 0)", {ToOne(1, rpc::PutPlayerInVehicle{1, -1, 0})}},
            {"PutPlayerInVehicle(6, 3, 77)", {ToOne(6, rpc::PutPlayerInVehicle{6, 3, 77})}},
            {"PutPlayerInVehicle(6, 5, -1)", {}},
            {"PutPlayerInVehicle(6, 120, 0)", {}},
            {"PutPlayerInVehicle(6, 2^32 + 3, 0)", {}},
            {"PutPlayerInVehicle(8, 3, 0)", {}},
        },
        World);
    // Nothing is stored: the seat changes only when the client reports it.
    EXPECT_EQ(playerPool[6].vehicleId, -1);
}

TEST_F(PlayerVehicleTest, RefusalsAreTraced) {
    World();
    struct Case {
        const char* lua;
        const char* line;
    };
    // The last case has both a player who has not joined and a free vehicle. Only the player is
    // reported, so the player check has to come first.
    const Case cases[] = {
        {"PutPlayerInVehicle(6, 5, -1)", "[Debug] PutPlayerInVehicle() vehicle 5 does not exist."},
        {"PutPlayerInVehicle(6, 120, 0)", "[Debug] PutPlayerInVehicle() vehicle 120 does not exist."},
        {"PutPlayerInVehicle(6, 100000, 0)", "[Debug] PutPlayerInVehicle() vehicle 100000 does not exist."},
        {"PutPlayerInVehicle(8, 5, 0)", "[Debug] PutPlayerInVehicle() player 8 not online."},
    };
    for (const Case& c : cases) {
        // Without this the lines of earlier cases would still be in the log and break the exact
        // comparison.
        ClearLog();
        ASSERT_EQ(RunLua(c.lua), "");
        const std::vector<std::string> expected = {"[Debug] PutPlayerInVehicle() was called with 3 arguments ", c.line};
        EXPECT_EQ(LogLines(), expected) << c.lua;
    }
}

}  // namespace
