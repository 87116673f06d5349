/*
 * Holds the world's tables and the operations that fill, clear and cross-reference their records.
 * The Add functions claim the lowest free slot and return its index as the id. Pickups and blips
 * keep lists of the players they were shown to, and attachments name their target by kind and id,
 * so removing an entity or player also means clearing such references elsewhere. Pickup changes
 * are sent to the viewers from here; dropping attachments and viewer entries changes only the
 * server's records.
 */
#include "pools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rpc_catalogue.h"
#include "script/script_host.h"
#include "server_network.h"

std::array<Player, kMaxPlayers> playerPool;
// Longer than the range of ids handed out: slots 100 to 149 are never given to a vehicle by
// AddVehicle.
std::array<Vehicle, kVehiclePoolSize> vehiclePool;
std::array<Object, kMaxObjects> objectPool;
std::array<Pickup, kMaxPickups> pickupPool;
std::array<Blip, kMaxBlips> blipPool;
std::array<Checkpoint, kMaxCheckpoints> checkpointPool;
std::array<Timer, kMaxTimers> timerPool;
std::array<SpawnPoint, kMaxSpawnPoints> spawnPointPool;
std::array<IniFile, kMaxIniFiles> iniFilePool;

// TakeFreeSlot resets the record and marks it in use, so only the fields known at this point are
// filled here. The rest, joined among them, start from their defaults.
int32_t AddPlayer(const std::string& name, net::Guid guid) {
    const int32_t slot = TakeFreeSlot(playerPool);
    if (slot < 0) return -1;
    Player& player = playerPool[slot];
    player.id = slot;
    player.name = name;
    player.guid = guid;
    const std::string guidText = guid.ToString();
    std::printf("%s - %s\n", guidText.c_str(), guidText.c_str());
    return slot;
}

int32_t AddVehicle(const std::string& modelName, float x, float y, float z, float heading, int32_t primaryColor,
                   int32_t secondaryColor, bool respawnEnabled, int32_t respawnDelay) {
    // The search is written out because TakeFreeSlot would reset the record and lose the plate. It
    // stops at kMaxVehicles, not at the end of the table.
    int32_t slot = 0;
    while (slot < kMaxVehicles && vehiclePool[slot].used) ++slot;
    if (slot == kMaxVehicles) return -1;
    Vehicle& vehicle = vehiclePool[slot];
    // The plate is all a new vehicle takes over from the slot's previous one.
    Vehicle fresh;
    // The plate is moved out before the whole record is overwritten. Mods, extras, colours and the
    // attachment go back to their defaults with that assignment.
    fresh.numberPlate = std::move(vehicle.numberPlate);
    fresh.plateType = vehicle.plateType;
    vehicle = std::move(fresh);
    vehicle.used = true;
    vehicle.id = slot;
    vehicle.modelName = modelName;
    vehicle.position = {x, y, z};
    vehicle.heading = heading;
    vehicle.primaryColor = primaryColor;
    vehicle.secondaryColor = secondaryColor;
    vehicle.respawnEnabled = respawnEnabled;
    vehicle.respawnDelay = respawnDelay;
    return slot;
}

int32_t AddObject(const std::string& model, float x, float y, float z) {
    // The distance and the quaternion stay with the slot, as a checkpoint's heights do: every
    // client was told of a change made to a free slot, and newcomers must hear the same.
    const auto free = std::find_if(objectPool.begin(), objectPool.end(),
                                   [](const Object& o) { return !IsSlotInUse(o); });
    if (free == objectPool.end()) return -1;
    const int32_t lodDistance = free->lodDistance;
    const Quaternion quaternion = free->quaternion;
    const int32_t slot = TakeFreeSlot(objectPool);
    Object& object = objectPool[slot];
    object.lodDistance = lodDistance;
    object.quaternion = quaternion;
    object.id = slot;
    object.model = model;
    object.position = {x, y, z};
    return slot;
}

int32_t AddCheckpoint(int32_t type, float x, float y, float z, float targetX, float targetY, float targetZ,
                      float radius, int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t extra) {
    // The heights stay with the slot: a script may set them on a free slot before it creates the
    // checkpoint there, and a removed checkpoint's heights are the next one's.
    const auto free = std::find_if(checkpointPool.begin(), checkpointPool.end(),
                                   [](const Checkpoint& c) { return !IsSlotInUse(c); });
    // Leaving here when the table is full also means that TakeFreeSlot below cannot return -1.
    if (free == checkpointPool.end()) return -1;
    const float height = free->height;
    const float height2 = free->height2;
    const int32_t slot = TakeFreeSlot(checkpointPool);
    Checkpoint& checkpoint = checkpointPool[slot];
    // Put back after the reset. A slot whose height was set to 20 keeps 20, while an untouched one
    // keeps the default of 100.
    checkpoint.height = height;
    checkpoint.height2 = height2;
    checkpoint.id = slot;
    checkpoint.type = type;
    checkpoint.position = {x, y, z};
    checkpoint.targetPosition = {targetX, targetY, targetZ};
    checkpoint.radius = radius;
    checkpoint.color = {red, green, blue, alpha};
    checkpoint.extra = extra;
    return slot;
}

std::string GetPlayerNameByGuid(net::Guid guid) {
    for (const Player& player : playerPool) {
        if (player.guid.g == guid.g) return player.name;
    }
    return {};
}

