#pragma once
// The client's script pass run by the headless host inside the test's own process, joined to a
// server peer of the test's own on loopback. The client's tables are the test's to read and to
// set between frames, and the simulated world answers every native.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_host.h"
#include "protocol.h"
#include "relay_server.h"
#include "script_main.h"

namespace client_test {

using namespace std::chrono_literals;
using test_support::RelayServer;

// A relay of player id with a plain on-foot state: full health, standing still at the point.
PlayerSyncData StandingPlayer(int32_t playerId, uint32_t model, float x, float y, float z);

class ClientInHost : public ::testing::Test {
public:
    static constexpr int32_t kLocalPlayerId = 2;
    static constexpr uint32_t kFrameMs = 10;

protected:
    void SetUp() override;
    void TearDown() override;

    // Runs frames, serving the server peer and letting real time pass between them, until the
    // condition holds; false after the timeout.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);
    // F8 with the server's address in the configuration, then frames until the join reply.
    void Join();
    // Runs the work on the script's thread at the start of the next frame, before its pass.
    void RunOnScript(std::function<void()> work);
    // Presses the key between two frames and runs the frame that sees its release.
    void PressKey(uint32_t key);

    gamehost::World& world() { return host_->world(); }
    gamehost::Entity& localPed() { return host_->world().localPedEntity(); }
    ClientSession& session() { return *session_; }
    TableBounds& bounds() { return session_->network.bounds; }
    // Sends the relay and runs frames until the client has read it; the last frame run is the
    // one whose pass read it.
    void DeliverPlayerSync(const PlayerSyncData& sync);
    void DeliverVehicleSync(const VehicleSyncData& sync);
    // A vehicle in the game that the client's table holds under the id.
    int32_t AddTableVehicle(int32_t id, gamehost::Vector3 position);

    std::unique_ptr<RelayServer> server_;
    std::unique_ptr<gamehost::GameHost> host_;

private:
    friend void RunFixtureScript();

    std::filesystem::path folder_;
    ClientSession* session_ = nullptr;
    std::function<void()> scriptWork_;
};

// Joined, with the animation dictionaries of remote peds loaded already.
class RemotePedsInHost : public ClientInHost {
protected:
    void SetUp() override;
};

}  // namespace client_test
