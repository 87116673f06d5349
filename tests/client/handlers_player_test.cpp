// The named calls that change one player: his name, money, health, model, control, seat,
// wetness, waypoint, revival, team, visibility and tasks.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "handler_host.h"
#include "ped_model_table.h"

namespace {

using gamehost::hashText;

// Each test sends calls in the shape the server sends them, lets the client's handlers run, and
// then reads three places: the natives that were called, the state of the simulated game, and the
// client's own player records. The list of natives covers the latest delivery, so after two
// deliveries index 0 belongs to the second. Game state and player records last through the whole
// test, which lets a change be measured against the value before it. Some calls act on the local
// player whatever id they carry; others pick the ped or record of their id.
constexpr uint64_t kMoneyChange = 0x0772DF77852C2E30;
constexpr uint64_t kTextHash = 0xD24D37CC275948CC;

class PlayerHandlers : public HandlerHost {
protected:
    // The statistic is found by the hash of a built name: character 1 reads the entry of
    // SP1_TOTAL_CASH. The handler has to hash exactly the same text, or the value is not found
    // here.
    int32_t Cash(int character) { return World().stats[hashText("SP" + std::to_string(character) + "_TOTAL_CASH")]; }
};

// The call carries a new total, while the native takes a difference: going from 200 to 500 passes
// 300. The cash statistics get the total itself, so 500 and not 300.
TEST_F(PlayerHandlers, MoneyPassesTheChangeTwiceAndSetsTheThreeCashStatistics) {
    ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{kLocalId, 200}));
    ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{kLocalId, 500}));
    const auto changes = CallsTo(kMoneyChange);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].intArg(0), 300);
    EXPECT_EQ(changes[0].intArg(1), 300);
    for (int character : {0, 1, 2}) EXPECT_EQ(Cash(character), 500);
    const auto names = CallsTo(kTextHash);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].text(0), "SP0_TOTAL_CASH");
    EXPECT_EQ(names[2].text(0), "SP2_TOTAL_CASH");
    EXPECT_EQ(Player().money, 500);

    // Id 77 is not the local player, yet his money changes: 100 - 500 gives -400. The handler does
    // not look at the id.
    ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{77, 100}));
    EXPECT_EQ(CallsTo(kMoneyChange)[0].intArg(0), -400);
    EXPECT_EQ(Cash(1), 100);
}

// The difference needs more than 32 bits here. From least to largest it is 4294967295, which is
// held at 2147483647; the way back is held at -2147483648. Subtracting in 32 bits would overflow.
// The statistic still gets the exact total, since only the difference is limited.
TEST_F(PlayerHandlers, AChangeOfMoneyPastWhat32BitsHoldIsHeldAtTheirEnd) {
    const int32_t largest = std::numeric_limits<int32_t>::max();
    const int32_t least = std::numeric_limits<int32_t>::min();
    ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{kLocalId, least}));
    ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{kLocalId, largest}));
    EXPECT_EQ(CallsTo(kMoneyChange)[0].intArg(0), largest);
    ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{kLocalId, least}));
    EXPECT_EQ(CallsTo(kMoneyChange)[0].intArg(0), least);
    EXPECT_EQ(Cash(0), least);
}

