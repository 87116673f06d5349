// The real server against hostile clients: rejoins that would leave ghosts, empty packets,
// floods of states, chat and unknown packets, connections that never say hello, game messages
// and floods on the bulk channel, and download requests that acknowledge nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_addresses.h"
#include "mimbot_process.h"
#include "net/file_transfer_wire.h"
#include "process_environment.h"
#include "process_memory.h"
#include "protocol.h"
#include "raw_client.h"
#include "rpc_catalogue.h"
#include "server_binary_fixture.h"

namespace {

using namespace server_binary;
using mimbot_test::MakeMimbotIni;
using mimbot_test::MimbotProcess;
using test_support::MakePlayerSync;
using test_support::RawClient;
using test_support::EnvironmentValue;
using test_support::ResidentBytes;
using test_support::SetEnvironmentValue;

const fs::path kMimbotBinary = fs::path(DROVAK_BIN_DIR) / "mimbot";

BitStream ChatLine(const std::string& text) {
    BitStream message;
    ChatMessage{text}.Write(message);
    return message;
}

BitStream DownloadRequest(uint16_t setId) {
    BitStream message;
    net::file_wire::Write(message, net::file_wire::DownloadRequest{setId, "", {}});
    return message;
}

std::string RandomBytes(size_t length) {
    std::mt19937 random(25);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// What the server's lines say it dropped on the bulk channel.
uint64_t UnknownOnBulk(const std::string& output) {
    static const std::regex line("Dropped (\\d+) unknown packets on the bulk channel from 127\\.0\\.0\\.1\\|");
    uint64_t count = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        count += std::stoull((*it)[1]);
    return count;
}

class HostileBinary : public ServerBinaryNet {
protected:
    // A marker through the gamemode: once it is printed, everything the client sent before it
    // on the reliable channel has been handled.
    void WaitForMarker(ScriptedClient& client, int32_t id, const std::string& text) {
        client.SendChat("/" + text);
        ASSERT_TRUE(server_->WaitForOutput("command " + std::to_string(id) + " /" + text + "\n")) << server_->Output();
    }
    // Chat lines the client was shown from `from` on, once nothing more comes.
    static size_t ChatLinesShown(ScriptedClient& client, size_t from) {
        client.CallArrivesWithin("nothing more", 300ms);
        size_t shown = 0;
        for (size_t i = from; i < client.Calls().size(); ++i) shown += client.Calls()[i].name == "SendMessageToPlayer" ? 1 : 0;
        return shown;
    }
    // Sends 50 every 5 ms, about 10,000 a second, until the server ends the connection or 15 s
    // have passed.
    static void FloodUntilClosed(ScriptedClient& client, const std::function<void()>& sendOne) {
        const auto end = Clock::now() + 15s;
        while (client.IsConnected() && Clock::now() < end) {
            for (int i = 0; i < 50; ++i) sendOne();
            client.WaitUntil([] { return false; }, 5ms);
        }
    }
};

TEST_F(HostileBinary, RejoinsWithAWrongVersionLeaveNoGhosts) {
    StartServer("maxplayers=2\n");
    for (int i = 0; i < 4; ++i) {
        auto ghost = Connect();
        ASSERT_EQ(JoinPlayer(*ghost, "Ghost"), 0) << server_->Output();
        const size_t from = server_->OutputSize();
        ghost->SendJoinRequest("Ghost", "0.1a");
        ASSERT_TRUE(ghost->WaitUntil([&] { return !ghost->IsConnected(); }));
        ASSERT_TRUE(server_->WaitForOutput("disconnect 0 2\n", 5s, from)) << server_->Output();
    }
    EXPECT_EQ(Count(server_->Output(), "disconnect 0 2\n"), 4u) << server_->Output();
    auto ann = Connect();
    auto bob = Connect();
    EXPECT_EQ(JoinPlayer(*ann, "Ann"), 0);
    EXPECT_EQ(JoinPlayer(*bob, "Bob"), 1);
}

TEST_F(HostileBinary, EmptyPacketsLeaveTheServerStanding) {
    StartServer();
    RawClient raw;
    ASSERT_TRUE(raw.Join(port_));
    for (uint8_t channel = 0; channel < 3; ++channel) raw.Send(channel, {}, channel != 1);
    auto ann = Connect();
    JoinPlayer(*ann, "Ann");
    WaitForMarker(*ann, 0, "still here");
    EXPECT_TRUE(server_->IsRunning());
    EXPECT_EQ(server_->Output().find("unknown packet"), std::string::npos) << server_->Output();
}

TEST_F(HostileBinary, AStateFloodIsCutToTheLimitAndToldOnce) {
    StartServer("maxplayers=8\n[Limits]\nmessagespersecond=100\nfloodkickseconds=0\n",
                std::string(kGamemode) + "function OnPlayerUpdate(id) print(\"update \" .. id) end\n");
    auto ann = Connect();
    auto bob = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const auto start = Clock::now();
    for (int i = 0; i < 10000; ++i) ann->SendPlayerSync(MakePlayerSync(annId));
    ASSERT_TRUE(server_->WaitForOutput("Flood: dropped ")) << server_->Output();
    std::this_thread::sleep_for(1s);
    WaitForMarker(*ann, annId, "after the flood");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string output = server_->Output();
    const size_t updates = Count(output, "update 0\n");
    EXPECT_GE(updates, 90u);  // a second's worth at once, less what the join took
    EXPECT_LE(updates, static_cast<size_t>(100 + 100 * seconds)) << seconds;
    EXPECT_EQ(Count(output, "Flood: dropped "), 1u) << output;
    EXPECT_NE(output.find("most from 127.0.0.1|"), std::string::npos) << output;
    bob->Poll();
    size_t relays = 0;
    for (const auto& packet : bob->Packets()) relays += packet.id == ID_PLAYER_SYNC ? 1 : 0;
    EXPECT_LE(relays, updates);
}

TEST_F(HostileBinary, AChatFloodReachesNeitherTheGamemodeNorTheClientsInFull) {
    StartServer("maxplayers=8\n[Limits]\nreliablepersecond=20\nfloodkickseconds=0\n");
    auto ann = Connect();
    auto bob = Connect();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const size_t from = bob->Calls().size();
    const auto start = Clock::now();
    for (int i = 0; i < 2000; ++i) ann->SendChat("spam");
    ASSERT_TRUE(server_->WaitForOutput("Flood: dropped ")) << server_->Output();
    std::this_thread::sleep_for(1100ms);  // the limit refills for the marker
    WaitForMarker(*ann, 0, "after the spam");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const size_t lines = Count(server_->Output(), "message 0 spam\n");
    EXPECT_GE(lines, 15u);  // a second's worth at once, less what the join took
    EXPECT_LE(lines, static_cast<size_t>(20 + 20 * seconds));
    EXPECT_EQ(ChatLinesShown(*bob, from), lines);
}

TEST_F(HostileBinary, AFlooderWhoKeepsOnIsKicked) {
    StartServer("maxplayers=8\n[Limits]\nmessagespersecond=50\nfloodkickseconds=1\n");
    auto ann = Connect();
    auto bob = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const auto end = Clock::now() + 10s;
    while (ann->IsConnected() && Clock::now() < end) {
        for (int i = 0; i < 20; ++i) ann->SendPlayerSync(MakePlayerSync(annId));
        ann->WaitUntil([] { return false; }, 5ms);
    }
    EXPECT_FALSE(ann->IsConnected());
    EXPECT_TRUE(server_->WaitForOutput("Kicked 127.0.0.1|")) << server_->Output();
    EXPECT_TRUE(server_->WaitForOutput("disconnect 0 2\n")) << server_->Output();
    EXPECT_GE(bob->WaitForPacket(ID_PLAYER_LEFT), 0);
}

TEST_F(HostileBinary, AFloodOfUnknownPacketsGetsLinesOnlyForTheFirst) {
    StartServer();
    auto ann = Connect();
    JoinPlayer(*ann, "Ann");
    for (int i = 0; i < 60; ++i) ann->SendBytes({200, 'a', 'b'});
    WaitForMarker(*ann, 0, "after the noise");
    ASSERT_TRUE(server_->WaitForOutput(" more unknown packets.\n")) << server_->Output();
    EXPECT_EQ(Count(server_->Output(), "Dropped unknown packet 200"), 20u);
}

// The same chat flood on the reliable channel and on the bulk channel: both cut to the limit and
// kicked; on the bulk channel none of it reaches the gamemode or the other players.
TEST_F(HostileBinary, AChatFloodOnTheBulkChannelIsDroppedAndKickedAsOnTheReliableOne) {
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk channel" : "reliable channel");
        StartServer("maxplayers=8\n[Limits]\nfloodkickseconds=2\n");
        auto ann = Connect();
        auto bob = Connect();
        JoinPlayer(*ann, "Ann");
        JoinPlayer(*bob, "Bob");
        const size_t from = bob->Calls().size();
        const BitStream line = ChatLine("spam");
        FloodUntilClosed(*ann, [&] { bulk ? ann->SendOnBulkChannel(line) : ann->SendChat("spam"); });
        EXPECT_FALSE(ann->IsConnected());
        ASSERT_TRUE(server_->WaitForOutput("disconnect 0 2\n")) << server_->Output();
        const std::string output = server_->Output();
        EXPECT_NE(output.find("Flood: dropped "), std::string::npos) << output;
        EXPECT_NE(output.find("Kicked 127.0.0.1|"), std::string::npos) << output;
        const size_t lines = Count(output, "message 0 spam\n");
        if (bulk) {
            EXPECT_EQ(lines, 0u) << output;
            EXPECT_GT(UnknownOnBulk(output), 0u) << output;
        } else {
            EXPECT_GT(lines, 0u) << output;
        }
        EXPECT_LE(lines, 100u * 20);  // the reliable limit, for at most the flood's 15 s and more
        EXPECT_EQ(ChatLinesShown(*bob, from), lines);
    }
}

// The file transfer's own messages, sent far above the bulk limit, get the same drop report and
// kick; they are no unknown packets.
TEST_F(HostileBinary, AFloodOfTransferMessagesIsHeldToTheBulkLimitAndKicked) {
    StartServer("maxplayers=8\n[Limits]\nbulkpersecond=200\nfloodkickseconds=2\n");
    auto ann = Connect();
    JoinPlayer(*ann, "Ann");
    BitStream ack;
    net::file_wire::Write(ack, net::file_wire::ChunkAck{0, 1});
    FloodUntilClosed(*ann, [&] { ann->SendOnBulkChannel(ack); });
    EXPECT_FALSE(ann->IsConnected());
    ASSERT_TRUE(server_->WaitForOutput("disconnect 0 2\n")) << server_->Output();
    const std::string output = server_->Output();
    EXPECT_NE(output.find("Flood: dropped "), std::string::npos) << output;
    EXPECT_NE(output.find("Kicked 127.0.0.1|"), std::string::npos) << output;
    EXPECT_EQ(output.find("unknown packet"), std::string::npos) << output;
}

TEST_F(HostileBinary, AGameMessageOnTheBulkChannelNeverReachesTheGamemode) {
    StartServer("maxplayers=8\n",
                std::string(kGamemode) + "function OnPlayerUpdate(id) print(\"update \" .. id) end\n");
    auto ann = Connect();
    auto bob = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const size_t from = bob->Calls().size();
    BitStream sync;
    MakePlayerSync(annId).Write(sync);
    ann->SendOnBulkChannel(ChatLine("via bulk"));
    ann->SendOnBulkChannel(ChatLine("/via bulk"));
    ann->SendOnBulkChannel(sync);
    const auto end = Clock::now() + 10s;
    while (UnknownOnBulk(server_->Output()) < 3 && Clock::now() < end) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(UnknownOnBulk(server_->Output()), 3u) << server_->Output();
    // The same on the reliable channel does reach it.
    ann->SendChat("via reliable");
    WaitForMarker(*ann, annId, "after the bulk");
    const std::string output = server_->Output();
    EXPECT_NE(output.find("message 0 via reliable\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("via bulk"), std::string::npos) << output;
    EXPECT_EQ(output.find("update 0"), std::string::npos) << output;
    bob->CallArrivesWithin("nothing more", 300ms);
    EXPECT_EQ(bob->FindPacket(ID_PLAYER_SYNC), -1);
    std::vector<std::string> shown;
    for (size_t i = from; i < bob->Calls().size(); ++i) {
        rpc::SendMessageToPlayer call;
        if (bob->Calls()[i].name == "SendMessageToPlayer" && bob->Calls()[i].As(call)) shown.push_back(call.text);
    }
    EXPECT_EQ(shown, std::vector<std::string>{"~b~Ann:~w~ via reliable"});
}

// A connection that only said hello asks for the offered folder a thousand times and
// acknowledges nothing: one upload is all it gets, the server's memory stays where it was, and
// an honest download meanwhile arrives whole.
TEST_F(HostileBinary, AThousandUnacknowledgedDownloadRequestsPinNoMemory) {
    const std::string big = RandomBytes(4 * 1024 * 1024);
    NewServerFolder().WriteFile("clientplugins/big.bin", big);
    // Under AddressSanitizer freed memory would wait in quarantine, still resident; without it
    // the figure is the live memory as in a normal build.
    const std::optional<std::string> kept = EnvironmentValue("ASAN_OPTIONS");
    SetEnvironmentValue("ASAN_OPTIONS", (kept ? *kept + ":" : "") + "quarantine_size_mb=0");
    StartServer("maxplayers=8\n");
    SetEnvironmentValue("ASAN_OPTIONS", kept);
    auto attacker = Connect();
    std::this_thread::sleep_for(500ms);
    const size_t before = ResidentBytes(server_->Pid());
    ASSERT_GT(before, 0u);
    for (uint16_t setId = 0; setId < 1000; ++setId) attacker->SendOnBulkChannel(DownloadRequest(setId));

    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(port_, "Honest"));
    ASSERT_TRUE(bot.Start(90s));
    size_t peak = before;
    const auto settled = Clock::now() + 2s;
    const auto end = Clock::now() + 60s;
    while ((!bot.WaitForOutput("Download complete.\n", 0ms) || Clock::now() < settled) && Clock::now() < end) {
        peak = std::max(peak, ResidentBytes(server_->Pid()));
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(bot.WaitForOutput("Download complete.\n", 0ms)) << bot.Output() << server_->Output();
    EXPECT_EQ(ReadWhole(bot.DownloadFolder() / "clientplugins/big.bin"), big);
    EXPECT_LE(peak - before, 16u * 1024 * 1024) << "from " << before << " to " << peak;
    attacker->Poll();
    size_t lists = 0;
    for (const auto& packet : attacker->Packets()) lists += packet.id == net::file_wire::kFileListId ? 1 : 0;
    EXPECT_EQ(lists, 1u);
    EXPECT_TRUE(attacker->IsConnected());
}

// Every upload that may send at once goes to a recipient that then vanishes; each is given up
// after its own time-out, long before the connections time out, and the honest download
// waiting behind them then arrives.
TEST_F(HostileBinary, UploadsWhoseRecipientsVanishedAreGivenUpWithinTheirOwnTimeOut) {
    const std::string big = RandomBytes(4 * 1024 * 1024);
    NewServerFolder().WriteFile("clientplugins/big.bin", big);
    StartServer("maxplayers=32\n");
    constexpr int kVanishing = 16;  // the uploads that send at once
    std::vector<std::unique_ptr<ScriptedClient>> vanishing;
    const auto asked = Clock::now();  // no upload starts before
    for (int i = 0; i < kVanishing; ++i) {
        vanishing.push_back(Connect());
        vanishing.back()->SendOnBulkChannel(DownloadRequest(0));
    }
    for (auto& client : vanishing) ASSERT_GE(client->WaitForPacket(net::file_wire::kFileListId), 0);
    for (auto& client : vanishing) client->Vanish();

    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(port_, "Patient"));
    ASSERT_TRUE(bot.Start(90s));
    const std::string givenUp = "given up: nothing acknowledged for 5 s.\n";
    const auto end = Clock::now() + 14s;
    while (Count(server_->Output(), givenUp) < kVanishing && Clock::now() < end) std::this_thread::sleep_for(20ms);
    const auto took = Clock::now() - asked;
    std::string output = server_->Output();
    EXPECT_EQ(Count(output, givenUp), static_cast<size_t>(kVanishing)) << output;
    EXPECT_GE(took, 5s);
    EXPECT_EQ(output.find("ID_CONNECTION_LOST"), std::string::npos) << output;
    ASSERT_TRUE(bot.WaitForOutput("Download complete.\n", 30s)) << bot.Output() << server_->Output();
    EXPECT_EQ(ReadWhole(bot.DownloadFolder() / "clientplugins/big.bin"), big);
}

TEST_F(HostileBinary, SilentConnectionsCannotKeepARealPlayerOut) {
    if (!test_support::LoopbackAddressesSendAsBound()) GTEST_SKIP() << "Clients here cannot send from many addresses";
    StartServer();
    // From one address and from many, each opened again as soon as the server closes it.
    struct Silent {
        std::string address;
        std::unique_ptr<RawClient> client;
    };
    std::vector<Silent> silent;
    for (int i = 1; i <= 60; ++i) silent.push_back({"127.0.10." + std::to_string(i), nullptr});
    for (int i = 0; i < 60; ++i) silent.push_back({"127.0.11.1", nullptr});
    for (Silent& one : silent) {
        one.client = std::make_unique<RawClient>(one.address);
        one.client->StartConnect(port_);
    }
    const auto keepSilent = [&] {
        for (Silent& one : silent) {
            one.client->Serve();
            if (one.client->WasDisconnected()) one.client->StartConnect(port_);
        }
    };
    const auto settle = Clock::now() + 1s;
    while (Clock::now() < settle) {
        keepSilent();
        std::this_thread::sleep_for(2ms);
    }
    ScriptedClient real;
    real.SetIdleWork(keepSilent);
    ASSERT_TRUE(real.Connect(port_, test_support::kDefaultPassword, 5s)) << server_->Output();
    EXPECT_GE(real.JoinAndConnect("Real"), 0);
}

}  // namespace
