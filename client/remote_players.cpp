/*
 * Keeps a ped for each remote player in step with the state the server relays. ReadPlayerSync
 * merges a packet into the player's ClientPlayers record, restarts its time window and makes or
 * remakes the ped when needed. UpdateRemotePlayers then runs once per pass and drives each
 * existing ped from its record, either seated in a vehicle or on foot. On foot, movement and
 * actions are applied only while the window is open, and the was-flags in the record turn held
 * inputs into single events. ReadPlayerLeft removes what the game shows for the player and frees
 * the record.
 */
#include "remote_players.h"

#include <cmath>
#include <cstdio>

#include "handlers/map_items.h"
#include "handlers/ped_look.h"
#include "local_player.h"
#include "model_loading.h"
#include "natives.h"
#include "platform.h"
#include "protocol.h"

namespace {

constexpr char kMoveDictionary[] = "move_m@generic";
constexpr const char* kMoveClips[] = {"idle", "walk", "run", "sprint"};
// The values index kMoveClips and are what moveAnim stores, so both lists must keep the same
// order.
enum MoveAnim : int32_t { kIdle = 0, kWalk = 1, kRun = 2, kSprint = 3 };
constexpr char kFreefallDictionary[] = "skydive@freefall";
constexpr char kFreefallClip[] = "free_back";
constexpr char kChuteDictionary[] = "skydive@parachute@first_person";
constexpr char kChuteClip[] = "chute_idle_right";

// The parachute states as they arrive in the relay. Every state but kNoChute sends the ped through
// UpdateParachute instead of UpdateActions.
constexpr int32_t kNoChute = -1;
constexpr int32_t kFreefall = 0;
constexpr int32_t kChuteOpening = 1;
constexpr int32_t kChuteOpen = 2;
constexpr int32_t kChuteLanding = 3;
constexpr uint32_t kParachuteObjectModel = 1740193300;
constexpr float kChuteAboveSyncedPoint = 3.7f;

constexpr float kShotHeight = 1.8f;
constexpr uint32_t kAimFiringPattern = 0xC6EE6B4C;
// The seat search finds nothing: no seat number is this.
constexpr int32_t kNoSeat = -2;
// The leave-vehicle flag that takes a ped out at once.
constexpr int32_t kLeaveAtOnce = 16;

// Each field of the relay beside the record's field it is kept in; the heading and the time
// are not kept.
template <class Sync, class Record, class Copy>
void PairFields(Sync& sync, Record& record, Copy copy) {
    // The single list serves both directions: ReadPlayerSync first copies record to sync, then
    // sync to record. A field added to the relay needs its pair here, or it is neither preset
    // before the read nor stored after it.
    copy(sync.pedType, record.pedType);
    copy(sync.model, record.model);
    copy(sync.health, record.health);
    copy(sync.armour, record.armour);
    copy(sync.weapon, record.weapon);
    copy(sync.pedState, record.pedStateBit);
    copy(sync.parachuteState, record.chuteState);
    copy(sync.aiming, record.aiming);
    copy(sync.shooting, record.shooting);
    copy(sync.jumping, record.jumping);
    copy(sync.x, record.position[0]);
    copy(sync.y, record.position[1]);
    copy(sync.z, record.position[2]);
    copy(sync.quaternionX, record.quaternion[0]);
    copy(sync.quaternionY, record.quaternion[1]);
    copy(sync.quaternionZ, record.quaternion[2]);
    copy(sync.quaternionW, record.quaternion[3]);
    copy(sync.speed, record.speed);
    copy(sync.velocityX, record.velocity[0]);
    copy(sync.velocityY, record.velocity[1]);
    copy(sync.velocityZ, record.velocity[2]);
    copy(sync.aimX, record.aimPoint[0]);
    copy(sync.aimY, record.aimPoint[1]);
    copy(sync.aimZ, record.aimPoint[2]);
    copy(sync.vehicleId, record.vehicleId);
    copy(sync.seat, record.seat);
}

void PlayClip(int32_t ped, const char* dictionary, const char* clip) {
    CallNative(0xEA47FE3719165B94, ped, dictionary, clip, 8.0f, 0.0f, -1, 1, 0.0f, 0, 0, 0);
}

void RevivePed(int32_t ped) {
    RevivePedStep1(ped);
    RevivePedStep2(ped);
    RevivePedStep3(ped);
}

void ReviveWhenSyncedAlive(const ClientPlayer& record) {
    // Both callers write the synced health to the ped first. A ped that is dead here while its
    // player has health left is revived; one whose player is dead too stays down.
    if (CallNativeBool(0x3317DEDB88C95038, record.pedHandle, 1) && record.health > 0) RevivePed(record.pedHandle);
}

void SyncWeapon(const ClientPlayer& record) {
    // Gives the weapon only when the ped holds another one, so the call is not repeated on every
    // pass.
    if (CallNativeInt(0x0A6DB4965674D243, record.pedHandle) != record.weapon) {
        CallNative(0xBF0FD6E56C964FCB, record.pedHandle, record.weapon, 9999, 1, 1);
    }
}

void MakeMutualFriends(int32_t ped, const LocalPlayer& player) {
    // The relation is set per direction, so it takes one call from each ped towards the other.
    CallNative(0xA53ED5520C07654A, player.pedHandle, ped, 0);
    CallNative(0xA53ED5520C07654A, ped, player.pedHandle, 0);
}

void AddNameBlip(ClientPlayer& record) {
    record.blipHandle = CallNativeInt(0x5CDE92C702A8FCE7, record.pedHandle);
    CallNative(0x6F6F290102C02AB4, record.blipHandle, 1);
    CallNative(0x03D7FB09E75D6B7E, record.blipHandle, 0);
    CallNative(0xD38744167B2FA257, record.blipHandle, 1.0f);
    // Has to come last, since the name goes to the blip whose handle was stored above.
    NameBlipOfPlayer(record);
}

// False when the model cannot be had; the next state of the player tries again.
bool SpawnPed(ClientPlayer& record) {
    // On failure pedHandle keeps its old value; it is replaced only once a new ped has been made.
    if (!LoadGameModel(static_cast<uint32_t>(record.model))) return false;
    record.pedHandle = CallNativeInt(0xD49F9B0955C367DE, record.pedType, record.model, record.position[0],
                                     record.position[1], record.position[2], 0.0f, 0, 1);
    return true;
}

void CreatePedFromSync(int32_t id, TableBounds& bounds, const LocalPlayer& player) {
    ClientPlayer& record = ClientPlayers[id];
    if (!SpawnPed(record)) return;
    const int32_t ped = record.pedHandle;
    std::printf("Ped handle After creation - %d\n", ped);
    ApplyPedAppearance(id);
    CallNative(0xE532F5D78798DAAB, record.model);
    MakeMutualFriends(ped, player);
    CallNative(0x3882114BDE571AD4, ped, 1);
    CallNative(0x9F8AA94D6D97DBF4, ped, 1);
    CallNative(0x70A2D1137C8ED7C9, ped, 0, 0);
    CallNative(0x9F7794730795E019, ped, 17, 1);
    CallNative(0xB128377056A54E2A, ped, 0);
    CallNative(0x96B1361D9B24C2FF, ped);
    CallNative(0x90D2156198831D69, ped, 1);
    // A ped that vanished and is made again must not leave the old ped's blip behind.
    RemoveBlipHandle(record.blipHandle);
    // A player whose blip was deliberately removed does not get it back just because his ped is
    // made again.
    if (!record.defaultBlipRemoved) AddNameBlip(record);
    // Raised only after the ped exists. UpdateRemotePlayers stops at this bound, so a ped above it
    // would never be moved.
    bounds.playerBound = RaiseBound(bounds.playerBound, id, kMaxClientPlayers);
    std::printf("Ped handle After all - %d\n", ped);
    std::fflush(stdout);
}

// A player whose state no longer has him in the vehicle of his previous state: his ped, when it
// still sits in that vehicle, leaves it.
void LeaveVehicleLeft(const ClientPlayer& record, int32_t previousVehicleId) {
    // Moving from vehicle 12 to none and moving from 12 to 15 both count as leaving 12;
    // UpdateInVehicle then seats the ped in 15 on a later pass. A ped still in the same vehicle is
    // left alone.
    if (!IsValidVehicleId(previousVehicleId) || record.vehicleId == previousVehicleId) return;
    const int32_t vehicle = ClientVehicles[previousVehicleId].handle;
    if (CallNativeBool(0xA3EE4A07279BB9DB, record.pedHandle, vehicle, 0)) {
        CallNative(0xD3DBCE61A490BE02, record.pedHandle, vehicle, kLeaveAtOnce);
    }
}

void UpdateParachute(int32_t id) {
    ClientPlayer& record = ClientPlayers[id];
    const int32_t ped = record.pedHandle;
    const float* q = record.quaternion;
    StopMovementAnimations(id);
    if (record.chuteState == kFreefall) {
        PlayClip(ped, kFreefallDictionary, kFreefallClip);
    } else if (record.chuteState == kChuteOpening || record.chuteState == kChuteOpen) {
        // The pass never waits for the canopy: it is made on the first pass that finds it loaded.
        if (record.chuteObject == 0 && RequestGameModel(kParachuteObjectModel)) {
            // Made at the synced point itself; the placement below lifts it above the player in
            // the same pass.
            record.chuteObject = CallNativeInt(0x509D5878EB39E842, kParachuteObjectModel, record.position[0],
                                               record.position[1], record.position[2], 0, 1, 0);
            CallNative(0x77B21BE7AC540F07, record.chuteObject, q[0], q[1], q[2], q[3]);
            SetEntityFrozen(record.chuteObject, true);
            CallNative(0x1A9205C1B9EE827F, record.chuteObject, 0, 0);
        }
        StopPedAnimation(ped, kFreefallDictionary, kFreefallClip, 1.0f);
        PlayClip(ped, kChuteDictionary, kChuteClip);
        // The canopy goes straight to the synced point, without the blending the ped gets: at a
        // synced z of 100 it is placed at 103.7. It stays absent until its model has loaded.
        if (record.chuteObject != 0) {
            CallNative(0x06843DA7060A026B, record.chuteObject, record.position[0], record.position[1],
                       record.position[2] + kChuteAboveSyncedPoint, 0, 0, 0, 0);
            CallNative(0x77B21BE7AC540F07, record.chuteObject, q[0], q[1], q[2], q[3]);
        }
    } else if (record.chuteState == kChuteLanding) {
        // Only the clip ends here. The canopy stays until the state becomes kNoChute, when
        // UpdateActions removes it.
        StopPedAnimation(ped, kChuteDictionary, kChuteClip, 1.0f);
    }
}

// The clip of the speed range the player moves in, when it is not the one playing already.
void UpdateMovementClip(ClientPlayer& record) {
    const float speed = record.speed;
    int32_t clip = -1;
    // A speed of 1.5 walks, 5.2 still runs and 5.3 sprints. Exactly 1.0 or 2.0 lies in no range,
    // so clip stays -1 and the current clip goes on.
    if (speed > 1.0f && speed < 2.0f) {
        clip = kWalk;
    } else if (speed > 2.0f && speed <= 5.2f) {
        clip = kRun;
    } else if (speed > 5.2f) {
        clip = kSprint;
    } else if (speed < 1.0f) {
        clip = kIdle;
    }
    // Starting the same clip on every pass would keep restarting it, so a clip is played only when
    // the range changes.
    if (clip < 0 || clip == record.moveAnim) return;
    PlayClip(record.pedHandle, kMoveDictionary, kMoveClips[clip]);
    record.moveAnim = clip;
}

void UpdateActions(int32_t id) {
    ClientPlayer& record = ClientPlayers[id];
    const int32_t ped = record.pedHandle;
    // This function is reached only without a parachute state, so a canopy still held is left over
    // from a finished jump.
    RemoveChuteObject(record);
    // Acts on the change from not jumping to jumping, so a flag that stays set over many passes
    // causes one jump.
    if (record.jumping && !record.wasJumping) {
        CallNative(0x20AE33F3AC9C0033, ped);
        CallNative(0x62D2916F56B9CD2D, ped, 1);
    }
    const float* p = record.position;
    const float* aim = record.aimPoint;
    if (record.health <= 0) {
        StopMovementAnimations(id);
    } else if (record.aiming || record.shooting) {
        StopMovementAnimations(id);
        CallNative(0x11315AB3385B8AC0, ped, p[0], p[1], p[2], aim[0], aim[1], aim[2], 2.0f, 0, 2.0f, 0.5f, 1, 512,
                   0, kAimFiringPattern);
        // One shot for each time shooting becomes true, however long it stays set. It starts 1.8
        // above the synced position and ends at the synced aim point.
        if (record.shooting && !record.wasShooting) {
            CallNative(0x867654CBC7606F2C, p[0], p[1], p[2] + kShotHeight, aim[0], aim[1], aim[2], 30, 1,
                       record.weapon, ped, 1, 0, 999.0f);
        }
    } else {
        UpdateMovementClip(record);
    }
    // Updated after both tests above; set earlier, the flags would equal the current ones and
    // neither a jump nor a shot would ever start.
    record.wasJumping = record.jumping;
    record.wasShooting = record.shooting;
}

void MoveOnFoot(int32_t id, const GameVector& current, const Quaternion& currentRotation, float t) {
    ClientPlayer& record = ClientPlayers[id];
    const int32_t ped = record.pedHandle;
    const float* q = record.quaternion;
    const Quaternion rotation = QuaternionSlerp({q[0], q[1], q[2], q[3]}, currentRotation, t);
    CallNative(0x6B76DC1F3AE6E6A3, ped, record.health);
    // Blends from where the ped is now, not from where it was when the state arrived, so the
    // remaining gap shrinks faster than linearly: from 8 units away, a pass at t = 0.5 leaves 4
    // and the next one starts from there.
    const GameVector point = BlendTowards(record.position, current, t);
    CallNative(0x06843DA7060A026B, ped, point.x, point.y, point.z, 0, 0, 0, 0);
    CallNative(0x1C99BB7B6E96D16F, ped, record.velocity[0], record.velocity[1], record.velocity[2]);
    ReviveWhenSyncedAlive(record);
    // While the player aims or shoots, the rotation is left to the aiming call in UpdateActions,
    // which would otherwise compete with this one.
    if (!record.aiming && !record.shooting) {
        CallNative(0x77B21BE7AC540F07, ped, rotation.x, rotation.y, rotation.z, rotation.w);
    }
    if (!CallNativeBool(0xD031A9162D01088C, kMoveDictionary)) CallNative(0xD3BD40951412FEF6, kMoveDictionary);
    if (record.chuteState != kNoChute) {
        UpdateParachute(id);
    } else {
        UpdateActions(id);
    }
}

void UpdateOnFoot(int32_t id) {
    ClientPlayer& record = ClientPlayers[id];
    const int32_t ped = record.pedHandle;
    // Measured one unit below the ped's own origin, and it is this point that MoveOnFoot blends
    // towards the synced position.
    const GameVector current = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f);
    Quaternion currentRotation{1, 0, 0, 0};
    CallNative(0x7B3703D2D32DFA18, ped, &currentRotation.x, &currentRotation.y, &currentRotation.z,
               &currentRotation.w);
    const float t = BlendFactor(record.lastSyncClock);
    // After the window the ped is no longer moved until the next state arrives. The clock counts
    // whole milliseconds, so 31 ms gives 0.992 and still moves it, while 32 ms gives 1.024 and
    // does not. Weapon and ped state below are kept in step regardless.
    if (t <= 1.0f) MoveOnFoot(id, current, currentRotation, t);
    SyncWeapon(record);
    if (CallNativeBool(0xCEDABC5900A0BF97, ped) != record.pedStateBit) {
        CallNative(0x0AE4086104E067B1, ped, record.pedStateBit);
    }
}

