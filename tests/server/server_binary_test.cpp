// Runs the real server binary in a temporary folder and talks to it through its console.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ini_file.h"
#include "net/peer.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::MakeServerIni;
using test_support::ServerProcess;

const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";

// maxplayers 0 keeps the peer from starting, so these servers open no socket at all.
std::string OfflineIni(const std::string& gamemode = "test", const std::string& extraDetails = "") {
    // The port is passed as 0 and appears as such in the start line. extraDetails takes whole
    // "key=value" lines, each with its newline, and follows directly after maxplayers.
    return MakeServerIni(0, gamemode, "maxplayers=0\n" + extraDetails);
}

// The one log file the server wrote under logs/, or an empty path.
fs::path FindLogFile(const ServerProcess& server) {
    const fs::path logs = server.Folder() / "logs";
    if (!fs::exists(logs)) return {};
    // Returns whichever entry the directory yields first, in no set order, so this suits servers
    // started once in their folder. The test with two starts walks the folder itself.
    for (const auto& entry : fs::directory_iterator(logs)) return entry.path();
    return {};
}

// The log's lines end with LF here, whether the platform's text files end them so or with CR LF.
std::string ReadLog(const ServerProcess& server) {
    const fs::path log = FindLogFile(server);
    // Without a log file the text is empty, so a search in it finds nothing and the test fails
    // with its own message. ReadFile gets the path relative to the server's folder.
    std::string text = log.empty() ? std::string() : server.ReadFile(fs::relative(log, server.Folder()));
    std::erase(text, '\r');
    return text;
}

TEST(ServerBinary, PrintsStartLinesAndWritesThemToANewLogFile) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni("test", "hour=7\nmin=30\nfreeze=True\n"));
    ASSERT_TRUE(server.Start());
    // Once this line is out, the ones checked below have been printed before it, and a single
    // snapshot of the output is enough.
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n")) << server.Output();

    const std::string output = server.Output();
    // The day may be padded with a blank when it has one digit, hence the class of blank or digit
    // in front of the second digit.
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\[INFO\] Drovak Server - Version: \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d\n)")))
        << output;
    EXPECT_NE(output.find("[INFO] Server has Started\n"), std::string::npos);
    // hour=7, min=30 and freeze=True come out as "7 - 30 - 1". The leading newline in the search
    // also shows that this line carries no [INFO] prefix.
    EXPECT_NE(output.find("\nTest server starting on Port: 0 - time: 7 - 30 - 1\nStarting server.\n"),
              std::string::npos)
        << output;
    // A pipe is no terminal: the title's escape sequence must not end up in the output.
    EXPECT_EQ(output.find('\033'), std::string::npos);

    const fs::path log = FindLogFile(server);
    ASSERT_FALSE(log.empty());
    // The name is made of date, time and three digits of milliseconds, which lets starts within
    // the same second have different files.
    EXPECT_TRUE(std::regex_match(log.filename().string(),
                                 std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}_Drovak\.log)")))
        << log;
    const std::string logText = ReadLog(server);
    // In the file a line has a timestamp with milliseconds in front of the text the console shows;
    // the group at the start ties the match to the beginning of a line.
    EXPECT_TRUE(std::regex_search(
        logText, std::regex(R"((^|\n)\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] Server has Started\n)")))
        << logText;
}

struct DebugCase {
    const char* text;
    bool traced;
};

class ServerBinaryDebugTest : public ::testing::TestWithParam<DebugCase> {};

TEST_P(ServerBinaryDebugTest, TraceLinesOnlyWhenDebugIsTrue) {
    ServerProcess server(kServerBinary);
    // Written out by hand because debug belongs to [Scripts], while the text added through
    // OfflineIni follows maxplayers in [Details].
    server.WriteIni(std::string("[Scripts]\ngamemode=test\ndebug=") + GetParam().text +
                    "\n[Details]\nannounce=False\nmaxplayers=0\n");
    server.WriteGamemode("test", "function OnGameModeInit() print('init done') end\n");
    ASSERT_TRUE(server.Start());
    // The print comes from inside OnGameModeInit and so proves that it ran. A missing trace line
    // then means that tracing was off, not that nothing was called.
    ASSERT_TRUE(server.WaitForOutput("[INFO] init done\n")) << server.Output();
    const std::string traceLine = "[Debug] OnGameModeInit() was called.\n";
    // One comparison covers both directions: the line must be there when traced is true and must
    // be absent otherwise, on the console and in the log alike.
    EXPECT_EQ(server.Output().find(traceLine) != std::string::npos, GetParam().traced) << server.Output();
    EXPECT_EQ(ReadLog(server).find(traceLine) != std::string::npos, GetParam().traced) << ReadLog(server);
}

