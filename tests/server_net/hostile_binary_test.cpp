// The real server against hostile clients: rejoins that would leave ghosts, empty packets,
// floods of states, chat and unknown packets, and connections that never say hello.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback_addresses.h"
#include "protocol.h"
#include "raw_client.h"
#include "rpc_catalogue.h"
#include "server_binary_fixture.h"

namespace {

using namespace server_binary;
using test_support::MakePlayerSync;
using test_support::RawClient;

class HostileBinary : public ServerBinaryNet {
protected:
    // A marker through the gamemode: once it is printed, everything the client sent before it
    // on the reliable channel has been handled.
    void WaitForMarker(ScriptedClient& client, int32_t id, const std::string& text) {
        client.SendChat("/" + text);
        // A failed ASSERT leaves this helper only, and the calling test carries on. The text
        // should be new within a test, because an earlier identical line would satisfy the wait.
        ASSERT_TRUE(server_->WaitForOutput("command " + std::to_string(id) + " /" + text + "\n")) << server_->Output();
    }
};

// Four ghosts pass through two slots. If one stayed behind, the next ghost would no longer get id
// 0.
TEST_F(HostileBinary, RejoinsWithAWrongVersionLeaveNoGhosts) {
    StartServer("maxplayers=2\n");
    for (int i = 0; i < 4; ++i) {
        auto ghost = Connect();
        ASSERT_EQ(JoinPlayer(*ghost, "Ghost"), 0) << server_->Output();
        // Remembers where the output ends now, so the wait below can't be satisfied by the same
        // disconnect line from an earlier round.
        const size_t from = server_->OutputSize();
        ghost->SendJoinRequest("Ghost", "0.1a");
        ASSERT_TRUE(ghost->WaitUntil([&] { return !ghost->IsConnected(); }));
        ASSERT_TRUE(server_->WaitForOutput("disconnect 0 2\n", 5s, from)) << server_->Output();
    }
    // Exactly four: one leaving per ghost, none reported twice.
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
    // Sends a packet without even a first byte to tell its kind, on channels 0, 1 and 2.
    for (uint8_t channel = 0; channel < 3; ++channel) raw.Send(channel, {}, channel != 1);
    auto ann = Connect();
    JoinPlayer(*ann, "Ann");
    // The marker comes from a second client, so it shows that the server still handles others
    // after the empty packets. It expects id 0, so raw must not have taken a player slot.
    WaitForMarker(*ann, 0, "still here");
    EXPECT_TRUE(server_->IsRunning());
    EXPECT_EQ(server_->Output().find("unknown packet"), std::string::npos) << server_->Output();
}

// The kick is turned off with floodkickseconds=0, so Ann stays connected and the effect of the
// limit alone can be counted.
TEST_F(HostileBinary, AStateFloodIsCutToTheLimitAndToldOnce) {
    StartServer("maxplayers=8\n[Limits]\nmessagespersecond=100\nfloodkickseconds=0\n",
                std::string(kGamemode) + "function OnPlayerUpdate(id) print(\"update \" .. id) end\n");
    auto ann = Connect();
    auto bob = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    // Taken before the first send, so the measured time covers the whole flood and the upper bound
    // below is not too tight on a slow machine.
    const auto start = Clock::now();
    for (int i = 0; i < 10000; ++i) ann->SendPlayerSync(MakePlayerSync(annId));
    ASSERT_TRUE(server_->WaitForOutput("Flood: dropped ")) << server_->Output();
    std::this_thread::sleep_for(1s);
    WaitForMarker(*ann, annId, "after the flood");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string output = server_->Output();
    const size_t updates = Count(output, "update 0\n");
    EXPECT_GE(updates, 90u);  // a second's worth at once, less what the join took
    // A full allowance of 100 at once plus 100 for each second passed: after 2 seconds at most 300
    // of the 10000 states may have reached the gamemode.
    EXPECT_LE(updates, static_cast<size_t>(100 + 100 * seconds)) << seconds;
    EXPECT_EQ(Count(output, "Flood: dropped "), 1u) << output;
    EXPECT_NE(output.find("most from 127.0.0.1|"), std::string::npos) << output;
    bob->Poll();
    size_t relays = 0;
    for (const auto& packet : bob->Packets()) relays += packet.id == ID_PLAYER_SYNC ? 1 : 0;
    // States that were dropped must not be relayed either, so Bob can't have received more than
    // the gamemode counted.
    EXPECT_LE(relays, updates);
}

TEST_F(HostileBinary, AChatFloodReachesNeitherTheGamemodeNorTheClientsInFull) {
    StartServer("maxplayers=8\n[Limits]\nreliablepersecond=20\nfloodkickseconds=0\n");
    auto ann = Connect();
    auto bob = Connect();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    // Calls that Bob received while joining lie before this index and are left out of the count.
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
    // No call has this name, so this simply gives Bob 300 ms to collect the calls still on their
    // way; the result is ignored.
    bob->CallArrivesWithin("nothing more", 300ms);
    size_t shown = 0;
    for (size_t i = from; i < bob->Calls().size(); ++i) shown += bob->Calls()[i].name == "SendMessageToPlayer" ? 1 : 0;
    // Each chat line that the gamemode heard must reach Bob once. The marker doesn't disturb the
    // count, as it is printed as a command.
    EXPECT_EQ(shown, lines);
}

TEST_F(HostileBinary, AFlooderWhoKeepsOnIsKicked) {
    StartServer("maxplayers=8\n[Limits]\nmessagespersecond=50\nfloodkickseconds=1\n");
    auto ann = Connect();
    auto bob = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const auto end = Clock::now() + 10s;
    // Sends 20 states about every 5 ms, up to some 4000 a second against a limit of 50, and keeps
    // on past the one second of floodkickseconds. The 10 second end stops the loop if no kick
    // comes.
    while (ann->IsConnected() && Clock::now() < end) {
        for (int i = 0; i < 20; ++i) ann->SendPlayerSync(MakePlayerSync(annId));
        // The condition is never true, so this is a 5 ms pause in which Ann still handles what
        // arrives, including her own disconnect.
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
    // Of the 60 packets the first 20 get a line each, and the rest are summed up in this one,
    // which may be printed some time after the marker.
    ASSERT_TRUE(server_->WaitForOutput(" more unknown packets.\n")) << server_->Output();
    EXPECT_EQ(Count(server_->Output(), "Dropped unknown packet 200"), 20u);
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
