// The plug-in across the platforms, on loopback: the Linux server serves Drovak.asi in
// gamehost.exe under wine, the Windows server under wine serves Drovak.so in gamehost. The host
// is the command a person runs, driven by its options; what the plug-in showed is read from the
// command's output (its chat lines and the world it prints at the end).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "server_process.h"
#include "temporary_folder.h"
#include "windows_programs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::ServerProcess;
using test_support::StandardInput;
using namespace cross_platform_test;

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Each newcomer gets a vehicle and a blip; the chat and the comings and goings are printed.
constexpr char kGamemode[] =
    "function OnPlayerConnect(playerid)\n"
    "  CreateVehicle('dilettante', 10.0, 20.0, 30.0, 90.0, 5, 6, false, 0)\n"
    "  local blip = CreateBlip()\n"
    "  SetBlipLocationType(blip, 0, 5.0, 6.0, 7.0)\n"
    "  SetBlipName(blip, 'Base')\n"
    "  ShowBlipForPlayer(blip, playerid)\n"
    "  print('connected ' .. playerid)\n"
    "  return 1\n"
    "end\n"
    "function OnPlayerDisconnect(playerid, reason) print('left ' .. playerid) end\n"
    "function OnPlayerMessage(playerid, text) print('message ' .. playerid .. ' ' .. text) return 0 end\n";

// The gamehost command of one platform: its program and the arguments that come first.
struct Gamehost {
    fs::path binary;
    std::vector<std::string> leadingArguments;

    std::unique_ptr<ChildProcess> Command(const fs::path& folder, const std::vector<std::string>& options) const {
        std::vector<std::string> arguments = leadingArguments;
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<ChildProcess>(binary, folder, arguments);
    }
};

class PluginAcrossPlatforms {
public:
    explicit PluginAcrossPlatforms(ServerProcess& server) : server_(server) {}
    ~PluginAcrossPlatforms() {
        std::error_code ignored;
        fs::remove_all(gameFolder_, ignored);
    }

    void StartServer() {
        const uint16_t port = test_support::FindFreeUdpPort();
        server_.WriteIni(test_support::MakeServerIni(port, "crossing"));
        server_.WriteGamemode("crossing", kGamemode);
        ASSERT_TRUE(server_.Start(120s)) << server_.Output();
        ASSERT_TRUE(server_.WaitForOutput(" files for upload.", kWineStart)) << server_.Output();
        gameFolder_ = test_support::MakeTemporaryFolder("drovak-crossing-game-");
        std::ofstream(gameFolder_ / "Drovak.ini")
            << "[Connection]\nip=127.0.0.1\nport=" << port << "\nclientport=0\n[Details]\nusername=Crossing\n";
    }

    // Joins with F8, says a line in the chat and hears the server's console; the world printed
    // at the end holds the gamemode's vehicle and blip.
    void JoinAndChat(const Gamehost& gamehost) {
        auto command = gamehost.Command(gameFolder_, {"--seconds", "14", "--press", "F8@1", "--press", "T@7", "--type",
                                                      "Hello from the plugin, 100%@7.5", "--press", "ENTER@10", "--world"});
        ASSERT_TRUE(command->Start(120s, StandardInput::Empty));
        ASSERT_TRUE(server_.WaitForOutput("connected 0", kWineStart)) << server_.Output() << command->Output();
        ASSERT_TRUE(server_.SendLine("hello to the plugin, 100%"));
        EXPECT_TRUE(server_.WaitForOutput("message 0 Hello from the plugin, 100%", kWineStart)) << server_.Output();
        EXPECT_EQ(command->WaitForExit(60s), 0) << command->Output();
        EXPECT_TRUE(command->WaitForOutputEnd(10s));
        const std::string output = WithoutCarriageReturns(command->Output());
        EXPECT_TRUE(Holds(output, "[chat] ~c~Connection: Successfully connected to the server.\n")) << output;
        EXPECT_TRUE(Holds(output, "~b~Server:~w~ hello to the plugin, 100%\n")) << output;
        EXPECT_TRUE(Holds(output, "[chat] ~b~Crossing:~w~ Hello from the plugin, 100%\n")) << output;
        EXPECT_EQ(Occurrences(output, "[world] vehicle "), 1u) << output;
        EXPECT_TRUE(Holds(output, " at 10.00 20.00 30.00 heading 270.0 ")) << output;
        EXPECT_EQ(Occurrences(output, "[world] blip "), 1u) << output;
        EXPECT_TRUE(Holds(output, " name \"Base\"\n")) << output;
    }

    // Joins again and leaves with F9: the server sees him go, and the world keeps only his ped.
    void JoinAndLeaveWithF9(const Gamehost& gamehost) {
        const size_t before = server_.Output().size();
        auto command = gamehost.Command(gameFolder_, {"--seconds", "10", "--press", "F8@1", "--press", "F9@6", "--world"});
        ASSERT_TRUE(command->Start(120s, StandardInput::Empty));
        ASSERT_TRUE(server_.WaitForOutput("connected ", kWineStart, before)) << server_.Output();
        const size_t joined = server_.Output().find("connected ", before);
        const std::string id = std::to_string(std::atoi(server_.Output().c_str() + joined + 10));
        EXPECT_TRUE(server_.WaitForOutput("left " + id, kWineStart, joined)) << server_.Output();
        EXPECT_EQ(command->WaitForExit(60s), 0) << command->Output();
        EXPECT_TRUE(command->WaitForOutputEnd(10s));
        const std::string output = WithoutCarriageReturns(command->Output());
        EXPECT_TRUE(Holds(output, "[chat] ~c~Connection: Successfully connected to the server.\n")) << output;
        EXPECT_EQ(Occurrences(output, "[world] vehicle "), 0u) << output;
        EXPECT_EQ(Occurrences(output, "[world] blip "), 0u) << output;
        EXPECT_EQ(Occurrences(output, "[world] ped "), 1u) << output;
    }

private:
    ServerProcess& server_;
    fs::path gameFolder_;
};

TEST(CrossPlatform, TheLinuxServerServesDrovakAsiInGamehostExe) {
    WINDOWS_PROGRAM_OR_SKIP(gamehostExe, "gamehost.exe");
    WINDOWS_PROGRAM_OR_SKIP(pluginAsi, "Drovak.asi");
    WINDOWS_PROGRAM_OR_SKIP(hookDll, "ScriptHookV.dll");
    ServerProcess server(kLinuxBinDir / "server");
    const Gamehost gamehost{kWineRun, {gamehostExe->string()}};
    PluginAcrossPlatforms crossing(server);
    ASSERT_NO_FATAL_FAILURE(crossing.StartServer());
    ASSERT_NO_FATAL_FAILURE(crossing.JoinAndChat(gamehost));
    crossing.JoinAndLeaveWithF9(gamehost);
}

TEST(CrossPlatform, TheWindowsServerServesTheLinuxPluginInGamehost) {
    WINDOWS_PROGRAM_OR_SKIP(serverExe, "server.exe");
    ServerProcess server(kWineRun, {serverExe->string()});
    const Gamehost gamehost{kLinuxBinDir / "gamehost", {}};
    PluginAcrossPlatforms crossing(server);
    ASSERT_NO_FATAL_FAILURE(crossing.StartServer());
    ASSERT_NO_FATAL_FAILURE(crossing.JoinAndChat(gamehost));
    crossing.JoinAndLeaveWithF9(gamehost);
}

}  // namespace