// Just the spellings "True" and "true" switch tracing on; "TRUE" and "1" count as off.
INSTANTIATE_TEST_SUITE_P(Texts, ServerBinaryDebugTest,
                         ::testing::Values(DebugCase{"True", true}, DebugCase{"true", true},
                                           DebugCase{"TRUE", false}, DebugCase{"1", false}),
                         [](const auto& info) { return "debug_" + std::to_string(info.index); });

TEST(ServerBinary, QuitCallsOnGameModeExitAndEndsTheProcessWithCodeZero) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    server.WriteGamemode("test", "function OnGameModeExit() print('gamemode leaves') end\n");
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
    ASSERT_TRUE(server.SendLine("quit"));
    // The console line is the server's own. The gamemode's print after it shows that the script is
    // still loaded and gets its exit callback before the process ends.
    ASSERT_TRUE(server.WaitForOutput("Quitting.\n", 5s)) << server.Output();
    EXPECT_TRUE(server.WaitForOutput("[INFO] gamemode leaves\n", 5s)) << server.Output();
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

// The loop goes on while no whole line has been typed: timers keep firing, and a line that
// arrives in parts counts once it is complete.
TEST(ServerBinary, ConsoleNeverHoldsTheLoopBeforeALineIsComplete) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    server.WriteGamemode("test",
                         "ticks = 0\n"
                         "function Tick(id) ticks = ticks + 1; print('tick ' .. ticks) end\n"
                         "function OnGameModeInit() CreateTimer('Tick', 20, '') end\n");
    ASSERT_TRUE(server.Start());
    // A second tick proves that the timer repeats while the console has had no input at all.
    ASSERT_TRUE(server.WaitForOutput("tick 2\n")) << server.Output();
    ASSERT_TRUE(server.SendText("qu"));
    // The output already holds ticks, so the next wait must start from here; otherwise it would
    // succeed at once on an old one. Taken after "qu" was sent, it shows that the loop still runs
    // with half a line pending.
    const size_t before = server.OutputSize();
    ASSERT_TRUE(server.WaitForOutput("tick", 5s, before)) << server.Output();
    EXPECT_TRUE(server.IsRunning());
    // Completes "qu" to "quit"; the two parts must be joined for the server to end.
    ASSERT_TRUE(server.SendText("it\n"));
    EXPECT_TRUE(server.WaitForOutput("Quitting.\n", 5s)) << server.Output();
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

TEST(ServerBinary, LinesThatOnlyLookLikeQuitDoNotEndTheServer) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
    // The comparison with "quit" is exact: other case, a blank on either side or an empty line
    // does not end the server.
    for (const char* line : {"Quit", "quit ", " quit", "QUIT", ""}) ASSERT_TRUE(server.SendLine(line));
    // Serves as a marker: lines are handled in order, so once its answer is out, the five before
    // it have been dealt with and the missing "Quitting." means something.
    ASSERT_TRUE(server.SendLine("playertest"));
    ASSERT_TRUE(server.WaitForOutput("-1 -  - UNASSIGNED_RAKNET_GUID")) << server.Output();
    EXPECT_EQ(server.Output().find("Quitting."), std::string::npos);
    EXPECT_TRUE(server.IsRunning());
}

// Start-up order: the client files are offered after the network starts and before the
// gamemode runs.
TEST(ServerBinary, OffersTheClientFilesBeforeTheGamemodeStarts) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    server.WriteFile("clientplugins/first.lua", "-- one\n");
    // A file in a subfolder counts as well, which makes the expected total 2.
    server.WriteFile("clientplugins/sub/second.dat", "two");
    // The main chunk prints while the script is being loaded and OnGameModeInit prints later, so
    // the two mark separate steps of the start.
    server.WriteGamemode("test", "print('main chunk') function OnGameModeInit() print('init done') end\n");
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("[INFO] init done\n")) << server.Output();
    const std::string output = server.Output();
    const size_t starting = output.find("Starting server.\n");
    const size_t offered = output.find("\n2 files for upload.\n");
    const size_t mainChunk = output.find("[INFO] main chunk\n");
    // A text that is not found has the position npos, the largest size_t, so a missing one would
    // also fail one of the comparisons below. This check comes first to show the output.
    ASSERT_NE(offered, std::string::npos) << output;
    EXPECT_LT(starting, offered);
    EXPECT_LT(offered, mainChunk);
    EXPECT_LT(mainChunk, output.find("[INFO] init done\n"));
}

