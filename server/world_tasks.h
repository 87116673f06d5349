#pragma once
// What the main loop does on every pass besides packets: player death and respawn, vehicle
// respawn, the world clock; and the firing of one script timer. Each task measures real time
// against its own task clock, so none depends on how long a pass takes.

#include <cstdint>

// The health of a player brought back to life.
inline constexpr int32_t kRevivedHealth = 200;

void UpdatePlayerRespawns();
void UpdateVehicleRespawns();
// Advances the world clock one game minute once timescale real seconds have passed.
void UpdateWorldClock();

// Revives a player, at the spawn point's position (1.0 higher) when spawnIndex names a used one.
void RespawnPlayer(int32_t playerId, int32_t spawnIndex, float x, float y, float z);
// The used spawn point nearest to the position (the lower index on a tie), or -1.
int32_t NearestSpawnPoint(float x, float y, float z);
// Removes a destroyed vehicle from every client and creates it anew at its spawn.
void RecreateVehicle(int32_t vehicleId);

// Calls the gamemode function of one timer with the slot and the timer's arguments.
void FireTimer(int32_t slot);
