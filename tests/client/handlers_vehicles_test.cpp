// The server's vehicles: made with their model or the fallback, removed, and changed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "handler_host.h"

namespace {

using gamehost::EntityKind;
using gamehost::hashText;

// The tests create vehicles through server calls, change them and remove them, and after each step
// compare the client's record with the entity in the game. A record has a fixed slot, its vehicle
// id, and holds the handle that leads to the entity. Creation fills both sides, and removal
// deletes the entity and resets the record in place. Later changes go to the entity through its
// handle, and several are also stored in the record even when there is no entity.
constexpr uint64_t kCreateVehicle = 0xAF35D0D2583051B0;
constexpr uint64_t kTextHash = 0xD24D37CC275948CC;
constexpr uint64_t kSetEngine = 0x2497C4717C8B881E;

class VehicleHandlers : public HandlerHost {
protected:
    // Counts the entities themselves, not the records, so a vehicle whose handle was lost still
    // shows up.
    size_t VehiclesInWorld() { return World().entitiesOfKind(EntityKind::Vehicle).size(); }
};

TEST_F(VehicleHandlers, AModelTheGameDoesNotKnowMakesADilettanteWithTheGivenPlaceAndColours) {
    ASSERT_TRUE(Deliver(VehicleCall(6, "no_such_car")));
    const ClientVehicle& record = ClientVehicles[6];
    ASSERT_TRUE(record.created);
    EXPECT_EQ(record.id, 6);
    // The record keeps the hash in a signed field; the cast compares the same 32 bits as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(record.model), hashText("dilettante"));
    const gamehost::Entity& vehicle = Entity(record.handle);
    EXPECT_EQ(vehicle.model, hashText("dilettante"));
    EXPECT_FLOAT_EQ(vehicle.position.x, -5.0f);
    EXPECT_FLOAT_EQ(vehicle.position.z, 7.0f);
    EXPECT_FLOAT_EQ(vehicle.heading, 270.0f);
    EXPECT_EQ(vehicle.colour1, 12);
    EXPECT_EQ(vehicle.colour2, 34);
    EXPECT_TRUE(vehicle.invincible);
    // Index 0 is the hash of the name sent. The fallback is hashed second, after the game did not
    // know the first.
    EXPECT_EQ(CallsTo(kTextHash).at(1).text(0), "dilettante");
    const auto created = CallsTo(kCreateVehicle);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].intArg(5), 0);
    EXPECT_EQ(created[0].intArg(6), 1);
}

// Of 40 bytes 31 are kept, but the reader must pass over all 40. Stopping after 31 would make it
// take the rest of the name for the heading and colours checked below. The model needs 6 frames to
// load, and the creation waits for it.
TEST_F(VehicleHandlers, AKnownModelIsWaitedForAndItsNameKeeps31Bytes) {
    const std::string name(40, 'v');
    const uint32_t model = AddModel(name.substr(0, 31), 6);
    ASSERT_TRUE(Deliver(VehicleCall(2, name)));
    EXPECT_GE(Frames(), 6);
    EXPECT_EQ(CallsTo(kTextHash).at(0).text(0), name.substr(0, 31));
    EXPECT_EQ(Entity(ClientVehicles[2].handle).model, model);
    // The fields behind the name were read from their place.
    EXPECT_EQ(ClientVehicles[2].colour2, 34);
    EXPECT_FLOAT_EQ(ClientVehicles[2].heading, 270.0f);
}

// The mark is one past the highest id created: 12 gives 13, and 0 would give 1, which is lower and
// changes nothing. Removal leaves it alone, so a loop up to the mark may meet empty slots but
// misses no vehicle.
TEST_F(VehicleHandlers, TheVehicleMarkRisesWithCreationAndNeverFallsWithRemoval) {
    Network().bounds.vehicleMark = 3;
    CreateVehicle(12);
    EXPECT_EQ(Network().bounds.vehicleMark, 13);
    CreateVehicle(0);
    EXPECT_EQ(Network().bounds.vehicleMark, 13);
    ASSERT_TRUE(Deliver(rpc::RemoveVehicle{12, true}));
    EXPECT_EQ(Network().bounds.vehicleMark, 13);
    CreateVehicle(124);
    EXPECT_EQ(Network().bounds.vehicleMark, 125);
}

