// The plug-in in the headless host against the real server on loopback, with a second client
// of the test's own watching what the server relays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "game_host.h"
#include "protocol.h"
#include "rpc_catalogue.h"
#include "scripted_client.h"
#include "child_process.h"
#include "server_process.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kF8 = 0x77;
constexpr uint32_t kF9 = 0x78;

constexpr uint32_t kT = 0x54;
constexpr uint32_t kEnter = 0x0D;

// The printed lines are how the tests see into the server process, so their wording must match the
// searched text exactly. With OnPlayerMessage returning 0, the server still passes the chat line
// on to the players.
constexpr char kGamemode[] =
    "function OnPlayerConnect(playerid) print('connected ' .. playerid) end\n"
    "function OnPlayerDisconnect(playerid, reason) print('left ' .. playerid) end\n"
    "function OnPlayerMessage(playerid, text) print('message ' .. playerid .. ' ' .. text) return 0 end\n";

class PluginAgainstServer : public ::testing::Test {
protected:
    // Derived fixtures replace the script here. SetUp calls it and not the constructor, where the
    // override would not yet be in effect.
    virtual const char* Gamemode() const { return kGamemode; }

    void SetUp() override {
        port_ = test_support::FindFreeUdpPort();
        // The settings and the script must be on disk before the server starts, as it reads them
        // on the way up.
        server_.WriteIni(test_support::MakeServerIni(port_, "test"));
        server_.WriteGamemode("test", Gamemode());
        ASSERT_TRUE(server_.Start(60s));
        // The client-file offer is printed once the peer listens.
        ASSERT_TRUE(server_.WaitForOutput(" files for upload.\n")) << server_.Output();

        gameFolder_ = test_support::MakeTemporaryFolder("drovak-plugin-game-");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the host exists.
        std::ofstream(gameFolder_ / "Drovak.ini")
            << "[Connection]\nip=127.0.0.1\nport=" << port_ << "\nclientport=0\n[Details]\nusername=Plugin\n";
        gamehost::HostOptions options;
        options.workingDirectory = gameFolder_.string();
        // Loading the plug-in is left to each test, so the watcher can join first or the world can
        // be prepared.
        host_ = std::make_unique<gamehost::GameHost>(options);
    }
    void TearDown() override {
        // Unloads the game side before its working folder is deleted; a removal that fails is
        // ignored.
        host_.reset();
        std::error_code ignored;
        fs::remove_all(gameFolder_, ignored);
    }

