// Position, rotation, health, level of detail and attachment of an entity named by kind and id.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "handler_host.h"

namespace {

using gamehost::EntityKind;

// The two hashes tell which way a position took: the local player's ped goes through this one,
// while vehicles, objects, blips, pickups and checkpoints go through kSetCoords.
constexpr uint64_t kTeleportPed = 0x9AFEFF481A85AB2E;
constexpr uint64_t kSetCoords = 0x06843DA7060A026B;
constexpr uint64_t kAttach = 0x6B9BBD38AB0796DF;

// Its helpers show a blip, pickup or checkpoint through the server's own calls and return the
// handle from the client's record, so the tests start from the state a real call leaves.
class EntityHandlers : public HandlerHost {
protected:
    int32_t ShowBlipAtPoint(int32_t id) {
        rpc::ShowBlipForPlayer call;
        call.blip = id;
        call.locationType = 0;
        call.name = "Spot";
        EXPECT_TRUE(Deliver(call));
        const ClientBlip* blip = nullptr;
        // A blip's place in the table is not its id, so the used records are searched. The result
        // stays null, and the handle 0, when the handler made none.
        for (const ClientBlip& record : ClientBlips) {
            if (record.used && record.id == id) blip = &record;
        }
        return blip ? blip->handle : 0;
    }
    int32_t ShowPickup(int32_t id) {
        // The host has to know the model before the call is delivered, because the handler asks
        // for it while the frames run.
        AddModel("prop_cash_pile_01");
        rpc::ShowPickupForPlayer call;
        call.pickup = id;
        call.modelName = "prop_cash_pile_01";
        EXPECT_TRUE(Deliver(call));
        for (const ClientPickup& record : ClientPickups) {
            if (record.active && record.id == id) return record.handle;
        }
        return 0;
    }
    int32_t ShowCheckpoint(int32_t id) {
        rpc::ShowCheckpointForPlayer call;
        call.checkpoint = id;
        call.radius = 3.0f;
        EXPECT_TRUE(Deliver(call));
        // Unlike blips and pickups, checkpoints are indexed by their id, so the id must lie inside
        // the table.
        return ClientCheckpoints[id].handle;
    }
    // Each axis gets a different value, so swapped coordinates would show.
    static rpc::SetPosition Position(int32_t kind, int32_t id) { return {kind, id, 1.5f, -2.5f, 40.0f}; }
    void ExpectAt(int32_t handle, float x, float y, float z) {
        const gamehost::Vector3 position = Entity(handle).position;
        EXPECT_FLOAT_EQ(position.x, x);
        EXPECT_FLOAT_EQ(position.y, y);
        EXPECT_FLOAT_EQ(position.z, z);
    }
};

TEST_F(EntityHandlers, SetPositionMovesTheEntityOfEachKindAndKeepsItsPosition) {
    const int32_t vehicle = CreateVehicle(1);
    const int32_t object = CreateObject(9);
    const int32_t blip = ShowBlipAtPoint(6);
    const int32_t pickup = ShowPickup(12);
    const int32_t checkpoint = ShowCheckpoint(4);
    for (int32_t handle : {vehicle, object, blip, pickup, checkpoint}) ASSERT_NE(handle, 0);

    // The last field points at the position in the client's record that must follow the move; it
    // is null for the blip, which skips that check. Pickup 12 is in slot 0 because it is the first
    // one shown.
    const struct {
        int32_t kind;
        int32_t id;
        int32_t handle;
        float* stored;
    } cases[] = {
        {1, 1, vehicle, ClientVehicles[1].position},
        {2, 9, object, ClientObjects[9].position},
        {3, 6, blip, nullptr},
        {4, 12, pickup, ClientPickups[0].position},
        {5, 4, checkpoint, ClientCheckpoints[4].position},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        ASSERT_TRUE(Deliver(Position(c.kind, c.id)));
        ExpectAt(c.handle, 1.5f, -2.5f, 40.0f);
        // Calls() holds the last run alone, so each case must count one call, not a growing total.
        ASSERT_EQ(CallsTo(kSetCoords).size(), 1u);
        EXPECT_EQ(CallsTo(kSetCoords)[0].intArg(4), 1);
        if (c.stored != nullptr) {
            EXPECT_FLOAT_EQ(c.stored[0], 1.5f);
            EXPECT_FLOAT_EQ(c.stored[2], 40.0f);
        }
    }
}

TEST_F(EntityHandlers, SetPositionOfTheLocalPlayerTeleportsTheLocalPedAndStoresNothing) {
    ASSERT_TRUE(Deliver(Position(0, kLocalId)));
    ASSERT_EQ(CallsTo(kTeleportPed).size(), 1u);
    EXPECT_EQ(CallsTo(kTeleportPed)[0].args.size(), 4u);
    EXPECT_TRUE(CallsTo(kSetCoords).empty());
    ExpectAt(LocalPed().handle, 1.5f, -2.5f, 40.0f);
    // The record still holds its initial 0, not the 1.5 that was sent: the handler moves the ped
    // and leaves the stored position alone.
    EXPECT_FLOAT_EQ(ClientPlayers[kLocalId].position[0], 0.0f);
}

TEST_F(EntityHandlers, SetPositionOfARemotePlayerMovesHisPedAndTheVehicleHeSitsIn) {
    const int32_t vehicle = CreateVehicle(7);
    const int32_t ped = AddRemotePed(5);
    // This field ties the player to the vehicle: with 7 both are moved, with -1 further down just
    // the ped is.
    ClientPlayers[5].vehicleId = 7;
    ASSERT_TRUE(Deliver(Position(0, 5)));
    // The ped stands on the point: its origin is a metre above it.
    ExpectAt(ped, 1.5f, -2.5f, 41.0f);
    // The vehicle gets the height as sent, 40.0, without the metre added for the ped.
    ExpectAt(vehicle, 1.5f, -2.5f, 40.0f);
    EXPECT_FLOAT_EQ(ClientPlayers[5].position[1], -2.5f);
    EXPECT_FLOAT_EQ(ClientVehicles[7].position[1], -2.5f);
    EXPECT_TRUE(CallsTo(kTeleportPed).empty());

    // On foot only the ped moves.
    ClientPlayers[5].vehicleId = -1;
    ASSERT_TRUE(Deliver(rpc::SetPosition{0, 5, 9.0f, 9.0f, 9.0f}));
    // The metre is added on foot too, 9.0 becoming 10.0, while the vehicle keeps its place from
    // the first delivery.
    ExpectAt(ped, 9.0f, 9.0f, 10.0f);
    ExpectAt(vehicle, 1.5f, -2.5f, 40.0f);
}

TEST_F(EntityHandlers, APickupOrBlipIsFoundByTheIdItsRecordHolds) {
    const int32_t first = ShowPickup(30);
    const int32_t second = ShowPickup(31);
    ASSERT_TRUE(Deliver(Position(4, 31)));
    ExpectAt(second, 1.5f, -2.5f, 40.0f);
    ExpectAt(first, 0.0f, 0.0f, 0.0f);
    // Id 31 sits in slot 1, as the second pickup shown. A lookup that took the id for an index
    // would miss it.
    EXPECT_FLOAT_EQ(ClientPickups[1].position[0], 1.5f);

    // No record holds id 32, and no blip has been shown at all, so the handler has no handle to
    // ask the game about.
    ASSERT_TRUE(Deliver(Position(4, 32)));
    EXPECT_TRUE(Calls().empty());
    ASSERT_TRUE(Deliver(Position(3, 32)));
    EXPECT_TRUE(Calls().empty());
}

// An id outside its table, a free record and an unknown kind call no native at all.
TEST_F(EntityHandlers, ARefusedIdCallsNoNative) {
    // Player 5 and vehicle 1 exist so that some cases fail for one reason alone: health is refused
    // for vehicle 1 because of its kind, and the attachments because of the other id.
    AddRemotePed(5);
    CreateVehicle(1);
    ExpectNoNatives({
        Refused("player 150", Position(0, 150)),
        Refused("player -1", rpc::SetRotation{0, -1, 1, 2, 3}),
        Refused("inactive player", rpc::SetHealth{0, 8, 50}),
        Refused("vehicle 125", Position(1, 125)),
        Refused("vehicle never made", rpc::SetRotation{1, 2, 1, 2, 3}),
        Refused("object 400", rpc::SetLodDistance{2, 400, 80}),
        Refused("object -5", rpc::SetHealth{2, -5, 10}),
        Refused("checkpoint 100", Position(5, 100)),
        Refused("checkpoint not shown", rpc::SetRotation{5, 3, 1, 2, 3}),
        Refused("kind 6", Position(6, 1)),
        Refused("kind -1", rpc::SetHealth{-1, 1, 10}),
        Refused("health of a vehicle", rpc::SetHealth{1, 1, 10}),
        Refused("level of detail of a checkpoint", rpc::SetLodDistance{5, 0, 10}),
        Refused("attach vehicle 125", rpc::AttachToEntity{1, 125, 0, 5}),
        Refused("attach to player 150", rpc::AttachToEntity{0, 5, 0, 150}),
    });
}

TEST_F(EntityHandlers, AnEntityTheGameNoLongerHasIsNotTouched) {
    const int32_t vehicle = CreateVehicle(1);
    // Removes the entity behind the client's back: the record still says created and still holds
    // the old handle.
    World().remove(vehicle);
    ASSERT_TRUE(Deliver(Position(1, 1)));
    // The one native called is the existence test. Its negative answer ends the handler before it
    // moves anything or writes the record, which keeps -5.0 instead of taking 1.5.
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{0x7239B21A38F536BA});
    EXPECT_FLOAT_EQ(ClientVehicles[1].position[0], -5.0f);
}

