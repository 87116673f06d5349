// The real mimbot binary against the real server on loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "mimbot_process.h"
#include "net_types.h"
#include "scripted_client.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mimbot_test::MakeMimbotIni;
using mimbot_test::MimbotProcess;
using test_support::FindFreeUdpPort;
using test_support::MakeServerIni;
using test_support::ScriptedClient;
using test_support::ServerProcess;

const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";
const fs::path kMimbotBinary = fs::path(DROVAK_BIN_DIR) / "mimbot";

// Tells the log which id each connecting player got.
constexpr char kReportingGamemode[] = R"(
function OnPlayerConnect(playerid)
    print("connected " .. playerid)
end
)";

// A started server on a free loopback port with the reporting gamemode.
class RealServer {
public:
    // The settings and the gamemode are written here, before Start(), so that the server finds
    // them when it comes up. The port goes into the settings and is also kept for the clients.
    explicit RealServer(const std::string& extraDetails = "") : process_(kServerBinary), port_(FindFreeUdpPort()) {
        process_.WriteIni(MakeServerIni(port_, "report", extraDetails));
        process_.WriteGamemode("report", kReportingGamemode);
    }
    // The client-file offer is printed once the peer listens.
    bool Start() { return process_.Start(40s) && process_.WaitForOutput(" files for upload.\n"); }
    uint16_t Port() const { return port_; }
    ServerProcess& Process() { return process_; }

private:
    ServerProcess process_;
    uint16_t port_;
};

// Follows the id through two real programs: the server gives it, mimbot sends it back, and the
// gamemode prints what it received.
TEST(MimbotWithServer, JoinsAndTheGamemodeSeesTheIdItGave) {
    RealServer server;
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    // Someone else holds slot 0, so the id mimbot reports back is not a default value.
    ScriptedClient first;
    ASSERT_TRUE(first.Connect(server.Port()));
    ASSERT_EQ(first.JoinAndConnect("First"), 0);
    // Waits until the first player is fully connected, so the log line for id 1 below can only
    // belong to mimbot.
    ASSERT_TRUE(server.Process().WaitForOutput("[INFO] connected 0\n")) << server.Process().Output();

    MimbotProcess bot(kMimbotBinary);
    // The percent sign shows that neither program uses the name as a format string.
    bot.WriteIni(MakeMimbotIni(server.Port(), "Bot 100%s"));
    ASSERT_TRUE(bot.Start());
    EXPECT_TRUE(server.Process().WaitForOutput("[INFO] connected 1\n")) << server.Process().Output();
    // One string across the line break, so the GUID line has to follow the greeting directly.
    EXPECT_TRUE(bot.WaitForOutput("Hi ~b~Bot 100%s~w~, you have successfully connected to the server!\nGUID is: ~b~#"))
        << bot.Output();
    // The newcomer's name reaches the other players as typed.
    EXPECT_GE(first.WaitForCall("SetPlayerName"), 0);
    EXPECT_TRUE(bot.IsRunning());
}

// Puts a movement packet and then a chat line on their way to mimbot and checks that just the chat
// is printed. The three ids depend on the order of joining, so each client is connected before the
// next begins.
TEST(MimbotWithServer, PrintsTheConsoleChatButNotAnotherPlayersMovement) {
    RealServer server;
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Listener"));
    ASSERT_TRUE(bot.Start());
    // mimbot has to hold id 0 before the walker joins, or the ids expected below would shift.
    ASSERT_TRUE(server.Process().WaitForOutput("[INFO] connected 0\n")) << server.Process().Output();

    ScriptedClient walker;
    ASSERT_TRUE(walker.Connect(server.Port()));
    ASSERT_EQ(walker.JoinAndConnect("Walker"), 1);
    ScriptedClient watcher;
    ASSERT_TRUE(watcher.Connect(server.Port()));
    ASSERT_EQ(watcher.JoinAndConnect("Watcher"), 2);
    // The state carries id 1, the one the walker was given above.
    walker.SendPlayerSync(test_support::MakePlayerSync(1));
    // Once the watcher has the relay, mimbot has had it too.
    ASSERT_GE(watcher.WaitForPacket(ID_PLAYER_SYNC), 0);
    // The chat also marks a point in mimbot's output: it is sent after the movement, so a movement
    // shown as text would be expected by the time this line appears.
    ASSERT_TRUE(server.Process().SendLine("hello 100% %s there"));
    // The percent signs have to pass through the server's console and mimbot's printing unchanged.
    ASSERT_TRUE(bot.WaitForOutput("~b~Server:~w~ hello 100% %s there\n")) << bot.Output();
    std::this_thread::sleep_for(200ms);
    // The on-foot relay (identifier 136) is kept, not shown as text.
    EXPECT_EQ(bot.Output().find('\x88'), std::string::npos) << bot.Output();
}

