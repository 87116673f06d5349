// Opening, refusing and ending connections between real peers on loopback.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "loopback_peers.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using test::Received;
using test::WaitFor;
using Clock = std::chrono::steady_clock;

bool Contains(const std::vector<Received>& packets, uint8_t id) {
    for (const auto& r : packets)
        if (r.id == id) return true;
    return false;
}

// Compares what each side reports about the other with what that peer says of itself, then looks
// the connection up by guid, address, index and list.
TEST(Connection, AcceptedBothSidesKnowEachOther) {
    auto server = test::StartServer();
    auto client = test::ConnectClient(*server);
    auto accepted = WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_TRUE(accepted);
    auto incoming = WaitFor(*server, ID_NEW_INCOMING_CONNECTION);
    ASSERT_TRUE(incoming);

    EXPECT_EQ(accepted->bytes, std::vector<uint8_t>{ID_CONNECTION_REQUEST_ACCEPTED});
    EXPECT_EQ(accepted->guid, server->GetMyGuid());
    EXPECT_EQ(accepted->address, (SystemAddress{0x7F000001u, test::PortOf(*server)}));
    EXPECT_EQ(incoming->guid, client->GetMyGuid());
    EXPECT_EQ(incoming->address, (SystemAddress{0x7F000001u, test::PortOf(*client)}));
    EXPECT_NE(server->GetMyGuid(), client->GetMyGuid());

    EXPECT_EQ(server->GetSystemAddressFromGuid(client->GetMyGuid()), incoming->address);
    EXPECT_EQ(server->GetGuidFromSystemAddress(incoming->address), client->GetMyGuid());
    // The two lookups are not mirror images: an unassigned address yields the server's own guid,
    // while an unassigned guid yields no address.
    EXPECT_EQ(server->GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), server->GetMyGuid());
    EXPECT_EQ(server->GetSystemAddressFromGuid(UNASSIGNED_GUID), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(server->GetSystemAddressFromGuid(Guid{12345}), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(server->GetSystemAddressFromIndex(0), incoming->address);
    EXPECT_EQ(server->GetSystemAddressFromIndex(1), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(server->NumberOfConnections(), 1);
    SystemAddress list[4];
    // The count goes in as the room in the list, here 4, and comes back as the number of entries,
    // here 1.
    unsigned short count = 4;
    ASSERT_TRUE(server->GetConnectionList(list, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], incoming->address);
    // On loopback a ping can round to 0 ms, so 0 is a valid answer and -1 marks an unknown guid.
    EXPECT_GE(server->GetLastPing(client->GetMyGuid()), 0);
    EXPECT_EQ(server->GetLastPing(Guid{12345}), -1);
    EXPECT_EQ(client->Connect("127.0.0.1", test::PortOf(*server), test::kPassword, test::kPasswordLength),
              ALREADY_CONNECTED_TO_ENDPOINT);
}

struct RefusalCase {
    const char* what;
    // Runs on the started server before the client connects. It is a plain function pointer, so a
    // case's lambda cannot capture anything.
    void (*prepare)(Peer& server);
    const char* password;
    uint8_t expected;
};

const RefusalCase kRefusals[] = {
    {"wrong password", [](Peer&) {}, "quilby_roX", ID_INVALID_PASSWORD},
    {"banned address", [](Peer& s) { s.AddToBanList("127.0.*.*"); }, test::kPassword, ID_CONNECTION_BANNED},
    {"no incoming allowed", [](Peer& s) { s.SetMaximumIncomingConnections(0); }, test::kPassword,
     ID_NO_FREE_INCOMING_CONNECTIONS},
};

TEST(Connection, RefusedClientHearsWhyAndServerSeesNothing) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.what);
        auto server = test::StartServer();
        c.prepare(*server);
        auto client = test::ConnectClient(*server, c.password, test::kPasswordLength);
        // Collect keeps whatever came before the refusal, so an acceptance sent first would be
        // noticed. If the refusal never comes, the list is empty or ends with another identifier,
        // and the checks below fail.
        auto outcome = test::Collect(*client, 5s, c.expected);
        ASSERT_FALSE(outcome.empty());
        EXPECT_EQ(outcome.back().id, c.expected);
        EXPECT_FALSE(Contains(outcome, ID_CONNECTION_REQUEST_ACCEPTED));
        // The application on the server must not hear of a refused client, neither as a new
        // connection nor as a lost one.
        EXPECT_TRUE(test::Collect(*server, 300ms).empty());
        EXPECT_EQ(server->NumberOfConnections(), 0);
        EXPECT_EQ(client->NumberOfConnections(), 0);
    }
}