// Ped health lies 100 above the health on the wire: 0 becomes 100 and 75 becomes 175. Adding 100
// to the largest int32 would overflow, so the sum stays at that maximum. Armour and heading pass
// without an offset.
TEST_F(PlayerHandlers, HealthArmourAndHeadingReachTheLocalPedWhateverTheId) {
    ASSERT_TRUE(Deliver(rpc::SetPlayerHealth{99, 0}));
    EXPECT_EQ(LocalPed().health, 100);
    ASSERT_TRUE(Deliver(rpc::SetPlayerHealth{kLocalId, 75}));
    EXPECT_EQ(LocalPed().health, 175);
    ASSERT_TRUE(Deliver(rpc::SetPlayerHealth{kLocalId, std::numeric_limits<int32_t>::max()}));
    EXPECT_EQ(LocalPed().health, std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(Deliver(rpc::SetPlayerArmour{99, 60}));
    EXPECT_EQ(LocalPed().armour, 60);
    ASSERT_TRUE(Deliver(rpc::SetPlayerFacingAngle{99, 123.5f}));
    EXPECT_FLOAT_EQ(LocalPed().heading, 123.5f);
}

TEST_F(PlayerHandlers, InvincibilityControlAndNameTagDistanceAreTheLocalPlayers) {
    ASSERT_TRUE(Deliver(rpc::SetPlayerInvincible{true}));
    EXPECT_TRUE(LocalPed().invincible);
    EXPECT_TRUE(LocalPed().invincibleFlag);
    EXPECT_TRUE(Player().invincible);
    ASSERT_TRUE(Deliver(rpc::SetPlayerInvincible{false}));
    EXPECT_FALSE(LocalPed().invincible);
    EXPECT_FALSE(Player().invincible);

    // The ped's flag is the opposite of the one sent: control off means frozen, control on means
    // not frozen.
    ASSERT_TRUE(Deliver(rpc::SetPlayerControlable{kLocalId, false}));
    EXPECT_TRUE(LocalPed().frozen);
    ASSERT_TRUE(Deliver(rpc::SetPlayerControlable{kLocalId, true}));
    EXPECT_FALSE(LocalPed().frozen);

    ASSERT_TRUE(Deliver(rpc::SetPlayerMaxNickDrawDistance{kLocalId, 12.5f}));
    EXPECT_FLOAT_EQ(Player().nickDrawDistance, 12.5f);
}

// The id is an index into the model table, tried at 2 and at its last entry. The player record
// must hold the handle of the ped that wears the new model, or later calls would act on a stale
// one.
TEST_F(PlayerHandlers, AModelIdNamesTheModelOfThePedModelTable) {
    for (int32_t id : {2, kPedModelCount - 1}) {
        const uint32_t model = AddModel(PedModelName(id));
        ASSERT_TRUE(Deliver(rpc::SetPlayerModelID{kLocalId, id}));
        EXPECT_EQ(LocalPed().model, model) << id;
        EXPECT_EQ(LocalPed().handle, Player().pedHandle);
    }
}

TEST_F(PlayerHandlers, AModelNameKeepsItsFirst63Bytes) {
    const std::string name(70, 'm');
    // The model is registered under the shortened name alone, so the change succeeds only if the
    // handler cuts the 70 bytes to 63 before hashing.
    const uint32_t model = AddModel(name.substr(0, 63));
    ASSERT_TRUE(Deliver(rpc::SetPlayerModelName{kLocalId, name}));
    EXPECT_EQ(CallsTo(kTextHash)[0].text(0), name.substr(0, 63));
    EXPECT_EQ(LocalPed().model, model);
}

// A name the game does not know counts as handled but changes nothing: the ped keeps both its
// handle and its starting model.
TEST_F(PlayerHandlers, AnUnknownModelLeavesTheLocalPedAsItIs) {
    const int32_t ped = LocalPed().handle;
    ASSERT_TRUE(Deliver(rpc::SetPlayerModelName{kLocalId, "no_such_model"}));
    EXPECT_EQ(Player().pedHandle, ped);
    EXPECT_EQ(LocalPed().model, hashText("player_zero"));
}

TEST_F(PlayerHandlers, PutPlayerInVehicleSeatsTheLocalPedAndMinusOneTakesHimOut) {
    const int32_t vehicle = CreateVehicle(4);
    // Here -1 is a seat. In the call further down -1 stands in the vehicle field, where it means
    // leaving the vehicle, and the seat is ignored.
    ASSERT_TRUE(Deliver(rpc::PutPlayerInVehicle{kLocalId, 4, -1}));
    EXPECT_EQ(LocalPed().vehicle, vehicle);
    EXPECT_EQ(LocalPed().seat, -1);

    // The test sets the current vehicle by hand, because the call to leave names no vehicle
    // itself.
    CurrentVehicleHandle = vehicle;
    ASSERT_TRUE(Deliver(rpc::PutPlayerInVehicle{kLocalId, -1, 0}));
    EXPECT_EQ(LocalPed().vehicle, 0);
}

TEST_F(PlayerHandlers, WetnessTasksAndVisibilityActOnThePedOfTheId) {
    const int32_t remote = AddRemotePed(5);
    const int32_t local = LocalPed().handle;
    const struct {
        int32_t id;
        int32_t ped;
    } peds[] = {{kLocalId, local}, {5, remote}};
    for (const auto& p : peds) {
        SCOPED_TRACE(p.id);
        ASSERT_TRUE(Deliver(rpc::SetPlayerWetness{p.id, 0.75f}));
        EXPECT_FLOAT_EQ(Entity(p.ped).wetness, 0.75f);
        // Two natives in this order make up the whole delivery. The wetness is set by the second,
        // which is why the ped is read from index 1.
        EXPECT_EQ(Hashes(), (std::vector<uint64_t>{0x44CB6447D2571AA0, 0xB5485E4907B53019}));
        EXPECT_EQ(Calls()[1].intArg(0), p.ped);

        ASSERT_TRUE(Deliver(rpc::ClearPlayerWetness{p.id}));
        EXPECT_FLOAT_EQ(Entity(p.ped).wetness, 0.0f);
        ASSERT_TRUE(Deliver(rpc::ClearTasks{p.id}));
        EXPECT_EQ(CallsTo(0xE1EF3C1216AFF2CD).at(0).intArg(0), p.ped);
        ASSERT_TRUE(Deliver(rpc::TaskStandStill{p.id, 1500}));
        EXPECT_EQ(CallsTo(0x919BE13EED931959).at(0).intArg(0), p.ped);
        EXPECT_EQ(CallsTo(0x919BE13EED931959).at(0).intArg(1), 1500);
    }

    ASSERT_TRUE(Deliver(rpc::SetPlayerVisible{5, false}));
    EXPECT_FALSE(ClientPlayers[5].visible);
    EXPECT_EQ(Entity(remote).alpha, 255);
    ASSERT_EQ(CallsTo(0x44A0870B7E92D7C0).size(), 1u);
    EXPECT_EQ(CallsTo(0x44A0870B7E92D7C0)[0].intArg(2), 1);
    // A value other than 255 is put in by hand, so that the check after showing the player proves
    // the alpha was really restored.
    Entity(remote).alpha = 40;
    ASSERT_TRUE(Deliver(rpc::SetPlayerVisible{5, true}));
    EXPECT_TRUE(ClientPlayers[5].visible);
    EXPECT_EQ(Entity(remote).alpha, 255);
    EXPECT_EQ(CallsTo(0x9B1E824FFBB7027A).at(0).intArg(0), remote);
}

// Showing and hiding use different natives, but both store the coordinates in the player record.
// After the second call the game has no waypoint, while the record holds 7 and 8.
TEST_F(PlayerHandlers, TheWaypointIsStoredEvenWhenItIsHidden) {
    ASSERT_TRUE(Deliver(rpc::SetPlayerWaypointPos{true, 100.0f, -200.0f}));
    EXPECT_EQ(Hashes(), (std::vector<uint64_t>{0x81FA173F170560D1, 0x58FADDED207897DC, 0xFE43368D2AA4F2FC}));
    ASSERT_TRUE(World().waypoint.has_value());
    EXPECT_FLOAT_EQ((*World().waypoint)[0], 100.0f);
    EXPECT_FLOAT_EQ((*World().waypoint)[1], -200.0f);

    ASSERT_TRUE(Deliver(rpc::SetPlayerWaypointPos{false, 7.0f, 8.0f}));
    EXPECT_EQ(Hashes(), (std::vector<uint64_t>{0xA7E4E2D361C2627F, 0x81FA173F170560D1}));
    EXPECT_FALSE(World().waypoint.has_value());
    EXPECT_FLOAT_EQ(Player().waypointX, 7.0f);
    EXPECT_FLOAT_EQ(Player().waypointY, 8.0f);
}

TEST_F(PlayerHandlers, ReviveHealsTheLocalPedWhereItLastStoodAliveUnlessAtASpawnPoint) {
    Player().lastAlivePosition.x = 50.0f;
    Player().lastAlivePosition.y = 60.0f;
    Player().lastAlivePosition.z = 70.0f;
    LocalPed().position = {1.0f, 2.0f, 3.0f};
    LocalPed().health = 0;
    ASSERT_TRUE(Deliver(rpc::RevivePlayer{false}));
    EXPECT_FLOAT_EQ(LocalPed().position.x, 50.0f);
    EXPECT_FLOAT_EQ(LocalPed().position.z, 70.0f);
    EXPECT_EQ(LocalPed().health, 150);
    // The order of the natives is part of the check. The first is the one that also runs alone
    // when the ped is missing; a failure there ends the revival.
    EXPECT_EQ(Hashes(), (std::vector<uint64_t>{0x7239B21A38F536BA, 0xB69317BF5E782347, 0xEA23C49EAA83ACFB,
                                               0x9AFEFF481A85AB2E, 0xC0AA53F866B3134D, 0x2D03E13C460760D6,
                                               0x6B76DC1F3AE6E6A3}));

    // Position and health are put back, because the first revival has already changed both. At a
    // spawn point the ped stays at x = 1 and the native listed fourth above is left out.
    LocalPed().position = {1.0f, 2.0f, 3.0f};
    LocalPed().health = 0;
    ASSERT_TRUE(Deliver(rpc::RevivePlayer{true}));
    EXPECT_FLOAT_EQ(LocalPed().position.x, 1.0f);
    EXPECT_EQ(LocalPed().health, 150);
    EXPECT_TRUE(CallsTo(0x9AFEFF481A85AB2E).empty());
}

TEST_F(PlayerHandlers, ReviveWithoutALocalPedDoesNothingMore) {
    // The handle belongs to no entity in the game, so the handler stops after its first native,
    // and the call still counts as handled.
    Player().pedHandle = 424242;
    ASSERT_TRUE(Deliver(rpc::RevivePlayer{false}));
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{0x7239B21A38F536BA});
}

