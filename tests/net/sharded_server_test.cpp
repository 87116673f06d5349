// A server for many connections on several sockets of one port, and backlogs of sequenced
// updates that shrink to the newest.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "loopback_peers.h"
#include "socket_platform.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using test::Received;

// Goes both to the server's start and to ServiceThreadsFor, so the expected number of sockets
// belongs to the same capacity.
constexpr unsigned kFullServer = 100;

// Sockets of this process bound to the UDP port (Linux's table); -1 where there is none.
int SocketsOnPort(uint16_t port) {
    std::ifstream table("/proc/net/udp");
    if (!table) return -1;
    std::string line;
    // The first line holds the column headings.
    std::getline(table, line);
    int count = 0;
    char wanted[8];
    // The table writes a port as four upper-case hex digits after the address, so 7777 is looked
    // for as ":1E61".
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) ++count;
    }
    return count;
}

// Byte 0 is the id, bytes 1 to 4 the stream and bytes 5 to 8 the value. The value must stay behind
// the stream: in the place of the stream it would make each update a stream of its own, and none
// could replace another.
void SendTagged(Peer& from, uint8_t id, int value, PacketReliability reliability, AddressOrGuid target,
                bool broadcast, int32_t stream = 0) {
    uint8_t message[106] = {id};
    std::memcpy(message + 1, &stream, sizeof stream);
    std::memcpy(message + 5, &value, sizeof value);
    from.Send(reinterpret_cast<const char*>(message), sizeof message, MEDIUM_PRIORITY, reliability, 0, target,
              broadcast);
}

// Gives -1 for a message too short to hold a value, which matches no number the tests send.
int ValueOf(const Received& r) {
    int value = -1;
    if (r.bytes.size() >= 9) std::memcpy(&value, r.bytes.data() + 5, sizeof value);
    return value;
}

class FullServer : public ::testing::Test {
protected:
    static constexpr int kClients = 12;

    void SetUp() override {
        server = test::StartServer(kFullServer);
        for (int i = 0; i < kClients; ++i) {
            Received incoming;
            clients[i] = test::AcceptedClient(*server, &incoming);
            ASSERT_NE(clients[i], nullptr);
            guids[i] = incoming.guid;
        }
    }

    std::unique_ptr<Peer> server;
    std::array<std::unique_ptr<Peer>, kClients> clients;
    std::array<Guid, kClients> guids;
};

TEST_F(FullServer, SharesItsPortAmongItsSocketsAndEachClientGetsItsOwnInOrder) {
    const int sockets = SocketsOnPort(test::PortOf(*server));
    // Without the table the count is unknown, and the rest of the test still runs.
    if (sockets >= 0) {
        EXPECT_EQ(static_cast<size_t>(sockets), ServiceThreadsFor(kFullServer));
    }

    constexpr int kEach = 300;
    for (int n = 0; n < kEach; ++n) {
        // With 300 messages each, the factor of 1000 keeps the clients' ranges apart: client 3
        // expects 3000 to 3299, so a message meant for another client fails at once.
        for (int i = 0; i < kClients; ++i) SendTagged(*server, 150, i * 1000 + n, RELIABLE_ORDERED, guids[i], false);
        SendTagged(*server, 151, n, RELIABLE_ORDERED, AddressOrGuid(), true);
    }
    for (int i = 0; i < kClients; ++i) {
        int nextOwn = 0, nextAll = 0;
        const auto end = std::chrono::steady_clock::now() + 20s;
        // The client's own messages and the broadcasts are followed as two separate series, and
        // both have to be complete.
        while ((nextOwn < kEach || nextAll < kEach) && std::chrono::steady_clock::now() < end) {
            for (const Received& r : test::Collect(*clients[i], 50ms)) {
                if (r.id == 150) {
                    ASSERT_EQ(ValueOf(r), i * 1000 + nextOwn) << "client " << i;
                    ++nextOwn;
                } else if (r.id == 151) {
                    ASSERT_EQ(ValueOf(r), nextAll) << "client " << i;
                    ++nextAll;
                }
            }
        }
        EXPECT_EQ(nextOwn, kEach) << "client " << i;
        EXPECT_EQ(nextAll, kEach) << "client " << i;
    }
}

TEST_F(FullServer, UpdatesOfOneRoundAllArriveInOrderAtEveryClient) {
    constexpr int kUpdates = 200;
    // The server does not call Receive between these sends, so they all belong to one round. None
    // replaces another, although they share stream 7 and are sent unreliably.
    for (int n = 0; n < kUpdates; ++n) SendTagged(*server, 136, n, UNRELIABLE_SEQUENCED, AddressOrGuid(), true, 7);
    for (int i = 0; i < kClients; ++i) {
        int next = 0;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (next < kUpdates && std::chrono::steady_clock::now() < end)
            for (const Received& r : test::Collect(*clients[i], 50ms)) {
                ASSERT_EQ(r.id, 136);
                ASSERT_EQ(ValueOf(r), next) << "client " << i;
                ++next;
            }
        EXPECT_EQ(next, kUpdates) << "client " << i;
    }
}

// The server's own sockets share the port, but that sharing must not let another Peer in.
TEST_F(FullServer, ASecondServerOnItsPortIsRefused) {
    Peer second;
    SocketDescriptor descriptor;
    descriptor.port = test::PortOf(*server);
    std::snprintf(descriptor.hostAddress, sizeof descriptor.hostAddress, "127.0.0.1");
    EXPECT_EQ(second.Startup(kFullServer, &descriptor, 1), SOCKET_PORT_ALREADY_IN_USE);
    EXPECT_FALSE(second.GetStartupErrorText().empty());
}

// Rounds end each time the application finds nothing to receive. Queued far faster than they
// can leave, the older updates of each stream are dropped; the newest of each arrives.
TEST(SupersededUpdates, ABacklogOfRoundsShrinksToTheNewestOfEachStream) {
    auto server = test::StartServer();
    Received incoming;
    auto client = test::AcceptedClient(*server, &incoming);
    ASSERT_NE(client, nullptr);
    constexpr int kRounds = 5000;
    for (int n = 0; n < kRounds; ++n) {
        // The same stream number under two ids makes two streams, so an update of one must not
        // push out one of the other.
        SendTagged(*server, 136, n, UNRELIABLE_SEQUENCED, incoming.guid, false, 1);
        SendTagged(*server, 137, n, UNRELIABLE_SEQUENCED, incoming.guid, false, 1);
        // Finding nothing to receive ends the round, so each n is a round of its own and replaces
        // the ones before it.
        EXPECT_EQ(server->Receive(), nullptr);
    }
    std::array<int, 2> last = {-1, -1};
    int received = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Waits for the newest value, 4999, of both ids, as that one must arrive whatever was dropped
    // before it.
    while ((last[0] < kRounds - 1 || last[1] < kRounds - 1) && std::chrono::steady_clock::now() < end)
        for (const Received& r : test::Collect(*client, 50ms)) {
            ASSERT_TRUE(r.id == 136 || r.id == 137);
            int& previous = last[r.id - 136];
            ASSERT_GT(ValueOf(r), previous);
            previous = ValueOf(r);
            ++received;
        }
    EXPECT_EQ(last[0], kRounds - 1);
    EXPECT_EQ(last[1], kRounds - 1);
    // Of 10000 updates fewer than 9000 may arrive; more would mean that the backlog was hardly
    // thinned.
    EXPECT_LT(received, 2 * kRounds * 9 / 10);
}

}  // namespace
}  // namespace net
