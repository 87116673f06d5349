#pragma once
// In-process server tests: every named call the server code sends is caught here, in order,
// instead of going to the network; and the pools go back to a clean world between tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "net/net_types.h"
#include "pools.h"
#include "rpc_call.h"
#include "script/script_host.h"

struct SentCall {
    std::string name;
    std::vector<uint8_t> payload;
    net::PacketPriority priority;
    net::PacketReliability reliability;
    SendTarget target;

    // The payload read as the given call; a payload that is shorter or longer fails the test.
    template <class Call>
    Call As() const {
        Call call;
        BitStream in(payload.data(), payload.size());
        EXPECT_TRUE(ReadRpcPayload(in, call)) << name;
        EXPECT_LT(in.GetNumberOfUnreadBits(), 8u) << name << ": payload longer than the call";
        return call;
    }
};

// Catches the server's named calls into `calls` while it lives.
class CallRecorder {
public:
    explicit CallRecorder(std::vector<SentCall>& calls);
    ~CallRecorder();
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;
};

// Every pool back to its defaults.
void ResetServerWorld();

// The GUID the test world gives a player's connection.
net::Guid TestGuid(int32_t slot);
// Makes slot a used, joined player on a connection of its own (TestGuid).
Player& AddJoinedPlayer(int32_t slot, const std::string& name);

// The bytes a call's payload is written as.
template <class Call>
std::vector<uint8_t> PayloadBytes(const Call& call) {
    BitStream payload;
    WriteRpcPayload(payload, call);
    return {payload.GetData(), payload.GetData() + payload.GetNumberOfBytesUsed()};
}
