/*
 * Derives every reading from one count of elapsed milliseconds, so the tick count, wall clock and
 * local time move together. In real time the count comes from the steady clock; otherwise it is
 * simulatedMs_, which only advance and sleep move.
 */
#include "game_clock.h"

#include <ctime>
#include <thread>

namespace gamehost {

GameClock::GameClock(bool realTime, uint64_t tickStartMs, int64_t wallStartSeconds)
    : realTime_(realTime),
      tickStartMs_(tickStartMs),
      wallStartSeconds_(wallStartSeconds),
      realStart_(std::chrono::steady_clock::now()) {}

uint64_t GameClock::milliseconds() const {
    if (!realTime_) return simulatedMs_;
    auto elapsed = std::chrono::steady_clock::now() - realStart_;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The cast makes the wrap: a start of 4294967290 reads 4 after 10 ms.
uint32_t GameClock::tickCount() const { return static_cast<uint32_t>(tickStartMs_ + milliseconds()); }

int64_t GameClock::wallClockSeconds() const {
    // Whole seconds only: 1999 ms add 1.
    return wallStartSeconds_ + static_cast<int64_t>(milliseconds() / 1000);
}

LocalTime GameClock::localTime() const {
    std::time_t now = static_cast<std::time_t>(wallClockSeconds());
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

void GameClock::advance(uint64_t ms) {
    if (!realTime_) simulatedMs_ += ms;
}

void GameClock::sleep(uint32_t ms) {
    if (realTime_)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        simulatedMs_ += ms;
}

}  // namespace gamehost
