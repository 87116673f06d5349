#pragma once
// Every clock the plug-in reads. Simulated: time moves only when a frame ends or the plug-in
// sleeps, so tests of timeouts run fast and exactly. Real time: a monotonic clock.

#include <chrono>
#include <cstdint>

namespace gamehost {

struct LocalTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class GameClock {
public:
    GameClock(bool realTime, uint64_t tickStartMs, int64_t wallStartSeconds);

    bool realTime() const { return realTime_; }
    // Milliseconds since the game started.
    uint64_t milliseconds() const;
    // The system's 32-bit tick count, which wraps.
    uint32_t tickCount() const;
    int64_t wallClockSeconds() const;
    LocalTime localTime() const;

    // Simulated time only; ignored in real time.
    void advance(uint64_t ms);
    // Simulated: time passes at once; real time: the calling thread sleeps.
    void sleep(uint32_t ms);

private:
    bool realTime_;
    uint64_t tickStartMs_;
    int64_t wallStartSeconds_;
    uint64_t simulatedMs_ = 0;
    std::chrono::steady_clock::time_point realStart_;
};

}  // namespace gamehost