// The id is passed separately because a Pickup record does not store its own.
rpc::ShowPickupForPlayer ShowPickupCall(int32_t pickupId, const Pickup& pickup) {
    rpc::ShowPickupForPlayer call;
    call.pickup = pickupId;
    call.modelName = pickup.model;
    call.x = pickup.position.x;
    call.y = pickup.position.y;
    call.z = pickup.position.z;
    call.rotationX = pickup.rotation.x;
    call.rotationY = pickup.rotation.y;
    call.rotationZ = pickup.rotation.z;
    call.scaleX = pickup.scale.x;
    call.scaleY = pickup.scale.y;
    call.scaleZ = pickup.scale.z;
    call.respawnTimeMs = pickup.respawnTime;
    return call;
}

void DestroyPickup(int32_t pickupId) {
    if (!IsIdInUse(pickupPool, pickupId)) return;
    Pickup& pickup = pickupPool[pickupId];
    // The calls go out before the record is cleared, since clearing it also empties the viewer
    // list that names the receivers. A player listed twice is told twice.
    for (const Viewer& viewer : pickup.viewers) SendCall(rpc::HidePickupForPlayer{pickupId}, ToViewer(viewer));
    pickup = Pickup{};
}

void ResendPickupToViewers(int32_t pickupId) {
    // Only the range is checked, not whether the slot is in use. A slot freed by DestroyPickup has
    // no viewers, so nothing is sent for it.
    if (pickupId < 0 || pickupId >= kMaxPickups) return;
    const Pickup& pickup = pickupPool[pickupId];
    for (const Viewer& viewer : pickup.viewers) {
        const SendTarget target = ToViewer(viewer);
        // Hide comes before show for the same viewer, so the pickup is taken away before it
        // appears with its new fields.
        SendCall(rpc::HidePickupForPlayer{pickupId}, target);
        SendCall(ShowPickupCall(pickupId, pickup), target);
    }
}

void RemoveFirstViewerEntry(std::vector<Viewer>& viewers, int32_t playerId) {
    // Removes one showing only: a player listed three times is still listed twice afterwards. An
    // absent player leaves the list as it is.
    const auto entry = std::find_if(viewers.begin(), viewers.end(),
                                    [playerId](const Viewer& viewer) { return viewer.playerId == playerId; });
    if (entry != viewers.end()) viewers.erase(entry);
}

namespace {

// Works for any record with an attachment member. The count is separate from the table's size so
// that the vehicle table can be searched over its usable slots only.
template <typename Record, size_t N>
void DropAttachmentsIn(std::array<Record, N>& pool, size_t count, int32_t kind, int32_t id) {
    for (size_t slot = 0; slot < count; ++slot) {
        Attachment& attachment = pool[slot].attachment;
        if (attachment.IsPresent() && attachment.targetKind == kind && attachment.targetId == id) {
            // Either value at -1 already makes IsPresent false; both are cleared so that no half
            // of the old target remains. Offset, rotation and flags stay but have no effect while
            // the attachment is absent.
            attachment.targetId = -1;
            attachment.targetKind = -1;
        }
    }
}

void RemoveEveryViewerEntry(std::vector<Viewer>& viewers, int32_t playerId) {
    std::erase_if(viewers, [playerId](const Viewer& viewer) { return viewer.playerId == playerId; });
}

}  // namespace

// Kind and id must both match, because ids are table indexes and player 5 and vehicle 5 can exist
// together.
void DropAttachmentsTo(int32_t kind, int32_t id) {
    DropAttachmentsIn(playerPool, kMaxPlayers, kind, id);
    DropAttachmentsIn(vehiclePool, kMaxVehicles, kind, id);
    DropAttachmentsIn(objectPool, kMaxObjects, kind, id);
    DropAttachmentsIn(pickupPool, kMaxPickups, kind, id);
}

void ForgetLeavingPlayer(int32_t playerId) {
    // Every entry of the player goes, not just the first, since repeated showings leave several.
    // Free slots are visited too, which does no harm.
    for (Blip& blip : blipPool) RemoveEveryViewerEntry(blip.viewers, playerId);
    for (Pickup& pickup : pickupPool) RemoveEveryViewerEntry(pickup.viewers, playerId);
    DropAttachmentsTo(ENTITY_PLAYER, playerId);
}

Vector3 QuaternionToEuler(float x, float y, float z, float w) {
    // Computed in double to keep rounding small until the final conversion to float.
    const double qx = x, qy = y, qz = z, qw = w;
    // Rounding can push a unit quaternion's sine a hair past 1, where asin has no answer.
    const double sine = std::clamp(2.0 * (qz * qw + qx * qy), -1.0, 1.0);
    // For (0, 0, 0.5, 0.866) the sine is 0.866, giving x of about 1.047 rad (60 degrees) with y
    // and z at 0. An all-zero quaternion gives three zeros, because both atan2 calls then see 0
    // and 1.
    return {static_cast<float>(std::asin(sine)),
            static_cast<float>(std::atan2(2.0 * (qx * qw - qy * qz), 1.0 - 2.0 * qx * qx - 2.0 * qz * qz)),
            static_cast<float>(std::atan2(2.0 * (qy * qw - qx * qz), 1.0 - 2.0 * qy * qy - 2.0 * qz * qz))};
}
