// Vehicles that other players drive, in the simulated world: each relay applied once, the
// local player's own vehicle left alone.
#include "remote_vehicles.h"

#include <gtest/gtest.h>

#include "client_in_host.h"
#include "remote_players.h"

namespace {

using namespace std::chrono_literals;
using client_test::ClientInHost;
using gamehost::Entity;
using gamehost::EntityKind;

constexpr int32_t kDriverId = 9;
constexpr uint64_t kSoundHorn = 0x9C8C6504B5B63D2C;

// A relay with nearly every field set to a value of its own, so that a field that is skipped or
// written to the wrong place shows in the checks. Tests change single fields from here.
VehicleSyncData DrivenState(int32_t vehicleId) {
    VehicleSyncData sync;
    sync.vehicleId = vehicleId;
    sync.model = static_cast<int32_t>(gamehost::hashText("dilettante"));
    sync.engineHealth = 650;
    sync.fuelTankHealth = 700;
    sync.x = 100.0f;
    sync.y = 200.0f;
    sync.z = 30.0f;
    sync.quaternionZ = 0.6f;
    sync.quaternionW = 0.8f;
    sync.velocityX = 4.0f;
    sync.velocityY = -2.0f;
    sync.engineOn = true;
    sync.flagB = true;
    sync.stateA = 5;
    sync.stateB = 6;
    sync.state = 3;
    sync.doorsLocked = 2;
    sync.doors[1] = true;
    // Slot 6 of the relay maps to door 45 in the game, which is why the open set below is {1, 45}.
    sync.doors[6] = true;  // door 45
    sync.driverId = kDriverId;
    return sync;
}

class RemoteVehicles : public ClientInHost {
protected:
    void SetUp() override {
        ClientInHost::SetUp();
        Join();
    }
    // Dereferences the lookup without a check, so the handle must belong to a vehicle that exists.
    Entity& Vehicle(int32_t handle) { return *world().find(handle, EntityKind::Vehicle); }
};

// Who drives decides: with the local player as a passenger the relay is applied in full, and with
// him at the wheel the vehicle and its applied flag stay untouched.
TEST_F(RemoteVehicles, ARelayMovesAPassengersVehicleButNeverTheOneTheLocalPlayerDrives) {
    const int32_t ridden = AddTableVehicle(3, {10.0f, 10.0f, 30.0f});
    const int32_t driven = AddTableVehicle(4, {-10.0f, -10.0f, 30.0f});

    world().seatPed(localPed(), ridden, 0);
    // Lets the client notice the new seat before the relay comes in.
    host_->runFrame();
    DeliverVehicleSync(DrivenState(3));
    const Entity& car = Vehicle(ridden);
    EXPECT_FLOAT_EQ(car.quaternion.z, 0.6f);
    EXPECT_FLOAT_EQ(car.quaternion.w, 0.8f);
    EXPECT_FLOAT_EQ(car.velocity.x, 4.0f);
    EXPECT_FLOAT_EQ(car.velocity.y, -2.0f);
    EXPECT_FLOAT_EQ(car.engineHealth, 650.0f);
    EXPECT_FLOAT_EQ(car.fuelTankHealth, 700.0f);
    EXPECT_TRUE(car.engineOn);
    EXPECT_TRUE(car.stateFlag);
    EXPECT_EQ(car.pairA, 5);
    EXPECT_EQ(car.pairB, 6);
    EXPECT_EQ(car.stateValue, 3);
    EXPECT_EQ(car.doorLock, 2);
    EXPECT_EQ(car.openDoors, (std::set<int32_t>{1, 45}));
    EXPECT_FALSE(car.invincible);
    EXPECT_TRUE(ClientVehicles[3].applied);
    // The relay named driver 9, yet the record holds -1 after it.
    EXPECT_EQ(ClientVehicles[3].driverId, -1);

    world().seatPed(localPed(), driven, gamehost::DRIVER_SEAT);
    host_->runFrame();
    // A copy of the state before the relay, since the reference taken later shows the live entity.
    const Entity before = Vehicle(driven);
    DeliverVehicleSync(DrivenState(4));
    // Extra frames, so that a relay held back and applied later would be caught as well.
    host_->runFrames(3);
    const Entity& own = Vehicle(driven);
    EXPECT_FLOAT_EQ(own.quaternion.w, before.quaternion.w);
    EXPECT_FLOAT_EQ(own.velocity.x, before.velocity.x);
    EXPECT_FALSE(own.engineOn);
    EXPECT_TRUE(own.openDoors.empty());
    EXPECT_EQ(own.doorLock, 0);
    EXPECT_FALSE(ClientVehicles[4].applied);
    EXPECT_FALSE(own.invincible);
}

// The position depends on the age of the state, but engine and doors do not: a state older than
// the window leaves the vehicle where it is and still sets the rest.
TEST_F(RemoteVehicles, AStateAppliedLateMovesByItsAgeAndStillSetsTheRest) {
    const int32_t handle = AddTableVehicle(5, {0.0f, 0.0f, 30.0f});
    // 20 ms gives a share of 0.64, so from the origin towards (100, 200) the vehicle lands at (64,
    // 128). 40 ms is past the window and moves it by nothing.
    const struct {
        int32_t ageMs;
        float t;
    } cases[] = {{20, 0.64f}, {40, 0.0f}};
    for (const auto& c : cases) {
        // The first case has moved the vehicle and set its engine and door, so each round starts
        // again from the same state.
        Vehicle(handle).position = {0.0f, 0.0f, 30.0f};
        Vehicle(handle).engineOn = false;
        Vehicle(handle).openDoors.clear();
        // Fills the record directly instead of sending a relay, because only then can its clock be
        // set back by an exact age. Clearing the applied flag marks the state as waiting to be
        // applied.
        RunOnScript([&] {
            ClientVehicle& record = ClientVehicles[5];
            const VehicleSyncData state = DrivenState(5);
            record.position[0] = state.x;
            record.position[1] = state.y;
            record.position[2] = state.z;
            record.engineOn = true;
            record.doors[1] = true;
            record.lastSyncClock = ClientClock() - c.ageMs;
            record.applied = false;
        });
        EXPECT_NEAR(Vehicle(handle).position.x, c.t * 100.0f, 1e-3) << c.ageMs;
        EXPECT_NEAR(Vehicle(handle).position.y, c.t * 200.0f, 1e-3) << c.ageMs;
        EXPECT_NEAR(Vehicle(handle).position.z, 30.0f, 1e-4) << c.ageMs;
        EXPECT_TRUE(Vehicle(handle).engineOn) << c.ageMs;
        EXPECT_EQ(Vehicle(handle).openDoors, std::set<int32_t>{1}) << c.ageMs;
    }
}

TEST_F(RemoteVehicles, EachRelayIsAppliedOnceAndTheHornSoundsForEach) {
    const int32_t handle = AddTableVehicle(2, {0.0f, 0.0f, 30.0f});
    VehicleSyncData sync = DrivenState(2);
    sync.flagA = true;
    DeliverVehicleSync(sync);
    // The same content a second time is still a new relay, so it sounds the horn again. The three
    // frames after it must add nothing, which leaves two.
    DeliverVehicleSync(sync);
    host_->runFrames(3);
    EXPECT_EQ(Vehicle(handle).hornSounds, 2);
    const std::vector<gamehost::RecordedCall> horns = host_->callsTo(kSoundHorn);
    ASSERT_EQ(horns.size(), 2u);
    EXPECT_EQ(horns[0].intArg(1), 1000);
    EXPECT_EQ(static_cast<uint32_t>(horns[0].intArg(2)), gamehost::hashText("HELDDOWN"));

    // A door the relay shows closed is closed again; one applied relay changes nothing later.
    sync.flagA = false;
    // Closes door 1 while slot 6 stays open, so just door 45 remains in the set.
    sync.doors[1] = false;
    DeliverVehicleSync(sync);
    EXPECT_EQ(Vehicle(handle).openDoors, std::set<int32_t>{45});
    // Switched off behind the client's back: if the last relay were applied again in a later
    // frame, the engine would be on.
    Vehicle(handle).engineOn = false;
    host_->runFrames(3);
    EXPECT_FALSE(Vehicle(handle).engineOn);
    EXPECT_EQ(Vehicle(handle).hornSounds, 2);
}

// Ids outside the table are dropped, while one inside it without a vehicle is stored but not
// applied.
TEST_F(RemoteVehicles, RelaysOfVehiclesOutsideTheTableOrNotInTheGameMoveNothing) {
    for (int32_t id : {125, -1, 70000}) {
        BitStream relay;
        DrivenState(id).Write(relay, VehicleSyncForm::kRelay);
        server_->SendReliable(relay);
    }
    // Vehicle 6 was never made in this game: its record keeps the state, nothing is applied.
    DeliverVehicleSync(DrivenState(6));
    host_->runFrames(2);
    EXPECT_FLOAT_EQ(ClientVehicles[6].position[0], 100.0f);
    EXPECT_EQ(ClientVehicles[6].doorLock, 2);
    // Stays false, so the stored state still counts as waiting.
    EXPECT_FALSE(ClientVehicles[6].applied);
    // The relay fills in the state but not the id, which stays at -1 because no vehicle was made
    // for this slot.
    EXPECT_EQ(ClientVehicles[6].id, -1);
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Vehicle).empty());
}

}  // namespace
