// The entity functions in the real server, seen by scripted clients: the gamemode runs what a
// test sends it as a chat command, and the clients record every named call they receive.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "rpc_catalogue.h"
#include "scripted_client.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::ScriptedClient;
using test_support::ServerProcess;

const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";

// "/run <Lua>" runs the Lua; a wrecked vehicle 0 is told once.
constexpr char kGamemode[] = R"(
function OnPlayerConnect(id) print("connect " .. id) end
function OnPlayerEnterVehicle(id, vehicle, seat) print("enter " .. id .. " " .. vehicle) end
function OnPlayerUpdate(id)
    if not wreckTold and GetVehicleEngineHealth(0) == 0 then
        wreckTold = true
        print("wrecked")
    end
end
function OnPlayerCommand(id, text)
    local code = text:match("^/run (.*)$")
    if not code then return 0 end
    local chunk, problem = load(code)
    if chunk then
        local ran, error = pcall(chunk)
        if not ran then print("failed: " .. tostring(error)) end
    else
        print("failed: " .. problem)
    end
    return 1
end
)";

// Each test gets its own server process on a free port, running kGamemode. Tests steer it with
// RunInGamemode and judge it by what the clients recorded and what the server printed. They count
// on player ids going up from 0 in joining order: the first client is 0 and the second is 1.
class WorldEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = test_support::FindFreeUdpPort();
        server_.WriteIni(test_support::MakeServerIni(port_, "fixture", "maxplayers=8\n"));
        server_.WriteGamemode("fixture", kGamemode);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // server that didn't start.
        ASSERT_TRUE(server_.Start(90s));
        ASSERT_TRUE(server_.WaitUntilListening()) << server_.Output();
    }

    // Connected, joined, and known to the gamemode.
    std::unique_ptr<ScriptedClient> Join(const std::string& name) {
        // The id is checked twice: as the client learned it and as OnPlayerConnect printed it. The
        // newline in the awaited text keeps "connect 1" from matching "connect 10". The checks are
        // EXPECTs because ASSERT can't be used in a function that returns a value.
        auto client = std::make_unique<ScriptedClient>();
        EXPECT_TRUE(client->Connect(port_)) << server_.Output();
        const int32_t id = client->JoinAndConnect(name);
        EXPECT_GE(id, 0) << server_.Output();
        EXPECT_TRUE(server_.WaitForOutput("connect " + std::to_string(id) + "\n")) << server_.Output();
        return client;
    }

    // Has the gamemode run the Lua as a chat command of the client's, and waits until it has.
    void RunInGamemode(ScriptedClient& client, const std::string& lua) {
        // The marker is printed by the same chunk, after the test's Lua, so it appears only once
        // that Lua has run to its end. Its number is new for each call, so an earlier command's
        // output can't satisfy the wait. Globals set by one command stay for later ones, whichever
        // client sends them; locals end with their chunk.
        const std::string step = "step " + std::to_string(++steps_);
        client.SendChat("/run " + lua + "\nprint('" + step + "')");
        ASSERT_TRUE(server_.WaitForOutput("[INFO] " + step + "\n")) << server_.Output();
        // Looks through all output so far, so an error reported by any earlier command also fails
        // here.
        ASSERT_EQ(server_.Output().find("failed: "), std::string::npos) << server_.Output();
    }

    uint16_t port_ = 0;
    ServerProcess server_{kServerBinary};
    int steps_ = 0;
};

