// What a hostile client can do to a server peer on loopback: empty packets, a hello with the
// unassigned GUID, floods over the limits, a full queue, connections that never say hello.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "loopback_addresses.h"
#include "loopback_peers.h"
#include "raw_client.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using test::Received;
using test_support::RawClient;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kMarker = 200;

size_t CountId(const std::vector<Received>& packets, uint8_t id) {
    return static_cast<size_t>(
        std::count_if(packets.begin(), packets.end(), [id](const Received& r) { return r.id == id; }));
}

// Everything that arrives until the marker; drops are reported with the next flood report.
std::vector<Received> CollectToMarker(Peer& server) { return test::Collect(server, 5s, kMarker); }

uint64_t DroppedFrom(const FloodReport& report, Guid guid) {
    uint64_t dropped = 0;
    for (const ConnectionFlood& flood : report.connections)
        if (flood.guid == guid) dropped += flood.dropped;
    return dropped;
}

void SendTagged(Peer& client, uint8_t tag, PacketReliability reliability, int count) {
    std::vector<char> message(100, 'x');
    message[0] = static_cast<char>(tag);
    for (int i = 0; i < count; ++i)
        client.Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, reliability, 0,
                    UNASSIGNED_SYSTEM_ADDRESS, true);
}

void SendMarker(Peer& client) { SendTagged(client, kMarker, RELIABLE_ORDERED, 1); }

TEST(HostilePeer, EmptyPacketsAndBrokenBatchesAreDropped) {
    auto server = test::StartServer();
    RawClient raw;
    ASSERT_TRUE(raw.Join(test::PortOf(*server)));
    ASSERT_TRUE(test::WaitFor(*server, ID_NEW_INCOMING_CONNECTION));
    raw.Send(0, {});
    raw.Send(1, {}, false);
    raw.Send(2, {});
    raw.SendMessages(0, {{}, {}});       // empty messages in a batch
    raw.Send(0, {0x85});                 // a batch cut inside a length
    raw.Send(0, {0x05, 'a', 'b'});       // a message longer than its batch
    raw.SendMessages(0, {{kMarker}});
    const auto packets = CollectToMarker(*server);
    ASSERT_FALSE(packets.empty());
    for (const Received& r : packets) EXPECT_FALSE(r.bytes.empty());
    EXPECT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets.back().id, kMarker);
}

TEST(HostilePeer, AHelloWithTheUnassignedGuidIsRefused) {
    auto server = test::StartServer();
    RawClient nobody;
    ASSERT_TRUE(nobody.Connect(test::PortOf(*server)));
    nobody.SendHello(UNASSIGNED_GUID);
    EXPECT_FALSE(nobody.WaitForWelcome());
    EXPECT_TRUE(nobody.WasDisconnected());
    EXPECT_EQ(nobody.DisconnectData(), ID_INCOMPATIBLE_PROTOCOL_VERSION);

    RawClient somebody;
    EXPECT_TRUE(somebody.Join(test::PortOf(*server)));
    const auto seen = test::WaitFor(*server, ID_NEW_INCOMING_CONNECTION);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->guid, somebody.Guid());
    EXPECT_EQ(server->NumberOfConnections(), 1);
}

// A server peer with limits and one accepted client.
class Limited : public ::testing::Test {
protected:
    void Start(const IncomingLimits& limits) {
        server = test::StartServer();
        server->SetIncomingLimits(limits);
        Received incoming;
        client = test::AcceptedClient(*server, &incoming);
        clientGuid = incoming.guid;
    }

    std::unique_ptr<Peer> server;
    std::unique_ptr<Peer> client;
    Guid clientGuid;
};

