/*
 * Stores relayed vehicle states in the ClientVehicles table and carries them over to the game's
 * vehicles on the next update pass. ReadVehicleSync overwrites a record and clears its applied
 * flag; UpdateRemoteVehicles finds the records with that flag clear and a live entity, and
 * UpdateRemoteVehicle moves the vehicle, mirrors the stored values and sets the flag again. When
 * several states of one vehicle arrive between two passes, the last one read is therefore the one
 * applied. The script pass receives packets before it updates, so a fresh state can take effect in
 * the same pass.
 */
#include "remote_vehicles.h"

#include "local_player.h"
#include "natives.h"
#include "protocol.h"
#include "remote_players.h"

namespace {

// Duration handed to the horn native for an applied state whose horn flag is set. It is far longer
// than the sync window, so the horn bridges the gap between two relays.
constexpr int32_t kHornMs = 1000;

// Each field of the relay beside the record's field it is kept in; the vehicle id and the time
// are not kept.
template <class Sync, class Record, class Copy>
void PairFields(Sync& sync, Record& record, Copy copy) {
    copy(sync.model, record.model);
    copy(sync.engineHealth, record.healthA);
    copy(sync.fuelTankHealth, record.healthB);
    copy(sync.x, record.position[0]);
    copy(sync.y, record.position[1]);
    copy(sync.z, record.position[2]);
    copy(sync.heading, record.heading);
    copy(sync.quaternionX, record.quaternion[0]);
    copy(sync.quaternionY, record.quaternion[1]);
    copy(sync.quaternionZ, record.quaternion[2]);
    copy(sync.quaternionW, record.quaternion[3]);
    copy(sync.velocityX, record.velocity[0]);
    copy(sync.velocityY, record.velocity[1]);
    copy(sync.velocityZ, record.velocity[2]);
    copy(sync.flagA, record.horn);
    copy(sync.flagB, record.stateFlag);
    copy(sync.engineOn, record.engineOn);
    copy(sync.stateA, record.pairA);
    copy(sync.stateB, record.pairB);
    copy(sync.state, record.stateValue);
    copy(sync.doorsLocked, record.doorLock);
    for (int door = 0; door < kVehicleDoorCount; ++door) copy(sync.doors[door], record.doors[door]);
    copy(sync.driverId, record.driverId);
}

// The id is checked first because it indexes ClientPlayers. The vehicleId compared here is the one
// SendPlayerSync writes into the local player's own record. A passenger fails the seat test, so
// the vehicle they ride in still follows its driver's relays.
bool DrivenByLocalPlayer(const ClientVehicle& record, const LocalPlayer& player) {
    return IsValidPlayerId(player.localPlayerId) && ClientPlayers[player.localPlayerId].vehicleId == record.id &&
           player.GetSeat() == -1;
}

// Takes one step from where the vehicle is now towards the stored state. With t = 0.5, a vehicle
// at x = 10 and a target of x = 20, it is placed at x = 15. The stored velocity is set unblended
// after the placement, so the vehicle keeps moving between relays.
void MoveVehicle(const ClientVehicle& record, float t) {
    const int32_t vehicle = record.handle;
    const GameVector current = GetEntityOffsetPosition(vehicle, 0.0f, 0.0f, 0.0f);
    Quaternion currentRotation{1, 0, 0, 0};
    CallNative(0x7B3703D2D32DFA18, vehicle, &currentRotation.x, &currentRotation.y, &currentRotation.z,
               &currentRotation.w);
    // A state older than the sync window no longer moves the vehicle; the caller still mirrors its
    // other values.
    if (t > 1.0f) return;
    const float* q = record.quaternion;
    const Quaternion rotation = QuaternionSlerp({q[0], q[1], q[2], q[3]}, currentRotation, t);
    const GameVector point = BlendTowards(record.position, current, t);
    CallNative(0x239A3351AC1DA385, vehicle, point.x, point.y, point.z, 0, 0, 0);
    CallNative(0x77B21BE7AC540F07, vehicle, rotation.x, rotation.y, rotation.z, rotation.w);
    CallNative(0x1C99BB7B6E96D16F, vehicle, record.velocity[0], record.velocity[1], record.velocity[2]);
}

}  // namespace

