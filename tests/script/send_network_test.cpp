// Without a recorder installed, script sends go out through the server's network object and
// reach real clients on loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "script/script_host.h"
#include "server_network.h"

namespace {

using Clock = std::chrono::steady_clock;

// One delivered call: the slot name its handler was instantiated with, and the integer read from
// the payload.
struct Arrival {
    std::string name;
    int32_t value;
};

// The slot handlers append here and PumpUntil watches the size, so the test clears it before its
// first send.
std::vector<Arrival> arrivals;

// The handler isn't told which slot fired, so the name is a template argument. That is why the
// names below are constexpr arrays: a string literal can't be a template argument.
template <const char* Name>
void RecordArrival(BitStream* payload, net::Packet*) {
    // If the read stores nothing, 0 is recorded, which matches neither 11 nor 22.
    int32_t value = 0;
    payload->ReadInt32(value);
    arrivals.push_back({Name, value});
}

constexpr char kToOne[] = "ToOne";
constexpr char kToAll[] = "ToAll";
constexpr char kToNobody[] = "ToNobody";

// Sets no port; the test later asks the server's peer which one it was bound to.
net::SocketDescriptor Loopback() {
    net::SocketDescriptor descriptor;
    std::snprintf(descriptor.hostAddress, sizeof descriptor.hostAddress, "127.0.0.1");
    return descriptor;
}

// Drains the peer until a packet with the identifier comes; its GUID, or nothing in time.
std::optional<net::Guid> WaitForPacket(net::Peer& peer, uint8_t id) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        net::Packet* packet = peer.Receive();
        if (packet == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // The length is checked first because an empty packet has no identifier byte to read.
        const bool match = packet->length > 0 && packet->data[0] == id;
        // Copied out now, since the packet can't be read once it is deallocated.
        const net::Guid guid = packet->guid;
        peer.DeallocatePacket(packet);
        // Packets with other identifiers are dropped for good, so waits on one peer must follow
        // the order of arrival.
        if (match) return guid;
    }
    return std::nullopt;
}

// Returns on timeout as well as on success, so the caller has to check the count itself. The
// packets are discarded; only the handlers make the count grow.
void PumpUntil(net::Peer& peer, size_t arrivalCount) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (arrivals.size() < arrivalCount && Clock::now() < end) {
        net::Packet* packet = peer.Receive();
        if (packet == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        peer.DeallocatePacket(packet);
    }
}

TEST(ScriptSendsOverTheNetwork, ReachTheNamedPlayerOrEveryClient) {
    ServerNetwork network;
    serverNetwork = &network;
    const net::SocketDescriptor serverSocket = Loopback();
    ASSERT_EQ(network.peer.Startup(4, &serverSocket, 1), net::RAKNET_STARTED);
    network.peer.SetMaximumIncomingConnections(4);
    network.peer.AttachPlugin(&network.rpc);

    net::Peer client;
    net::Rpc clientRpc;
    client.AttachPlugin(&clientRpc);
    // Registered before connecting, so no call can arrive without a handler.
    clientRpc.RegisterSlot(kToOne, RecordArrival<kToOne>);
    clientRpc.RegisterSlot(kToAll, RecordArrival<kToAll>);
    clientRpc.RegisterSlot(kToNobody, RecordArrival<kToNobody>);
    const net::SocketDescriptor clientSocket = Loopback();
    ASSERT_EQ(client.Startup(1, &clientSocket, 1), net::RAKNET_STARTED);
    ASSERT_EQ(client.Connect("127.0.0.1", network.peer.GetMyBoundAddress().port, nullptr, 0),
              net::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(WaitForPacket(client, net::ID_CONNECTION_REQUEST_ACCEPTED));
    const std::optional<net::Guid> clientGuid = WaitForPacket(network.peer, net::ID_NEW_INCOMING_CONNECTION);
    ASSERT_TRUE(clientGuid);

    // Only slot 2 gets a player, which leaves player 5 as a target with no client behind it.
    playerPool.fill({});
    playerPool[2].id = 2;
    playerPool[2].guid = *clientGuid;
    arrivals.clear();
    SetRpcSender(nullptr);
    BitStream payload;
    payload.WriteInt32(11);
    SendRpc(kToNobody, payload, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, ToPlayer(5));
    SendRpc(kToOne, payload, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, ToPlayer(2));
    // Without this the stream would still begin with 11, and the ToAll handler would read that
    // instead of 22.
    payload.Reset();
    payload.WriteInt32(22);
    SendRpc(kToAll, payload, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, ToAllClients());
    PumpUntil(client, 2);
    // Anything sent to nobody would have come before the later calls on the same ordered channel.
    ASSERT_EQ(arrivals.size(), 2u);
    // PumpUntil stops at two arrivals, so a stray ToNobody followed by ToOne would also pass the
    // size check. The names tell them apart.
    EXPECT_EQ(arrivals[0].name, kToOne);
    EXPECT_EQ(arrivals[0].value, 11);
    EXPECT_EQ(arrivals[1].name, kToAll);
    EXPECT_EQ(arrivals[1].value, 22);

    client.Shutdown(0);
    network.peer.Shutdown(0);
    serverNetwork = nullptr;
    playerPool.fill({});
}

}  // namespace