TEST_F(WorldEndToEnd, ABlipShownToOnePlayerReachesOnlyHimAndAChangeIsHideThenShow) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    // Bob is player 1, so the blip is for him alone, although the command comes from Ann.
    RunInGamemode(*ann, "blip = CreateBlip() SetBlipLocationType(blip, 0, 10, 20, 30) SetBlipName(blip, 'Depot')\n"
                        "ShowBlipForPlayer(blip, 1)");
    const int shown = bob->WaitForCall("ShowBlipForPlayer");
    ASSERT_GE(shown, 0);
    rpc::ShowBlipForPlayer blip;
    ASSERT_TRUE(bob->Calls()[shown].As(blip));
    EXPECT_EQ(blip.blip, 0);
    EXPECT_EQ(blip.y, 20.0f);
    // The Lua sets no image, so this checks the value a new blip starts with.
    EXPECT_EQ(blip.image, 1);
    EXPECT_EQ(blip.name, "Depot");

    // Marks the end of what Bob has received, so that the calls caused by the colour change can be
    // looked at on their own.
    const size_t from = bob->Calls().size();
    RunInGamemode(*ann, "SetBlipColor(blip, 5)");
    ASSERT_TRUE(bob->WaitUntil([&] { return bob->Calls().size() >= from + 2; }));
    EXPECT_EQ(bob->CallNames(from), (std::vector<std::string>{"HideBlipForPlayer", "ShowBlipForPlayer"}));
    ASSERT_TRUE(bob->Calls()[from + 1].As(blip));
    EXPECT_EQ(blip.color, 5);
    // That a call doesn't come can only be shown by waiting a while. The search for a hide call
    // comes after this wait and so covers the same time.
    EXPECT_FALSE(ann->CallArrivesWithin("ShowBlipForPlayer", 300ms));
    EXPECT_EQ(ann->FindCall("HideBlipForPlayer"), -1);
}

TEST_F(WorldEndToEnd, APickupsModelChangeGoesToItsViewersOnly) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    RunInGamemode(*ann, "p = CreatePickup() SetPickupModel(p, 'prop_money_bag_01') ShowPickupForPlayer(p, 0)");
    ASSERT_GE(ann->WaitForCall("ShowPickupForPlayer"), 0);
    const size_t from = ann->Calls().size();
    // Bob sends the command but the pickup is shown to Ann, player 0. This separates the one who
    // runs the change from the one who must hear of it.
    RunInGamemode(*bob, "SetPickupModel(p, 'prop_armour_pickup')");
    ASSERT_TRUE(ann->WaitUntil([&] { return ann->Calls().size() >= from + 2; }));
    EXPECT_EQ(ann->CallNames(from), (std::vector<std::string>{"HidePickupForPlayer", "ShowPickupForPlayer"}));
    rpc::ShowPickupForPlayer pickup;
    ASSERT_TRUE(ann->Calls()[from + 1].As(pickup));
    EXPECT_EQ(pickup.modelName, "prop_armour_pickup");
    // Not set by the Lua, so this is the respawn time a new pickup has.
    EXPECT_EQ(pickup.respawnTimeMs, 500);
    EXPECT_FALSE(bob->CallArrivesWithin("ShowPickupForPlayer", 300ms));
    EXPECT_EQ(bob->FindCall("HidePickupForPlayer"), -1);
}

TEST_F(WorldEndToEnd, VehiclesKeepTheScriptsHeadingAndStopAtAHundred) {
    auto ann = Join("Ann");
    RunInGamemode(*ann, "v = CreateVehicle('dilettante', 0, 0, 70, 90, 1, 2, true, 5000)\n"
                        "print('vehicle ' .. v .. ' heading ' .. GetVehicleHeading(v))");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] vehicle 0 heading 90.0\n")) << server_.Output();
    const int created = ann->WaitForCall("CreateVehicle");
    ASSERT_GE(created, 0);
    rpc::CreateVehicle vehicle;
    ASSERT_TRUE(ann->Calls()[created].As(vehicle));
    EXPECT_EQ(vehicle.modelName, "dilettante");
    EXPECT_EQ(vehicle.z, 70.0f);
    // The script's heading of 90 is sent as 360 - 90 = 270, while GetVehicleHeading above still
    // reads back 90.
    EXPECT_EQ(vehicle.heading, 270.0f);
    EXPECT_EQ(vehicle.primaryColor, 1);
    EXPECT_EQ(vehicle.secondaryColor, 2);
    EXPECT_TRUE(vehicle.respawnEnabled);
    EXPECT_EQ(vehicle.respawnDelay, 5000);

    // One vehicle exists already and the loop adds 99, for i from 2 to 100, which makes 100. The
    // next CreateVehicle must return -1 and send nothing.
    RunInGamemode(*ann, "for i = 2, 100 do CreateVehicle('adder', i, 0, 0, 0, 0, 0, false, 0) end\n"
                        "print('extra vehicle ' .. CreateVehicle('adder', 0, 0, 0, 0, 0, 0, false, 0))");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] extra vehicle -1\n")) << server_.Output();
    ASSERT_TRUE(ann->WaitUntil([&] {
        size_t count = 0;
        for (const auto& call : ann->Calls()) count += call.name == "CreateVehicle";
        return count == 100;
    }));
    // No call has this name, so the line simply waits 200 ms, time for an unwanted 101st call to
    // arrive before the second count.
    EXPECT_FALSE(ann->CallArrivesWithin("nothing", 200ms));
    size_t count = 0;
    for (const auto& call : ann->Calls()) count += call.name == "CreateVehicle";
    EXPECT_EQ(count, 100u);
}