TEST_F(Limited, WhatIsOverALimitIsDroppedCountedAndTheRestGetsThrough) {
    IncomingLimits limits;
    limits.messagesPerSecond = 50;
    limits.reliablePerSecond = 20;
    Start(limits);
    SendTagged(*client, 101, RELIABLE_ORDERED, 500);
    SendTagged(*client, 102, UNRELIABLE_SEQUENCED, 500);
    // The marker waits for the limits to refill.
    std::this_thread::sleep_for(1100ms);
    SendMarker(*client);
    const auto packets = CollectToMarker(*server);
    ASSERT_EQ(CountId(packets, kMarker), 1u);
    const size_t reliable = CountId(packets, 101);
    const size_t sequenced = CountId(packets, 102);
    // About a second's worth of each limit, the reliable ones counted in both.
    EXPECT_GE(reliable, 20u);
    EXPECT_LE(reliable, 30u);
    EXPECT_GE(reliable + sequenced, 50u);
    EXPECT_LE(reliable + sequenced, 75u);
    // Nothing is lost on loopback: what did not arrive was dropped, and counted once.
    EXPECT_EQ(DroppedFrom(server->TakeFloodReport(), clientGuid), 1000 - reliable - sequenced);
    EXPECT_EQ(DroppedFrom(server->TakeFloodReport(), clientGuid), 0u);
}

TEST_F(Limited, AConnectionFarAboveALimitIsNamedForAKickOnce) {
    IncomingLimits limits;
    limits.messagesPerSecond = 20;
    limits.kickAfterSeconds = 1;
    Start(limits);
    bool named = false;
    const auto end = Clock::now() + 10s;
    while (!named && Clock::now() < end) {
        SendTagged(*client, 104, UNRELIABLE_SEQUENCED, 50);  // far above 200 a second
        std::this_thread::sleep_for(10ms);
        test::Collect(*server, 1ms);
        for (const ConnectionFlood& flood : server->TakeFloodReport().connections)
            if (flood.guid == clientGuid && flood.kick) named = true;
    }
    ASSERT_TRUE(named);
    SendTagged(*client, 105, RELIABLE_ORDERED, 5);
    SendMarker(*client);
    EXPECT_TRUE(test::Collect(*server, 500ms).empty());  // nothing more of it gets through
    for (const ConnectionFlood& flood : server->TakeFloodReport().connections) EXPECT_FALSE(flood.kick);
}

TEST_F(Limited, TheApplicationsQueueDropsStatesFirstThenEverything) {
    IncomingLimits limits;
    limits.queuedMessages = 100;
    Start(limits);
    // The server takes nothing meanwhile; the reports tell when each batch has arrived.
    uint64_t queueFull = 0;
    auto waitForDrops = [&](uint64_t drops) {
        const auto end = Clock::now() + 10s;
        while (queueFull < drops && Clock::now() < end) {
            queueFull += server->TakeFloodReport().queueFull;
            std::this_thread::sleep_for(10ms);
        }
        return queueFull;
    };
    SendTagged(*client, 106, UNRELIABLE_SEQUENCED, 300);
    EXPECT_EQ(waitForDrops(200), 200u);  // states up to the limit
    SendTagged(*client, 107, RELIABLE_ORDERED, 300);
    EXPECT_EQ(waitForDrops(400), 400u);  // everything up to twice the limit
    const auto packets = test::Collect(*server, 500ms);
    EXPECT_EQ(CountId(packets, 106), 100u);
    EXPECT_EQ(CountId(packets, 107), 100u);
    EXPECT_EQ(server->TakeFloodReport().queueFull, 0u);
}

TEST(HostilePeer, ClosingAConnectionDropsWhatItSentAndTellsWhetherTheApplicationKnewIt) {
    auto server = test::StartServer();
    Received incoming;
    auto known = test::AcceptedClient(*server, &incoming);
    SendTagged(*known, 108, RELIABLE_ORDERED, 5);
    std::this_thread::sleep_for(300ms);  // arrived, not taken
    EXPECT_TRUE(server->CloseConnection(incoming.guid, true));
    EXPECT_FALSE(server->CloseConnection(incoming.guid, true));  // closed already
    EXPECT_TRUE(test::Collect(*server, 300ms).empty());

    // A connection whose opening the application never took: closing it leaves no trace.
    auto unknown = test::ConnectClient(*server);
    ASSERT_TRUE(test::WaitFor(*unknown, ID_CONNECTION_REQUEST_ACCEPTED));
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(server->CloseConnection(unknown->GetMyGuid(), true));
    EXPECT_TRUE(test::Collect(*server, 300ms).empty());
}

