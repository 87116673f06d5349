/*
 * Brings the server up, runs it on a single loop and takes it down again after "quit". StartUp
 * builds the configuration, the log, the network and the script state in that order, since each
 * later step uses what an earlier one made. Each pass of the loop then handles the announcement,
 * timers, packets, respawns, the world clock and at most one console line. Work done in one of
 * these steps delays the others.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "script/callbacks.h"
#include "client_file_upload.h"
#include "clock.h"
#include "console.h"
#include "join.h"
#include "logging.h"
#include "master_list.h"
#include "platform_console.h"
#include "pools.h"
#include "script/registration.h"
#include "script/script_host.h"
#include "server_config.h"
#include "server_network.h"
#include "world_tasks.h"

namespace {

constexpr size_t kGamemodePathSize = 64;
// "gamemodes//.lua" has 15 characters and sizeof adds the closing zero, making 16. A buffer of 64
// therefore leaves 48 for the gamemode name, the limit the error message gives.
constexpr size_t kGamemodePathFrame = sizeof("gamemodes//.lua");  // the fixed text and the zero
constexpr int64_t kAnnouncementPeriodSeconds = 180;
constexpr uint32_t kQuitDelayMilliseconds = 2500;

void StartUp() {
    serverConfig = new ServerConfig();  // the world's date starts at 1 June 2016
    // The warnings are kept in a list because the logger is configured from the settings just read
    // and can take them only afterwards.
    const std::vector<std::string> settingWarnings = ReadServerConfig();
    ConfigureLogging();
    LOG(INFO) << "Drovak Server - Version: " << __DATE__ << " " << __TIME__;
    LOG(INFO) << "Server has Started";
    for (const std::string& warning : settingWarnings) LOG(WARNING) << warning;
    std::printf("\n%s starting on Port: %s - time: %d - %d - %d\n", serverConfig->servername.c_str(),
                serverConfig->port.c_str(), serverConfig->hour, serverConfig->minute, serverConfig->freeze ? 1 : 0);
    SetConsoleWindowTitle("Drovak - Server Console");
    std::printf("Starting server.\n");

    char gamemodePath[kGamemodePathSize];
    const bool gamemodePathFits = BuildGamemodePath(serverConfig->gamemode, gamemodePath, sizeof gamemodePath);
    if (!gamemodePathFits) {
        LOG(ERROR) << "The gamemode name is too long (at most " << kGamemodePathSize - kGamemodePathFrame
                   << " characters); no gamemode is loaded.";
    }

    serverNetwork = new ServerNetwork();
    StartServerNetwork();  // a server whose peer did not start runs on without network
    // The plug-in is attached before the slots are registered on it, and both happen before the
    // first packets are received in the main loop.
    serverNetwork->peer.AttachPlugin(&serverNetwork->rpc);
    RegisterServerRpcSlots();
    clientFileUpload = new ClientFileUpload();

    CreateScriptState();
    RegisterScriptFunctions();
    // The functions are registered before the gamemode loads, so its top-level code can already
    // call them. With a name that is too long the script state stays without a gamemode, and the
    // server runs on.
    if (gamemodePathFits) LoadGamemode(gamemodePath);
    OnGameModeInit(scriptState);
}

// Counts every timer in use down by the time since the last pass; a due timer fires and
// starts again from its interval.
void CountDownTimers() {
    const int64_t now = ClockMilliseconds();
    const int64_t elapsed = now - timerClock;
    for (int32_t slot = 0; slot < kMaxTimers; ++slot) {
        Timer& timer = timerPool[slot];
        if (!timer.used) continue;
        // The subtraction is done in 64 bits and held at INT32_MIN, so a very long pause cannot
        // wrap round to a positive time.
        timer.remaining = static_cast<int32_t>(std::max<int64_t>(timer.remaining - elapsed, INT32_MIN));
        if (timer.remaining <= 0) {
            FireTimer(slot);
            // A timer fires at most once per pass and the overshoot is dropped: with 30 ms left
            // and 50 ms elapsed it reaches -20, fires, and starts again from its full interval.
            timer.remaining = timer.interval;
        }
    }
    timerClock = now;
}

// True when the line was "quit".
bool HandleWaitingConsoleLine() {
    char line[kConsoleLineSize];
    if (!TryReadConsoleLine(line, sizeof line)) return false;
    TrimConsoleLine(line);
    return HandleConsoleCommand(line, *serverNetwork) == ConsoleResult::Quit;
}

void ShutDown() {
    // The exit callback runs in the script state, so it has to come before the state is closed.
    OnGameModeExit(scriptState);
    CloseScriptState();
    // The peer is left running: clients see their connection time out.
    SleepMilliseconds(kQuitDelayMilliseconds);
}

}  // namespace

int main() {
    ShowConsoleOutputAtOnce();
    StartUp();
    int64_t lastAnnouncement = std::time(nullptr);
    AnnounceToMasterList();
    for (;;) {
        if (std::time(nullptr) - lastAnnouncement > kAnnouncementPeriodSeconds) {
            AnnounceToMasterList();
            // The time is read again so that a slow exchange does not shorten the next period.
            lastAnnouncement = std::time(nullptr);
        }
        CountDownTimers();
        ReceiveServerPackets();
        UpdatePlayerRespawns();
        UpdateVehicleRespawns();
        if (!serverConfig->freeze) UpdateWorldClock();
        if (HandleWaitingConsoleLine()) break;
    }
    ShutDown();
    return 0;
}
