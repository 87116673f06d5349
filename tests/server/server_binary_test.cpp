// Runs the real server binary in a temporary folder and talks to it through its console.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::MakeServerIni;
using test_support::ServerProcess;

const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";

// maxplayers 0 keeps the peer from starting, so these servers open no socket at all.
std::string OfflineIni(const std::string& gamemode = "test", const std::string& extraDetails = "") {
    return MakeServerIni(0, gamemode, "maxplayers=0\n" + extraDetails);
}

// The one log file the server wrote under logs/, or an empty path.
fs::path FindLogFile(const ServerProcess& server) {
    const fs::path logs = server.Folder() / "logs";
    if (!fs::exists(logs)) return {};
    for (const auto& entry : fs::directory_iterator(logs)) return entry.path();
    return {};
}

std::string ReadLog(const ServerProcess& server) {
    const fs::path log = FindLogFile(server);
    return log.empty() ? std::string() : server.ReadFile(fs::relative(log, server.Folder()));
}

TEST(ServerBinary, PrintsStartLinesAndWritesThemToANewLogFile) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni("test", "hour=7\nmin=30\nfreeze=True\n"));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n")) << server.Output();

    const std::string output = server.Output();
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\[INFO\] Drovak Server - Version: \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\n)")))
        << output;
    EXPECT_NE(output.find("[INFO] Server has Started\n"), std::string::npos);
    EXPECT_NE(output.find("\nTest server starting on Port: 0 - time: 7 - 30 - 1\nStarting server.\n"),
              std::string::npos)
        << output;
    // A pipe is no terminal: the title's escape sequence must not end up in the output.
    EXPECT_EQ(output.find('\033'), std::string::npos);

    const fs::path log = FindLogFile(server);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(std::regex_match(log.filename().string(), std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d_Drovak\.log)")))
        << log;
    const std::string logText = ReadLog(server);
    EXPECT_TRUE(std::regex_search(
        logText, std::regex(R"((^|\n)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] Server has Started\n)")))
        << logText;
}

TEST(ServerBinary, QuitEndsTheProcessWithCodeZero) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_TRUE(server.WaitForOutput("Quitting.\n", 5s)) << server.Output();
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

TEST(ServerBinary, RunsOnDefaultsWithoutAnIniFile) {
    ServerProcess server(kServerBinary);
    ASSERT_TRUE(server.Start());
    // No port: the peer does not start and the server runs on without network.
    ASSERT_TRUE(server.WaitForOutput("\n starting on Port:  - time: 12 - 0 - 0\nStarting server.\n"))
        << server.Output();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(server.IsRunning()) << server.Output();
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

TEST(ServerBinary, RefusesAGamemodeNameTooLongForTheScriptPath) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni(std::string(200, 'g')));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("The gamemode name is too long")) << server.Output();
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

TEST(ServerBinary, KeepsRunningIdleAfterTheEndOfInput) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
    server.CloseInput();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(server.IsRunning()) << server.Output();
}

}  // namespace