void ReadVehicleSync(const net::Packet& packet) {
    BitStream in = PayloadReader(packet.data, packet.length);
    int32_t id = -1;
    // The id comes from the packet and indexes the table next, so a short packet or an id out of
    // range is dropped before any record is touched.
    if (!in.ReadInt32(id) || !IsValidVehicleId(id)) return;
    ClientVehicle& record = ClientVehicles[id];
    // Read again from the start into the stored values: a field the packet lacks keeps its own.
    in.ResetReadPointer();
    VehicleSyncData sync;
    PairFields(sync, record, [](auto& field, const auto& stored) { field = stored; });
    sync.Read(in, VehicleSyncForm::kRelay);
    PairFields(sync, record, [](const auto& field, auto& stored) { stored = field; });
    record.lastSyncClock = ClientClock();
    // Clearing the flag hands the state to the next pass. The clock set just before it is what
    // MoveVehicle's blend factor is measured from.
    record.applied = false;
}

void UpdateRemoteVehicles(const TableBounds& bounds, const LocalPlayer& player) {
    const int32_t end = BoundEndInclusive(bounds.vehicleMark, kMaxClientVehicles);
    for (int32_t id = 0; id < end; ++id) {
        const ClientVehicle& record = ClientVehicles[id];
        if (!EntityExists(record.handle)) continue;
        // While the local player drives, the flag stays clear, so the stored state is still
        // pending when they leave the driver's seat. By then it is usually too old to move the
        // vehicle, but its other values are applied.
        if (!record.applied && !DrivenByLocalPlayer(record, player)) UpdateRemoteVehicle(id);
        CallNative(0x3882114BDE571AD4, record.handle, 0);
    }
}

void UpdateRemoteVehicle(int32_t id) {
    if (!IsValidVehicleId(id)) return;
    ClientVehicle& record = ClientVehicles[id];
    const int32_t vehicle = record.handle;
    // UpdateRemoteVehicles calls the same native with 0 right after this function returns, so the
    // value 1 covers just the changes made here.
    CallNative(0x3882114BDE571AD4, vehicle, 1);
    CallNative(0x45F6D8EEF34ABEF1, vehicle, static_cast<float>(record.healthA));
    CallNative(0x70DB57649FA8D0D8, vehicle, static_cast<float>(record.healthB));
    MoveVehicle(record, BlendFactor(record.lastSyncClock));
    record.driverId = -1;
    // From here on the game's value is read first and written when it differs from the record, so
    // an unchanged state causes no further writes.
    if (CallNativeBool(0x4C9BF537BE2634B2, vehicle) != record.stateFlag) {
        CallNative(0xF4924635A19EB37D, vehicle, record.stateFlag);
    }
    if (record.horn) {
        const int32_t held = CallNativeInt(0xD24D37CC275948CC, "HELDDOWN");
        CallNative(0x9C8C6504B5B63D2C, vehicle, kHornMs, held, 0);
    }
    if (CallNativeBool(0xAE31E7DF9B5B132E, vehicle) != record.engineOn) {
        CallNative(0x2497C4717C8B881E, vehicle, record.engineOn, 0, 0);
    }
    if (CallNativeInt(0x9B0F3DCA3DB0F4CD, vehicle) != record.stateValue) {
        CallNative(0xCFC8BE9A5E1FE575, vehicle, record.stateValue);
    }
    if (CallNativeInt(0x25BC98A59C2EA962, vehicle) != record.doorLock) {
        CallNative(0xB664292EAECF7FA6, vehicle, record.doorLock);
    }
    int32_t pairA = 0;
    int32_t pairB = 0;
    CallNative(0xB91B4C20085BD12F, vehicle, &pairA, &pairB);
    // One native reads both values but each has its own setter, so a difference in either one
    // rewrites both.
    if (pairA != record.pairA || pairB != record.pairB) {
        CallNative(0x34E710FF01247C5A, vehicle, record.pairA);
        CallNative(0x8B7FD87F0DDB421E, vehicle, record.pairB);
    }
    ApplyVehicleDoors(id);
    record.applied = true;
}

// Doors are compared one by one and a door already in the wanted state is left alone, so an open
// door is not opened again at each relay. kVehicleDoorIndices turns the record's slot into the
// game's door index; SendVehicleSync fills the slots through the same table.
void ApplyVehicleDoors(int32_t id) {
    if (!IsValidVehicleId(id)) return;
    const ClientVehicle& record = ClientVehicles[id];
    for (int door = 0; door < kVehicleDoorCount; ++door) {
        const int32_t index = kVehicleDoorIndices[door];
        const bool open = record.doors[door];
        if (CallNativeBool(0xBA291848A0815CA9, record.handle, index, 0) == open) continue;
        if (open) {
            CallNative(0xEC6A202EE4960385, record.handle, index, 0, 100.0f);
        } else {
            ResetVehicleDoor(record.handle, index);
        }
    }
}

void ResetVehicleDoor(int32_t vehicle, int32_t door) { CallNative(0x6E13FC662B882D1D, vehicle, door); }