// Both creations use slot 4, which has room for one handle. Without removing the first vehicle,
// its handle would be overwritten and nothing could delete it any more.
TEST_F(VehicleHandlers, CreatingOverALiveVehicleRemovesTheOldOneFirst) {
    const int32_t first = CreateVehicle(4);
    const int32_t second = CreateVehicle(4);
    EXPECT_NE(first, second);
    EXPECT_FALSE(World().exists(first));
    EXPECT_TRUE(World().exists(second));
    EXPECT_EQ(VehiclesInWorld(), 1u);
}

TEST_F(VehicleHandlers, RemovalDeletesTheVehicleAndItsBlipAndResetsTheRecord) {
    ASSERT_TRUE(Deliver(VehicleCall(3, "dilettante")));
    ClientVehicle& record = ClientVehicles[3];
    // The handle is copied because removal sets the one in the record to 0. The reference to the
    // record stays usable, since the slot is reset and not taken away.
    const int32_t handle = record.handle;
    record.blipHandle = World().createEntity(EntityKind::Blip, 0, {});
    const int32_t blip = record.blipHandle;
    record.healthA = 300;
    // The flag decides about the colours alone: false keeps 12 for a new creation, true sets both
    // to 0. Health returns to 1000 either way.
    ASSERT_TRUE(Deliver(rpc::RemoveVehicle{3, false}));
    EXPECT_FALSE(World().exists(handle));
    EXPECT_FALSE(World().exists(blip));
    EXPECT_FALSE(record.created);
    EXPECT_EQ(record.handle, 0);
    EXPECT_EQ(record.healthA, 1000);
    EXPECT_EQ(record.colour1, 12);  // kept for the re-creation

    // Gone from the game already: the record is still reset, the colours with it when asked.
    ASSERT_TRUE(Deliver(VehicleCall(3, "dilettante")));
    World().remove(record.handle);
    record.healthB = 5;
    ASSERT_TRUE(Deliver(rpc::RemoveVehicle{3, true}));
    EXPECT_FALSE(record.created);
    EXPECT_EQ(record.healthB, 1000);
    EXPECT_EQ(record.colour1, 0);
    EXPECT_EQ(record.colour2, 0);
}

// Layer 1 is the primary colour; layers 2 and 3 both lead to the secondary, which ends at 62 and
// then 63 while the primary stays 55.
TEST_F(VehicleHandlers, ColoursByLayer) {
    const int32_t handle = CreateVehicle(1);
    ASSERT_TRUE(Deliver(rpc::SetVehicleColor{1, 1, 3, 55}));
    EXPECT_EQ(ClientVehicles[1].colour1, 55);
    EXPECT_EQ(Entity(handle).colour1, 55);
    EXPECT_EQ(Entity(handle).paintType1, 3);
    const auto primary = CallsTo(0x43FEB945EE7F85B8);
    ASSERT_EQ(primary.size(), 1u);
    EXPECT_EQ(IntArgs(primary[0]), (std::vector<int32_t>{handle, 3, 55, 0}));
    for (int32_t layer : {2, 3}) {
        ASSERT_TRUE(Deliver(rpc::SetVehicleColor{1, layer, 0, 60 + layer}));
        EXPECT_EQ(ClientVehicles[1].colour2, 60 + layer);
        EXPECT_EQ(Entity(handle).colour2, 60 + layer);
        EXPECT_EQ(Entity(handle).colour1, 55);
    }
    ASSERT_TRUE(Deliver(rpc::SetVehicleCustomColor{1, 1, 10, 20, 30}));
    EXPECT_EQ(Entity(handle).customColour1, (std::array<int32_t, 3>{10, 20, 30}));
    EXPECT_FALSE(Entity(handle).customColour2.has_value());
    ASSERT_TRUE(Deliver(rpc::SetVehicleCustomColor{1, 2, 40, 50, 60}));
    EXPECT_EQ(Entity(handle).customColour2, (std::array<int32_t, 3>{40, 50, 60}));
    // Custom colours know layers 1 and 2 only. With layer 3 the handler makes its first native
    // call and then stops, unlike the plain colours above.
    ASSERT_TRUE(Deliver(rpc::SetVehicleCustomColor{1, 3, 70, 80, 90}));
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{0x7239B21A38F536BA});
    EXPECT_EQ(Entity(handle).customColour1, (std::array<int32_t, 3>{10, 20, 30}));
}

