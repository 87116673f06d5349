/*
 * Gathers the local player's state from the game and sends it to the server. The script pass calls
 * SendJoinRequest until the client has joined; after that it calls SendPlayerSync on every pass,
 * followed by SendVehicleSync when the player drives. Besides sending, the two sync functions
 * refresh the shared tables: the player's own record learns its vehicle, and the vehicle's record
 * takes the values just read from the game.
 */
#include "state_senders.h"

#include <algorithm>

#include "client_config.h"
#include "client_network.h"
#include "local_player.h"
#include "platform.h"
#include "protocol.h"
#include "screen_text.h"

// Works in two stages: the tildes are replaced in the caller's string, the other characters just
// in the returned copy. "Bob~r~?" leaves the configured name as "Bob r ?" and returns "Bob r "
// with one more blank at its end. A name that is empty or shorter than the limit is returned
// whole.
std::string JoinRequestName(std::string& username) {
    std::replace(username.begin(), username.end(), '~', ' ');
    std::string name = username.substr(0, kJoinNameLength);
    for (char& c : name) {
        // Plain char may be signed, and then the byte 0xA6 would compare as -90 and never match;
        // the cast gives it the value 166.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0xA6 || byte == 0xF7 || c == '?') c = ' ';
    }
    return name;
}

void SendJoinRequest(ClientNetwork& network, ClientConfig& config, LocalPlayer& player) {
    const int64_t now = platformGetWallClockSeconds();
    // The clock counts whole seconds and the comparison includes the limit, so after a request at
    // second 100 the next one goes out at second 111.
    if (now - player.lastJoinRequestTime <= kJoinRequestIntervalSeconds) return;
    JoinRequest request;
    request.name = JoinRequestName(config.username);
    request.version = network.versionText;
    SendToServer(network, request);
    ShowNotification("Synchronizing with the server...");
    player.lastJoinRequestTime = now;
}

void SendPlayerSync(ClientNetwork& network, LocalPlayer& player) {
    const int32_t ped = player.pedHandle;
    const int32_t health = CallNativeInt(0xEEF059FAD016D209, ped);
    // Updated only while the ped has health, so after a death it still holds the last position at
    // which the player was alive.
    if (health > 0) player.lastAlivePosition = player.GetPosition();

    PlayerSyncData sync;
    sync.playerId = network.localPlayerId;
    sync.pedType = CallNativeInt(0xFF059E1E4C01E63C, ped);
    sync.model = CallNativeInt(0x9F47B058362C84B5, ped);
    sync.health = health;
    sync.armour = CallNativeInt(0x9483AF821605B1D8, ped);
    sync.weapon = CallNativeInt(0x0A6DB4965674D243, ped);
    sync.pedState = CallNativeBool(0xCEDABC5900A0BF97, ped);
    sync.parachuteState = CallNativeInt(0x79CFD9827CC979B6, ped);
    sync.aiming = IsGameControlPressed(0, 25);
    sync.shooting = player.IsShooting();
    sync.jumping = CallNativeBool(0x24B100C68C645951, ped);
    // The position is taken 1 below the ped's origin, unlike a vehicle's in SendVehicleSync, which
    // is taken at the origin itself. The receiving side has to place peds accordingly.
    sync.x = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f).x;
    sync.y = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f).y;
    sync.z = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f).z;
    sync.heading = CallNativeFloat(0xE83D4F9BA2A38914, ped);
    CallNative(0x7B3703D2D32DFA18, ped, &sync.quaternionX, &sync.quaternionY, &sync.quaternionZ,
               &sync.quaternionW);
    sync.speed = CallNativeFloat(0xD5037BA82E12416F, ped);
    sync.velocityX = CallNativeVector(0x4805D2B1D8CF94A9, ped).x;
    sync.velocityY = CallNativeVector(0x4805D2B1D8CF94A9, ped).y;
    sync.velocityZ = CallNativeVector(0x4805D2B1D8CF94A9, ped).z;
    // The camera's position is read before its rotation.
    const GameVector cameraPosition = CallNativeVector(0x14D6F5678D8F1B37);
    const GameVector cameraRotation = CallNativeVector(0x837765A25378F0BB, 0);
    // The aim point is derived from the camera's position and rotation, not from the ped's
    // heading.
    const GameVector aim = LocalPlayer::GetAimPoint(cameraPosition, cameraRotation);
    sync.aimX = aim.x;
    sync.aimY = aim.y;
    sync.aimZ = aim.z;
    sync.vehicleId = player.GetVehicleId();
    sync.seat = player.GetSeat();
    sync.sentAt = platformGetWallClockSeconds();
    SendToServer(network, sync);

    // DrivenByLocalPlayer reads this entry to keep relays off the driven vehicle. The check is
    // needed because the id is used as a table index.
    if (IsValidPlayerId(network.localPlayerId)) ClientPlayers[network.localPlayerId].vehicleId = sync.vehicleId;
}