TEST_F(WorldEndToEnd, AnObjectsRotationIsSentAsZxyAndReadBackAsGiven) {
    auto ann = Join("Ann");
    RunInGamemode(*ann, "o = CreateObject('prop_bench_01a', 1, 2, 3, 10, 20, 30, false)\n"
                        "print('rotation ' .. table.concat({GetObjectRotation(o)}, ' '))");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] rotation 10.0 20.0 30.0\n")) << server_.Output();
    const int created = ann->WaitForCall("CreateObject");
    ASSERT_GE(created, 0);
    rpc::CreateObject object;
    ASSERT_TRUE(ann->Calls()[created].As(object));
    // The script gave x 10, y 20 and z 30. The call carries them in the order z, x, y, so its
    // three fields hold 30, 10 and 20.
    EXPECT_EQ(object.rotationX, 30.0f);
    EXPECT_EQ(object.rotationY, 10.0f);
    EXPECT_EQ(object.rotationZ, 20.0f);
    EXPECT_FALSE(object.objectFlag);
}

TEST_F(WorldEndToEnd, ALateJoinerGetsTheDistanceAndQuaternionSetOnTheSlotBeforeTheObject) {
    auto ann = Join("Ann");
    // The distance and rotation are set on slot 0 while it has no object yet; the object created
    // next takes that slot. The quaternion has length one: 0.6 * 0.6 + 0.8 * 0.8 = 1.
    RunInGamemode(*ann, "SetObjectLod(0, 20) SetObjectQuaternion(0, 0, 0, 0.6, 0.8)\n"
                        "CreateObject('prop_bench_01a', 1, 2, 3, 0, 0, 0, false)");
    ASSERT_GE(ann->WaitForCall("CreateObject"), 0);
    auto late = Join("Late");
    const size_t replyAt = late->Packets()[late->FindPacket(ID_PLAYER_JOIN)].sequence;
    const int created = late->FindCall("CreateObject");
    ASSERT_GE(created, 0);
    // Searching from the CreateObject call onwards means that settings sent ahead of the object
    // would not be found.
    const int quaternionAt = late->FindCall("SetObjectQuaternion", created);
    const int distanceAt = late->FindCall("SetLodDistance", created);
    ASSERT_GE(quaternionAt, 0);
    ASSERT_GE(distanceAt, 0);
    // The join reply is a packet and not a named call, so the two are compared by sequence, not by
    // their places in separate lists.
    EXPECT_LT(late->Calls()[distanceAt].sequence, replyAt);
    rpc::SetObjectQuaternion quaternion;
    ASSERT_TRUE(late->Calls()[quaternionAt].As(quaternion));
    EXPECT_EQ(quaternion.object, 0);
    EXPECT_EQ(quaternion.z, 0.6f);
    EXPECT_EQ(quaternion.w, 0.8f);
    rpc::SetLodDistance distance;
    ASSERT_TRUE(late->Calls()[distanceAt].As(distance));
    EXPECT_EQ(distance.kind, 2);
    EXPECT_EQ(distance.id, 0);
    EXPECT_EQ(distance.distance, 20);
}

