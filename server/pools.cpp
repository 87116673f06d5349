#include "pools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rpc_catalogue.h"
#include "script/script_host.h"
#include "server_network.h"

std::array<Player, kMaxPlayers> playerPool;
std::array<Vehicle, kVehiclePoolSize> vehiclePool;
std::array<Object, kMaxObjects> objectPool;
std::array<Pickup, kMaxPickups> pickupPool;
std::array<Blip, kMaxBlips> blipPool;
std::array<Checkpoint, kMaxCheckpoints> checkpointPool;
std::array<Timer, kMaxTimers> timerPool;
std::array<SpawnPoint, kMaxSpawnPoints> spawnPointPool;
std::array<IniFile, kMaxIniFiles> iniFilePool;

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
    const int32_t slot = TakeFreeSlot(vehiclePool, kMaxVehicles);
    if (slot < 0) return -1;
    Vehicle& vehicle = vehiclePool[slot];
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
    const int32_t slot = TakeFreeSlot(objectPool);
    if (slot < 0) return -1;
    Object& object = objectPool[slot];
    object.id = slot;
    object.model = model;
    object.position = {x, y, z};
    return slot;
}

int32_t AddCheckpoint(int32_t type, float x, float y, float z, float targetX, float targetY, float targetZ,
                      float radius, int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t extra) {
    const int32_t slot = TakeFreeSlot(checkpointPool);
    if (slot < 0) return -1;
    Checkpoint& checkpoint = checkpointPool[slot];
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

namespace {

// A viewer's connection is found by name: the first player record that carries the viewer's name.
SendTarget ViewerTarget(int32_t viewerId) {
    SendTarget target;
    if (viewerId < 0 || viewerId >= kMaxPlayers) return target;
    const std::string& name = playerPool[viewerId].name;
    for (const Player& player : playerPool) {
        if (player.name == name) {
            target.recipient = net::AddressOrGuid(player.guid);
            break;
        }
    }
    return target;
}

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

}  // namespace

void DestroyPickup(int32_t pickupId) {
    if (!IsIdInUse(pickupPool, pickupId)) return;
    Pickup& pickup = pickupPool[pickupId];
    for (int32_t viewer : pickup.viewers) SendCall(rpc::HidePickupForPlayer{pickupId}, ViewerTarget(viewer));
    pickup = Pickup{};
}

void ResendPickupToViewers(int32_t pickupId) {
    if (pickupId < 0 || pickupId >= kMaxPickups) return;
    const Pickup& pickup = pickupPool[pickupId];
    for (int32_t viewer : pickup.viewers) {
        const SendTarget target = ViewerTarget(viewer);
        SendCall(rpc::HidePickupForPlayer{pickupId}, target);
        SendCall(ShowPickupCall(pickupId, pickup), target);
    }
}

Vector3 QuaternionToEuler(float x, float y, float z, float w) {
    const double qx = x, qy = y, qz = z, qw = w;
    // Rounding can push a unit quaternion's sine a hair past 1, where asin has no answer.
    const double sine = std::clamp(2.0 * (qz * qw + qx * qy), -1.0, 1.0);
    return {static_cast<float>(std::asin(sine)),
            static_cast<float>(std::atan2(2.0 * (qx * qw - qy * qz), 1.0 - 2.0 * qx * qx - 2.0 * qz * qz)),
            static_cast<float>(std::atan2(2.0 * (qy * qw - qx * qz), 1.0 - 2.0 * qy * qy - 2.0 * qz * qz))};
}