TEST(ServerBinary, RunsOnDefaultsWithoutAnIniFile) {
    ServerProcess server(kServerBinary);
    ASSERT_TRUE(server.Start());
    // No port: the peer does not start and the server runs on without network.
    ASSERT_TRUE(server.WaitForOutput("\n starting on Port:  - time: 12 - 0 - 0\nStarting server.\n"))
        << server.Output();
    // The start line alone does not show that the server stays up, so it gets a moment in which it
    // could still end.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(server.IsRunning()) << server.Output();
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

TEST(ServerBinary, RefusesAGamemodeNameTooLongForTheScriptPath) {
    ServerProcess server(kServerBinary);
    // 200 characters are more than the script path has room for. The server reports it and goes on
    // without a gamemode, still obeying "quit" and ending with code 0.
    server.WriteIni(OfflineIni(std::string(200, 'g')));
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("The gamemode name is too long")) << server.Output();
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

// With no connection the library answers for an unassigned address; nothing may crash.
TEST(ServerBinary, StatAndPlayerlistWithoutConnections) {
    // Runs once with no peer and once with a started peer that has no connections, as the commands
    // must cope with both.
    for (const bool withPeer : {false, true}) {
        SCOPED_TRACE(withPeer ? "peer started" : "no peer");
        ServerProcess server(kServerBinary);
        server.WriteIni(withPeer ? MakeServerIni(test_support::FindFreeUdpPort(), "test", "maxplayers=4\n")
                                 : OfflineIni());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
        ASSERT_TRUE(server.SendLine("stat"));
        ASSERT_TRUE(server.WaitForOutput("Ping ")) << server.Output();
        // What "stat" printed is left out of the search below, which is meant for the answer to
        // "playerlist" alone.
        const size_t afterStat = server.OutputSize();
        ASSERT_TRUE(server.SendLine("playerlist"));
        // Sent right behind "playerlist", so that "Quitting." on the console means the list has
        // been printed in full.
        ASSERT_TRUE(server.SendLine("quit"));
        ASSERT_TRUE(server.WaitForOutput("Quitting.\n", 5s)) << server.Output();
        EXPECT_EQ(server.Output().find(". ", afterStat), std::string::npos) << server.Output();
        EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
    }
}

TEST(ServerBinary, BanReadsTheAddressFromTheNextLine) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
    ASSERT_TRUE(server.SendLine("ban"));
    // The prompt must be out before the address is typed; the line after "ban" is taken as the
    // address and not as a command.
    ASSERT_TRUE(server.WaitForOutput("Enter IP to ban.  You can use * as a wildcard\n")) << server.Output();
    ASSERT_TRUE(server.SendLine("10.1.*.*"));
    EXPECT_TRUE(server.WaitForOutput("IP 10.1.*.* added to ban list.\n")) << server.Output();
}

// A bare connection to the server, without joining: enough to receive what goes to every client.
class LoopbackClient {
public:
    // Returns true only once the server has accepted the connection. A refusal arrives as another
    // kind of packet, which is skipped, so it shows as a timeout and not as an early false.
    bool Connect(uint16_t port, std::chrono::milliseconds timeout = 10s) {
        net::SocketDescriptor socket;
        if (peer_.Startup(1, &socket, 1) != net::RAKNET_STARTED) return false;
        // The last argument is the length of the password without its terminating zero and must be
        // changed along with it. The password has to be the one the server expects.
        if (peer_.Connect("127.0.0.1", port, "quilby_rof", 10) != net::CONNECTION_ATTEMPT_STARTED) return false;
        return NextPacket([](const std::vector<uint8_t>& bytes) { return bytes[0] == net::ID_CONNECTION_REQUEST_ACCEPTED; },
                          timeout)
            .has_value();
    }