// The vehicle's own state moves the ped; here it is only kept in its seat.
void UpdateInVehicle(int32_t id) {
    ClientPlayer& record = ClientPlayers[id];
    const int32_t ped = record.pedHandle;
    const int32_t vehicle = ClientVehicles[record.vehicleId].handle;
    StopMovementAnimations(id);
    CallNative(0x6B76DC1F3AE6E6A3, ped, record.health);
    ReviveWhenSyncedAlive(record);
    SyncWeapon(record);
    // A ped outside the vehicle is put straight into its seat. The seat comparison below is left
    // to the next pass.
    if (!CallNativeBool(0xA3EE4A07279BB9DB, ped, vehicle, 0)) {
        StopMovementAnimations(id);
        CallNative(0xF75B0D629E1C063D, ped, vehicle, record.seat);
        return;
    }
    // kNoSeat differs from every seat number, so a failed search also ends in seating the ped
    // again.
    const int32_t seat = SeatOfPed(CallNativeInt(0x9A9112A0FE9A4713, ped, 0), ped, kNoSeat);
    if (seat != record.seat) {
        StopMovementAnimations(id);
        CallNative(0xF75B0D629E1C063D, ped, vehicle, record.seat);
    }
}

}  // namespace

// The unsigned tick count turns negative here after about 24.9 days, so clock values should be
// compared by unsigned difference, as BlendFactor does, and not by size.
int32_t ClientClock() { return static_cast<int32_t>(platformGetTickCount()); }

