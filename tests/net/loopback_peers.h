#pragma once
// Peers on 127.0.0.1 for tests: a server on a free port, clients that connect to it, and
// bounded waits for what arrives.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "peer.h"

namespace net::test {

inline constexpr char kPassword[] = "quilby_rof";
inline constexpr int kPasswordLength = 10;

struct Received {
    uint8_t id = 0;
    std::vector<uint8_t> bytes;
    SystemAddress address;
    Guid guid;
};

// Takes every packet that arrives within the time; stops early once `until` has arrived.
std::vector<Received> Collect(Peer& peer, std::chrono::milliseconds within, std::optional<uint8_t> until = {});
// The first packet with this identifier, others before it are kept in `skipped` when given.
std::optional<Received> WaitFor(Peer& peer, uint8_t id, std::chrono::milliseconds within = std::chrono::seconds(5),
                                std::vector<Received>* skipped = nullptr);

// A started server: 127.0.0.1, port chosen by the system, the test password.
std::unique_ptr<Peer> StartServer(unsigned maxConnections = 8);
uint16_t PortOf(const Peer& peer);
std::unique_ptr<Peer> StartClient();
// Starts a client and connects it; the caller waits for the outcome.
std::unique_ptr<Peer> ConnectClient(const Peer& server, const char* password = kPassword,
                                    int passwordLength = kPasswordLength);
// A client whose acceptance both sides have seen; the server's packet is returned in `incoming`.
std::unique_ptr<Peer> AcceptedClient(Peer& server, Received* incoming = nullptr);

}  // namespace net::test