TEST_F(EntityHandlers, SetRotationOfAnyActivePlayerTurnsTheLocalPed) {
    AddRemotePed(5);
    // The call names player 5, yet the local ped turns and player 5's own ped stays at 0. The id
    // decides only whether the call is accepted.
    ASSERT_TRUE(Deliver(rpc::SetRotation{0, 5, 0.0f, 0.0f, 90.0f}));
    EXPECT_FLOAT_EQ(LocalPed().rotation.z, 90.0f);
    EXPECT_FLOAT_EQ(Entity(ClientPlayers[5].pedHandle).rotation.z, 0.0f);

    const int32_t object = CreateObject(2);
    ASSERT_TRUE(Deliver(rpc::SetRotation{2, 2, 10.0f, 20.0f, 30.0f}));
    EXPECT_FLOAT_EQ(Entity(object).rotation.y, 20.0f);
    EXPECT_FLOAT_EQ(ClientObjects[2].rotation[2], 30.0f);
    ASSERT_EQ(CallsTo(0x8524A8B0171D5E07).size(), 1u);
    // Besides the handle and the three angles the native must receive a 2 and a 1, which the test
    // does not set in the call.
    EXPECT_EQ(CallsTo(0x8524A8B0171D5E07)[0].intArg(4), 2);
    EXPECT_EQ(CallsTo(0x8524A8B0171D5E07)[0].intArg(5), 1);
}