    // Frames with real time between them, the watcher polled on each.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!host_->runFrame()) return false;
            // The watcher records packets and calls only while polled, so conditions that look at
            // it depend on this line.
            watcher_.Poll();
            if (condition()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    uint16_t port_ = 0;
    test_support::ServerProcess server_{DROVAK_SERVER_PATH};
    test_support::ScriptedClient watcher_;
    fs::path gameFolder_;
    std::unique_ptr<gamehost::GameHost> host_;
};

TEST_F(PluginAgainstServer, JoinsSendsItsStateEveryFrameAndLeavesWithF9) {
    ASSERT_TRUE(watcher_.Connect(port_));
    const int32_t watcherId = watcher_.JoinAndConnect("Watcher");
    ASSERT_GE(watcherId, 0);
    // The watcher's own join is waited for first, so the later line about the plug-in cannot be
    // confused with it.
    ASSERT_TRUE(server_.WaitForOutput("connected " + std::to_string(watcherId) + "\n")) << server_.Output();

    ASSERT_TRUE(host_->loadPlugin(DROVAK_PLUGIN_PATH)) << host_->loadError();
    host_->runFrame();
    gamehost::Entity& ped = host_->world().localPedEntity();
    // Position and health are set before joining, so each state the plug-in sends already carries
    // these values.
    ped.position = {123.0f, -456.0f, 30.0f};
    ped.health = 175;

    host_->pressKey(kF8);
    // With two clients the ids are 0 and 1, and the plug-in gets the one the watcher does not
    // have.
    const int32_t pluginId = watcherId == 0 ? 1 : 0;
    const std::string connected = "connected " + std::to_string(pluginId) + "\n";
    ASSERT_TRUE(RunUntil([&] { return server_.Output().find(connected) != std::string::npos; }))
        << server_.Output();

    // Every frame's state reaches the other client.
    watcher_.ClearRecords();
    ASSERT_TRUE(RunUntil([&] {
        int count = 0;
        // Adds 1 for each matching packet. Records were cleared after the join, so five syncs mean
        // a steady stream and not leftovers.
        for (const auto& packet : watcher_.Packets()) count += packet.id == ID_PLAYER_SYNC;
        return count >= 5;
    }));
    PlayerSyncData relayed;
    for (const auto& packet : watcher_.Packets()) {
        if (packet.id != ID_PLAYER_SYNC) continue;
        BitStream in = packet.Payload();
        // Each sync overwrites the one before it, so the checks below look at the newest state.
        ASSERT_TRUE(relayed.Read(in));
    }
    EXPECT_EQ(relayed.playerId, pluginId);
    // The state carries the game's own health value, not the script's scale, which lies 100 lower.
    EXPECT_EQ(relayed.health, 175);
    EXPECT_FLOAT_EQ(relayed.x, 123.0f);
    EXPECT_FLOAT_EQ(relayed.y, -456.0f);
    EXPECT_FLOAT_EQ(relayed.z, 29.0f);  // the point 1.0 below the ped's origin
    // On foot there is no vehicle, shown as -1, and the seat is 0.
    EXPECT_EQ(relayed.vehicleId, -1);
    EXPECT_EQ(relayed.seat, 0);

    host_->pressKey(kF9);
    const std::string left = "left " + std::to_string(pluginId) + "\n";
    ASSERT_TRUE(RunUntil([&] { return server_.Output().find(left) != std::string::npos; })) << server_.Output();
    // The gamemode's line proves that the server noticed; this proves that it also told the other
    // client.
    EXPECT_TRUE(RunUntil([&] { return watcher_.FindPacket(ID_PLAYER_LEFT) >= 0; }));
}

TEST_F(PluginAgainstServer, ChatTypedInTheGameReachesTheGamemodeWhichLetsTheServerSayItToEveryone) {
    ASSERT_TRUE(watcher_.Connect(port_));
    const int32_t watcherId = watcher_.JoinAndConnect("Watcher");
    ASSERT_GE(watcherId, 0);
    ASSERT_TRUE(host_->loadPlugin(DROVAK_PLUGIN_PATH)) << host_->loadError();
    host_->runFrame();
    host_->pressKey(kF8);
    const int32_t pluginId = watcherId == 0 ? 1 : 0;
    ASSERT_TRUE(RunUntil([&] { return server_.Output().find("connected " + std::to_string(pluginId) + "\n") !=
                                      std::string::npos; }))
        << server_.Output();

    host_->pressKey(kT);
    // This frame opens the input before any text is typed. Enter needs no frame of its own here,
    // as the wait below runs them.
    host_->runFrame();
    host_->typeText("Hello there, 100%");
    host_->pressKey(kEnter);
    const std::string heard = "message " + std::to_string(pluginId) + " Hello there, 100%\n";
    ASSERT_TRUE(RunUntil([&] { return server_.Output().find(heard) != std::string::npos; })) << server_.Output();
    const int call = watcher_.WaitForCall("SendMessageToPlayer");
    // A negative index means the call never came, and it must be ruled out before the cast to
    // size_t below.
    ASSERT_GE(call, 0);
    rpc::SendMessageToPlayer line;
    ASSERT_TRUE(watcher_.Calls()[static_cast<size_t>(call)].As(line));
    // The server puts the sender's name and colour codes in front of the text, whose percent sign
    // arrives unchanged.
    EXPECT_EQ(line.text, "~b~Plugin:~w~ Hello there, 100%");
}

// The road a person takes: the gamehost command joins with F8 and types a chat line.
TEST_F(PluginAgainstServer, TheCommandsTypedChatLineReachesTheGamemode) {
    // Runs in gameFolder_ to pick up the same Drovak.ini. The times are seconds: F8 at 0.5 leaves
    // over five for joining before T at 6, the text follows at 6.5, Enter at 8.5, and the run ends
    // at 11 with time for the broadcast to return.
    test_support::ChildProcess gamehost(DROVAK_GAMEHOST_PATH, gameFolder_,
                                        {"--seconds", "11", "--press", "F8@0.5", "--press", "T@6", "--type",
                                         "hello from the command@6.5", "--press", "ENTER@8.5"});
    ASSERT_TRUE(gamehost.Start(60s, test_support::StandardInput::Empty));
    // The command is the only client in this test, so it is player 0.
    EXPECT_TRUE(server_.WaitForOutput("message 0 hello from the command\n", 30s)) << server_.Output();
    EXPECT_EQ(gamehost.WaitForExit(30s), 0) << gamehost.Output();
    const std::string output = gamehost.Output();
    EXPECT_NE(output.find("[chat] ~c~Connection: Successfully connected to the server.\n"), std::string::npos) << output;
    EXPECT_NE(output.find("hello from the command"), std::string::npos) << "the console echo\n" << output;
    // The gamemode let the line through: the server's broadcast comes back as a chat line.
    EXPECT_NE(output.find("[chat] ~b~Plugin:~w~ hello from the command\n"), std::string::npos) << output;
    const std::string welcome = "[chat] ~c~Welcome to Drovak";
    EXPECT_NE(output.find(welcome), std::string::npos) << output;
    // The second search starts one character past the first match, so it finds only a repeated
    // welcome.
    EXPECT_EQ(output.find(welcome, output.find(welcome) + 1), std::string::npos) << "printed once\n" << output;
}

// A gamemode that makes a vehicle, an object, a blip and a checkpoint for each newcomer, and
// changes his model and health.
constexpr char kWorldMakingGamemode[] =
    "function OnPlayerConnect(playerid)\n"
    "  CreateVehicle('dilettante', 10.0, 20.0, 30.0, 90.0, 5, 6, false, 0)\n"
    "  CreateObject('prop_bench_01a', 1.0, 2.0, 3.0, 0.0, 0.0, 0.0, false)\n"
    "  local blip = CreateBlip()\n"
    "  SetBlipLocationType(blip, 0, 5.0, 6.0, 7.0)\n"
    "  SetBlipName(blip, 'Base')\n"
    "  ShowBlipForPlayer(blip, playerid)\n"
    "  local checkpoint = CreateCheckpoint(1, 15.0, 16.0, 17.0, 15.0, 16.0, 17.0, 3.0, 255, 0, 0, 200, 0)\n"
    "  ShowCheckpointForPlayer(checkpoint, playerid)\n"
    "  SetPlayerModel(playerid, 2)\n"
    "  SetPlayerHealth(playerid, 60)\n"
    "  print('world made for ' .. playerid)\n"
    "  return 1\n"
    "end\n"
    "function OnPlayerDisconnect(playerid, reason) print('left ' .. playerid) end\n";

// The same server and host as the base fixture, with only the gamemode exchanged.
class PluginInTheServersWorld : public PluginAgainstServer {
protected:
    const char* Gamemode() const override { return kWorldMakingGamemode; }

