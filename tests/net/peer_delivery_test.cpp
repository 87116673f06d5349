// What reaches whom: send targets, reliabilities, dropped fakes and the statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "loopback_peers.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using test::Received;

// A server with three accepted clients, each known by the server's packet of its arrival.
class ThreeClients : public ::testing::Test {
protected:
    // The server has to listen before a client can connect, and clients are accepted one at a
    // time, so the order of arrival at the server is the order of the array.
    void SetUp() override {
        server = test::StartServer();
        for (auto& client : clients) {
            Received incoming;
            client = test::AcceptedClient(*server, &incoming);
            // Pushed in the same pass as the client it belongs to, so seen[i] holds the GUID and
            // address under which the server knows clients[i].
            seen.push_back(incoming);
        }
    }

    // Which clients got the one-byte message `tag` within a short wait.
    std::set<int> Receivers(uint8_t tag) {
        // A set, so a client that got the tag twenty times is still listed once. Packets with
        // another id are read and ignored.
        std::set<int> who;
        for (int i = 0; i < 3; ++i)
            for (const auto& r : test::Collect(*clients[i], 300ms))
                if (r.id == tag) who.insert(i);
        return who;
    }

    // The message is the tag byte alone, so the tag is also the packet's id that Receivers
    // compares. The result is that of Peer::Send, where the tests take 0 to mean that nothing was
    // sent.
    uint32_t Send(uint8_t tag, AddressOrGuid target, bool broadcast) {
        return server->Send(reinterpret_cast<const char*>(&tag), 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target,
                            broadcast);
    }

    // Declared before the clients, so it is destroyed after them.
    std::unique_ptr<Peer> server;
    std::array<std::unique_ptr<Peer>, 3> clients;
    std::vector<Received> seen;
};

// The flag decides what the target means: without broadcast it is the one receiver, with broadcast
// it is the one left out.
TEST_F(ThreeClients, EachSendTargetReachesExactlyItsPeers) {
    EXPECT_NE(Send(200, seen[1].guid, false), 0u);
    EXPECT_EQ(Receivers(200), (std::set<int>{1}));

    EXPECT_NE(Send(201, AddressOrGuid(seen[2].address), false), 0u);
    EXPECT_EQ(Receivers(201), (std::set<int>{2}));

    EXPECT_NE(Send(202, AddressOrGuid(), true), 0u);
    EXPECT_EQ(Receivers(202), (std::set<int>{0, 1, 2}));

    // Client 0 is named in a broadcast, so it is skipped and clients 1 and 2 get the message.
    EXPECT_NE(Send(203, AddressOrGuid(seen[0].address), true), 0u);
    EXPECT_EQ(Receivers(203), (std::set<int>{1, 2}));

    // No record: an unassigned GUID without broadcast sends nothing.
    EXPECT_EQ(Send(204, UNASSIGNED_GUID, false), 0u);
    Send(205, Guid{424242}, false);
    EXPECT_TRUE(Receivers(204).empty());
    EXPECT_TRUE(Receivers(205).empty());
}

// A client's broadcast that leaves nobody out goes to its one connection, the server. The packet
// must carry the same GUID and address as the arrival packet, or replies to it would miss the
// sender.
TEST_F(ThreeClients, ClientReachesTheServerByBroadcast) {
    uint8_t tag = 210;
    ASSERT_NE(clients[2]->Send(reinterpret_cast<const char*>(&tag), 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                               UNASSIGNED_SYSTEM_ADDRESS, true),
              0u);
    auto got = test::WaitFor(*server, tag);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->guid, seen[2].guid);
    EXPECT_EQ(got->address, seen[2].address);
}

