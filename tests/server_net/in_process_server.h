#pragma once
// The server's network object running inside the test on a free loopback port, with a
// recording gamemode and the world in the pools. Scripted clients given to Attach serve it
// while they wait, so one thread drives both sides.

#include <memory>
#include <string>

#include "world_fixture.h"
#include "scripted_client.h"

class InProcessServer : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A client connected to this server that serves it while it waits.
    std::unique_ptr<test_support::ScriptedClient> Attach();
    // Connected, joined and "PlayerConnect" sent and handled; the player id, or -1.
    int32_t JoinPlayer(test_support::ScriptedClient& client, const std::string& name);
    // Serves the server for a while, for things that must not happen.
    void ServeFor(std::chrono::milliseconds duration);

    uint16_t port_ = 0;
};

// Records every callback as "name args;" in the global log; OnPlayerCommand answers
// commandAnswer and OnPlayerMessage messageAnswer.
extern const char kRecordingGamemode[];
