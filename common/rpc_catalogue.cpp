/*
 * Wraps a finished payload in the header that marks a packet as a named call, and on arrival
 * checks that header and finds where the payload starts.
 */
#include "rpc_catalogue.h"

#include <utility>

#include "net/net_types.h"

void WriteRpcFrame(BitStream& out, std::string_view name, const BitStream& payload) {
    out.WriteUInt8(net::ID_RPC_PLUGIN);
    out.WriteUInt8(kRpcSignalMarker);
    out.WriteString(name);
    out.AlignWriteToByteBoundary();
    out.WriteBits(payload.GetData(), payload.GetNumberOfBitsUsed());
}

bool ReadRpcFrame(const uint8_t* data, size_t length, std::string& name, size_t& payloadOffsetBytes) {
    BitStream in(data, length);
    uint8_t id = 0, marker = 0;
    if (!in.ReadUInt8(id) || id != net::ID_RPC_PLUGIN || !in.ReadUInt8(marker) || marker != kRpcSignalMarker)
        return false;
    std::string text;
    if (!in.ReadString(text)) return false;
    in.AlignReadToByteBoundary();
    name = std::move(text);
    // The division is exact after the alignment: a read offset of 136 bits gives byte 17.
    payloadOffsetBytes = in.GetReadOffset() / 8;
    return true;
}