TEST_F(WorldEndToEnd, AnIniFileThatCannotBeWrittenIsWarnedAboutOnceWithoutDebug) {
    // Written only so that the folder "saved" exists for y.ini further down.
    server_.WriteFile("scriptfiles/saved/keep.ini", "");
    auto ann = Join("Ann");
    // No folder "players": the file cannot even be created.
    RunInGamemode(*ann, "h = LoadINIFile('players/x.ini') print('handle ' .. h)\n"
                        "for i = 1, 3 do WriteInteger(h, 's', 'k', i) end");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] handle 0\n")) << server_.Output();
    const std::string missing = ".//scriptfiles//players/x.ini: No such file or directory";
    // Three writes failed, yet the message may appear once. The count of "[WARNING] " then shows
    // that nothing else was warned about.
    EXPECT_EQ(test_support::CountOccurrences(server_.Output(), missing), 1u) << server_.Output();
    EXPECT_EQ(test_support::CountOccurrences(server_.Output(), "[WARNING] "), 1u) << server_.Output();

    // A file that could be written once and then lost its folder: the first failed write tells.
    RunInGamemode(*ann, "g = LoadINIFile('saved/y.ini') WriteInteger(g, 's', 'k', 7)\n"
                        "print('stored ' .. ReadInteger(g, 's', 'k'))");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] stored 7\n")) << server_.Output();
    EXPECT_EQ(test_support::CountOccurrences(server_.Output(), "[WARNING] "), 1u) << server_.Output();
    // Takes the folder away under the open handle g, so the next writes fail where the one before
    // succeeded.
    fs::remove_all(server_.Folder() / "scriptfiles" / "saved");
    RunInGamemode(*ann, "for i = 1, 3 do WriteString(g, 's', 'k', 'lost') end");
    const std::string lost = ".//scriptfiles//saved/y.ini: No such file or directory";
    EXPECT_EQ(test_support::CountOccurrences(server_.Output(), lost), 1u) << server_.Output();
    // One warning for each of the two files, although six writes failed in all.
    EXPECT_EQ(test_support::CountOccurrences(server_.Output(), "[WARNING] "), 2u) << server_.Output();
    // Shown without debug, which would also show every call's trace line.
    EXPECT_EQ(server_.Output().find("[Debug]"), std::string::npos) << server_.Output();
}

TEST_F(WorldEndToEnd, AKindWordWorksInAnyCaseAndAnUnknownOneIsWarnedAbout) {
    auto ann = Join("Ann");
    RunInGamemode(*ann, "CreateVehicle('adder', 0, 0, 0, 0, 0, 0, false, 0)\n"
                        "print('moved ' .. tostring(SetPosition('Vehicle', 0, 1, 2, 3)))");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] moved true\n")) << server_.Output();
    const int moved = ann->WaitForCall("SetPosition");
    ASSERT_GE(moved, 0);
    rpc::SetPosition position;
    ASSERT_TRUE(ann->Calls()[moved].As(position));
    // Kind 1 stands for a vehicle, here reached from the word 'Vehicle' with a capital letter.
    EXPECT_EQ(position.kind, 1);
    EXPECT_EQ(position.id, 0);
    EXPECT_EQ(position.z, 3.0f);

    // An unknown word makes SetPosition return false and not raise an error; an error would print
    // "failed: " and stop RunInGamemode's check.
    RunInGamemode(*ann, "print('car ' .. tostring(SetPosition('car', 0, 1, 2, 3)))");
    EXPECT_TRUE(server_.WaitForOutput("Warning: Invalid ENUM was attempted to be coverted.")) << server_.Output();
    EXPECT_TRUE(server_.WaitForOutput("[INFO] car false\n")) << server_.Output();
}