TEST_F(VehicleHandlers, APlateKeepsTheEightCharactersTheGameShows) {
    const int32_t handle = CreateVehicle(1);
    // Ten characters are sent and the first eight remain.
    ASSERT_TRUE(Deliver(rpc::SetVehicleNumberPlate{1, "ABCDEFGHIJ"}));
    EXPECT_EQ(Entity(handle).numberPlate, "ABCDEFGH");
    ASSERT_TRUE(Deliver(rpc::SetVehiclePlate{1, 4}));
    EXPECT_EQ(Entity(handle).plateStyle, 4);
}

TEST_F(VehicleHandlers, HealthsEngineLockAndLivery) {
    const int32_t handle = CreateVehicle(1);
    ASSERT_TRUE(Deliver(rpc::SetVehcicleEngineHealth{1, 420}));
    EXPECT_FLOAT_EQ(Entity(handle).engineHealth, 420.0f);
    EXPECT_EQ(ClientVehicles[1].healthA, 420);

    // The engine is switched on directly in the game, so that the next two calls can show when the
    // tank turns it off: a health of 1 leaves it running, 0 stops it.
    Entity(handle).engineOn = true;
    ASSERT_TRUE(Deliver(rpc::SetVehicleFuelTankHealth{1, 1}));
    EXPECT_FLOAT_EQ(Entity(handle).fuelTankHealth, 1.0f);
    EXPECT_TRUE(Entity(handle).engineOn);
    EXPECT_TRUE(CallsTo(kSetEngine).empty());
    ASSERT_TRUE(Deliver(rpc::SetVehicleFuelTankHealth{1, 0}));
    EXPECT_FALSE(Entity(handle).engineOn);
    EXPECT_EQ(ClientVehicles[1].healthB, 0);
    const auto engineOff = CallsTo(kSetEngine);
    ASSERT_EQ(engineOff.size(), 1u);
    EXPECT_EQ(engineOff[0].intArg(1), 0);
    EXPECT_EQ(engineOff[0].intArg(2), 1);
    EXPECT_EQ(engineOff[0].intArg(3), 0);

    ASSERT_TRUE(Deliver(rpc::SetVehicleEngineState{1, true}));
    EXPECT_TRUE(Entity(handle).engineOn);
    EXPECT_EQ(CallsTo(kSetEngine).at(0).intArg(3), 1);
    // Starting must not call this native; stopping calls it with 0.0 in addition to switching the
    // engine off.
    EXPECT_TRUE(CallsTo(0x260BE8F09E326A20).empty());
    ASSERT_TRUE(Deliver(rpc::SetVehicleEngineState{1, false}));
    EXPECT_FALSE(Entity(handle).engineOn);
    EXPECT_FLOAT_EQ(CallsTo(0x260BE8F09E326A20).at(0).floatArg(1), 0.0f);

    ASSERT_TRUE(Deliver(rpc::SetVehicleDoorsLockedForPlayer{1, 2}));
    EXPECT_EQ(Entity(handle).doorLock, 2);
    EXPECT_EQ(ClientVehicles[1].doorLock, 2);
    ASSERT_TRUE(Deliver(rpc::SetVehicleLivery{1, 3}));
    EXPECT_EQ(ClientVehicles[1].livery, 3);
    EXPECT_EQ(Entity(handle).livery, 3);
}

