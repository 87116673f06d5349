// Death and respawn, vehicle respawn, the world clock and timer firing, run in process against
// the pools with a recording sender and a plain-Lua gamemode.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "world_fixture.h"
#include "rpc_catalogue.h"
#include "world_tasks.h"

namespace {

using namespace std::chrono_literals;

// The handlers append to one global string, so a single comparison checks which callbacks ran, in
// what order and how often. OnPlayerSpawn returns spawnAnswer: 1 lets the respawn go ahead, 0
// refuses it. OnTick passes its later arguments through tostring because Lua raises an error when
// a boolean is concatenated.
constexpr char kRespawningGamemode[] = R"(
log = ""
spawnAnswer = 1
function OnPlayerDeath(id) log = log .. "death " .. id .. ";" end
function OnPlayerSpawn(id) log = log .. "spawn " .. id .. ";" return spawnAnswer end
function OnVehicleRespawn(id) log = log .. "vehicle " .. id .. ";" end
function OnTick(...) log = log .. table.concat({...}, ",", 1, 1) for i = 2, select("#", ...) do log = log .. "," .. tostring(select(i, ...)) end end
)";

class WorldTasks : public WorldFixture {
protected:
    void SetUp() override {
        // The override replaces the fixture's own SetUp, so it has to be called explicitly, and
        // before the gamemode is loaded.
        WorldFixture::SetUp();
        LoadGamemode(kRespawningGamemode);
    }

    // The used flag is what makes a slot count: while no slot has it, NearestSpawnPoint answers
    // -1. The index is the pool slot as well as the id, and tests rely on it to tell points apart.
    void UseSpawnPoint(int32_t index, float x, float y, float z) {
        spawnPointPool[index].id = index;
        spawnPointPool[index].position = {x, y, z};
        spawnPointPool[index].used = true;
    }
};

TEST_F(WorldTasks, DeathIsReportedOnceAndTheRespawnIsAtTheNearestSpawnPoint) {
    Player& player = AddJoinedPlayer(2, "Ann");
    player.health = 0;
    player.position = {0, 0, 0};
    UseSpawnPoint(3, 100, 0, 0);
    // From the origin this point is about 11.2 away (the root of 100 + 25) and slot 3 is 100 away,
    // so slot 7 must win although its index is higher.
    UseSpawnPoint(7, 0, 10, 5);

    UpdatePlayerRespawns();
    EXPECT_EQ(GamemodeLog(), "death 2;");
    EXPECT_TRUE(player.dead);
    UpdatePlayerRespawns();  // no countdown: the spawn is asked at once
    UpdatePlayerRespawns();
    UpdatePlayerRespawns();
    // Four passes leave one entry of each kind: the first pass reports the death, a later one asks
    // for the spawn, and the rest must add nothing.
    EXPECT_EQ(GamemodeLog(), "death 2;spawn 2;");
    EXPECT_EQ(player.health, 200);
    EXPECT_FALSE(player.dead);
    EXPECT_FALSE(player.spawnPending);  // cleared once health above 0 is seen

    // The exact list also proves that nothing is sent twice over the four passes. The revival
    // comes first, then the move, then the clearing of tasks.
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"RevivePlayer", "SetPosition", "ClearTasks"}));
    EXPECT_TRUE(sent_[0].As<rpc::RevivePlayer>().atSpawnPoint);
    EXPECT_EQ(sent_[0].reliability, net::RELIABLE_SEQUENCED);
    const auto position = sent_[1].As<rpc::SetPosition>();
    EXPECT_EQ(position.kind, ENTITY_PLAYER);
    EXPECT_EQ(position.id, 2);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 10.0f);
    // The spawn point's z is 5, and the player is placed one unit above it.
    EXPECT_EQ(position.z, 6.0f);
    EXPECT_EQ(sent_[1].reliability, net::RELIABLE_ORDERED);
    EXPECT_EQ(sent_[2].As<rpc::ClearTasks>().player, 2);
    EXPECT_EQ(sent_[2].reliability, net::RELIABLE_ORDERED);
    // A respawn concerns one connection only: each call goes to the player's own GUID, 1002 for
    // slot 2, and none is broadcast.
    for (const SentCall& call : sent_) {
        EXPECT_EQ(call.priority, net::HIGH_PRIORITY);
        EXPECT_FALSE(call.target.broadcast);
        EXPECT_EQ(call.target.recipient.guid, TestGuid(2));
    }
}

