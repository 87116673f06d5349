// Leaving a server takes everything it made out of the game and frees every record.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chat_box.h"
#include "clear_session.h"
#include "handler_host.h"

namespace {

using gamehost::EntityKind;
using gamehost::hashText;

// The existence tests, which the clearing makes of every record up to the bounds.
const std::set<uint64_t> kExistenceTests = {0x7239B21A38F536BA, 0xA6DB27D19ECBB7DA, 0xAFC1CA75AD4074D1};

class Leaving : public HandlerHost {
protected:
    // The world of a session: remote players on foot and in a vehicle, vehicles, an object, a
    // pickup, a checkpoint and a blip, all made by the server's calls.
    void BuildSession() {
        vehicle2_ = CreateVehicle(2);
        vehicle7_ = CreateVehicle(7);
        ClientVehicles[2].blipHandle = World().createEntity(EntityKind::Blip, 0, {});
        ped1_ = AddRemotePed(1);
        ClientPlayers[1].blipHandle = World().createEntity(EntityKind::Blip, 0, {});
        ped120_ = AddRemotePed(120);
        ClientPlayers[120].vehicleId = 7;
        World().seatPed(Entity(ped120_), vehicle7_, -1);
        CreateObject(3);
        AddModel("prop_cash_pile_01");
        rpc::ShowPickupForPlayer pickup;
        pickup.pickup = 9;
        pickup.modelName = "prop_cash_pile_01";
        ASSERT_TRUE(Deliver(pickup));
        rpc::ShowCheckpointForPlayer checkpoint{};
        checkpoint.checkpoint = 4;
        ASSERT_TRUE(Deliver(checkpoint));
        ASSERT_TRUE(Deliver(rpc::ShowBlipForPlayer{5, 0, 1, 2, 3, 0, 1, 1, "Blip"}));
        ASSERT_TRUE(Deliver(rpc::SetPlayerMoney{kLocalId, 900}));
        ASSERT_TRUE(Deliver(rpc::StartScreenEffect{"DrugsMichaelAliensFight", 0, true}));
        Network().active = true;
    }
    // Leaves as F9 does; the natives it called, without the existence tests.
    std::vector<gamehost::RecordedCall> Leave() {
        const size_t first = Host().calls().size();
        EXPECT_TRUE(Network().Disconnect(Player()));
        std::vector<gamehost::RecordedCall> calls;
        for (size_t n = first; n < Host().calls().size(); ++n) {
            if (!kExistenceTests.count(Host().calls()[n].hash)) calls.push_back(Host().calls()[n]);
        }
        return calls;
    }

