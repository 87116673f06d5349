#include "rpc.h"

#include "rpc_catalogue.h"

namespace net {

void Rpc::RegisterSlot(std::string_view name, RpcHandler handler) {
    if (handler == nullptr) slots_.erase(std::string(name));
    else slots_[std::string(name)] = handler;
}

uint32_t Rpc::Signal(std::string_view name, const BitStream* payload, PacketPriority priority,
                     PacketReliability reliability, uint8_t orderingChannel, AddressOrGuid target, bool broadcast) {
    if (peer_ == nullptr) return 0;
    static const BitStream kNoPayload{};
    // The frame lives in this frame: an ordinary call's name and payload fit its inline bytes.
    BitStream frame;
    WriteRpcFrame(frame, name, payload != nullptr ? *payload : kNoPayload);
    return peer_->Send(&frame, priority, reliability, orderingChannel, target, broadcast);
}

bool Rpc::OnReceive(Packet& packet) {
    if (packet.length == 0 || packet.data[0] != ID_RPC_PLUGIN) return false;
    std::string name;
    size_t payloadOffset = 0;
    // Every packet of the plug-in is its own, also one it cannot read.
    if (!ReadRpcFrame(packet.data, packet.length, name, payloadOffset)) return true;
    auto slot = slots_.find(name);
    if (slot == slots_.end()) return true;
    BitStream payload(packet.data + payloadOffset, packet.length - payloadOffset);
    slot->second(&payload, &packet);
    return true;
}

}  // namespace net