TEST_F(WorldTasks, TheSpawnWaitsForTheRespawnTimeAndARefusalIsNotAskedAgain) {
    // This loads on top of the gamemode from SetUp: the handlers stay, as the log entries below
    // show, and only the answer to OnPlayerSpawn changes.
    LoadGamemode("spawnAnswer = 0");
    Player& player = AddJoinedPlayer(0, "Bo");
    player.respawnTime = 300;
    // The countdown is the running value and respawnTime the value it is refilled from, so both
    // start at 300 ms, as they would before a first death.
    player.respawnCountdown = 300;
    // Health below zero has to count as dead just as zero does.
    player.health = -5;

    UpdatePlayerRespawns();
    // About 100 of the 300 ms have passed at the next update, so the death is logged but the spawn
    // is not asked yet.
    std::this_thread::sleep_for(100ms);
    UpdatePlayerRespawns();
    EXPECT_EQ(GamemodeLog(), "death 0;");
    std::this_thread::sleep_for(300ms);
    // By now some 400 ms have passed, so the countdown can run out. Several passes are made to
    // show that the refused spawn is asked once and not again on each update.
    for (int pass = 0; pass < 5; ++pass) UpdatePlayerRespawns();
    EXPECT_EQ(GamemodeLog(), "death 0;spawn 0;");
    EXPECT_TRUE(player.dead);
    // The pending flag stays set after the refusal, which is what tells this state from a player
    // whose spawn has not been asked.
    EXPECT_TRUE(player.spawnPending);
    EXPECT_TRUE(sent_.empty());

    // His client reports him alive: the wait starts afresh for the next death.
    player.health = 100;
    UpdatePlayerRespawns();
    UpdatePlayerRespawns();
    EXPECT_FALSE(player.dead);
    EXPECT_FALSE(player.spawnPending);
    // The countdown is back at respawnTime; left at its spent value, the next death would ask for
    // the spawn without any wait.
    EXPECT_EQ(player.respawnCountdown, 300);
}

TEST_F(WorldTasks, WithoutSpawnPointsThePlayerIsRevivedWhereHeIs) {
    Player& player = AddJoinedPlayer(1, "Cy");
    player.health = 0;
    UpdatePlayerRespawns();
    // With no countdown set, two passes are enough: one for the death, one for the spawn.
    UpdatePlayerRespawns();
    // No SetPosition goes out, since without a used spawn point there is no place to move the
    // player to.
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"RevivePlayer", "ClearTasks"}));
    EXPECT_FALSE(sent_[0].As<rpc::RevivePlayer>().atSpawnPoint);
}

TEST_F(WorldTasks, NearestSpawnPointPrefersTheLowerIndexOnATie) {
    EXPECT_EQ(NearestSpawnPoint(0, 0, 0), -1);
    UseSpawnPoint(4, 0, 0, 10);
    UseSpawnPoint(9, 0, 10, 0);
    UseSpawnPoint(12, 50, 0, 0);
    // Slots 4 and 9 are both exactly 10 away from the origin, so only the index can decide.
    EXPECT_EQ(NearestSpawnPoint(0, 0, 0), 4);
    // Slot 9 is 1 away from here and slot 4 about 13.5, so the distance outweighs the lower index.
    EXPECT_EQ(NearestSpawnPoint(0, 9, 0), 9);
    // Slot 12 is 10 away, while slots 4 and 9 are both about 41 away.
    EXPECT_EQ(NearestSpawnPoint(40, 0, 0), 12);
}