// Vehicle 9 was never created, yet its record takes all three states. The handler writes the
// record first or independently of the entity; the last call then makes a single native call and
// goes no further.
TEST_F(VehicleHandlers, StatesOfAVehicleNotInTheGameAreStillStored) {
    ASSERT_TRUE(Deliver(rpc::SetVehicleEngineState{9, true}));
    ASSERT_TRUE(Deliver(rpc::SetVehicleDoorsLockedForPlayer{9, 2}));
    ASSERT_TRUE(Deliver(rpc::SetVehicleLivery{9, 5}));
    EXPECT_TRUE(ClientVehicles[9].engineOn);
    EXPECT_EQ(ClientVehicles[9].doorLock, 2);
    EXPECT_EQ(ClientVehicles[9].livery, 5);
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{0x7239B21A38F536BA});
}

TEST_F(VehicleHandlers, ModsAndExtrasWithinTheirRanges) {
    const int32_t handle = CreateVehicle(1);
    // 47 is the highest mod type accepted, as 48 is refused in the last test.
    ASSERT_TRUE(Deliver(rpc::SetVehicleMod{1, 47, 2}));
    const auto mod = CallsTo(0x6AF0636DDEDCB6DD);
    ASSERT_EQ(mod.size(), 1u);
    EXPECT_EQ(IntArgs(mod[0]), (std::vector<int32_t>{handle, 47, 2, 0}));
    EXPECT_EQ(Entity(handle).mods.at(47), 2);
    ASSERT_TRUE(Deliver(rpc::SetVehicleExtra{1, 8, true}));
    // The native's argument runs against the flag: true passes 0 and turns the extra on, false
    // passes -1 and turns it off. Extras 0 and 8 are the two ends of the accepted range.
    EXPECT_EQ(CallsTo(0x7EE3A3C5E4A40CC9).at(0).intArg(2), 0);
    EXPECT_TRUE(Entity(handle).extras.at(8));
    ASSERT_TRUE(Deliver(rpc::SetVehicleExtra{1, 0, false}));
    EXPECT_EQ(CallsTo(0x7EE3A3C5E4A40CC9).at(0).intArg(2), -1);
    EXPECT_FALSE(Entity(handle).extras.at(0));
}

// Vehicle ids are accepted from 0 to 124, mod types from 0 to 47 and extras from 0 to 8. Vehicle 1
// exists, so its bad mod types and extras are refused for the index and not for want of a vehicle.
TEST_F(VehicleHandlers, ARefusedIdOrIndexCallsNoNative) {
    CreateVehicle(1);
    ExpectNoNatives({
        Refused("create 125", VehicleCall(125, "dilettante")),
        Refused("create -1", VehicleCall(-1, "dilettante")),
        Refused("remove 125", rpc::RemoveVehicle{125, true}),
        Refused("colour -1", rpc::SetVehicleColor{-1, 1, 0, 1}),
        Refused("custom colour 125", rpc::SetVehicleCustomColor{125, 1, 1, 1, 1}),
        Refused("plate 125", rpc::SetVehicleNumberPlate{125, "X"}),
        Refused("mod type 48", rpc::SetVehicleMod{1, 48, 1}),
        Refused("mod type -1", rpc::SetVehicleMod{1, -1, 1}),
        Refused("extra 9", rpc::SetVehicleExtra{1, 9, true}),
        Refused("extra -1", rpc::SetVehicleExtra{1, -1, true}),
        Refused("engine health 125", rpc::SetVehcicleEngineHealth{125, 1}),
        Refused("fuel tank -1", rpc::SetVehicleFuelTankHealth{-1, 0}),
        Refused("engine 125", rpc::SetVehicleEngineState{125, true}),
        Refused("lock 125", rpc::SetVehicleDoorsLockedForPlayer{125, 1}),
        Refused("livery -1", rpc::SetVehicleLivery{-1, 1}),
        Refused("plate style 125", rpc::SetVehiclePlate{125, 1}),
    });
    // The one vehicle is still there: the refused creations added none and the refused removal
    // took none.
    EXPECT_EQ(World().entitiesOfKind(EntityKind::Vehicle).size(), 1u);
}

}  // namespace