TEST_F(EntityHandlers, HealthFromTheServerIsOneHundredBelowTheGamesAndStaysInRange) {
    const int32_t object = CreateObject(2);
    const int32_t largest = std::numeric_limits<int32_t>::max();
    // The handler adds 100 and keeps the result between 0 and the largest int32_t. So 50 gives
    // 150, -500 gives -400 and ends at 0, and largest - 50 would pass the top by 50 and stops at
    // largest. The sum must not be formed in 32 bits unchecked, or it would overflow.
    const struct {
        int32_t kind;
        int32_t id;
        int32_t health;
        int32_t handle;
        int32_t expected;
    } cases[] = {
        {0, kLocalId, 50, LocalPed().handle, 150},
        {0, kLocalId, 0, LocalPed().handle, 100},
        {0, kLocalId, largest, LocalPed().handle, largest},
        {0, kLocalId, -500, LocalPed().handle, 0},
        {2, 2, 60, object, 160},
        {2, 2, largest - 50, object, largest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        ASSERT_TRUE(Deliver(rpc::SetHealth{c.kind, c.id, c.health}));
        EXPECT_EQ(Entity(c.handle).health, c.expected);
    }
}

TEST_F(EntityHandlers, SetLodDistanceReachesVehiclesObjectsAndPickups) {
    const int32_t vehicle = CreateVehicle(1);
    const int32_t object = CreateObject(2);
    const int32_t pickup = ShowPickup(3);
    // The first element names the tuple type and the other braced lists take it over. Pickup 3 is
    // again found by id, and the whole number 250 must arrive as the float 250.0.
    for (const auto& [kind, id, handle] : {std::tuple{1, 1, vehicle}, {2, 2, object}, {4, 3, pickup}}) {
        ASSERT_TRUE(Deliver(rpc::SetLodDistance{kind, id, 250}));
        EXPECT_FLOAT_EQ(Entity(handle).lodDistance, 250.0f);
    }
}

TEST_F(EntityHandlers, AnObjectAttachesToTheLocalPedWithTheValuesAsSent) {
    const int32_t object = CreateObject(3);
    // The braces give the kind and id of what is attached (object 3), the kind and id of its
    // target (the local player), then 31, which must arrive as argument 2.
    rpc::AttachToEntity call{2, 3, 0, kLocalId, 31};
    call.offsetX = 0.5f;
    call.rotationZ = 45.0f;
    call.flag1 = true;
    call.flag2 = false;
    call.intParam2 = 2;
    call.flag3 = true;
    ASSERT_TRUE(Deliver(call));
    const auto attaches = CallsTo(kAttach);
    ASSERT_EQ(attaches.size(), 1u);
    const gamehost::RecordedCall& attach = attaches[0];
    // Asserted, not just expected, because the checks below read up to argument 14.
    ASSERT_EQ(attach.args.size(), 15u);
    EXPECT_EQ(attach.intArg(0), object);
    EXPECT_EQ(attach.intArg(1), LocalPed().handle);
    EXPECT_EQ(attach.intArg(2), 31);
    // Arguments 3 and 8 are the first and last of the six offsets and rotations, so checking both
    // ends shows a shifted or reordered group.
    EXPECT_FLOAT_EQ(attach.floatArg(3), 0.5f);
    EXPECT_FLOAT_EQ(attach.floatArg(8), 45.0f);
    EXPECT_EQ(attach.intArg(9), 0);
    EXPECT_EQ(attach.intArg(10), 1);
    EXPECT_EQ(attach.intArg(11), 0);
    EXPECT_EQ(attach.intArg(12), 0);
    EXPECT_EQ(attach.intArg(13), 2);
    EXPECT_EQ(attach.intArg(14), 1);
    EXPECT_EQ(Entity(object).attachedTo, LocalPed().handle);
    EXPECT_FLOAT_EQ(Entity(object).attachOffset.x, 0.5f);
    EXPECT_FLOAT_EQ(Entity(object).attachRotation.z, 45.0f);
}

TEST_F(EntityHandlers, NothingIsAttachedToABlipACheckpointOrItself) {
    CreateObject(3);
    ShowBlipAtPoint(1);
    ShowCheckpoint(1);
    // The object, blip and checkpoint all exist, so each refusal comes from the pairing: a blip as
    // target, a checkpoint as target, a blip as the thing attached, and object 3 on itself.
    for (const rpc::AttachToEntity& call : {rpc::AttachToEntity{2, 3, 3, 1}, rpc::AttachToEntity{2, 3, 5, 1},
                                            rpc::AttachToEntity{3, 1, 2, 3}, rpc::AttachToEntity{2, 3, 2, 3}}) {
        ASSERT_TRUE(Deliver(call));
        // Looks for the attach native alone; other natives, such as existence tests, may be
        // called.
        EXPECT_TRUE(CallsTo(kAttach).empty());
    }
    EXPECT_EQ(Entity(ClientObjects[3].handle).attachedTo, 0);
}

}  // namespace
