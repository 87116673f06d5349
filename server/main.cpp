#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "clock.h"
#include "logging.h"
#include "platform_console.h"
#include "pools.h"
#include "server_config.h"

namespace {

constexpr size_t kGamemodePathSize = 64;
constexpr int64_t kAnnouncementPeriodSeconds = 180;
constexpr uint32_t kQuitDelayMilliseconds = 2500;

void StartUp() {
    serverConfig = new ServerConfig();  // the world's date starts at 1 June 2016
    ReadServerConfig();
    ConfigureLogging();
    LOG(INFO) << "Drovak Server - Version: " << __DATE__ << " " << __TIME__;
    LOG(INFO) << "Server has Started";
    std::printf("\n%s starting on Port: %s - time: %d - %d - %d\n", serverConfig->servername.c_str(),
                serverConfig->port.c_str(), serverConfig->hour, serverConfig->minute, serverConfig->freeze ? 1 : 0);
    SetConsoleWindowTitle("Drovak - Server Console");
    std::printf("Starting server.\n");

    char gamemodePath[kGamemodePathSize];
    if (!BuildGamemodePath(serverConfig->gamemode, gamemodePath, sizeof gamemodePath)) {
        LOG(ERROR) << "The gamemode name is too long (at most " << kGamemodePathSize - 16
                   << " characters); no gamemode is loaded.";
    }
}

// Counts every timer in use down by the time since the last pass; a due timer fires and
// starts again from its interval.
void CountDownTimers() {
    const int64_t now = ClockMilliseconds();
    const int64_t elapsed = now - timerClock;
    for (Timer& timer : timerPool) {
        if (!timer.used) continue;
        timer.remaining = static_cast<int32_t>(std::max<int64_t>(timer.remaining - elapsed, INT32_MIN));
        if (timer.remaining <= 0) {
            timer.remaining = timer.interval;
        }
    }
    timerClock = now;
}

}  // namespace

int main() {
    // Console output must show at once, also when it goes to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StartUp();
    for (;;) {
        CountDownTimers();
        SleepMilliseconds(15);
        char line[256];
        if (TryReadConsoleLine(line, sizeof line)) {
            if (std::strcmp(line, "quit\n") == 0 || std::strcmp(line, "quit") == 0) {
                std::printf("Quitting.\n");
                SleepMilliseconds(kQuitDelayMilliseconds);
                return 0;
            }
        }
    }
}