TEST_F(PlayerHandlers, TeamAndNameAreKept) {
    ASSERT_TRUE(Deliver(rpc::SetPlayerTeam{4}));
    EXPECT_EQ(LocalPed().team, 4);

    ASSERT_TRUE(Deliver(rpc::SetPlayerName{8, "Alice"}));
    EXPECT_EQ(ClientPlayers[8].name, "Alice");
    // The record keeps 127 bytes of a name; the 300 sent are cut, not refused.
    ASSERT_TRUE(Deliver(rpc::SetPlayerName{8, std::string(300, 'n')}));
    EXPECT_EQ(ClientPlayers[8].name, std::string(127, 'n'));
}

// The values lie just outside what is accepted: players -1 and 150, models -1 and one past the
// table, vehicles -2 and 125. Vehicle -1 is absent because it is the valid request to leave.
TEST_F(PlayerHandlers, ARefusedIdCallsNoNative) {
    CreateVehicle(4);
    ExpectNoNatives({
        Refused("name 150", rpc::SetPlayerName{150, "x"}),
        Refused("wetness -1", rpc::SetPlayerWetness{-1, 1.0f}),
        Refused("clear wetness 150", rpc::ClearPlayerWetness{150}),
        Refused("visible 150", rpc::SetPlayerVisible{150, false}),
        Refused("clear tasks -1", rpc::ClearTasks{-1}),
        Refused("stand still 150", rpc::TaskStandStill{150, 10}),
        Refused("model 690", rpc::SetPlayerModelID{kLocalId, kPedModelCount}),
        Refused("model -1", rpc::SetPlayerModelID{kLocalId, -1}),
        Refused("vehicle 125", rpc::PutPlayerInVehicle{kLocalId, 125, 0}),
        Refused("vehicle -2", rpc::PutPlayerInVehicle{kLocalId, -2, 0}),
    });
    // The last slot still has its default name, so id 150 was not pulled back into range and
    // written there.
    EXPECT_EQ(ClientPlayers[149].name, kNoPlayerName);
}

}  // namespace