TEST(Connection, FullServerRefusesTheOneTooMany) {
    // The 2 limits both the peer's connections and the incoming ones. The first two clients are
    // awaited on both sides, so the server is surely full when the third one asks.
    auto server = test::StartServer(2);
    auto first = test::AcceptedClient(*server);
    auto second = test::AcceptedClient(*server);
    auto third = test::ConnectClient(*server);
    EXPECT_TRUE(WaitFor(*third, ID_NO_FREE_INCOMING_CONNECTIONS));
    EXPECT_TRUE(test::Collect(*server, 300ms).empty());
    EXPECT_EQ(server->NumberOfConnections(), 2);

    // A freed slot takes the next comer.
    first->CloseConnection(server->GetMyGuid(), true);
    // Waiting for the notification matters: before it, the server may still count the first
    // client, and the fourth would be refused.
    EXPECT_TRUE(WaitFor(*server, ID_DISCONNECTION_NOTIFICATION));
    auto fourth = test::ConnectClient(*server);
    EXPECT_TRUE(WaitFor(*fourth, ID_CONNECTION_REQUEST_ACCEPTED));
}

// A password that is right but one character short must be refused, so matching the beginning is
// not enough. With the password then set to null and length 0, a client that sends none gets in.
TEST(Connection, PasswordIsComparedWithItsLength) {
    auto server = test::StartServer();
    auto shorter = test::ConnectClient(*server, test::kPassword, test::kPasswordLength - 1);
    EXPECT_TRUE(WaitFor(*shorter, ID_INVALID_PASSWORD));
    server->SetIncomingPassword(nullptr, 0);
    auto none = test::ConnectClient(*server, nullptr, 0);
    EXPECT_TRUE(WaitFor(*none, ID_CONNECTION_REQUEST_ACCEPTED));
}

TEST(Connection, GracefulCloseIsReportedOnceToTheOtherSideOnly) {
    auto server = test::StartServer();
    Received incoming;
    auto client = test::AcceptedClient(*server, &incoming);

    // The last message leaves before the close, as with a refused join.
    const char last[] = "~r~Require version";
    // The close directly after the send must not overtake the message. sizeof counts the
    // terminating zero, which the string comparison below needs when it reads the received bytes.
    server->Send(last, sizeof last, HIGH_PRIORITY, RELIABLE_ORDERED, 0, incoming.guid, false);
    server->CloseConnection(incoming.guid, true);
    std::vector<Received> before;
    auto closed = WaitFor(*client, ID_DISCONNECTION_NOTIFICATION, 5s, &before);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->guid, server->GetMyGuid());
    // Must be an ASSERT, since before[0] is read next. Exactly one packet may come ahead of the
    // notification.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(before[0].bytes.data()), last);

    EXPECT_EQ(server->NumberOfConnections(), 0);
    EXPECT_EQ(client->NumberOfConnections(), 0);
    // The side that closes gets no notification of its own; the wait leaves time for a stray one
    // to show up.
    EXPECT_TRUE(test::Collect(*server, 500ms).empty());
}