float BlendFactor(int32_t lastSyncClock) {
    // On the unsigned difference, so that the tick count's wrap changes nothing.
    const uint32_t elapsed = static_cast<uint32_t>(ClientClock()) - static_cast<uint32_t>(lastSyncClock);
    // Across the wrap, a state read at 0xFFFFFFF0 and a clock of 0x0000000F give 31 ms, hence
    // 0.992. The result is not capped at 1; the caller has to check it.
    return static_cast<float>(elapsed) / kSyncWindowMs;
}

GameVector BlendTowards(const float target[3], const GameVector& current, float t) {
    GameVector point;
    // With target 10, current 5 and t = 0.64 this gives 6.4 + 1.8 = 8.2. A t above 1 would
    // overshoot the target.
    point.x = t * target[0] + (1 - t) * current.x;
    point.y = t * target[1] + (1 - t) * current.y;
    point.z = t * target[2] + (1 - t) * current.z;
    return point;
}

Quaternion QuaternionSlerp(const Quaternion& a, Quaternion b, float t) {
    // The dot product is the cosine of the angle between the two quaternions, provided both have
    // unit length.
    double d = static_cast<double>(a.w) * b.w + static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
               static_cast<double>(a.z) * b.z;
    // A quaternion and its negative are the same rotation; flipping b when the product is negative
    // selects the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // The inputs are practically equal. Rounding can push the product slightly above 1, where acos
    // would return NaN.
    if (std::fabs(d) >= 1.0) return a;
    const double theta = std::acos(d);
    const double s = std::sqrt(1 - d * d);
    // s is the sine of the angle and becomes the divisor below. Near zero the two rotations hardly
    // differ, so their midpoint is returned whatever t is.
    if (std::fabs(s) < 0.001) {
        return {static_cast<float>((a.x + static_cast<double>(b.x)) / 2),
                static_cast<float>((a.y + static_cast<double>(b.y)) / 2),
                static_cast<float>((a.z + static_cast<double>(b.z)) / 2),
                static_cast<float>((a.w + static_cast<double>(b.w)) / 2)};
    }
    // With d = 0.5 the angle is 60 degrees and s about 0.866; at t = 0.5 both weights are 0.5 /
    // 0.866, about 0.577.
    const double weightA = std::sin((1 - t) * theta) / s;
    const double weightB = std::sin(t * theta) / s;
    return {static_cast<float>(a.x * weightA + b.x * weightB), static_cast<float>(a.y * weightA + b.y * weightB),
            static_cast<float>(a.z * weightA + b.z * weightB), static_cast<float>(a.w * weightA + b.w * weightB)};
}