    // The next packet that is a bare text (its first byte "~"), as the text without its zero.
    std::optional<std::string> NextRawText(std::chrono::milliseconds timeout = 5s) {
        // Reading the first byte needs no check for length here, because NextPacket drops empty
        // packets before it asks the match.
        const auto bytes = NextPacket([](const std::vector<uint8_t>& b) { return b[0] == '~'; }, timeout);
        if (!bytes) return std::nullopt;
        // Reported as a text of its own, so that a comparison in a test fails with a readable
        // reason instead of a cut-off last letter.
        if (bytes->back() != 0) return "(no terminating zero)";
        return std::string(bytes->begin(), bytes->end() - 1);
    }

    ~LoopbackClient() { peer_.Shutdown(0); }

private:
    template <typename Match>
    std::optional<std::vector<uint8_t>> NextPacket(Match match, std::chrono::milliseconds timeout) {
        // Polls until a packet matches or the time is up. Packets that do not match are thrown
        // away, so a caller waiting for one kind loses the others that came before it.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            while (net::Packet* packet = peer_.Receive()) {
                // The data belongs to the packet, so it is copied before the packet is given back
                // to the peer.
                std::vector<uint8_t> bytes(packet->data, packet->data + packet->length);
                peer_.DeallocatePacket(packet);
                // Returning from inside the loop leaves later packets queued in the peer for the
                // next call.
                if (!bytes.empty() && match(bytes)) return bytes;
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    net::Peer peer_;
};

TEST(ServerBinary, OtherConsoleLinesReachEveryClientAsBareText) {
    const uint16_t port = test_support::FindFreeUdpPort();
    ServerProcess server(kServerBinary);
    server.WriteIni(MakeServerIni(port, "test", "maxplayers=4\n"));
    ASSERT_TRUE(server.Start());
    // This line comes after the network has started, so a client can connect from here on.
    ASSERT_TRUE(server.WaitForOutput(" files for upload.\n"));
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(port)) << server.Output();
    // The server has to have registered the client before the console lines go out, or the first
    // texts would have nobody to reach.
    ASSERT_TRUE(server.WaitForOutput("Incoming connection")) << server.Output();

    ASSERT_TRUE(server.SendLine("playerlist"));
    EXPECT_TRUE(server.WaitForOutput("1. 127.0.0.1|")) << server.Output();

    // Besides plain text, these are lines close to "quit" and the empty line. Each goes out
    // unchanged behind the prefix, so the empty line arrives as the prefix alone.
    for (const char* line : {"hello all", "Quit", "quit ", ""}) {
        ASSERT_TRUE(server.SendLine(line));
        // Waiting for each text before the next is typed ties an answer to its line. A timeout
        // gives an empty optional, which equals no text and fails the comparison.
        EXPECT_EQ(client.NextRawText(), std::string("~b~Server:~w~ ") + line) << server.Output();
    }
    EXPECT_TRUE(server.IsRunning());
}

// The folder that "make run" lays out serves a first start as it is.
TEST(ServerBinary, ShippedDefaultsLoadTheExampleGamemode) {
    ServerProcess server(kServerBinary);
    // Copied before the start, as the server reads its settings and scripts from this folder.
    fs::copy(DROVAK_DEFAULTS_DIR, server.Folder(), fs::copy_options::recursive);
    std::string ini = server.ReadFile("Drovak.ini");
    const size_t maxplayers = ini.find("maxplayers=32");
    // Stops here if the shipped settings change, since replacing at npos would throw.
    ASSERT_NE(maxplayers, std::string::npos) << ini;
    // 13 is the length of "maxplayers=32", so the whole setting is swapped, both digits included.
    ini.replace(maxplayers, 13, "maxplayers=0");  // stay offline in the test
    server.WriteIni(ini);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("[INFO] Example gamemode loaded.\n")) << server.Output();
    // The start line shows the configured port although no socket is opened for it.
    EXPECT_NE(server.Output().find("Drovak Server starting on Port: 7777 - time: 12 - 0 - 0\n"), std::string::npos)
        << server.Output();
    // Nothing of the repository's own (such as a placeholder file) is offered to clients.
    EXPECT_NE(server.Output().find("0 files for upload.\n"), std::string::npos) << server.Output();
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_TRUE(server.WaitForOutput("[INFO] Example gamemode unloaded.\n")) << server.Output();
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
    // Checked after the exit so that errors from unloading are covered too.
    EXPECT_EQ(server.Output().find("[ERROR]"), std::string::npos) << server.Output();
}

TEST(ServerBinary, KeepsRunningIdleAfterTheEndOfInput) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput("Starting server.\n"));
    server.CloseInput();
    // Long enough for a server that took the end of input for "quit" to have ended by now.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(server.IsRunning()) << server.Output();
}

