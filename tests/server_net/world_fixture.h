#pragma once
// A clean world and a plain-Lua gamemode for in-process tests, with every named call the
// server code sends caught in order instead of going to the network.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

#include "pools.h"
#include "recorded_calls.h"
#include "script/script_host.h"
#include "server_config.h"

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
    std::unique_ptr<CallRecorder> recorder_;
};

// The GUID the fixture gives a player's connection.
net::Guid TestGuid(int32_t slot);
