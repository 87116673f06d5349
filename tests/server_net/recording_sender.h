#pragma once
// Catches every named call the server code sends, in order, instead of the network; and puts
// a clean world and a plain-Lua gamemode in place for in-process tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bit_stream.h"
#include "pools.h"
#include "rpc_call.h"
#include "script_host.h"
#include "server_config.h"

struct SentCall {
    std::string name;
    std::vector<uint8_t> payload;
    net::PacketPriority priority;
    net::PacketReliability reliability;
    SendTarget target;

    template <class Call>
    Call As() const {
        Call call;
        BitStream in(payload.data(), payload.size());
        EXPECT_TRUE(ReadRpcPayload(in, call)) << name;
        EXPECT_LT(in.GetNumberOfUnreadBits(), 8u) << name << ": payload longer than the call";
        return call;
    }
};

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Lua source in the script state; the gamemode's callbacks are its globals.
    void LoadGamemode(const std::string& source);
    // The gamemode's global `log`, where fixture gamemodes write what they were told.
    std::string GamemodeLog() const;
    std::vector<std::string> SentNames() const;
    // Makes slot a used, joined player on a connection of its own.
    Player& AddJoinedPlayer(int32_t slot, const std::string& name);

    ServerConfig config_;
    std::vector<SentCall> sent_;
};

// The GUID the fixture gives a player's connection.
net::Guid TestGuid(int32_t slot);