// Reads the game's values into the record first and builds the message from it, so the table and
// the server get the same numbers. Position, rotation, velocity and doors go into the message
// alone. Without a valid vehicle id nothing is read or sent.
void SendVehicleSync(ClientNetwork& network, const LocalPlayer& player, int32_t vehicle) {
    const int32_t vehicleId = player.GetVehicleId();
    if (!IsValidVehicleId(vehicleId)) return;
    ClientVehicle& record = ClientVehicles[vehicleId];
    // Both health values travel as whole numbers and the receiver turns them back into floats, so
    // the fraction is lost: 999.7 arrives as 999.
    record.healthA = TruncateToInt32(CallNativeFloat(0xC45D23BAF168AAB8, vehicle));
    record.healthB = TruncateToInt32(CallNativeFloat(0x7D5DABE888D2D074, vehicle));
    record.engineOn = CallNativeBool(0xAE31E7DF9B5B132E, vehicle);
    // The horn is asked of the player, through the id the inner native returns, and not of the
    // vehicle handle.
    record.horn = CallNativeBool(0xFA1E2BF8B10598F9, CallNativeInt(0x4F8644AF03D0E0D6));
    record.stateFlag = CallNativeBool(0x4C9BF537BE2634B2, vehicle);
    CallNative(0xB91B4C20085BD12F, vehicle, &record.pairA, &record.pairB);
    record.stateValue = CallNativeInt(0x9B0F3DCA3DB0F4CD, vehicle);

    VehicleSyncData sync;
    sync.vehicleId = vehicleId;
    sync.model = CallNativeInt(0x9F47B058362C84B5, vehicle);
    sync.engineHealth = record.healthA;
    sync.fuelTankHealth = record.healthB;
    sync.x = GetEntityOffsetPosition(vehicle, 0.0f, 0.0f, 0.0f).x;
    sync.y = GetEntityOffsetPosition(vehicle, 0.0f, 0.0f, 0.0f).y;
    sync.z = GetEntityOffsetPosition(vehicle, 0.0f, 0.0f, 0.0f).z;
    sync.heading = CallNativeFloat(0xE83D4F9BA2A38914, vehicle);
    CallNative(0x7B3703D2D32DFA18, vehicle, &sync.quaternionX, &sync.quaternionY, &sync.quaternionZ,
               &sync.quaternionW);
    sync.velocityX = CallNativeVector(0x4805D2B1D8CF94A9, vehicle).x;
    sync.velocityY = CallNativeVector(0x4805D2B1D8CF94A9, vehicle).y;
    sync.velocityZ = CallNativeVector(0x4805D2B1D8CF94A9, vehicle).z;
    sync.flagA = record.horn;
    sync.flagB = record.stateFlag;
    sync.engineOn = record.engineOn;
    sync.stateA = record.pairA;
    sync.stateB = record.pairB;
    sync.state = record.stateValue;
    for (int door = 0; door < VehicleSyncData::kDoorCount; ++door) {
        // A door's slot in the message has meaning only through kVehicleDoorIndices, which
        // ApplyVehicleDoors uses to read it back. Reordering that table changes what clients tell
        // each other.
        sync.doors[door] = CallNativeBool(0xBA291848A0815CA9, vehicle, kVehicleDoorIndices[door], 0);
    }
    sync.driverId = player.localPlayerId;
    sync.sentAt = platformGetWallClockSeconds();
    BitStream out;
    // Written in the client form, whereas ReadVehicleSync reads the relay form, so a change to the
    // layout has to consider both.
    sync.Write(out, VehicleSyncForm::kClient);
    network.peer.Send(&out, VehicleSyncData::kSend.priority, VehicleSyncData::kSend.reliability, kOrderingChannel,
                      kServerTarget, true);
}