    int32_t vehicle2_ = 0, vehicle7_ = 0, ped1_ = 0, ped120_ = 0;
};

TEST_F(Leaving, RemovesEverythingTheServerMadeWithTheExactNatives) {
    BuildSession();
    const int32_t pickup = ClientPickups[0].handle;
    const int32_t checkpoint = ClientCheckpoints[4].handle;
    const std::vector<gamehost::RecordedCall> calls = Leave();

    std::vector<uint64_t> hashes;
    for (const gamehost::RecordedCall& call : calls) hashes.push_back(call.hash);
    const std::vector<uint64_t> expected = {
        // Player 1 on foot, with the blip every remote player carries.
        0x9614299DCB53E54B, 0xAE3CBE5BF394C9C9, 0x86A652570E5F25DD,
        // Player 120 leaves vehicle 7 first.
        0xD3DBCE61A490BE02, 0x9614299DCB53E54B, 0xAE3CBE5BF394C9C9,
        // Vehicle 2 and its blip, vehicle 7.
        0xEA386986E786A54F, 0xAE3CBE5BF394C9C9, 0x86A652570E5F25DD, 0xEA386986E786A54F, 0xAE3CBE5BF394C9C9,
        // Object 3, the blip, the pickup, checkpoint 4.
        0xAE3CBE5BF394C9C9, 0x86A652570E5F25DD, 0x3288D8ACAECD2AB2, 0xF5ED37F54CD4D52E,
        // The cash and the screen effects.
        0x170F541E1CADD1DE, 0x0772DF77852C2E30, 0xD24D37CC275948CC, 0xB3271D7AB655B441, 0xD24D37CC275948CC,
        0xB3271D7AB655B441, 0xD24D37CC275948CC, 0xB3271D7AB655B441, 0xB4EDDC19532BFB85,
    };
    EXPECT_EQ(hashes, expected);
    EXPECT_EQ(calls[3].intArg(0), ped120_);
    EXPECT_EQ(calls[3].intArg(1), vehicle7_);
    EXPECT_EQ(calls[3].intArg(2), 16);
    EXPECT_EQ(calls[13].intArg(0), pickup);
    EXPECT_EQ(calls[14].intArg(0), checkpoint);
    EXPECT_EQ(calls[15].intArg(0), 1);
    EXPECT_EQ(calls[16].intArg(0), 0);
    EXPECT_EQ(calls[16].intArg(1), 0);

    // Nothing of the server is left in the game.
    ASSERT_EQ(World().entities().size(), 1u);
    EXPECT_EQ(World().entities().begin()->first, LocalPed().handle);
    for (int character : {0, 1, 2}) {
        EXPECT_EQ(World().stats[hashText("SP" + std::to_string(character) + "_TOTAL_CASH")], 0);
    }
    EXPECT_TRUE(World().screenEffects.empty());
}

TEST_F(Leaving, FreesEveryRecordAndPutsTheBoundsBack) {
    BuildSession();
    EXPECT_EQ(Network().bounds.playerBound, 121);
    Leave();
    EXPECT_EQ(Network().bounds.playerBound, 1);
    EXPECT_EQ(Network().bounds.vehicleMark, 1);
    EXPECT_EQ(Network().bounds.objectMark, 1);
    EXPECT_EQ(Player().money, 0);
    for (const ClientPlayer& player : ClientPlayers) {
        EXPECT_FALSE(player.active);
        EXPECT_EQ(player.pedHandle, 0);
        EXPECT_EQ(player.blipHandle, 0);
        EXPECT_EQ(player.vehicleId, -1);
        EXPECT_EQ(player.name, kNoPlayerName);
    }
    for (const ClientVehicle& vehicle : ClientVehicles) {
        EXPECT_FALSE(vehicle.created);
        EXPECT_EQ(vehicle.id, -1);
        EXPECT_EQ(vehicle.handle, 0);
        EXPECT_EQ(vehicle.driverId, -1);
        EXPECT_EQ(vehicle.healthA, 1000);
    }
    for (const ClientObject& object : ClientObjects) EXPECT_FALSE(object.active);
    for (const ClientPickup& pickup : ClientPickups) EXPECT_FALSE(pickup.active);
    for (const ClientBlip& blip : ClientBlips) EXPECT_FALSE(blip.used);
    for (const ClientCheckpoint& checkpoint : ClientCheckpoints) {
        EXPECT_FALSE(checkpoint.exists);
        EXPECT_EQ(checkpoint.id, -1);
    }
}

TEST_F(Leaving, RecordsWhoseGameItemIsGoneAreFreedWithoutTouchingTheGame) {
    const int32_t vehicle = CreateVehicle(5);
    const int32_t ped = AddRemotePed(8);
    World().remove(vehicle);
    World().remove(ped);
    ClientBlips[3].used = true;  // a blip on nothing known
    ClientPickups[6].active = true;
    ClientCheckpoints[2].id = 2;  // not shown
    Network().active = true;
    const std::vector<gamehost::RecordedCall> calls = Leave();
    EXPECT_EQ(calls.size(), 9u);  // the cash and the screen effects only
    EXPECT_FALSE(ClientVehicles[5].created);
    EXPECT_FALSE(ClientPlayers[8].active);
    EXPECT_FALSE(ClientPlayers[kLocalId].active);
    EXPECT_FALSE(ClientBlips[3].used);
    EXPECT_FALSE(ClientPickups[6].active);
    EXPECT_EQ(ClientCheckpoints[2].id, -1);
}

TEST_F(Leaving, TheLooksStayForTheNextServerToOverwrite) {
    AddRemotePed(8);
    ASSERT_TRUE(Deliver(rpc::SetPedEyeColor{8, 6}));
    ASSERT_TRUE(Deliver(rpc::SetVehicleLivery{3, 2}));
    Network().active = true;
    Leave();
    EXPECT_EQ(ClientPlayers[8].eyeColour, 6);
    EXPECT_EQ(ClientVehicles[3].livery, 2);
}

TEST_F(Leaving, ANewSessionStartsFromAnEmptyWorld) {
    BuildSession();
    Leave();
    EXPECT_NE(CreateVehicle(7), 0);
    EXPECT_EQ(Network().bounds.vehicleMark, 8);
    EXPECT_EQ(World().entitiesOfKind(EntityKind::Vehicle).size(), 1u);
}

}  // namespace