TEST_F(ThreeClients, FakedConnectionMessagesAreDropped) {
    // Each of these ids is one a peer reports to its own application, so the same id sent by a
    // remote client must not pass for it. The second has extra bytes behind the id, and the last
    // hides its id after ID_TIMESTAMP and eight bytes of time.
    std::vector<std::vector<uint8_t>> fakes = {{ID_DISCONNECTION_NOTIFICATION},
                                               {ID_CONNECTION_LOST, 1, 2},
                                               {ID_NEW_INCOMING_CONNECTION},
                                               {ID_CONNECTION_REQUEST_ACCEPTED},
                                               {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, ID_CONNECTION_LOST}};
    for (const auto& fake : fakes)
        clients[0]->Send(reinterpret_cast<const char*>(fake.data()), static_cast<int>(fake.size()), HIGH_PRIORITY,
                         RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true);
    // Sent last on the same ordered channel, so once it arrives the fakes before it have been
    // handled. Its size counts the closing zero, which lets the check below read the bytes as a C
    // string.
    const char text[] = "~b~after";
    clients[0]->Send(text, sizeof text, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true);

    // One packet in all: a fake that got through would have come ahead of the marker and been
    // counted with it.
    auto packets = test::Collect(*server, 2s, '~');
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(packets[0].bytes.data()), text);
    // The faked disconnection and loss must not cost the server a connection either.
    EXPECT_EQ(server->NumberOfConnections(), 3);
}

// Sends 2000 pairs with the same number, one under id 136 that may be lost and one under id 139
// that may not. The 139 series must be gapless, the 136 series need only rise.
TEST_F(ThreeClients, ReliableArriveInOrderAndSequencedNeverGoBack) {
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        // Byte 0 is the id, bytes 1 to 4 the number and the rest zeros.
        uint8_t message[106] = {136};
        std::memcpy(message + 1, &i, sizeof i);
        server->Send(reinterpret_cast<const char*>(message), sizeof message, MEDIUM_PRIORITY, UNRELIABLE_SEQUENCED, 0,
                     seen[0].guid, false);
        message[0] = 139;
        // Even numbers go RELIABLE_ORDERED and odd ones RELIABLE_SEQUENCED, yet the client must
        // see 0, 1, 2, 3 without a gap. So the two kinds share one order, and no reliable
        // sequenced message is skipped for a newer one.
        server->Send(reinterpret_cast<const char*>(message), sizeof message, HIGH_PRIORITY,
                     i % 2 ? RELIABLE_SEQUENCED : RELIABLE_ORDERED, 0, seen[0].guid, false);
    }
    int nextReliable = 0, lastSequenced = -1, sequencedCount = 0;
    auto end = std::chrono::steady_clock::now() + 10s;
    // The last reliable message ends the loop; the deadline keeps a lost one from hanging the
    // test.
    while (nextReliable < kCount && std::chrono::steady_clock::now() < end) {
        for (const auto& r : test::Collect(*clients[0], 50ms)) {
            ASSERT_EQ(r.bytes.size(), 106u);
            int value;
            std::memcpy(&value, r.bytes.data() + 1, sizeof value);
            if (r.id == 139) {
                ASSERT_EQ(value, nextReliable);
                ++nextReliable;
            } else {
                ASSERT_EQ(r.id, 136);
                // Starting from -1, number 0 passes. After 3 a 7 is fine, but a second 7 or a late
                // 5 fails.
                ASSERT_GT(value, lastSequenced);
                lastSequenced = value;
                ++sequencedCount;
            }
        }
    }
    EXPECT_EQ(nextReliable, kCount);
    EXPECT_GT(sequencedCount, 0);
}