    size_t Count(gamehost::EntityKind kind) const { return host_->world().entitiesOfKind(kind).size(); }
    // Null unless there is exactly one entity of the kind. The test dereferences the result, which
    // its earlier wait for counts of one allows.
    const gamehost::Entity* Only(gamehost::EntityKind kind) const {
        const auto found = host_->world().entitiesOfKind(kind);
        return found.size() == 1 ? found[0] : nullptr;
    }
};

TEST_F(PluginInTheServersWorld, ShowsWhatTheGamemodeMadeAndHoldsNothingOfItAfterF9) {
    using gamehost::EntityKind;
    using gamehost::hashText;
    ASSERT_TRUE(host_->loadPlugin(DROVAK_PLUGIN_PATH)) << host_->loadError();
    gamehost::World& world = host_->world();
    // The host must know the object's model before the join, since the gamemode creates the object
    // as soon as the player connects.
    world.addModel(hashText("prop_bench_01a"), 2);
    host_->runFrame();
    host_->pressKey(kF8);
    // One condition for everything the script did, because the effects arrive over several frames.
    // Model 2 shows as player_two, and the script's health of 60 as 160.
    ASSERT_TRUE(RunUntil([&] {
        return Count(EntityKind::Vehicle) == 1 && Count(EntityKind::Object) == 1 && Count(EntityKind::Blip) == 1 &&
               Count(EntityKind::Checkpoint) == 1 && world.localPedEntity().model == hashText("player_two") &&
               world.localPedEntity().health == 160;
    }, 20s)) << server_.Output();

    // These references are read before F9, which takes the entities they refer to out of the
    // world.
    const gamehost::Entity& vehicle = *Only(EntityKind::Vehicle);
    EXPECT_EQ(vehicle.model, hashText("dilettante"));
    EXPECT_FLOAT_EQ(vehicle.position.x, 10.0f);
    EXPECT_FLOAT_EQ(vehicle.position.z, 30.0f);
    EXPECT_FLOAT_EQ(vehicle.heading, 270.0f);  // the game's heading of the script's 90
    EXPECT_EQ(vehicle.colour1, 5);
    EXPECT_EQ(vehicle.colour2, 6);
    const gamehost::Entity& object = *Only(EntityKind::Object);
    EXPECT_EQ(object.model, hashText("prop_bench_01a"));
    EXPECT_FLOAT_EQ(object.position.y, 2.0f);
    EXPECT_TRUE(object.frozen);
    const gamehost::Entity& blip = *Only(EntityKind::Blip);
    EXPECT_EQ(blip.name, "Base");
    EXPECT_FLOAT_EQ(blip.position.y, 6.0f);
    const gamehost::Entity& checkpoint = *Only(EntityKind::Checkpoint);
    EXPECT_FLOAT_EQ(checkpoint.position.x, 15.0f);
    EXPECT_FLOAT_EQ(checkpoint.radius, 3.0f);

    host_->pressKey(kF9);
    // The server's line confirms that the leave went through before the world is checked for
    // leftovers.
    ASSERT_TRUE(RunUntil([&] { return server_.Output().find("left ") != std::string::npos; })) << server_.Output();
    for (EntityKind kind : {EntityKind::Vehicle, EntityKind::Object, EntityKind::Blip, EntityKind::Checkpoint,
                            EntityKind::Pickup}) {
        EXPECT_EQ(Count(kind), 0u) << gamehost::kindName(kind);
    }
    // Only the player's own ped is left.
    EXPECT_EQ(world.entities().size(), 1u);
}

}  // namespace
