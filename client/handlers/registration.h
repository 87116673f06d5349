#pragma once
// The named calls the client answers: one slot for every call of the catalogue that the server
// sends, registered on the network object's named-call plug-in in a fixed order.

#include <array>
#include <cstddef>
#include <string_view>

#include "net/rpc.h"

class ClientNetwork;
class LocalPlayer;

struct RpcSlot {
    std::string_view name;
    net::RpcHandler handler;
};

inline constexpr size_t kRpcSlotCount = 72;
extern const std::array<RpcSlot, kRpcSlotCount> kRpcSlots;

// Registers every slot on network.rpc. The handlers act on this player and on the network's
// table bounds, both of which must outlive the network's use.
void RegisterRpcSlots(ClientNetwork& network, LocalPlayer& player);
