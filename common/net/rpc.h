#pragma once
// Named calls: a handler registered under a name runs inside Receive when a packet for that
// name arrives, with the payload as a stream bounded by the packet.

#include <string>
#include <string_view>
#include <unordered_map>

#include "bit_stream.h"
#include "peer.h"

namespace net {

using RpcHandler = void (*)(BitStream* payload, Packet* packet);

class Rpc : public Plugin {
public:
    void RegisterSlot(std::string_view name, RpcHandler handler);
    // Frames the call (74, 2, the name, padding, payload) and sends it; never invoked locally.
    uint32_t Signal(std::string_view name, const BitStream* payload, PacketPriority priority,
                    PacketReliability reliability, uint8_t orderingChannel, AddressOrGuid target, bool broadcast);
    bool OnReceive(Packet& packet) override;

private:
    std::unordered_map<std::string, RpcHandler> slots_;
};

}  // namespace net
