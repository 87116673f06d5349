// The real server with a fixture gamemode: its callbacks run, its errors are logged and the
// server goes on, and "quit" tells the gamemode before the process ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "server_process.h"

namespace {

using namespace std::chrono_literals;
using test_support::MakeServerIni;
using test_support::ServerProcess;

// Each test starts this program as a separate process with a small Lua gamemode, waits for lines
// in its output and ends it through its console. The directory comes from the macro
// DROVAK_BIN_DIR.
const std::filesystem::path kServerBinary = std::filesystem::path(DROVAK_BIN_DIR) / "server";

// maxplayers 0 keeps the peer from starting: these servers open no socket.
void StartOffline(ServerProcess& server, const std::string& gamemodeSource) {
    // The gamemode name written here must match the one given to WriteGamemode, since the server
    // loads its script by that name.
    server.WriteIni(MakeServerIni(0, "fixture", "maxplayers=0\n"));
    server.WriteGamemode("fixture", gamemodeSource);
    // A failed ASSERT returns without a value, so a helper that uses it has to be void.
    ASSERT_TRUE(server.Start(30s));
}

// Works only with a gamemode whose OnGameModeExit prints "exit ran". That line must appear first,
// and then the process must end with code 0 within ten seconds.
void QuitAndExpectExit(ServerProcess& server) {
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_TRUE(server.WaitForOutput("[INFO] exit ran")) << server.Output();
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

TEST(GamemodeEndToEnd, InitRunsAndQuitCallsExit) {
    ServerProcess server(kServerBinary);
    StartOffline(server, "print('main chunk ran')\n"
                         "function OnGameModeInit() print('init ran') end\n"
                         "function OnGameModeExit() print('exit ran') end\n");
    EXPECT_TRUE(server.WaitForOutput("[INFO] main chunk ran")) << server.Output();
    EXPECT_TRUE(server.WaitForOutput("[INFO] init ran")) << server.Output();
    // The exit callback must not run before quit is sent. Checked any later, the text would be
    // there.
    EXPECT_EQ(server.Output().find("exit ran"), std::string::npos);
    QuitAndExpectExit(server);
}

TEST(GamemodeEndToEnd, ErrorsInCallbacksAndTimersKeepTheServerRunning) {
    ServerProcess server(kServerBinary);
    // The timer is created before OnGameModeInit fails, so it has to outlive that error. Tick
    // fails on every call and prints only on its third, so the printed line proves that two
    // earlier errors did not stop the timer.
    StartOffline(server, "ticks = 0\n"
                         "function OnGameModeInit()\n"
                         "  CreateTimer('Tick', 20, 't', 'on')\n"
                         "  error('init broke')\n"
                         "end\n"
                         "function Tick(id, text)\n"
                         "  ticks = ticks + 1\n"
                         "  if ticks == 3 then print('ticking ' .. text .. ' after errors') end\n"
                         "  error('tick broke')\n"
                         "end\n"
                         "function OnGameModeExit() print('exit ran') end\n");
    EXPECT_TRUE(server.WaitForOutput("[ERROR] Gamemode error in OnGameModeInit: gamemodes//fixture.lua:4: init broke"))
        << server.Output();
    EXPECT_TRUE(server.WaitForOutput("[ERROR] Gamemode error in Tick: gamemodes//fixture.lua:9: tick broke"))
        << server.Output();
    EXPECT_TRUE(server.WaitForOutput("[INFO] ticking on after errors")) << server.Output();
    QuitAndExpectExit(server);
}

TEST(GamemodeEndToEnd, BrokenGamemodeIsLoggedAndTheServerGoesOn) {
    ServerProcess server(kServerBinary);
    StartOffline(server, "function OnGameModeInit() print('init still called') end\n"
                         "function OnGameModeExit() print('exit ran') end\n"
                         "error('main chunk broke')\n");
    EXPECT_TRUE(server.WaitForOutput(
        "[ERROR] The gamemode failed while starting: gamemodes//fixture.lua:3: main chunk broke"))
        << server.Output();
    EXPECT_TRUE(server.WaitForOutput("[INFO] init still called")) << server.Output();
    // The exit callback has to work as well, even though the script never ran to its end.
    QuitAndExpectExit(server);
}

}  // namespace
