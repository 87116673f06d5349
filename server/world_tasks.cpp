/*
 * Moves the world forward by real time: each pass takes the milliseconds since its task clock's
 * last reading and hands them to a small state machine for each used slot. A slot takes one branch
 * per pass, so a death runs over several: the death event, the countdown, the respawn, then the
 * return to normal. Flags in the player and vehicle pools carry that state between passes. The
 * gamemode is called in the middle of a step and may free the slot, so a player's used flag is
 * read again after each call.
 */
#include "world_tasks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "script/callbacks.h"
#include "clock.h"
#include "script/functions_timer.h"
#include "join.h"
#include "pools.h"
#include "rpc_catalogue.h"
#include "server_config.h"
#include "server_network.h"

namespace {

constexpr int32_t kFullVehicleHealth = 1000;
constexpr float kRespawnLift = 1.0f;

// Subtracts in 64 bits and stops at the lowest int32_t, so a very long pass cannot wrap to a
// positive wait. The result may fall below zero: 10 left with 25 elapsed gives -15, which callers
// treat as run out.
int32_t CountDown(int32_t remaining, int64_t elapsed) {
    return static_cast<int32_t>(std::max<int64_t>(remaining - elapsed, std::numeric_limits<int32_t>::min()));
}

void UpdatePlayerRespawn(int32_t id, int64_t elapsed) {
    Player& player = playerPool[id];
    const bool alive = player.health > 0;
    // While this is set no new death is reported, so a health of 0 arriving just after a respawn
    // does not fire OnPlayerDeath twice. The first pass that sees the player alive clears it.
    if (player.spawnPending) {
        if (alive) player.spawnPending = false;
    } else if (!alive && !player.dead) {
        OnPlayerDeath(scriptState, id);
        if (player.used) player.dead = true;
    } else if (!alive && player.respawnCountdown > 0) {
        player.respawnCountdown = CountDown(player.respawnCountdown, elapsed);
    } else if (!alive) {
        player.spawnPending = true;
        // Found before the gamemode runs, from the place of death; -1 when no spawn point is used,
        // and the player is then revived without being moved.
        const int32_t spawn = NearestSpawnPoint(player.position.x, player.position.y, player.position.z);
        // With an answer other than 1 nothing is sent and dead stays set; since spawnPending is
        // set too, the gamemode is not asked again until the health rises above 0.
        if (OnPlayerSpawn(scriptState, id) == 1 && player.used) {
            const Vector3 at = spawn >= 0 ? spawnPointPool[spawn].position : Vector3{};
            RespawnPlayer(id, spawn, at.x, at.y, at.z);
            player.respawnCountdown = player.respawnTime;
            player.health = kRevivedHealth;
            player.dead = false;
        }
    } else if (player.dead) {
        // The health came back without the respawn above, so the countdown is refilled for the
        // next death to wait in full.
        player.respawnCountdown = player.respawnTime;
        player.dead = false;
        player.spawnPending = false;
    }
}

void UpdateVehicleRespawn(int32_t id, int64_t elapsed) {
    Vehicle& vehicle = vehiclePool[id];
    const bool destroyed = vehicle.engineHealth <= 0;
    // The pass that marks the wreck does not count. With a delay of 1000 and passes of 400 ms the
    // following ones leave 600, 200 and -200, and the one after that recreates the vehicle.
    if (destroyed && !vehicle.respawnPending && vehicle.respawnEnabled) {
        vehicle.respawnPending = true;
    } else if (vehicle.respawnPending && destroyed && vehicle.respawnCountdownMs <= 0) {
        RecreateVehicle(id);
    } else if (!destroyed && vehicle.respawnPending) {
        vehicle.engineHealth = kFullVehicleHealth;
        vehicle.fuelTankHealth = kFullVehicleHealth;
        vehicle.respawnPending = false;
        vehicle.respawnCountdownMs = vehicle.respawnDelay;
        OnVehicleRespawn(scriptState, id);
    } else if (destroyed && vehicle.respawnPending) {
        vehicle.respawnCountdownMs = CountDown(vehicle.respawnCountdownMs, elapsed);
    }
}

}  // namespace