// A burst as the server's loop sends it: broadcasts, broadcasts with one left out and sends to
// one client, reliable and sequenced, taken by the service thread in one go.
TEST_F(ThreeClients, MixedBurstReachesEachClientWholeAndInOrder) {
    struct Step {
        bool broadcast;
        int client;  // the one left out of a broadcast, or the one sent to; -1 for none
        PacketReliability reliability;
    };
    // One round gives clients 0 and 1 three reliable and two sequenced messages each, and client 2
    // one reliable and four sequenced: 15 deliveries.
    const Step steps[] = {
        {true, -1, UNRELIABLE_SEQUENCED}, {true, 0, UNRELIABLE_SEQUENCED}, {false, 1, RELIABLE_ORDERED},
        {true, -1, RELIABLE_ORDERED},     {true, 2, RELIABLE_ORDERED},     {false, 2, UNRELIABLE_SEQUENCED},
        {true, 1, UNRELIABLE_SEQUENCED},  {false, 0, RELIABLE_ORDERED},
    };
    constexpr int kRounds = 40;
    // Per client: the numbers of its reliable messages in order and of its sequenced ones.
    std::array<std::vector<int>, 3> reliable, sequenced;
    for (int round = 0; round < kRounds; ++round) {
        for (const Step& step : steps) {
            // The number is the count of deliveries expected so far. Each step reaches at least
            // one client, so numbers rise without repeating, though with gaps: the first round
            // uses 0, 3, 5, 6, 9, 11, 12 and 14, the second starts at 15.
            const int number = static_cast<int>(reliable[0].size() + sequenced[0].size() + reliable[1].size() +
                                                sequenced[1].size() + reliable[2].size() + sequenced[2].size());
            const bool isReliable = step.reliability == RELIABLE_ORDERED;
            uint8_t message[106] = {static_cast<uint8_t>(isReliable ? 139 : 136)};
            std::memcpy(message + 1, &number, sizeof number);
            // The remaining 101 bytes repeat the low byte of the number, 44 for 300, so a message
            // mixed with the bytes of another shows up on arrival.
            std::memset(message + 1 + sizeof number, static_cast<uint8_t>(number), sizeof message - 1 - sizeof number);
            AddressOrGuid target = step.client < 0 ? AddressOrGuid() : AddressOrGuid(seen[step.client].guid);
            ASSERT_NE(server->Send(reinterpret_cast<const char*>(message), sizeof message, HIGH_PRIORITY,
                                   step.reliability, 0, target, step.broadcast),
                      0u);
            // For a broadcast with client -1 no index matches, so all three are expected to get
            // it.
            for (int i = 0; i < 3; ++i)
                if (step.broadcast ? i != step.client : i == step.client)
                    (isReliable ? reliable : sequenced)[i].push_back(number);
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<int> gotReliable, gotSequenced;
        auto end = std::chrono::steady_clock::now() + 10s;
        while (gotReliable.size() < reliable[i].size() && std::chrono::steady_clock::now() < end) {
            for (const auto& r : test::Collect(*clients[i], 50ms)) {
                ASSERT_EQ(r.bytes.size(), 106u);
                int number;
                std::memcpy(&number, r.bytes.data() + 1, sizeof number);
                for (size_t b = 1 + sizeof number; b < r.bytes.size(); ++b)
                    ASSERT_EQ(r.bytes[b], static_cast<uint8_t>(number));
                (r.id == 139 ? gotReliable : gotSequenced).push_back(number);
            }
        }
        EXPECT_EQ(gotReliable, reliable[i]);
        // Sequenced ones may be dropped, never repeated, reordered or sent to the wrong client.
        ASSERT_FALSE(gotSequenced.empty());
        // std::includes needs both ranges sorted; the expected one is, as the numbers rise. Equal
        // neighbours still count as sorted, which is why repeats get their own check.
        EXPECT_TRUE(std::is_sorted(gotSequenced.begin(), gotSequenced.end()));
        EXPECT_TRUE(std::includes(sequenced[i].begin(), sequenced[i].end(), gotSequenced.begin(), gotSequenced.end()));
        EXPECT_EQ(std::adjacent_find(gotSequenced.begin(), gotSequenced.end()), gotSequenced.end());
    }
}

TEST_F(ThreeClients, StatisticsCountTrafficAndUnknownGivesNothing) {
    for (int i = 0; i < 20; ++i) Send(220, seen[0].guid, false);
    // Waiting for the arrival first lets the counters on both sides reach their final value before
    // they are read.
    ASSERT_EQ(Receivers(220), (std::set<int>{0}));
    Statistics s;
    ASSERT_TRUE(server->GetStatistics(seen[0].address, &s));
    // Exactly the 20 sends of this test, so the traffic of connecting must not be counted as
    // messages. The bytes have just a lower bound, the 20 payload bytes.
    EXPECT_EQ(s.messagesSent, 20u);
    EXPECT_GE(s.bytesSent, 20u);
    Statistics c;
    ASSERT_TRUE(clients[0]->GetStatistics(clients[0]->GetSystemAddressFromIndex(0), &c));
    EXPECT_EQ(c.messagesReceived, 20u);

    Statistics untouched;
    // A marker value: a failed query must leave the caller's struct as it was.
    untouched.bytesSent = 99;
    EXPECT_FALSE(server->GetStatistics(UNASSIGNED_SYSTEM_ADDRESS, &untouched));
    EXPECT_FALSE(server->GetStatistics(SystemAddress{0x01020304u, 5}, &untouched));
    EXPECT_EQ(untouched.bytesSent, 99u);
    EXPECT_FALSE(server->GetStatistics(seen[0].address, nullptr));
}

}  // namespace
}  // namespace net