// Fills a pool slot with a wreck far from its spawn. Doors, engine, position and both healths are
// set to values a respawn must change, so a missed reset shows. The returned reference is the
// pool's own entry, so tests see what the updates do to it.
Vehicle& AddDestroyedVehicle(int32_t id, int32_t respawnDelay) {
    Vehicle& vehicle = vehiclePool[id];
    vehicle.id = id;
    vehicle.used = true;
    vehicle.modelName = "adder";
    vehicle.respawnEnabled = true;
    vehicle.respawnDelay = respawnDelay;
    vehicle.respawnCountdownMs = respawnDelay;
    vehicle.spawnPosition = {1, 2, 3};
    vehicle.spawnHeading = 45;
    vehicle.position = {500, 500, 0};
    vehicle.engineHealth = 0;
    vehicle.fuelTankHealth = 0;
    vehicle.doorsLocked = 2;
    vehicle.engineOn = true;
    vehicle.engineStateSet = 1;
    vehicle.numberPlate = "PLATE1";
    vehicle.plateType = 3;
    vehicle.livery = 2;
    // The middle pair has index 0 and is expected to produce no call: the respawn test sees
    // SetVehicleMod only for types 5 and 47.
    vehicle.mods = {{5, 1}, {11, 0}, {47, 3}};
    vehicle.extras[2] = {true, true};
    return vehicle;
}

TEST_F(WorldTasks, ADestroyedVehicleIsCreatedAnewAtItsSpawnAfterItsDelay) {
    Vehicle& vehicle = AddDestroyedVehicle(6, 250);
    UpdateVehicleRespawns();  // marked
    EXPECT_TRUE(vehicle.respawnPending);
    std::this_thread::sleep_for(100ms);
    UpdateVehicleRespawns();
    EXPECT_TRUE(sent_.empty());
    // With the earlier sleep this makes about 300 ms against a delay of 250, whereas the pass
    // after 100 ms had to leave the vehicle alone.
    std::this_thread::sleep_for(200ms);
    UpdateVehicleRespawns();  // the countdown runs out
    UpdateVehicleRespawns();  // re-created

    // The old vehicle has to go before the new one is created, and the looks follow the creation
    // because they apply to the new vehicle. The order is part of what is checked.
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"RemoveVehicle", "CreateVehicle", "SetVehicleLivery",
                                                     "SetVehicleNumberPlate", "SetVehicleMod", "SetVehicleMod",
                                                     "SetVehicleExtra", "SetVehiclePlate"}));
    for (const SentCall& call : sent_) {
        EXPECT_TRUE(call.target.broadcast) << call.name;
        EXPECT_EQ(call.reliability, net::RELIABLE_ORDERED) << call.name;
        EXPECT_EQ(call.priority, net::HIGH_PRIORITY) << call.name;
    }
    // Clients are told that the removal is temporary, as the same id, 6, is created again right
    // after.
    EXPECT_FALSE(sent_[0].As<rpc::RemoveVehicle>().removedForGood);
    const auto created = sent_[1].As<rpc::CreateVehicle>();
    EXPECT_EQ(created.vehicle, 6);
    EXPECT_EQ(created.modelName, "adder");
    EXPECT_EQ(created.x, 1.0f);
    EXPECT_EQ(created.z, 3.0f);
    EXPECT_EQ(created.heading, 45.0f);
    EXPECT_TRUE(created.respawnEnabled);
    EXPECT_EQ(created.respawnDelay, 250);
    EXPECT_EQ(sent_[3].As<rpc::SetVehicleNumberPlate>().plateText, "PLATE1");
    EXPECT_EQ(sent_[4].As<rpc::SetVehicleMod>().modType, 5);
    // The second mod call is for type 47 with index 3, which confirms that the pair with index 0
    // was skipped.
    EXPECT_EQ(sent_[5].As<rpc::SetVehicleMod>().modIndex, 3);
    EXPECT_EQ(sent_[7].As<rpc::SetVehiclePlate>().plateType, 3);

    EXPECT_EQ(vehicle.engineHealth, 1000);
    EXPECT_EQ(vehicle.fuelTankHealth, 1000);
    EXPECT_EQ(vehicle.doorsLocked, 0);
    EXPECT_FALSE(vehicle.engineOn);
    EXPECT_EQ(vehicle.engineStateSet, -1);
    EXPECT_EQ(vehicle.position.x, 1.0f);
    EXPECT_FALSE(vehicle.respawnPending);
    // The countdown is refilled from respawnDelay, so the next destruction waits the full 250 ms
    // again.
    EXPECT_EQ(vehicle.respawnCountdownMs, 250);
    EXPECT_EQ(GamemodeLog(), "");  // a re-creation is no repair
}

