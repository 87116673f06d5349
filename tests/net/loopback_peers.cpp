#include "loopback_peers.h"

#include <gtest/gtest.h>

#include <thread>

namespace net::test {

using Clock = std::chrono::steady_clock;

std::vector<Received> Collect(Peer& peer, std::chrono::milliseconds within, std::optional<uint8_t> until) {
    std::vector<Received> result;
    auto end = Clock::now() + within;
    while (Clock::now() < end) {
        Packet* packet = peer.Receive();
        if (packet == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The bytes, address and guid are copied out before DeallocatePacket gives the packet
        // back. A packet without data has no first byte to read, so it gets the identifier 255.
        Received r{packet->length > 0 ? packet->data[0] : uint8_t{255},
                   std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->systemAddress,
                   packet->guid};
        peer.DeallocatePacket(packet);
        result.push_back(r);
        // The packet that ends the wait is already in the result, so it is the last element;
        // callers rely on that when they look at back().
        if (until && r.id == *until) break;
    }
    return result;
}

std::optional<Received> WaitFor(Peer& peer, uint8_t id, std::chrono::milliseconds within,
                                std::vector<Received>* skipped) {
    // Collect removes packets from the peer. Those that came before the match are lost to later
    // waits unless `skipped` takes them, and after a timeout `skipped` holds everything that
    // arrived.
    auto packets = Collect(peer, within, id);
    for (auto& r : packets) {
        if (r.id == id) return r;
        if (skipped) skipped->push_back(r);
    }
    return std::nullopt;
}

std::unique_ptr<Peer> StartServer(unsigned maxConnections) {
    auto server = std::make_unique<Peer>();
    SocketDescriptor descriptor;
    std::snprintf(descriptor.hostAddress, sizeof descriptor.hostAddress, "127.0.0.1");
    EXPECT_EQ(server->Startup(maxConnections, &descriptor, 1), RAKNET_STARTED);
    server->SetMaximumIncomingConnections(maxConnections);
    server->SetIncomingPassword(kPassword, kPasswordLength);
    return server;
}

uint16_t PortOf(const Peer& peer) { return peer.GetMyBoundAddress().port; }

std::unique_ptr<Peer> StartClient() {
    auto client = std::make_unique<Peer>();
    SocketDescriptor descriptor;
    std::snprintf(descriptor.hostAddress, sizeof descriptor.hostAddress, "127.0.0.1");
    EXPECT_EQ(client->Startup(8, &descriptor, 1), RAKNET_STARTED);
    return client;
}

std::unique_ptr<Peer> ConnectClient(const Peer& server, const char* password, int passwordLength) {
    auto client = StartClient();
    EXPECT_EQ(client->Connect("127.0.0.1", PortOf(server), password, passwordLength), CONNECTION_ATTEMPT_STARTED);
    return client;
}

std::unique_ptr<Peer> AcceptedClient(Peer& server, Received* incoming) {
    auto client = ConnectClient(server);
    EXPECT_TRUE(WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED));
    auto seen = WaitFor(server, ID_NEW_INCOMING_CONNECTION);
    EXPECT_TRUE(seen);
    // If the server's packet did not come in time, `incoming` keeps the value the caller gave it.
    if (incoming && seen) *incoming = *seen;
    return client;
}

}  // namespace net::test