void ReadPlayerSync(const net::Packet& packet, TableBounds& bounds, const LocalPlayer& player) {
    BitStream in = PayloadReader(packet.data, packet.length);
    int32_t id = -1;
    // The id comes from the network and indexes ClientPlayers, so it is checked before the table
    // is touched.
    if (!in.ReadInt32(id) || !IsValidPlayerId(id)) return;
    ClientPlayer& record = ClientPlayers[id];
    record.active = true;
    record.id = id;
    // Model and vehicle have to be noted before the packet overwrites the record; the decisions at
    // the end compare old with new.
    const int32_t oldModel = record.model;
    const int32_t oldVehicleId = record.vehicleId;
    // Read again from the start into the stored values: a field the packet lacks keeps its own.
    in.ResetReadPointer();
    PlayerSyncData sync;
    PairFields(sync, record, [](auto& field, const auto& stored) { field = stored; });
    sync.Read(in);
    PairFields(sync, record, [](const auto& field, auto& stored) { stored = field; });
    // Opens a new window: BlendFactor counts from this moment.
    record.lastSyncClock = ClientClock();

    // This test comes first because a missing ped is made in the current model anyway. It also
    // covers an earlier attempt whose model did not load: the next state brings the same model, so
    // the comparison below would not notice.
    if (!EntityExists(record.pedHandle)) {
        CreatePedFromSync(id, bounds, player);
    } else if (record.model != oldModel) {
        std::puts("rechanging ped model");
        std::fflush(stdout);
        CreateRemotePed(id, player);
    } else {
        LeaveVehicleLeft(record, oldVehicleId);
    }
}