TEST_F(WorldEndToEnd, ALateJoinerGetsTheAttachmentsVehiclesFirstThenPlayersObjectsPickups) {
    auto ann = Join("Ann");
    // The attachments are made in the order pickup, object, player, vehicle, the reverse of what
    // the late joiner should get, so replaying them as they were made would not pass. The assert
    // turns a refused attachment into a Lua error, which RunInGamemode notices.
    RunInGamemode(*ann, "CreateVehicle('adder', 0, 0, 0, 0, 0, 0, false, 0)\n"
                        "CreateVehicle('adder', 5, 0, 0, 0, 0, 0, false, 0)\n"
                        "CreateObject('prop_bench_01a', 0, 0, 0, 0, 0, 0) CreatePickup()\n"
                        "local function attach(kind, id, target, targetId)\n"
                        "  assert(AttachEntityToEntity(kind, id, target, targetId, 0, 0, 0, 1, 0, 0, 0,\n"
                        "                              false, false, 0, false))\n"
                        "end\n"
                        "attach('pickup', 0, 'vehicle', 0) attach('object', 0, 'vehicle', 1)\n"
                        "attach('player', 0, 'vehicle', 0) attach('vehicle', 1, 'vehicle', 0)");
    // The network sends a broadcast to whoever is connected when it goes out, so the late joiner
    // comes only once the four have reached Ann.
    ASSERT_TRUE(ann->WaitUntil([&] {
        size_t count = 0;
        for (const auto& call : ann->Calls()) count += call.name == "AttachToEntity";
        return count == 4;
    }));
    auto late = Join("Late");
    std::vector<std::pair<int32_t, int32_t>> attached;
    for (const auto& call : late->Calls()) {
        rpc::AttachToEntity attachment;
        if (call.name == "AttachToEntity" && call.As(attachment)) attached.emplace_back(attachment.kind, attachment.id);
    }
    // Pairs of kind and id: vehicle 1, player 0, object 0, pickup 0. The order is fixed by kind
    // but isn't ascending, as vehicles (1) come before players (0).
    EXPECT_EQ(attached, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {0, 0}, {2, 0}, {4, 0}}));
    // All of it before the reply that ends the join.
    const size_t replyAt = late->Packets()[late->FindPacket(ID_PLAYER_JOIN)].sequence;
    EXPECT_LT(late->Calls()[late->FindCall("AttachToEntity")].sequence, replyAt);
}

TEST_F(WorldEndToEnd, AWreckedVehicleRespawnsAfterItsDelayWithItsColoursAndPlate) {
    auto ann = Join("Ann");
    RunInGamemode(*ann, "CreateVehicle('sultan', 10, 20, 30, 90, 7, 8, true, 1500)\n"
                        "SetVehicleNumberPlate(0, 'DROVAK12') SetVehicleColor(0, 1, 3, 7)\n"
                        "SetVehicleCustomColor(0, 2, 0, 99, 0)");
    // Ann must be the driver before she reports the vehicle's state, so the test waits until the
    // gamemode has seen her enter.
    PlayerSyncData driver = test_support::MakePlayerSync(0);
    driver.vehicleId = 0;
    driver.seat = -1;
    ann->SendPlayerSync(driver);
    ASSERT_TRUE(server_.WaitForOutput("enter 0 0\n")) << server_.Output();

    VehicleSyncData wreck = test_support::MakeVehicleSync(0, 0);
    wreck.engineHealth = 0;
    // Taken before the wreck is first sent, so a removal that arrives while the loop is still
    // running is found too.
    const size_t from = ann->Calls().size();
    // States travel unreliably: sent again until the gamemode sees the wreck.
    for (int attempt = 0; attempt < 100 && !server_.WaitForOutput("wrecked\n", 50ms); ++attempt) {
        ann->SendVehicleSync(wreck);
    }
    ASSERT_TRUE(server_.WaitForOutput("wrecked\n")) << server_.Output();
    const auto wrecked = Clock::now();

    const int removed = ann->WaitForCall("RemoveVehicle", 10s, from);
    ASSERT_GE(removed, 0) << server_.Output();
    // The delay is 1500 ms, but the clock starts only when the test reads "wrecked", some time
    // after the server learned of it. The limit of 1200 ms leaves 300 ms for that.
    EXPECT_GE(Clock::now() - wrecked, 1200ms);
    rpc::RemoveVehicle removal;
    ASSERT_TRUE(ann->Calls()[removed].As(removal));
    EXPECT_EQ(removal.vehicle, 0);
    EXPECT_FALSE(removal.removedForGood);
    // SetVehiclePlate is the last call of the respawn, so once it is there the whole list can be
    // compared. The places removed + 1 to removed + 4 used below follow that list.
    ASSERT_TRUE(ann->WaitUntil([&] { return ann->FindCall("SetVehiclePlate", static_cast<size_t>(removed)) >= 0; }));
    EXPECT_EQ(ann->CallNames(static_cast<size_t>(removed)),
              (std::vector<std::string>{"RemoveVehicle", "CreateVehicle", "SetVehicleColor", "SetVehicleCustomColor",
                                        "SetVehicleNumberPlate", "SetVehiclePlate"}));
    rpc::CreateVehicle created;
    ASSERT_TRUE(ann->Calls()[removed + 1].As(created));
    EXPECT_EQ(created.modelName, "sultan");
    EXPECT_EQ(created.x, 10.0f);
    EXPECT_EQ(created.heading, 270.0f);
    // The colours given at creation come back here, while the later paint and custom colour follow
    // as calls of their own.
    EXPECT_EQ(created.primaryColor, 7);
    EXPECT_EQ(created.secondaryColor, 8);
    rpc::SetVehicleColor color;
    ASSERT_TRUE(ann->Calls()[removed + 2].As(color));
    EXPECT_EQ(color.layer, 1);
    EXPECT_EQ(color.paintType, 3);
    rpc::SetVehicleCustomColor custom;
    ASSERT_TRUE(ann->Calls()[removed + 3].As(custom));
    EXPECT_EQ(custom.green, 99);
    rpc::SetVehicleNumberPlate plate;
    ASSERT_TRUE(ann->Calls()[removed + 4].As(plate));
    EXPECT_EQ(plate.plateText, "DROVAK12");
    // The wreck had engine health 0, so 1000 shows that the respawn restored it.
    RunInGamemode(*ann, "print('health ' .. GetVehicleEngineHealth(0))");
    EXPECT_TRUE(server_.WaitForOutput("[INFO] health 1000\n")) << server_.Output();
}