// --- What the server tells its operator ------------------------------------------------------

std::string IniWithPortText(const std::string& portText) {
    // The port is a text because the cases need values that are no port at all. maxplayers=4 lets
    // the peer start, and the loopback address keeps it on this machine.
    return "[Connection]\nport=" + portText +
           "\nbindip=127.0.0.1\n[Scripts]\ngamemode=test\n[Details]\nservername=Test server\nannounce=False\n"
           "maxplayers=4\n";
}

// The port of the "Listening on UDP port N" line; nothing when the server printed none.
std::optional<uint16_t> ListeningPort(ServerProcess& server) {
    // The upload line follows the network start, so by then a "Listening" line is either out or
    // will not come.
    if (!server.WaitForOutput(" files for upload.\n")) return std::nullopt;
    std::smatch match;
    // Kept in a variable because match holds iterators into this string; a temporary would be gone
    // before match[1] is read.
    const std::string output = server.Output();
    if (!std::regex_search(output, match, std::regex(R"(\[INFO\] Listening on UDP port (\d+)\n)"))) return std::nullopt;
    return static_cast<uint16_t>(std::stoi(match[1]));
}

struct PortCase {
    const char* name;
    std::string portText;
    std::string warning;
    uint16_t listensOn;  // 0: a port the system picks
};

class ServerBinaryPortTest : public ::testing::TestWithParam<PortCase> {};

// A port the server cannot use as typed is named in a warning, and the port it really listens
// on is printed: a client reaches the server there.
TEST_P(ServerBinaryPortTest, WarnsAndPrintsThePortItListensOn) {
    const PortCase& portCase = GetParam();
    ServerProcess server(kServerBinary);
    server.WriteIni(IniWithPortText(portCase.portText));
    ASSERT_TRUE(server.Start());
    const std::optional<uint16_t> port = ListeningPort(server);
    ASSERT_TRUE(port.has_value()) << server.Output();
    // The expected line is put together from the typed text and the case's ending, which is why
    // each warning in the table starts with a blank.
    EXPECT_NE(server.Output().find("[WARNING] [Connection] port=" + portCase.portText + portCase.warning + "\n"),
              std::string::npos)
        << server.Output();
    // Even where the system picks the port, the line must name the real one, as nobody can connect
    // to 0.
    EXPECT_NE(*port, 0);
    if (portCase.listensOn != 0) {
        EXPECT_EQ(*port, portCase.listensOn);
    }
    // The start line keeps the text as typed.
    EXPECT_NE(server.Output().find("starting on Port: " + portCase.portText + " - time"), std::string::npos);
    LoopbackClient client;
    EXPECT_TRUE(client.Connect(*port)) << server.Output();
}

// Found once and kept, because the case below needs the same number in the setting, in the warning
// and as the port listened on.
const uint16_t kFreePortForTrailingText = test_support::FindFreeUdpPort();

// A text with no usable number, one above 65535 and a negative one all fall back to a port the
// system picks. Digits followed by other text still count: the number in front is used. Cases
// carry a name because a text such as "-1" is not allowed in a test name.
INSTANTIATE_TEST_SUITE_P(
    Settings, ServerBinaryPortTest,
    ::testing::Values(
        PortCase{"NotANumber", "abc", " is not a port number from 0 to 65535: the system picks a free port instead.", 0},
        PortCase{"TooLarge", "70000", " is not a port number from 0 to 65535: the system picks a free port instead.",
                 0},
        PortCase{"Negative", "-1", " is not a port number from 0 to 65535: the system picks a free port instead.", 0},
        PortCase{"TrailingText", std::to_string(kFreePortForTrailingText) + "x",
                 " has more than a number: the server listens on port " + std::to_string(kFreePortForTrailingText) +
                     ".",
                 kFreePortForTrailingText}),
    [](const auto& info) { return std::string(info.param.name); });

struct OfflineCase {
    const char* name;
    const char* ini;  // null: no Drovak.ini at all
    std::vector<std::string> warnings;
};

class ServerBinaryOfflineTest : public ::testing::TestWithParam<OfflineCase> {};