// A killed server sends no farewell, so mimbot has to notice the silence by itself. The text
// differs from the one for a connection closed by the server.
TEST(MimbotWithServer, AServerThatDiesIsAConnectionLost) {
    RealServer server;
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Survivor"));
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(server.Process().WaitForOutput("[INFO] connected 0\n")) << server.Process().Output();

    server.Process().Kill();
    // Detection has to run into a timeout first, hence the longer wait of 20 s.
    EXPECT_TRUE(bot.WaitForOutput("~r~Connection Lost!\n", 20s)) << bot.Output();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(bot.IsRunning());
}

TEST(MimbotWithServer, ABannedAddressAndAFullServerAreTold) {
    {
        RealServer server;
        ASSERT_TRUE(server.Start()) << server.Process().Output();
        // The console takes the ban in two steps, the command first and the address on a line of
        // its own.
        ASSERT_TRUE(server.Process().SendLine("ban"));
        ASSERT_TRUE(server.Process().SendLine("127.0.0.1"));
        // Without this wait mimbot could connect before the ban is in force.
        ASSERT_TRUE(server.Process().WaitForOutput("IP 127.0.0.1 added to ban list.\n")) << server.Process().Output();
        MimbotProcess bot(kMimbotBinary);
        bot.WriteIni(MakeMimbotIni(server.Port(), "Outlaw"));
        ASSERT_TRUE(bot.Start());
        EXPECT_TRUE(bot.WaitForOutput("~r~You're banned from this server!\n")) << bot.Output();
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(bot.IsRunning());
        // A refused client must not be greeted as well.
        EXPECT_EQ(bot.Output().find("Hi ~b~"), std::string::npos) << bot.Output();
    }
    {
        // The extra setting leaves room for a single player.
        RealServer server("maxplayers=1\n");
        ASSERT_TRUE(server.Start()) << server.Process().Output();
        ScriptedClient first;
        // Connecting is enough to fill the server; this client never sends a join request.
        ASSERT_TRUE(first.Connect(server.Port()));
        MimbotProcess bot(kMimbotBinary);
        bot.WriteIni(MakeMimbotIni(server.Port(), "Late"));
        ASSERT_TRUE(bot.Start());
        EXPECT_TRUE(bot.WaitForOutput("~r~Server is full!\n")) << bot.Output();
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(bot.IsRunning());
    }
}

// The refusal has no line of its own: its identifier byte is printed as text, one line that
// holds only that byte, and the program waits on.
TEST(MimbotWithServer, AWrongPasswordIsRefusedWithTheRefusalsByteAsItsOnlyLine) {
    RealServer server;
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Guesser", "password=not-this"));
    ASSERT_TRUE(bot.Start());
    const std::string refusal = std::string(1, static_cast<char>(net::ID_INVALID_PASSWORD)) + "\n";
    ASSERT_TRUE(bot.WaitForOutput("joining with port: " + std::to_string(server.Port()) + "\n" + refusal))
        << bot.Output();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(bot.IsRunning());
    EXPECT_EQ(bot.Output().find("Hi ~b~"), std::string::npos) << bot.Output();
    EXPECT_EQ(server.Process().Output().find("connected "), std::string::npos) << server.Process().Output();
}

