#include "raw_client.h"

#include <enet/enet.h>

#include <random>
#include <stdexcept>
#include <thread>

#include "net/handshake.h"
#include "net/message_batch.h"
#include "protocol.h"

namespace test_support {

namespace {

// The layer's channels: reliable game messages, sequenced states, bulk data.
constexpr size_t kChannels = 3;
constexpr auto kPollPause = 1ms;

net::Guid RandomGuid() {
    std::random_device device;
    // Two 32-bit draws fill the 64 bits, and the mask clears the top one so that the value also
    // fits a signed 64-bit integer.
    return net::Guid{(static_cast<uint64_t>(device()) << 32 | device()) & 0x7FFFFFFFFFFFFFFFull};
}

}  // namespace

RawClient::RawClient(const std::string& localAddress) : guid_(RandomGuid()) {
    if (enet_initialize() != 0) throw std::runtime_error("ENet did not start");
    ENetAddress address{};
    enet_address_set_host_ip(&address, localAddress.c_str());
    // Port 0 lets the system pick a free port, so many clients can share one address.
    address.port = 0;
    host_ = enet_host_create(&address, 1, kChannels, 0, 0);
    if (host_ == nullptr) throw std::runtime_error("no ENet host on " + localAddress);
}

RawClient::~RawClient() {
    if (peer_ != nullptr && connected_) enet_peer_reset(peer_);
    enet_host_destroy(host_);
}

bool RawClient::StartConnect(uint16_t port) {
    // State of an earlier connection is dropped first; an old welcome or disconnect would
    // otherwise end the next wait at once.
    connected_ = false;
    disconnected_ = false;
    disconnectData_ = 0;
    received_.clear();
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    peer_ = enet_host_connect(host_, &server, kChannels, 0);
    return peer_ != nullptr;
}

bool RawClient::Connect(uint16_t port, std::chrono::milliseconds timeout) {
    // A disconnect ends the wait early too, so connected_ is checked again to tell success from
    // refusal.
    return StartConnect(port) && WaitUntil([this] { return connected_ || disconnected_; }, timeout) && connected_;
}

void RawClient::SendHello(net::Guid guid) {
    guid_ = guid;
    const PaddedPassword password = PadPassword(kDefaultPassword);
    Send(0, net::WriteHello({net::PROTOCOL_VERSION, guid, std::string(password.bytes, kPasswordLength)}));
}

bool RawClient::WaitForWelcome(std::chrono::milliseconds timeout) {
    const auto welcomed = [this] {
        for (const Arrival& arrival : received_)
            if (net::ReadWelcome(arrival.bytes.data(), arrival.bytes.size())) return true;
        return false;
    };
    return WaitUntil([&] { return welcomed() || disconnected_; }, timeout) && welcomed();
}

bool RawClient::Join(uint16_t port) {
    if (!Connect(port)) return false;
    SendHello(guid_);
    return WaitForWelcome();
}

void RawClient::Send(uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
    if (peer_ == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes ownership of the packet only when the send succeeds; otherwise it has to be
    // destroyed here.
    if (packet != nullptr && enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
    // Without the flush the packet would stay queued until the next Serve.
    enet_host_flush(host_);
}

void RawClient::SendMessages(uint8_t channel, const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<uint8_t> batch;
    // Each message gets its own frame in the shared buffer, so the receiver can split the packet
    // again.
    for (const auto& message : messages) net::AppendFramed(batch, message.data(), message.size());
    Send(channel, batch);
}

void RawClient::Serve() {
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected_ = true;
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                connected_ = false;
                disconnected_ = true;
                disconnectData_ = event.data;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                received_.push_back(
                    {event.channelID, {event.packet->data, event.packet->data + event.packet->dataLength}});
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

bool RawClient::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Serving comes before both checks, so even a zero timeout takes in what has already
        // arrived.
        Serve();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollPause);
    }
}

}  // namespace test_support
