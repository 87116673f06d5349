// Objects, pickups, checkpoints and blips of the server.
#include <gtest/gtest.h>

#include <string>

#include "handler_host.h"
#include "handlers/map_items.h"

namespace {

using gamehost::EntityKind;
using gamehost::hashText;

constexpr uint64_t kTextHash = 0xD24D37CC275948CC;
constexpr uint64_t kDeleteCheckpoint = 0xF5ED37F54CD4D52E;
constexpr uint64_t kRemoveBlip = 0x86A652570E5F25DD;

// The builders fill calls with mostly distinct values, so a check can tell which field reached
// which place. Objects and checkpoints live at the index of their id, and showing one again
// replaces it. Pickups and blips take the first free record and keep the id inside it, so their
// tests look at index 0, 1 or 2 whatever the id is.
class MapItemHandlers : public HandlerHost {
protected:
    // Registers the model as well as filling the call. A test that wants an unknown model must
    // change modelName afterwards.
    rpc::ShowPickupForPlayer Pickup(int32_t id) {
        AddModel("prop_armour_pickup");
        rpc::ShowPickupForPlayer call;
        call.pickup = id;
        call.modelName = "prop_armour_pickup";
        call.x = 4.0f;
        call.y = 5.0f;
        call.z = 6.0f;
        call.rotationZ = 90.0f;
        call.scaleX = call.scaleY = call.scaleZ = 2.0f;
        call.respawnTimeMs = 30000;
        return call;
    }
    // In order: id, type, position, target, radius, the five integers kept in the record's extra
    // array, and the two heights.
    static rpc::ShowCheckpointForPlayer Checkpoint(int32_t id) {
        return {id, 2, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 2.5f, 255, 128, 0, 200, 7, 8.0f, 9.0f};
    }
    // Type 0 places the blip at the coordinates, 1 ties it to a vehicle and 2 to a player, with
    // entity as that one's id. The 5 is the colour and 280 the image.
    static rpc::ShowBlipForPlayer Blip(int32_t id, int32_t type, int32_t entity = 0) {
        return {id, type, 11.0f, 12.0f, 13.0f, entity, 5, 280, "Base"};
    }
    // Counts what exists in the game, not the client's records, so it reveals entities left behind
    // without a record.
    size_t Count(EntityKind kind) { return World().entitiesOfKind(kind).size(); }
};

TEST_F(MapItemHandlers, AnObjectIsMadeTurnedAndFrozenUnlessItsFlagIsSet) {
    // The 3 makes the model ready only after three frames, so the handler has to wait across
    // frames before it creates the object.
    const uint32_t model = AddModel("prop_bench_01a", 3);
    ASSERT_TRUE(Deliver(ObjectCall(10, "prop_bench_01a", false)));
    EXPECT_GE(Frames(), 3);
    const ClientObject& record = ClientObjects[10];
    ASSERT_TRUE(record.active);
    const gamehost::Entity& frozen = Entity(record.handle);
    EXPECT_EQ(frozen.model, model);
    EXPECT_FLOAT_EQ(frozen.position.y, 2.0f);
    EXPECT_FLOAT_EQ(frozen.rotation.z, 30.0f);
    EXPECT_TRUE(frozen.frozen);
    // The mark is one past the highest index used: object 10 gives 11. It bounds the loops over
    // records, such as the clearing when leaving.
    EXPECT_EQ(Network().bounds.objectMark, 11);

    ASSERT_TRUE(Deliver(ObjectCall(11, "prop_bench_01a", true)));
    EXPECT_FALSE(Entity(ClientObjects[11].handle).frozen);
    EXPECT_EQ(CallsTo(0x9A294B2138ABB884).at(0).intArg(6), 1);

    ASSERT_TRUE(Deliver(rpc::RemoveObject{11}));
    EXPECT_FALSE(ClientObjects[11].active);
    EXPECT_EQ(ClientObjects[11].handle, 0);
    EXPECT_EQ(Count(EntityKind::Object), 1u);
    // Removing object 11 frees its record but does not lower the mark, which stays at 11 + 1 = 12.
    EXPECT_EQ(Network().bounds.objectMark, 12);
}

TEST_F(MapItemHandlers, AFortyCharacterModelNameKeeps31AndTheFieldsBehindItAreReadFromTheirPlace) {
    // The name is 31 letters and nine digits. Only the first 31 characters are registered as a
    // model, so the object can be made only if the handler cuts the name at exactly that length.
    const std::string name = std::string(31, 'p') + "123456789";
    const uint32_t model = AddModel(name.substr(0, 31));
    ASSERT_TRUE(Deliver(ObjectCall(0, name, false)));
    EXPECT_EQ(CallsTo(kTextHash).at(0).text(0), name.substr(0, 31));
    const gamehost::Entity& object = Entity(ClientObjects[0].handle);
    EXPECT_EQ(object.model, model);
    // Position and rotation follow the name in the call. If the nine characters that were cut off
    // were not skipped, these fields would be read from the wrong place.
    EXPECT_FLOAT_EQ(object.position.z, 3.0f);
    EXPECT_FLOAT_EQ(object.rotation.x, 10.0f);
    EXPECT_TRUE(object.frozen);
}

TEST_F(MapItemHandlers, AnUnknownOrNeverLoadingObjectModelMakesNoObject) {
    ASSERT_TRUE(Deliver(ObjectCall(5, "no_such_prop", true)));
    EXPECT_FALSE(ClientObjects[5].active);
    EXPECT_TRUE(CallsTo(0x963D27A58DF860AC).empty());

    // With -1 the model is known but never finishes loading. The delivery still has to return, so
    // the handler's wait must have an end.
    AddModel("prop_stuck", -1);
    ASSERT_TRUE(Deliver(ObjectCall(5, "prop_stuck", true)));
    EXPECT_FALSE(ClientObjects[5].active);
    EXPECT_EQ(Count(EntityKind::Object), 0u);
    // A failed creation leaves the mark at its starting 1; raising it for index 5 would have made
    // it 6.
    EXPECT_EQ(Network().bounds.objectMark, 1);
}

// The old object has to leave the game before its handle is overwritten, otherwise nothing would
// refer to it any more and it could not be removed later.
TEST_F(MapItemHandlers, CreatingOverALiveObjectRemovesTheOldOneFirst) {
    const int32_t first = CreateObject(7);
    const int32_t second = CreateObject(7);
    EXPECT_FALSE(World().exists(first));
    EXPECT_TRUE(World().exists(second));
    EXPECT_EQ(Count(EntityKind::Object), 1u);
}

TEST_F(MapItemHandlers, AnObjectsQuaternionIsStoredAndApplied) {
    const int32_t object = CreateObject(8);
    // The z and w parts of 0.7071 are the sine and cosine of 45 degrees, which is a turn of 90
    // degrees around z.
    ASSERT_TRUE(Deliver(rpc::SetObjectQuaternion{8, 0.0f, 0.0f, 0.7071f, 0.7071f}));
    EXPECT_FLOAT_EQ(Entity(object).quaternion.z, 0.7071f);
    EXPECT_FLOAT_EQ(ClientObjects[8].quaternion[3], 0.7071f);

    // Object 9 was never made. Its quaternion is stored all the same, and the existence test is
    // the only native called. This differs from SetPosition, which stores nothing for a missing
    // vehicle.
    ASSERT_TRUE(Deliver(rpc::SetObjectQuaternion{9, 1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(ClientObjects[9].quaternion[0], 1.0f);
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{0x7239B21A38F536BA});
}

TEST_F(MapItemHandlers, APickupTakesTheFirstFreeRecordAndItsHideFreesIt) {
    // With all other records taken, the gaps at 2, 5 and 9 show that the lowest free index wins.
    for (int index = 0; index < kMaxClientPickups; ++index) ClientPickups[index].active = true;
    for (int index : {2, 5, 9}) ClientPickups[index].active = false;
    // A leftover from the record's previous use. Showing the new pickup must reset it, or the
    // pickup would count as already collected.
    ClientPickups[2].collected = true;
    ASSERT_TRUE(Deliver(Pickup(7)));
    const ClientPickup& record = ClientPickups[2];
    ASSERT_TRUE(record.active);
    EXPECT_EQ(record.id, 7);
    EXPECT_FALSE(record.collected);
    EXPECT_EQ(record.respawnTime, 30000);
    EXPECT_FLOAT_EQ(record.scale[1], 2.0f);
    const gamehost::Entity& pickup = Entity(record.handle);
    EXPECT_EQ(pickup.kind, EntityKind::Pickup);
    EXPECT_EQ(pickup.pickupType, kPickupType);
    EXPECT_EQ(pickup.model, hashText("prop_armour_pickup"));
    EXPECT_FLOAT_EQ(pickup.position.x, 4.0f);
    EXPECT_FLOAT_EQ(pickup.rotation.z, 90.0f);
    EXPECT_EQ(CallsTo(0x891804727E0A98B7).at(0).args.size(), 12u);

    // Copied because hiding sets the record's handle to 0, and the old value is still needed to
    // ask whether the entity is gone.
    const int32_t handle = record.handle;
    ASSERT_TRUE(Deliver(rpc::HidePickupForPlayer{7}));
    EXPECT_FALSE(record.active);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.handle, 0);
    EXPECT_FALSE(World().exists(handle));
}

TEST_F(MapItemHandlers, APickupOfAnUnknownModelOrWithNoFreeRecordIsNotShown) {
    rpc::ShowPickupForPlayer unknown = Pickup(1);
    unknown.modelName = "no_such_pickup";
    ASSERT_TRUE(Deliver(unknown));
    EXPECT_FALSE(ClientPickups[0].active);

    // With no free record the call is dropped before a pickup is made; creating one would leave an
    // entity that no record could hide. The count of 0 also covers the unknown model above.
    for (ClientPickup& record : ClientPickups) record.active = true;
    ASSERT_TRUE(Deliver(Pickup(1)));
    EXPECT_EQ(Count(EntityKind::Pickup), 0u);

    // A hide of something never shown deletes nothing.
    ASSERT_TRUE(Deliver(rpc::HidePickupForPlayer{44}));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MapItemHandlers, ACheckpointIsMadeWithEveryFieldAndItsHeights) {
    ASSERT_TRUE(Deliver(Checkpoint(4)));
    const ClientCheckpoint& record = ClientCheckpoints[4];
    ASSERT_TRUE(record.exists);
    EXPECT_EQ(record.id, 4);
    EXPECT_EQ(record.extra[0], 255);
    EXPECT_EQ(record.extra[4], 7);
    const gamehost::Entity& checkpoint = Entity(record.handle);
    EXPECT_EQ(checkpoint.checkpointType, 2);
    EXPECT_FLOAT_EQ(checkpoint.position.z, 3.0f);
    EXPECT_FLOAT_EQ(checkpoint.target.x, 4.0f);
    EXPECT_FLOAT_EQ(checkpoint.radius, 2.5f);
    EXPECT_FLOAT_EQ(checkpoint.heightA, 8.0f);
    EXPECT_FLOAT_EQ(checkpoint.heightB, 9.0f);
    // Type, position, target and radius make 1 + 3 + 3 + 1 = 8 values, so the five integers start
    // at argument 8 and fill the 13. The heights do not fit in this native and need a call of
    // their own.
    const auto created = CallsTo(0x0134F0835AB6BFCB);
    ASSERT_EQ(created.at(0).args.size(), 13u);
    EXPECT_EQ(created[0].intArg(8), 255);
    EXPECT_EQ(created[0].intArg(9), 128);
    EXPECT_EQ(created[0].intArg(11), 200);
    EXPECT_EQ(created[0].intArg(12), 7);

    // This call carries no radius, so the one shown earlier, 2.5, has to survive the change of the
    // heights.
    ASSERT_TRUE(Deliver(rpc::SetCheckpointHeight{4, 1.5f, 2.5f}));
    EXPECT_FLOAT_EQ(Entity(record.handle).heightA, 1.5f);
    EXPECT_FLOAT_EQ(Entity(record.handle).heightB, 2.5f);
    EXPECT_FLOAT_EQ(Entity(record.handle).radius, 2.5f);
}

TEST_F(MapItemHandlers, HidingACheckpointDeletesItOnlyWhenShown) {
    ASSERT_TRUE(Deliver(Checkpoint(4)));
    const int32_t handle = ClientCheckpoints[4].handle;
    // Set by hand so the test can see that hiding clears it. Otherwise a checkpoint shown later
    // under this id would start as if the player already stood in it.
    ClientCheckpoints[4].inside = true;
    ASSERT_TRUE(Deliver(rpc::HideCheckpointForPlayer{4}));
    EXPECT_EQ(CallsTo(kDeleteCheckpoint).at(0).intArg(0), handle);
    EXPECT_FALSE(World().exists(handle));
    EXPECT_FALSE(ClientCheckpoints[4].exists);
    EXPECT_FALSE(ClientCheckpoints[4].inside);
    EXPECT_EQ(ClientCheckpoints[4].id, -1);

    ASSERT_TRUE(Deliver(rpc::HideCheckpointForPlayer{5}));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ClientCheckpoints[5].id, -1);

    // For a checkpoint that is not shown the heights are only stored, without any native.
    ASSERT_TRUE(Deliver(rpc::SetCheckpointHeight{5, 3.0f, 4.0f}));
    EXPECT_TRUE(Calls().empty());
    EXPECT_FLOAT_EQ(ClientCheckpoints[5].heightB, 4.0f);
}

TEST_F(MapItemHandlers, ShowingACheckpointAgainReplacesTheOldOne) {
    ASSERT_TRUE(Deliver(Checkpoint(4)));
    const int32_t first = ClientCheckpoints[4].handle;
    ASSERT_TRUE(Deliver(Checkpoint(4)));
    EXPECT_FALSE(World().exists(first));
    EXPECT_EQ(Count(EntityKind::Checkpoint), 1u);
}

TEST_F(MapItemHandlers, ABlipAtAPlaceGetsItsImageColourScaleAndName) {
    ASSERT_TRUE(Deliver(Blip(21, 0)));
    const ClientBlip& record = ClientBlips[0];
    ASSERT_TRUE(record.used);
    EXPECT_EQ(record.id, 21);
    const gamehost::Entity& blip = Entity(record.handle);
    EXPECT_FLOAT_EQ(blip.position.y, 12.0f);
    EXPECT_EQ(blip.sprite, 280);
    EXPECT_EQ(blip.colour, 5);
    EXPECT_FLOAT_EQ(blip.scale, 1.0f);
    EXPECT_EQ(blip.name, "Base");
    // The order is checked as well as the set of calls. The creation has to come first, because
    // the later calls need the new blip's handle.
    EXPECT_EQ(Hashes(), (std::vector<uint64_t>{0x5A039BB0BCA604B6, 0x6F6F290102C02AB4, 0xDF735600A4696DAF,
                                               0x03D7FB09E75D6B7E, 0xD38744167B2FA257, 0xF9113A30DE5C6670,
                                               0x5F68520888E69014, 0xBC38B49BCB83BC9B}));

    rpc::ShowBlipForPlayer longName = Blip(22, 0);
    // Of 200 characters, 127 are kept. The blip lands in record 1 because the first one still
    // occupies record 0.
    longName.name = std::string(200, 'b');
    ASSERT_TRUE(Deliver(longName));
    EXPECT_EQ(Entity(ClientBlips[1].handle).name, std::string(127, 'b'));
}

// The call names a vehicle or player by the server's id, and the handler has to turn it into the
// game's handle. For the local id that is the local ped.
TEST_F(MapItemHandlers, ABlipOnAVehicleOrAPlayerFollowsIt) {
    const int32_t vehicle = CreateVehicle(6);
    const int32_t ped = AddRemotePed(9);
    ASSERT_TRUE(Deliver(Blip(1, 1, 6)));
    EXPECT_EQ(Entity(ClientBlips[0].handle).attachedTo, vehicle);
    ASSERT_TRUE(Deliver(Blip(2, 2, 9)));
    EXPECT_EQ(Entity(ClientBlips[1].handle).attachedTo, ped);
    ASSERT_TRUE(Deliver(Blip(3, 2, kLocalId)));
    EXPECT_EQ(Entity(ClientBlips[2].handle).attachedTo, LocalPed().handle);
}

TEST_F(MapItemHandlers, ABlipOnNothingKnownTakesARecordWithoutABlipAndItsHideFreesIt) {
    // Four ways to find nothing: a vehicle never made, a player id outside the table, an inactive
    // player and an unknown type. Each still takes a record, with handle 0, and holds it until its
    // id is hidden.
    for (const rpc::ShowBlipForPlayer& call : {Blip(1, 1, 40), Blip(2, 2, 150), Blip(3, 2, 8), Blip(4, 7)}) {
        ASSERT_TRUE(Deliver(call));
    }
    EXPECT_EQ(Count(EntityKind::Blip), 0u);
    for (int index = 0; index < 4; ++index) {
        EXPECT_TRUE(ClientBlips[index].used);
        EXPECT_EQ(ClientBlips[index].handle, 0);
    }
    ASSERT_TRUE(Deliver(rpc::HideBlipForPlayer{1}));
    EXPECT_FALSE(ClientBlips[0].used);
    // The handle is 0, so freeing the record must not call the removal native.
    EXPECT_TRUE(CallsTo(kRemoveBlip).empty());
}

// Unlike checkpoints and objects, blips are not replaced when their id is shown again: each call
// takes another record. A hide frees the first match alone, so two shows need two hides.
TEST_F(MapItemHandlers, AnIdShownTwiceIsHiddenFirstRecordFirst) {
    ASSERT_TRUE(Deliver(Blip(5, 0)));
    ASSERT_TRUE(Deliver(Blip(5, 0)));
    const int32_t first = ClientBlips[0].handle;
    const int32_t second = ClientBlips[1].handle;
    ASSERT_TRUE(Deliver(rpc::HideBlipForPlayer{5}));
    EXPECT_FALSE(ClientBlips[0].used);
    EXPECT_TRUE(ClientBlips[1].used);
    EXPECT_FALSE(World().exists(first));
    EXPECT_TRUE(World().exists(second));
    ASSERT_TRUE(Deliver(rpc::HideBlipForPlayer{5}));
    EXPECT_FALSE(ClientBlips[1].used);
    EXPECT_EQ(Count(EntityKind::Blip), 0u);
}

TEST_F(MapItemHandlers, ABlipTakesTheFirstFreeRecord) {
    // The gap at 2 lies between used records. Filling it, and leaving 4 free, shows that the
    // search starts at the front and not behind the last used record.
    for (int index : {0, 1, 3}) ClientBlips[index].used = true;
    ASSERT_TRUE(Deliver(Blip(8, 0)));
    EXPECT_TRUE(ClientBlips[2].used);
    EXPECT_EQ(ClientBlips[2].id, 8);
    EXPECT_NE(ClientBlips[2].handle, 0);
    EXPECT_FALSE(ClientBlips[4].used);
}

TEST_F(MapItemHandlers, WithEveryBlipRecordUsedTheConsoleSaysSo) {
    for (ClientBlip& record : ClientBlips) record.used = true;
    // The capture has to start before the delivery, and the output is compared whole, including
    // the line break. The full table is noticed before any native is called.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Deliver(Blip(5, 0)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Server requested to create blip, but blip limit was exceeded\n");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MapItemHandlers, TheDefaultBlipOfAPlayerIsRemovedAndStaysAway) {
    AddRemotePed(9);
    // The blip is made directly in the game and linked through the record, so the handler can find
    // it only by blipHandle.
    ClientPlayers[9].blipHandle = World().createEntity(EntityKind::Blip, 0, {});
    const int32_t blip = ClientPlayers[9].blipHandle;
    ASSERT_TRUE(Deliver(rpc::RemoveDefaultBlipForPlayer{9}));
    EXPECT_TRUE(ClientPlayers[9].defaultBlipRemoved);
    EXPECT_FALSE(World().exists(blip));
    EXPECT_EQ(ClientPlayers[9].blipHandle, 0);

    // Player 10 has no blip. The flag is still set, so it is already in place if he appears later.
    ASSERT_TRUE(Deliver(rpc::RemoveDefaultBlipForPlayer{10}));
    EXPECT_TRUE(ClientPlayers[10].defaultBlipRemoved);
    EXPECT_TRUE(CallsTo(kRemoveBlip).empty());
}

TEST_F(MapItemHandlers, ARefusedIdCallsNoNative) {
    ExpectNoNatives({
        Refused("object 400", ObjectCall(400, "prop_bench_01a", true)),
        Refused("object -1", ObjectCall(-1, "prop_bench_01a", true)),
        Refused("remove object 400", rpc::RemoveObject{400}),
        Refused("quaternion -1", rpc::SetObjectQuaternion{-1, 0, 0, 0, 1}),
        Refused("checkpoint 100", Checkpoint(100)),
        Refused("hide checkpoint -1", rpc::HideCheckpointForPlayer{-1}),
        Refused("height 100", rpc::SetCheckpointHeight{100, 1, 1}),
        Refused("hide blip never shown", rpc::HideBlipForPlayer{3}),
        Refused("default blip 150", rpc::RemoveDefaultBlipForPlayer{150}),
    });
    EXPECT_EQ(World().entities().size(), 1u);  // the local ped
}

}  // namespace
