#pragma once
// A client that speaks ENet itself, below the network layer, for attacks the layer's own peer
// never makes: a connection that never sends its hello, a hello with any GUID, an empty packet,
// any bytes on any channel. One connection from its own socket on a loopback address of its
// choice (any 127.x.y.z), so many of them can come from one address or from many. Everything
// runs on the calling thread: the waits serve the connection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/net_types.h"

struct _ENetHost;
struct _ENetPeer;

namespace test_support {

using namespace std::chrono_literals;

class RawClient {
public:
    explicit RawClient(const std::string& localAddress = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Starts the ENet connection to 127.0.0.1:port; the layer's hello is not sent. After a
    // disconnection it starts afresh from the same socket.
    bool StartConnect(uint16_t port);
    // StartConnect, then waits until ENet has connected.
    bool Connect(uint16_t port, std::chrono::milliseconds timeout = 5s);
    // The layer's hello with this GUID and the default password, ten bytes as clients send it.
    void SendHello(net::Guid guid);
    // Waits for the server's welcome; false on a refusal or after the timeout.
    bool WaitForWelcome(std::chrono::milliseconds timeout = 5s);
    // Connect, the hello with a GUID of its own, the welcome.
    bool Join(uint16_t port);
    // Any bytes, an empty packet included, on an ENet channel (0 reliable, 1 sequenced, 2 bulk).
    void Send(uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable = true);
    // Messages as the layer sends them on a reliable channel: several to one ENet packet.
    void SendMessages(uint8_t channel, const std::vector<std::vector<uint8_t>>& messages);

    // Takes what arrived without waiting.
    void Serve();
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

    bool IsConnected() const { return connected_; }
    bool WasDisconnected() const { return disconnected_; }
    // What the server's disconnect carried: the layer's refusal, or 0.
    uint32_t DisconnectData() const { return disconnectData_; }
    struct Arrival {
        uint8_t channel = 0;
        std::vector<uint8_t> bytes;  // the ENet packet's, batches unopened
    };
    const std::vector<Arrival>& Received() const { return received_; }
    net::Guid Guid() const { return guid_; }

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool disconnected_ = false;
    uint32_t disconnectData_ = 0;
    net::Guid guid_;
    std::vector<Arrival> received_;
};

}  // namespace test_support