// Settings that keep the network closed say so, and the server runs on without a socket.
TEST_P(ServerBinaryOfflineTest, SaysWhyNoPlayerCanJoin) {
    ServerProcess server(kServerBinary);
    if (GetParam().ini != nullptr) server.WriteIni(GetParam().ini);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForOutput(" files for upload.\n")) << server.Output();
    // A case may expect several warnings, and their order is not checked.
    for (const std::string& warning : GetParam().warnings)
        EXPECT_NE(server.Output().find("[WARNING] " + warning + "\n"), std::string::npos) << server.Output();
    EXPECT_EQ(server.Output().find("Listening on UDP port"), std::string::npos) << server.Output();
    // Takes the first warning as a sample for the log, so a case needs at least one entry in its
    // list.
    EXPECT_NE(ReadLog(server).find(GetParam().warnings.front()), std::string::npos) << ReadLog(server);
    ASSERT_TRUE(server.SendLine("quit"));
    EXPECT_EQ(server.WaitForExit(10s), 0) << server.Output();
}

// Either setting alone closes the network: a player limit of 0 or below despite a valid port, or a
// missing port. Without a settings file two warnings are due, one for the file and one for the
// port that is therefore unset.
INSTANTIATE_TEST_SUITE_P(
    Settings, ServerBinaryOfflineTest,
    ::testing::Values(
        OfflineCase{"NoPlayers", "[Connection]\nport=7777\n[Details]\nannounce=False\nmaxplayers=0\n",
                    {"[Details] maxplayers=0 allows no player: the server opens no network and nobody can join."}},
        OfflineCase{"NegativePlayers", "[Connection]\nport=7777\n[Details]\nannounce=False\nmaxplayers=-3\n",
                    {"[Details] maxplayers=-3 allows no player: the server opens no network and nobody can join."}},
        OfflineCase{"NoPort", "[Details]\nannounce=False\n",
                    {"[Connection] port is not set: the server opens no network and nobody can join."}},
        OfflineCase{"NoIniFile",
                    nullptr,
                    {"The settings file " + ini::LocalPath(".\\Drovak.ini") +
                         " was not found: the server runs on its default settings.",
                     "[Connection] port is not set: the server opens no network and nobody can join."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A port held by another program: the reason on the console and in the log, and exit code 1.
TEST(ServerBinary, APortThatIsTakenEndsTheStartWithItsReason) {
    // Holds the port for as long as it is in scope, so it has to outlive the server's attempt to
    // start.
    net::Peer other;
    net::SocketDescriptor socket;
    std::snprintf(socket.hostAddress, sizeof socket.hostAddress, "127.0.0.1");
    ASSERT_EQ(other.Startup(1, &socket, 1), net::RAKNET_STARTED);
    // The descriptor asks for no particular port; the bound address tells which one the system
    // gave.
    const uint16_t taken = other.GetMyBoundAddress().port;

    ServerProcess server(kServerBinary);
    server.WriteIni(MakeServerIni(taken, "test", "maxplayers=4\n"));
    ASSERT_TRUE(server.Start());
    // 1 tells a failed start from the 0 that "quit" gives. The process must end by itself, as no
    // console line is sent.
    EXPECT_EQ(server.WaitForExit(30s), 1) << server.Output();
    const std::string reason = "The server could not open UDP port " + std::to_string(taken) + ": Address already in use";
    EXPECT_NE(server.Output().find("[ERROR] " + reason + "\nServer failed to start.  Terminating.\n"), std::string::npos)
        << server.Output();
    EXPECT_NE(ReadLog(server).find(reason), std::string::npos) << ReadLog(server);
}

// Two starts in quick succession (well within a second) still write two files.
TEST(ServerBinary, EachStartWritesALogFileOfItsOwn) {
    ServerProcess server(kServerBinary);
    server.WriteIni(OfflineIni());
    // Both starts use the same folder, so their logs gather in one place.
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.WaitForOutput("Starting server.\n")) << server.Output();
        server.Kill();
        // The first process must be gone before the object starts another. Its exit code is not
        // compared, since it was killed.
        ASSERT_TRUE(server.WaitForExit(10s).has_value());
    }
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(server.Folder() / "logs")) logs.push_back(entry.path());
    ASSERT_EQ(logs.size(), 2u);
    for (const fs::path& log : logs) {
        const std::string text = server.ReadFile(fs::relative(log, server.Folder()));
        // The first and the last place of the text agree when it occurs no more than once, so
        // neither file has gathered the lines of both starts.
        EXPECT_EQ(text.find("Server has Started"), text.rfind("Server has Started")) << log;
    }
}

}  // namespace
