#pragma once
// What every named call shares: its name and default delivery, and the one writer and reader
// that walk a call's field list. A call's payload is its fields in order with no gaps; only
// string fields pad, inside the payload stream, which starts on a byte boundary of the packet.

#include <cstdint>
#include <string>
#include <string_view>

#include "bit_stream.h"
#include "net/net_types.h"

enum class RpcDirection : uint8_t { kToClient, kToServer };

// The delivery a call goes with unless its send site passes another.
struct RpcInfo {
    std::string_view name;
    net::PacketPriority priority;
    net::PacketReliability reliability;
    RpcDirection direction;
};

namespace rpc {

constexpr RpcInfo ToClient(std::string_view name, net::PacketReliability reliability,
                           net::PacketPriority priority = net::HIGH_PRIORITY) {
    return {name, priority, reliability, RpcDirection::kToClient};
}

constexpr RpcInfo ToServer(std::string_view name) {
    return {name, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, RpcDirection::kToServer};
}

struct FieldWriter {
    BitStream& out;
    void operator()(const int32_t& value) { out.WriteInt32(value); }
    void operator()(const float& value) { out.WriteFloat(value); }
    void operator()(const bool& value) { out.WriteBool(value); }
    void operator()(const std::string& value) { out.WriteString(value); }
};

// A field the payload cannot hold keeps its value; as a failed read exhausts the stream, so
// do all fields behind it.
struct FieldReader {
    BitStream& in;
    bool complete = true;
    void operator()(int32_t& value) { complete = in.ReadInt32(value) && complete; }
    void operator()(float& value) { complete = in.ReadFloat(value) && complete; }
    void operator()(bool& value) { complete = in.ReadBool(value) && complete; }
    // Texts are kept whole; a handler that needs less cuts them itself.
    void operator()(std::string& value) { complete = in.ReadString(value) && complete; }
};

}  // namespace rpc

template <class Call>
void WriteRpcPayload(BitStream& out, const Call& call) {
    rpc::FieldWriter writer{out};
    Call::Fields(call, writer);
}

// False when the payload ended before the last field.
template <class Call>
bool ReadRpcPayload(BitStream& in, Call& call) {
    rpc::FieldReader reader{in};
    Call::Fields(call, reader);
    return reader.complete;
}