int32_t NearestSpawnPoint(float x, float y, float z) {
    int32_t nearest = -1;
    float nearestDistance = 0.0f;
    for (int32_t index = 0; index < kMaxSpawnPoints; ++index) {
        const SpawnPoint& spawn = spawnPointPool[index];
        if (!spawn.used) continue;
        const float distance = std::hypot(spawn.position.x - x, spawn.position.y - y, spawn.position.z - z);
        if (nearest < 0 || distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void RespawnPlayer(int32_t playerId, int32_t spawnIndex, float x, float y, float z) {
    const SendTarget player = ToPlayer(playerId);
    // Tested again here because a gamemode call may have come between choosing the index and using
    // it.
    if (IsIdInUse(spawnPointPool, spawnIndex)) {
        SendCall(rpc::RevivePlayer{true}, player);
        SendCall(rpc::SetPosition{ENTITY_PLAYER, playerId, x, y, z + kRespawnLift}, player);
    } else {
        SendCall(rpc::RevivePlayer{false}, player);
    }
    SendCall(rpc::ClearTasks{playerId}, player, net::HIGH_PRIORITY, net::RELIABLE_ORDERED);
}

void UpdatePlayerRespawns() {
    const int64_t now = ClockMilliseconds();
    const int64_t elapsed = now - respawnClock;
    for (int32_t id = 0; id < kMaxPlayers; ++id) {
        if (playerPool[id].used) UpdatePlayerRespawn(id, elapsed);
    }
    // Stores the time read before the loop, so milliseconds spent in gamemode calls count towards
    // the next pass.
    respawnClock = now;
}

void RecreateVehicle(int32_t id) {
    Vehicle& vehicle = vehiclePool[id];
    const SendTarget everyone = ToAllClients();
    const auto send = [&everyone](const auto& call) {
        SendCall(call, everyone, net::HIGH_PRIORITY, net::RELIABLE_ORDERED);
    };
    // The removal goes out before the creation because both use the same id, and the record is
    // reset in between because CreateVehicleCall builds its call from it.
    send(rpc::RemoveVehicle{id, false});
    vehicle.engineHealth = kFullVehicleHealth;
    vehicle.fuelTankHealth = kFullVehicleHealth;
    vehicle.position = vehicle.spawnPosition;
    vehicle.heading = vehicle.spawnHeading;
    vehicle.doorsLocked = 0;
    vehicle.engineOn = false;
    vehicle.engineStateSet = -1;
    send(CreateVehicleCall(id, vehicle));
    SendVehicleColours(id, vehicle, everyone);
    send(rpc::SetVehicleNumberPlate{id, vehicle.numberPlate});
    SendVehicleMods(id, vehicle, everyone);
    SendVehicleExtras(id, vehicle, everyone);
    send(rpc::SetVehiclePlate{id, vehicle.plateType});
    vehicle.respawnPending = false;
    vehicle.respawnCountdownMs = vehicle.respawnDelay;
}

void UpdateVehicleRespawns() {
    const int64_t now = ClockMilliseconds();
    const int64_t elapsed = now - vehicleRespawnClock;
    for (int32_t id = 0; id < kMaxVehicles; ++id) {
        if (vehiclePool[id].used) UpdateVehicleRespawn(id, elapsed);
    }
    vehicleRespawnClock = now;
}

void UpdateWorldClock() {
    ServerConfig& config = *serverConfig;
    const int64_t now = ClockMilliseconds();
    // With a timescale of 2.5 nothing happens until 2500 ms have passed. The clock then restarts
    // from now, so one pass adds at most one minute and any excess is dropped.
    if (static_cast<double>(now - worldTimeClock) / 1000.0 < config.timescale) return;
    worldTimeClock = now;
    // 23:59 becomes 0:00; the >= also brings a configured value above the range back to 0.
    if (config.minute >= 59) {
        config.minute = 0;
        config.hour = config.hour >= 23 ? 0 : config.hour + 1;
    } else {
        ++config.minute;
    }
    SendCall(rpc::SetTime{config.hour, config.minute, 0}, ToAllClients());
}

void FireTimer(int32_t slot) { CallTimerFunction(slot); }