TEST_F(WorldTasks, AVehicleRepairedBeforeItsRespawnIsReportedAndNotRecreated) {
    // Ten seconds cannot run out within the test, so the repair is the only way the pending state
    // can end.
    Vehicle& vehicle = AddDestroyedVehicle(3, 10000);
    UpdateVehicleRespawns();
    // Only the engine is repaired and the fuel tank stays at 0. That is enough to count as a
    // repair, after which both healths are brought to 1000.
    vehicle.engineHealth = 300;
    UpdateVehicleRespawns();
    EXPECT_EQ(GamemodeLog(), "vehicle 3;");
    EXPECT_EQ(vehicle.engineHealth, 1000);
    EXPECT_EQ(vehicle.fuelTankHealth, 1000);
    EXPECT_FALSE(vehicle.respawnPending);
    EXPECT_TRUE(sent_.empty());

    // With a delay of 0 the vehicle would be due at once, so only the cleared respawnEnabled can
    // keep it from being marked.
    Vehicle& wreck = AddDestroyedVehicle(4, 0);
    wreck.respawnEnabled = false;
    for (int pass = 0; pass < 3; ++pass) UpdateVehicleRespawns();
    EXPECT_FALSE(wreck.respawnPending);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(WorldTasks, TheWorldClockAdvancesOneMinutePerTimescale) {
    struct Case {
        int32_t hour, minute, nextHour, nextMinute;
    };
    // The cases cover midnight, a plain minute, a full hour and an hour out of range: 30:59 has to
    // give 0:00, not 31:00.
    const Case cases[] = {{23, 59, 0, 0}, {12, 58, 12, 59}, {12, 59, 13, 0}, {30, 59, 0, 0}};
    config_.timescale = 0.0f;  // every call is due
    for (const Case& c : cases) {
        config_.hour = c.hour;
        config_.minute = c.minute;
        // Emptied for each case, so the check below demands exactly one SetTime per update.
        sent_.clear();
        UpdateWorldClock();
        EXPECT_EQ(config_.hour, c.nextHour);
        EXPECT_EQ(config_.minute, c.nextMinute);
        ASSERT_EQ(SentNames(), std::vector<std::string>{"SetTime"});
        const auto time = sent_[0].As<rpc::SetTime>();
        EXPECT_EQ(time.hour, c.nextHour);
        EXPECT_EQ(time.minute, c.nextMinute);
        EXPECT_EQ(time.second, 0);
        EXPECT_EQ(sent_[0].priority, net::LOW_PRIORITY);
        EXPECT_EQ(sent_[0].reliability, net::RELIABLE_ORDERED);
        EXPECT_TRUE(sent_[0].target.broadcast);
    }
}

TEST_F(WorldTasks, TheWorldClockWaitsForTheTimescale) {
    // The timescale is in seconds here: 0.2 is a period of 200 ms, which the sleep of 250 ms
    // outlasts. The update before the sleep must change nothing.
    config_.timescale = 0.2f;
    config_.hour = 8;
    config_.minute = 0;
    UpdateWorldClock();
    EXPECT_EQ(config_.minute, 0);
    std::this_thread::sleep_for(250ms);
    UpdateWorldClock();
    UpdateWorldClock();  // at most one minute per period
    EXPECT_EQ(config_.minute, 1);
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(WorldTasks, ATimerCallsItsFunctionWithTheSlotAndItsArguments) {
    Timer& timer = timerPool[4];
    timer.used = true;
    timer.functionName = "OnTick";
    // The interval plays no part here: FireTimer is called directly, without waiting for the timer
    // to fall due.
    timer.interval = 1000;
    TimerArgument text;
    text.kind = TIMER_ARGUMENT_TEXT;
    text.stringValue = "hello";
    TimerArgument integer;
    integer.kind = TIMER_ARGUMENT_INTEGER;
    integer.intValue = 5;
    TimerArgument number;
    number.kind = TIMER_ARGUMENT_NUMBER;
    number.floatValue = 2.5f;
    TimerArgument boolean;
    boolean.kind = TIMER_ARGUMENT_BOOLEAN;
    boolean.boolValue = true;
    timer.arguments = {text, integer, number, boolean};

    FireTimer(4);
    // The slot number comes first, then the arguments in the order they were stored, each as a Lua
    // value of its own kind.
    EXPECT_EQ(GamemodeLog(), "4,hello,5,2.5,true");
    // Firing does not free the slot.
    EXPECT_TRUE(timer.used);
}

}  // namespace