TEST(HostilePeer, AConnectionThatNeverSaysHelloIsClosedSoon) {
    auto server = test::StartServer();
    RawClient silent;
    ASSERT_TRUE(silent.Connect(test::PortOf(*server)));
    EXPECT_TRUE(silent.WaitUntil([&] { return silent.WasDisconnected(); }, 8s));
    EXPECT_TRUE(test::Collect(*server, 100ms).empty());
}

TEST(HostilePeer, OneAddressHasOnlySoManyConnectionsWaitingForTheirHello) {
    auto server = test::StartServer();
    IncomingLimits limits;
    limits.pendingPerAddress = 3;
    server->SetIncomingLimits(limits);
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<RawClient>("127.0.0.1"));
        ASSERT_TRUE(silent.back()->Connect(test::PortOf(*server)));
    }
    RawClient oneTooMany("127.0.0.1");
    oneTooMany.StartConnect(test::PortOf(*server));
    EXPECT_TRUE(oneTooMany.WaitUntil([&] { return oneTooMany.WasDisconnected(); }));
    EXPECT_EQ(oneTooMany.DisconnectData(), ID_IP_RECENTLY_CONNECTED);

    // Another address is not held up (where a client can have one), nor is a real client of the
    // same address once the silent ones are gone.
    if (test_support::LoopbackAddressesSendAsBound()) {
        RawClient other("127.0.0.2");
        EXPECT_TRUE(other.Join(test::PortOf(*server)));
    }
    for (auto& client : silent) EXPECT_TRUE(client->WaitUntil([&] { return client->WasDisconnected(); }, 8s));
    auto real = test::ConnectClient(*server);
    EXPECT_TRUE(test::WaitFor(*real, ID_CONNECTION_REQUEST_ACCEPTED));
}

TEST(HostilePeer, SilentConnectionsFromManyAddressesCannotShutARealClientOut) {
    // Four connections and the spare slots: more silent connections than the server has slots.
    auto server = test::StartServer(4);
    struct Silent {
        std::string address;
        std::unique_ptr<RawClient> client;
    };
    std::vector<Silent> silent;
    for (int i = 1; i <= 40; ++i) {
        Silent one{"127.0.7." + std::to_string(i), nullptr};
        one.client = std::make_unique<RawClient>(one.address);
        one.client->StartConnect(test::PortOf(*server));
        silent.push_back(std::move(one));
    }
    // The attacker opens each again as soon as it is closed.
    auto keepSilent = [&] {
        for (Silent& one : silent) {
            one.client->Serve();
            if (one.client->WasDisconnected()) one.client->StartConnect(test::PortOf(*server));
        }
    };
    const auto settle = Clock::now() + 700ms;
    while (Clock::now() < settle) {
        keepSilent();
        std::this_thread::sleep_for(2ms);
    }
    auto real = test::StartClient();
    ASSERT_EQ(real->Connect("127.0.0.1", test::PortOf(*server), test::kPassword, test::kPasswordLength),
              CONNECTION_ATTEMPT_STARTED);
    bool accepted = false;
    const auto end = Clock::now() + 5s;
    while (!accepted && Clock::now() < end) {
        keepSilent();
        for (const Received& r : test::Collect(*real, 2ms))
            if (r.id == ID_CONNECTION_REQUEST_ACCEPTED) accepted = true;
    }
    EXPECT_TRUE(accepted);
}

TEST(HostilePeer, AGracefulCloseDeliversALongBacklogFirst) {
    auto server = test::StartServer();
    Received incoming;
    auto client = test::AcceptedClient(*server, &incoming);
    // Far more than ENet's window takes at once.
    constexpr int kMessages = 20000;
    std::vector<char> message(100, 'y');
    message[0] = static_cast<char>(109);
    for (int i = 0; i < kMessages; ++i)
        server->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                     incoming.guid, false);
    EXPECT_TRUE(server->CloseConnection(incoming.guid, true));
    const auto packets = test::Collect(*client, 20s, ID_DISCONNECTION_NOTIFICATION);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back().id, ID_DISCONNECTION_NOTIFICATION);
    EXPECT_EQ(CountId(packets, 109), static_cast<size_t>(kMessages));
}

}  // namespace
}  // namespace net
