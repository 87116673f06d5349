/*
 * Reads the steady clock as whole milliseconds and gives the four task clocks their starting
 * values from it.
 */
#include "clock.h"

#include <chrono>

int64_t ClockMilliseconds() {
    using namespace std::chrono;
    // The starting point of a steady clock is unspecified, so only differences between two
    // readings mean anything, not a single value.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t respawnClock = ClockMilliseconds();
int64_t vehicleRespawnClock = ClockMilliseconds();
int64_t worldTimeClock = ClockMilliseconds();
int64_t timerClock = ClockMilliseconds();
