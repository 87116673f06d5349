// A flush for one connection, as the service thread makes after handing over its share of a
// burst: that connection's queue leaves, the other connections' stays for their own flushes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "peer_service.h"

namespace net::detail {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Ties ENet's acquire and release to a scope. The test declares it ahead of its hosts, so the
// release runs after they are destroyed.
struct EnetUser {
    EnetUser() { AcquireEnet(); }
    ~EnetUser() { ReleaseEnet(); }
};

// Serves the hosts for a while; the packets each client received.
void Serve(std::initializer_list<ENetHost*> hosts, std::chrono::milliseconds within, int* receivedA = nullptr,
           ENetHost* a = nullptr, int* receivedB = nullptr) {
    const auto end = Clock::now() + within;
    while (Clock::now() < end) {
        for (ENetHost* host : hosts) {
            ENetEvent event;
            // A timeout of 0 returns at once, so the hosts take turns on one thread. Servicing a
            // host also sends what it has queued, so the choice of hosts decides whose queues may
            // leave.
            while (enet_host_service(host, &event, 0) > 0) {
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                // Any host other than `a` counts towards receivedB. With the default null counters
                // packets are just destroyed.
                int* count = host == a ? receivedA : receivedB;
                if (count != nullptr) ++*count;
                enet_packet_destroy(event.packet);
            }
        }
        std::this_thread::sleep_for(1ms);
    }
}

TEST(FlushPeer, SendsThatConnectionsQueueAndNoOtherOne) {
    EnetUser enet;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetHost* server = enet_host_create(&address, 8, kChannelCount, 0, 0);
    ASSERT_NE(server, nullptr);
    // The address was bound with port 0, so the port the system chose is read back for the clients
    // to connect to.
    ASSERT_EQ(enet_socket_get_address(server->socket, &address), 0);
    ENetHost* clientA = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ENetHost* clientB = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    enet_host_connect(clientA, &address, kChannelCount, 0);
    enet_host_connect(clientB, &address, kChannelCount, 0);
    Serve({server, clientA, clientB}, 300ms);
    ENetPeer* toA = nullptr;
    ENetPeer* toB = nullptr;
    ENetAddress addressA{}, addressB{};
    enet_socket_get_address(clientA->socket, &addressA);
    enet_socket_get_address(clientB->socket, &addressB);
    for (size_t i = 0; i < server->peerCount; ++i) {
        ENetPeer& p = server->peers[i];
        if (p.state != ENET_PEER_STATE_CONNECTED) continue;
        // Both clients share the loopback IP, so only the source port tells their server slots
        // apart.
        if (p.address.port == addressA.port) toA = &p;
        if (p.address.port == addressB.port) toB = &p;
    }
    ASSERT_NE(toA, nullptr);
    ASSERT_NE(toB, nullptr);

    const uint8_t state[20] = {136};
    // enet_peer_send only queues. B's packet goes in first, so a flush of the whole host would
    // send it too.
    enet_peer_send(toB, kSequencedChannel, enet_packet_create(state, sizeof state, 0));
    enet_peer_send(toA, kSequencedChannel, enet_packet_create(state, sizeof state, 0));
    ENetPeer* const peers = server->peers;
    const size_t peerCount = server->peerCount;
    FlushPeer(server, toA);
    EXPECT_EQ(server->peers, peers);  // the host shows all its slots again
    EXPECT_EQ(server->peerCount, peerCount);
    int receivedA = 0, receivedB = 0;
    // The server is left out: servicing it would send B's queue as well and hide what FlushPeer
    // did.
    Serve({clientA, clientB}, 200ms, &receivedA, clientA, &receivedB);
    EXPECT_EQ(receivedA, 1);
    EXPECT_EQ(receivedB, 0);
    FlushPeer(server, toB);
    Serve({clientA, clientB}, 200ms, &receivedA, clientA, &receivedB);
    // The counters carry over, so 1 here means A got nothing from B's flush.
    EXPECT_EQ(receivedA, 1);
    EXPECT_EQ(receivedB, 1);

    enet_host_destroy(clientA);
    enet_host_destroy(clientB);
    enet_host_destroy(server);
}

}  // namespace
}  // namespace net::detail