// Long after its connection attempt's window has passed, a close still goes out as a close.
TEST(Connection, CloseLongAfterConnectingStillNotifies) {
    auto server = test::StartServer();
    auto client = test::StartClient();
    // One attempt of 200 ms. The sleep below lasts 400 ms, so the attempt's window is well over
    // when the close goes out.
    ASSERT_EQ(client->Connect("127.0.0.1", test::PortOf(*server), test::kPassword, test::kPasswordLength, 1, 200),
              CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(WaitFor(*server, ID_NEW_INCOMING_CONNECTION));
    std::this_thread::sleep_for(400ms);
    const char last[] = "bye";
    client->Send(last, sizeof last, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true);
    client->CloseConnection(server->GetMyGuid(), true);
    std::vector<Received> before;
    EXPECT_TRUE(WaitFor(*server, ID_DISCONNECTION_NOTIFICATION, 3s, &before));
    ASSERT_EQ(before.size(), 1u);
    // The identifier is simply the first byte of the message, here the 'b' of "bye".
    EXPECT_EQ(before[0].id, 'b');
}

// After Shutdown the peer is inactive and Receive returns null, while the server is still told.
// The same object must then go through Startup again before it can connect.
TEST(Connection, ShutdownNotifiesAndThePeerStartsAgain) {
    auto server = test::StartServer();
    auto client = test::AcceptedClient(*server);
    client->Shutdown(300);
    EXPECT_FALSE(client->IsActive());
    EXPECT_TRUE(WaitFor(*server, ID_DISCONNECTION_NOTIFICATION));
    EXPECT_EQ(client->Receive(), nullptr);

    SocketDescriptor descriptor;
    std::strcpy(descriptor.hostAddress, "127.0.0.1");
    ASSERT_EQ(client->Startup(8, &descriptor, 1), RAKNET_STARTED);
    ASSERT_EQ(client->Connect("127.0.0.1", test::PortOf(*server), test::kPassword, test::kPasswordLength),
              CONNECTION_ATTEMPT_STARTED);
    EXPECT_TRUE(WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED));
    // The server reports the returning client as a new connection, so nothing of the old one may
    // stand in its way.
    EXPECT_TRUE(WaitFor(*server, ID_NEW_INCOMING_CONNECTION));
}

TEST(Connection, SilentPeerIsLostWithinTheTimeout) {
    auto server = test::StartServer();
    server->SetTimeoutTime(1000, UNASSIGNED_SYSTEM_ADDRESS);
    auto client = test::AcceptedClient(*server);
    // Without a notification the client just stops answering.
    client->CloseConnection(server->GetMyGuid(), false);
    auto start = Clock::now();
    // The wait is longer than the 3 s allowed below, so a late report fails on its time and not as
    // a missing packet.
    auto lost = WaitFor(*server, ID_CONNECTION_LOST, 5s);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->guid, client->GetMyGuid());
    EXPECT_LT(Clock::now() - start, 3s);
    // The client closed the connection itself, so it gets no packet about the end, not even
    // without a notification.
    EXPECT_TRUE(test::Collect(*client, 200ms).empty());
}

// ENet on its own tests its time-out only at resends, whose interval doubles, and so reported
// a silent connection up to twice the time-out late.
TEST(Connection, SilentPeerIsLostCloseToTheTimeoutSet) {
    // With 1000 ms the report must come after 900 to 2200 ms, with 3000 ms after 2900 to 4200 ms.
    // The longer case is the telling one: a report after twice the time-out would take 2000 ms and
    // still pass the first, but 6000 ms and fail the second.
    for (uint32_t timeoutMs : {1000u, 3000u}) {
        SCOPED_TRACE(timeoutMs);
        auto server = test::StartServer();
        server->SetTimeoutTime(timeoutMs, UNASSIGNED_SYSTEM_ADDRESS);
        auto client = test::AcceptedClient(*server);
        client->CloseConnection(server->GetMyGuid(), false);
        auto start = Clock::now();
        // Waiting three times the time-out lets a late report arrive, so the limits below can show
        // how late it was.
        auto lost = WaitFor(*server, ID_CONNECTION_LOST, std::chrono::milliseconds(timeoutMs * 3));
        auto took = Clock::now() - start;
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->guid, client->GetMyGuid());
        EXPECT_EQ(server->NumberOfConnections(), 0);
        // Late by at most ENet's ping interval and a little.
        EXPECT_GE(took, std::chrono::milliseconds(timeoutMs - 100));
        EXPECT_LT(took, std::chrono::milliseconds(timeoutMs + 1200));
    }
}

