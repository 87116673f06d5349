#pragma once
// A client for tests: connects to a server on loopback, joins, sends states, chat, named calls
// or any bytes, and records every packet and every named call it receives (name and payload
// bytes) in arrival order. Everything runs on the calling thread: Poll (or one of the waits)
// takes what has arrived.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bit_stream.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "protocol.h"
#include "rpc_call.h"

namespace test_support {

using namespace std::chrono_literals;

inline constexpr char kDefaultPassword[] = "quilby_rof";

struct ReceivedCall {
    std::string name;
    std::vector<uint8_t> payload;
    size_t sequence = 0;  // arrival position among every call and packet this client received

    // A reader over the payload.
    BitStream Reader() const { return BitStream(payload.data(), payload.size()); }
    // The payload read as the catalogue's call; false when it is shorter.
    template <class Call>
    bool As(Call& call) const {
        BitStream in = Reader();
        return ReadRpcPayload(in, call);
    }
};

// Any packet but a named call, whole.
struct ReceivedPacket {
    uint8_t id = 0;
    std::vector<uint8_t> bytes;
    size_t sequence = 0;

    BitStream Payload() const { return PayloadReader(bytes.data(), bytes.size()); }
};

class ScriptedClient {
public:
    ScriptedClient();
    ~ScriptedClient();
    ScriptedClient(const ScriptedClient&) = delete;
    ScriptedClient& operator=(const ScriptedClient&) = delete;

    // Connects to 127.0.0.1:port and waits until the server accepts; false when it refuses
    // or does not answer in time.
    bool Connect(uint16_t port, const std::string& password = kDefaultPassword, std::chrono::milliseconds timeout = 10s);
    // Starts connecting and returns at once; Poll and the waits see the outcome.
    bool StartConnect(uint16_t port, const std::string& password = kDefaultPassword);
    bool IsConnected() const { return connected_; }
    // The server would not have us: a refusal with its reason, or no answer in time.
    bool IsRefused() const { return refused_; }

    void SendJoinRequest(const std::string& name, const std::string& version = kProtocolVersion);
    // Sends the request and waits for the reply.
    std::optional<JoinReply> Join(const std::string& name, std::chrono::milliseconds timeout = 5s);
    // Join, then "PlayerConnect" with the id given; the player id, or -1.
    int32_t JoinAndConnect(const std::string& name, std::chrono::milliseconds timeout = 5s);

    void SendPlayerSync(const PlayerSyncData& sync);
    void SendVehicleSync(const VehicleSyncData& sync);
    void SendChat(const std::string& text);
    void SendBytes(const std::vector<uint8_t>& bytes);
    // A written message on the bulk channel, where only the file transfer's belong.
    void SendOnBulkChannel(const BitStream& message);
    template <class Call>
    void SendCall(const Call& call) {
        BitStream payload;
        WriteRpcPayload(payload, call);
        SendNamedCall(Call::info.name, payload);
    }
    void SendNamedCall(std::string_view name, const BitStream& payload);

    // Closes the connection with a notification (a graceful leave).
    void Disconnect();
    // Goes silent without a word, as a crashed client does; the server only sees a loss later.
    void Vanish();

    // Takes every packet that has arrived.
    void Poll();
    // Work done on every round of a wait, such as serving an in-process server.
    void SetIdleWork(std::function<void()> work) { idleWork_ = std::move(work); }
    // Polls until the condition holds; false after the timeout.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);
    // Index of the first named call of that name at or after `from`, or -1.
    int FindCall(std::string_view name, size_t from = 0) const;
    // Waits for a named call at or after `from`; its index, or -1.
    int WaitForCall(std::string_view name, std::chrono::milliseconds timeout = 5s, size_t from = 0);
    int FindPacket(uint8_t id, size_t from = 0) const;
    int WaitForPacket(uint8_t id, std::chrono::milliseconds timeout = 5s, size_t from = 0);
    // The first ID_PLAYER_LEFT at or after `from`, read; nothing when none comes or it is short.
    std::optional<PlayerLeft> WaitForPlayerLeft(std::chrono::milliseconds timeout = 5s, size_t from = 0);
    // Waits, then tells whether anything of that name arrived at or after `from` meanwhile.
    bool CallArrivesWithin(std::string_view name, std::chrono::milliseconds wait, size_t from = 0);
    bool PacketArrivesWithin(uint8_t id, std::chrono::milliseconds wait, size_t from = 0);

    const std::vector<ReceivedCall>& Calls() const { return calls_; }
    const std::vector<ReceivedPacket>& Packets() const { return packets_; }
    // Names of the calls received from `from` on, in order.
    std::vector<std::string> CallNames(size_t from = 0) const;
    void ClearRecords();

    net::Peer& Peer() { return peer_; }

private:
    class Recorder;
    void SendMessage(const BitStream& message, SendInfo delivery);

    net::Rpc rpc_;
    std::unique_ptr<Recorder> recorder_;
    net::Peer peer_;
    bool connected_ = false;
    bool refused_ = false;
    net::SystemAddress server_ = net::UNASSIGNED_SYSTEM_ADDRESS;
    std::vector<ReceivedCall> calls_;
    std::vector<ReceivedPacket> packets_;
    size_t received_ = 0;
    std::function<void()> idleWork_;
};

// A complete on-foot state with distinct values in every field, for relay comparisons.
PlayerSyncData MakePlayerSync(int32_t playerId, int64_t sentAt = 1700000000);
// A complete driver's state for the vehicle, driven by the player.
VehicleSyncData MakeVehicleSync(int32_t vehicleId, int32_t driverId, int64_t sentAt = 1700000000);

}  // namespace test_support