void ReadPlayerLeft(const net::Packet& packet) {
    BitStream in = PayloadReader(packet.data, packet.length);
    int32_t id = -1;
    if (!in.ReadInt32(id) || !IsValidPlayerId(id)) return;
    ClientPlayer& record = ClientPlayers[id];
    if (EntityExists(record.pedHandle)) {
        // Done while the handle is still valid, so that the ped is out of its vehicle before it is
        // removed.
        if (IsValidVehicleId(record.vehicleId)) {
            CallNative(0xD3DBCE61A490BE02, record.pedHandle, ClientVehicles[record.vehicleId].handle, kLeaveAtOnce);
        }
        CallNative(0x9614299DCB53E54B, &record.pedHandle);
        CallNative(0xAE3CBE5BF394C9C9, &record.pedHandle);
    }
    // The record is freed even when the ped has gone already.
    record.vehicleId = -1;
    // Zeroed so that a handle the game may use again later is not taken for this player's ped.
    record.pedHandle = 0;
    RemoveBlipHandle(record.blipHandle);
    RemoveChuteObject(record);
    record.active = false;
    record.name = kNoPlayerName;
}

void CreateRemotePed(int32_t id, const LocalPlayer& player) {
    if (!IsValidPlayerId(id)) return;
    ClientPlayer& record = ClientPlayers[id];
    CallNative(0x9614299DCB53E54B, &record.pedHandle);
    if (!SpawnPed(record)) return;
    const int32_t ped = record.pedHandle;
    CallNative(0xE532F5D78798DAAB, record.model);
    MakeMutualFriends(ped, player);
    CallNative(0x70A2D1137C8ED7C9, ped, 0, 0);
    CallNative(0x9F7794730795E019, ped, 17, 1);
    CallNative(0xB128377056A54E2A, ped, 0);
    CallNative(0x45EEE61580806D63, ped);
    CallNative(0x90D2156198831D69, ped, 1);
    RemoveBlipHandle(record.blipHandle);
    if (!record.defaultBlipRemoved) AddNameBlip(record);
}

