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

    ServerConfig config_;
    std::vector<SentCall> sent_;
    std::unique_ptr<CallRecorder> recorder_;
};
