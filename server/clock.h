#pragma once
// Elapsed real time for timers and world tasks: a monotonic clock in milliseconds, 64 bits,
// so it neither wraps nor counts processor time.

#include <cstdint>

int64_t ClockMilliseconds();

// Task clocks, each set to ClockMilliseconds() when the program is loaded and moved on by
// its own task.
extern int64_t respawnClock;         // UpdatePlayerRespawns
extern int64_t vehicleRespawnClock;  // UpdateVehicleRespawns
extern int64_t worldTimeClock;       // UpdateWorldClock
extern int64_t timerClock;           // the main loop's timer countdown