// The folder that "make run" lays out shows whoever joins a living world.
TEST(ExampleGamemode, AJoinerSeesItsVehiclesPickupCheckpointAndBlip) {
    ServerProcess server(kServerBinary);
    fs::copy(DROVAK_DEFAULTS_DIR, server.Folder(), fs::copy_options::recursive);
    const uint16_t port = test_support::FindFreeUdpPort();
    std::string ini = server.ReadFile("Drovak.ini");
    // Replaces the nine characters of "port=7777" with the free port and adds a line that binds to
    // the local machine. The defaults must contain that text: if it isn't found, replace throws.
    ini.replace(ini.find("port=7777"), 9, "port=" + std::to_string(port) + "\nbindip=127.0.0.1");
    server.WriteIni(ini);
    ASSERT_TRUE(server.Start(60s));
    ASSERT_TRUE(server.WaitUntilListening()) << server.Output();
    ScriptedClient ann;
    ASSERT_TRUE(ann.Connect(port)) << server.Output();
    ASSERT_EQ(ann.JoinAndConnect("Ann"), 0) << server.Output();
    // The only call waited for. The checks below look at what has been recorded by then, so the
    // vehicles, pickup and checkpoint must have arrived too.
    ASSERT_GE(ann.WaitForCall("ShowBlipForPlayer"), 0) << server.Output();
    // A client that connects while the gamemode starts hears of its vehicles twice: as they are
    // created and again when it joins.
    std::set<int32_t> vehicles;
    // A set keeps each vehicle id once, however often its creation was received.
    for (const auto& call : ann.Calls()) {
        rpc::CreateVehicle vehicle;
        if (call.name == "CreateVehicle" && call.As(vehicle)) vehicles.insert(vehicle.vehicle);
    }
    EXPECT_EQ(vehicles, (std::set<int32_t>{0, 1, 2}));
    const int pickup = ann.FindCall("ShowPickupForPlayer");
    ASSERT_GE(pickup, 0);
    rpc::ShowPickupForPlayer shown;
    ASSERT_TRUE(ann.Calls()[pickup].As(shown));
    EXPECT_EQ(shown.modelName, "prop_armour_pickup");
    EXPECT_NE(shown.z, 0.0f);
    EXPECT_GE(ann.FindCall("ShowCheckpointForPlayer"), 0);
    EXPECT_EQ(server.Output().find("[ERROR]"), std::string::npos) << server.Output();
}

}  // namespace