void UpdateRemotePlayers(const TableBounds& bounds) {
    const int32_t end = BoundEnd(bounds.playerBound, kMaxClientPlayers);
    for (int32_t id = 0; id < end; ++id) {
        const ClientPlayer& record = ClientPlayers[id];
        // The bound is not lowered when a player leaves, so freed ids and players whose ped is yet
        // to be made are passed over here.
        if (!EntityExists(record.pedHandle)) continue;
        // A vehicle this client does not hold moves nobody; such a player is shown on foot.
        if (IsValidVehicleId(record.vehicleId) && ClientVehicles[record.vehicleId].created) {
            UpdateInVehicle(id);
        } else {
            UpdateOnFoot(id);
        }
    }
}

void NameBlipOfPlayer(const ClientPlayer& record) {
    CallNative(0xF9113A30DE5C6670, "STRING");
    CallNative(0x5F68520888E69014, record.name.c_str());
    CallNative(0xBC38B49BCB83BC9B, record.blipHandle);
}

void RemoveChuteObject(ClientPlayer& record) {
    if (record.chuteObject == 0) return;
    // The handle goes by address, so it is set to 0 only after the call has used it.
    if (EntityExists(record.chuteObject)) CallNative(0xAE3CBE5BF394C9C9, &record.chuteObject);
    record.chuteObject = 0;
}

void StopMovementAnimations(int32_t id) {
    if (!IsValidPlayerId(id)) return;
    // Stops all four clips without asking which one is playing, so it can be called in any state.
    for (const char* clip : kMoveClips) StopPedAnimation(ClientPlayers[id].pedHandle, kMoveDictionary, clip, 1.0f);
}

void StopPedAnimation(int32_t ped, const char* dictionary, const char* clip, float blend) {
    CallNative(0x97FF36A1D40EA00A, ped, dictionary, clip, blend);
}

// The steps are exported one by one; RevivePed runs them in this order within a single pass.
void RevivePedStep1(int32_t ped) { CallNative(0x71BC8E838B9C6035, ped); }
void RevivePedStep2(int32_t ped) { CallNative(0x8FE22675A5A45817, ped); }
void RevivePedStep3(int32_t ped) { CallNative(0xAAA34F8A7CB32098, ped); }
