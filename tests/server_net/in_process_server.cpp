/*
 * Runs the server's network object in the test's own thread and connects scripted clients to it
 * over loopback. SetUp fills the shared config before starting serverNetwork on a free port.
 * Clients from Attach call ReceiveServerPackets as idle work, so waiting on a client also moves
 * the server forward. JoinPlayer takes such a client through the join until its slot in playerPool
 * is marked joined.
 */
#include "in_process_server.h"

#include <thread>

#include "join.h"
#include "server_network.h"
#include "server_process.h"

// Callbacks that carry text log its length, not the text: "/nothing" from player 0 becomes
// "command 0 8;".
const char kRecordingGamemode[] = R"(
log = ""
commandAnswer = 0
messageAnswer = 0
local function note(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring(select(i, ...)) end
    log = log .. table.concat(parts, " ") .. ";"
end
function OnPlayerConnect(id) note("connect", id) end
function OnPlayerDisconnect(id, reason) note("disconnect", id, reason) end
function OnPlayerUpdate(id) note("update", id) end
function OnPlayerEnterVehicle(id, vehicle, seat) note("enter", id, vehicle, seat) end
function OnPlayerExitVehicle(id, vehicle, seat) note("exit", id, vehicle, seat) end
function OnPlayerCommand(id, text) note("command", id, #text) return commandAnswer end
function OnPlayerMessage(id, text) note("message", id, #text) return messageAnswer end
function OnPlayerPickUpPickup(id, pickup) note("pickup", id, pickup) end
function OnPlayerEnterCheckpoint(id, checkpoint) note("checkpointin", id, checkpoint) end
function OnPlayerExitCheckpoint(id, checkpoint) note("checkpointout", id, checkpoint) end
function OnPlayerEnteringVehicle(id, vehicle, seat) note("entering", id, vehicle, seat) return 0 end
function OnPlayerExitingVehicle(id, vehicle, seat) note("exiting", id, vehicle, seat) return 0 end
)";

void InProcessServer::SetUp() {
    WorldFixture::SetUp();
    SetRpcSender(nullptr);
    LoadGamemode(kRecordingGamemode);
    port_ = test_support::FindFreeUdpPort();
    config_.port = std::to_string(port_);
    config_.maxplayers = 8;
    config_.announce = false;
    config_.bindip = "127.0.0.1";
    connectionCount = 0;
    serverNetwork = new ServerNetwork();
    // On failure this leaves SetUp at once; TearDown still runs and frees the object created
    // above.
    ASSERT_TRUE(StartServerNetwork());
    serverNetwork->peer.AttachPlugin(&serverNetwork->rpc);
    RegisterServerRpcSlots();
}

void InProcessServer::TearDown() {
    serverNetwork->peer.Shutdown(0);
    delete serverNetwork;
    serverNetwork = nullptr;
    connectionCount = 0;
    WorldFixture::TearDown();
}

std::unique_ptr<test_support::ScriptedClient> InProcessServer::Attach() {
    auto client = std::make_unique<test_support::ScriptedClient>();
    client->SetIdleWork([] { ReceiveServerPackets(); });
    EXPECT_TRUE(client->Connect(port_));
    return client;
}

int32_t InProcessServer::JoinPlayer(test_support::ScriptedClient& client, const std::string& name) {
    const int32_t id = client.JoinAndConnect(name);
    // A failed join must not reach the lambda below, which indexes playerPool with the id.
    if (id < 0) return -1;
    client.WaitUntil([id] { return playerPool[id].joined; });
    return playerPool[id].joined ? id : -1;
}

void InProcessServer::ServeFor(std::chrono::milliseconds duration) {
    // Only the server runs here; a test must call Poll on a client before looking for what arrived
    // meanwhile.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) ReceiveServerPackets();
}