TEST(Connection, NothingListeningFailsAfterTheAttempts) {
    // The test uses ENet sockets directly, so it initializes the library itself and pairs that
    // with the deinitialize at the end.
    ASSERT_EQ(enet_initialize(), 0);
    // A bound socket that never answers keeps the port from anyone else.
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetSocket silent = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_EQ(enet_socket_bind(silent, &address), 0);
    // The bind asked for port 0; this reads the port the system gave, which the client then tries.
    ASSERT_EQ(enet_socket_get_address(silent, &address), 0);

    auto client = test::StartClient();
    auto start = Clock::now();
    // Twelve attempts 500 ms apart make 6000 ms, which the limits of 5900 ms and 8 s below
    // enclose. Giving up early fails as much as trying on for too long.
    ASSERT_EQ(client->Connect("127.0.0.1", address.port, test::kPassword, test::kPasswordLength, 12, 500),
              CONNECTION_ATTEMPT_STARTED);
    // While the first attempt is running, a second one to the same endpoint is turned down by the
    // return value.
    EXPECT_EQ(client->Connect("127.0.0.1", address.port, test::kPassword, test::kPasswordLength),
              CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS);
    auto failed = WaitFor(*client, ID_CONNECTION_ATTEMPT_FAILED, 10s);
    auto took = Clock::now() - start;
    ASSERT_TRUE(failed);
    // The failure names the address that was tried, so a caller can tell which attempt it belongs
    // to.
    EXPECT_EQ(failed->address, (SystemAddress{0x7F000001u, address.port}));
    EXPECT_GE(took, 5900ms);
    EXPECT_LT(took, 8s);
    enet_socket_destroy(silent);
    enet_deinitialize();
}

// The refusals come first and on the same peer, which must still start properly after them.
TEST(Connection, StartupRefusesWhatItCannotServe) {
    Peer peer;
    SocketDescriptor both[2];
    both[1].socketFamily = FAMILY_IPV6;
    // One IPv6 descriptor among the two refuses the whole startup; the peer must not run on the
    // other one alone.
    EXPECT_EQ(peer.Startup(8, both, 2), SOCKET_FAMILY_NOT_SUPPORTED);
    EXPECT_FALSE(peer.IsActive());
    EXPECT_EQ(peer.Startup(0, both, 1), INVALID_MAX_CONNECTIONS);
    EXPECT_EQ(peer.Startup(8, nullptr, 0), INVALID_SOCKET_DESCRIPTORS);
    std::strcpy(both[0].hostAddress, "127.0.0.1");
    ASSERT_EQ(peer.Startup(8, both, 1), RAKNET_STARTED);
    EXPECT_EQ(peer.Startup(8, both, 1), RAKNET_ALREADY_STARTED);

    Peer rival;
    SocketDescriptor same;
    std::strcpy(same.hostAddress, "127.0.0.1");
    same.port = test::PortOf(peer);
    // The port is already held by the first peer. The test fixes just that the start fails, not
    // which result says so.
    EXPECT_NE(rival.Startup(8, &same, 1), RAKNET_STARTED);
    EXPECT_EQ(peer.Connect("127.0.0.1", 0, "", 0), INVALID_PARAMETER);
    // Names under .invalid are reserved and never resolve. The error is returned by Connect
    // itself, not delivered as a packet later.
    EXPECT_EQ(peer.Connect("no-such-host.invalid", 7788, "", 0), CANNOT_RESOLVE_DOMAIN_NAME);
}

// The server's main loop stands still for seconds (master list, console, queries); its peer
// must keep every connection while nobody calls Receive.
TEST(Connection, StalledApplicationLosesNoConnection) {
    auto server = test::StartServer();
    // The time-out of 15 s is shorter than the 20 s sleep on purpose. If the connection were kept
    // alive by calls to Receive alone, it would be lost before the sleep ends.
    server->SetTimeoutTime(15000, UNASSIGNED_SYSTEM_ADDRESS);
    Received incoming;
    auto client = test::AcceptedClient(*server, &incoming);

    std::this_thread::sleep_for(20s);

    const char hello[] = "still here";
    ASSERT_NE(client->Send(hello, sizeof hello, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true),
              0u);
    // Stops at the 's' that begins "still here" and keeps what came before it, so a loss or
    // disconnection reported during the stall would be found in the list.
    auto packets = test::Collect(*server, 2s, 's');
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back().id, 's');
    EXPECT_FALSE(Contains(packets, ID_CONNECTION_LOST));
    EXPECT_FALSE(Contains(packets, ID_DISCONNECTION_NOTIFICATION));
    // The client must have noticed nothing either: no loss, no disconnection, no other packet.
    EXPECT_TRUE(test::Collect(*client, 100ms).empty());
    EXPECT_EQ(server->NumberOfConnections(), 1);
}

}  // namespace
}  // namespace net
