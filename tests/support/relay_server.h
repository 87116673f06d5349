#pragma once
// A server peer for tests and benchmarks of the client: on loopback, it accepts the client,
// answers its join request with a fixed player id, keeps every named call it receives and sends
// the client what the caller asks, relays of other players' states among them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "net/peer.h"
#include "protocol.h"
#include "rpc_call.h"

namespace test_support {

struct ServerCall {
    std::string name;
    std::vector<uint8_t> payload;
};

class RelayServer {
public:
    explicit RelayServer(int32_t playerId);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    uint16_t Port() const { return port_; }
    void Serve();

    void SendPlayerSync(const PlayerSyncData& sync);
    void SendVehicleSync(const VehicleSyncData& sync);
    void SendPlayerLeft(int32_t playerId);
    // Any message, reliable and ordered, so that it is handled before whatever is sent after it.
    void SendReliable(const BitStream& message);

    const std::vector<ServerCall>& Calls() const { return calls_; }
    // Every call of that kind received so far, read as the catalogue's payload.
    template <class Call>
    std::vector<Call> CallsOf() const {
        std::vector<Call> found;
        for (const ServerCall& call : calls_) {
            if (call.name != Call::info.name) continue;
            BitStream in(call.payload.data(), call.payload.size());
            Call read;
            ReadRpcPayload(in, read);
            found.push_back(read);
        }
        return found;
    }

private:
    class Recorder;
    void SendToClient(const BitStream& message, SendInfo delivery);

    int32_t playerId_;
    uint16_t port_ = 0;
    std::unique_ptr<Recorder> recorder_;
    net::Peer peer_;
    net::Guid client_ = net::UNASSIGNED_GUID;
    std::vector<ServerCall> calls_;
};

}  // namespace test_support