// Server and client each take only the first ten characters, so two long passwords that share
// them match; each side says so at start, without showing the password.
TEST(MimbotWithServer, LongPasswordsCountByTheirFirstTenCharactersAndAreWarnedOf) {
    RealServer server;
    std::string ini = MakeServerIni(server.Port(), "report");
    ini.replace(ini.find("bindip="), 0, "password=0123456789-server\n");
    server.Process().WriteIni(ini);
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    const std::string warning = "characters: only its first 10 are used.\n";
    EXPECT_NE(server.Process().Output().find("[WARNING] [Connection] password has 17 " + warning), std::string::npos)
        << server.Process().Output();

    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Keeper", "password=0123456789-client-side"));
    ASSERT_TRUE(bot.Start());
    EXPECT_TRUE(server.Process().WaitForOutput("[INFO] connected 0\n")) << server.Process().Output();
    ASSERT_TRUE(bot.WaitForOutput("Hi ~b~Keeper~w~")) << bot.Output();
    EXPECT_EQ(bot.Output().substr(0, bot.Output().find(" joining with port")),
              "[WARNING] [Connection] password has 22 " + warning + "\n127.0.0.1")
        << bot.Output();
    EXPECT_EQ(bot.Output().find("0123456789"), std::string::npos) << bot.Output();
    EXPECT_EQ(server.Process().Output().find("0123456789"), std::string::npos) << server.Process().Output();
}

// As an unreadable file gives an empty string, the comparisons below also prove that the files
// exist.
std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Downloads into empty folders, then runs again to see that nothing is sent twice. The real server
// works in a process of its own, so plain waits are enough here and nothing has to be polled.
TEST(MimbotWithServer, DownloadsTheNestedClientPluginsByteForByteAndOnlyOnce) {
    RealServer server;
    std::string binary(70000, '\0');
    // i * 31 alone would repeat every 256 bytes; adding i / 256 shifts each block by one, so byte
    // 0 is 0 and byte 256 is 1. Swapped blocks therefore differ. Each full block holds all 256
    // values, line ends and zeros among them, which would expose a text conversion.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 31 + i / 256) % 256);
    // Files are written before the server starts, as it makes its offer while starting. The
    // carriage return has to survive the transfer too.
    server.Process().WriteFile("clientplugins/readme.txt", "Drovak client files\r\n");
    server.Process().WriteFile("clientplugins/scripts/lib/helper.dll", binary);
    ASSERT_TRUE(server.Start()) << server.Process().Output();
    // The count shows that the nested file was found as well as the one at the top.
    ASSERT_TRUE(server.Process().WaitForOutput("2 files for upload.\n")) << server.Process().Output();

    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Fetcher"));
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(bot.WaitForOutput("Download complete.\n", 15s)) << bot.Output();
    const fs::path plugins = bot.DownloadFolder() / "clientplugins";
    EXPECT_EQ(ReadWhole(plugins / "readme.txt"), "Drovak client files\r\n");
    EXPECT_EQ(ReadWhole(plugins / "scripts/lib/helper.dll"), binary);
    // 70000 bytes plus the 21 of the readme, line end included, give "70021b".
    const std::string setBytes = std::to_string(binary.size() + 21) + "b";
    EXPECT_NE(bot.Output().find("\nDownloading set 0\n"), std::string::npos) << bot.Output();
    // The larger file takes several chunks, each but the last told as progress.
    EXPECT_TRUE(std::regex_search(
        bot.Output(), std::regex("\n0 \\([1-9][0-9]%\\) 2/2 clientplugins/scripts/lib/helper.dll 70000b / " + setBytes + "\n")))
        << bot.Output();
    EXPECT_NE(bot.Output().find(". (100%) 1/2 clientplugins/readme.txt 21b / " + setBytes + "\n"), std::string::npos)
        << bot.Output();
    // The end of the last file has to be followed directly by the closing line, with no further
    // progress between them.
    EXPECT_NE(bot.Output().find(". (100%) 2/2 clientplugins/scripts/lib/helper.dll 70000b / " + setBytes +
                                "\nDownload complete.\n"),
              std::string::npos)
        << bot.Output();

    // The second run keeps the folders of the first, so both files are already there.
    bot.Kill();
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(bot.WaitForOutput("Download complete.\n", 15s)) << bot.Output();
    EXPECT_NE(bot.Output().find("\nDownloading set 0\nDownload complete.\n"), std::string::npos) << bot.Output();
    // With no percentage printed, neither file was sent again.
    EXPECT_EQ(bot.Output().find("%)"), std::string::npos) << bot.Output();
    EXPECT_EQ(ReadWhole(plugins / "scripts/lib/helper.dll"), binary);
}

}  // namespace
