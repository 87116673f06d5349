// Other players' peds in the simulated world: made from the first relay, moved by each relay
// over its window, animated, shooting, gliding, seated and removed.
#include "remote_players.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "client_in_host.h"
#include "handlers/player.h"
#include "key_table.h"

namespace {

using namespace std::chrono_literals;
using client_test::RemotePedsInHost;
using client_test::StandingPlayer;
using gamehost::Entity;
using gamehost::EntityKind;

constexpr int32_t kRemoteId = 7;
// The native whose recorded calls the shooting test looks up through callsTo, to read an argument
// of the shot.
constexpr uint64_t kShoot = 0x867654CBC7606F2C;
constexpr uint32_t kPistol = 0x1B06D571;
constexpr uint32_t kParachuteModel = 1740193300;

const uint32_t kFreemodeModel = gamehost::hashText("mp_m_freemode_01");
const uint32_t kOtherModel = gamehost::hashText("player_one");

// Tests drive the client with relays and then compare two sides: the client's own record of player
// 7 and the entities of the simulated world. A handle in the record must name the entity the world
// holds.
class RemotePlayers : public RemotePedsInHost {
protected:
    // A reference into the client's table, so a test can both preset fields and read what the
    // client wrote. The slot exists before the player does; its active field tells whether he is
    // there.
    ClientPlayer& Record() { return ClientPlayers[kRemoteId]; }
    // Looked up afresh on each call by the handle now in the record. It gives null while there is
    // no such ped, and after a rebuild it gives the new one, so tests call it again instead of
    // keeping the pointer.
    Entity* Ped() { return world().find(Record().pedHandle, EntityKind::Ped); }
    std::vector<const Entity*> OthersOfKind(EntityKind kind) {
        std::vector<const Entity*> found;
        for (const Entity* entity : world().entitiesOfKind(kind)) {
            // The local ped is in the world from the start and would spoil every count of remote
            // peds.
            if (entity->handle != world().localPed()) found.push_back(entity);
        }
        return found;
    }
    // Returns all matches and not just the first, so that a test can catch a second blip left on
    // the same ped.
    std::vector<const Entity*> BlipsOn(int32_t handle) {
        std::vector<const Entity*> found;
        for (const Entity* blip : world().entitiesOfKind(EntityKind::Blip)) {
            if (blip->attachedTo == handle) found.push_back(blip);
        }
        return found;
    }
    // The player's ped, made from a first relay and left until its window is over.
    PlayerSyncData MakePed(uint32_t model = kFreemodeModel) {
        PlayerSyncData sync = StandingPlayer(kRemoteId, model, 10.0f, 20.0f, 30.0f);
        DeliverPlayerSync(sync);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // cannot stand in a function that returns one. A caller therefore goes on even if no ped
        // came.
        EXPECT_TRUE(RunUntil([&] { return Ped() != nullptr; }));
        // A frame takes 10 ms and the window is over by the fourth, so after five frames the ped
        // is at rest and a test starts from a known place.
        host_->runFrames(5);
        return sync;
    }
};

TEST_F(RemotePlayers, APedIsMadeOnceItsModelHasLoadedWithItsLookAndABlipOfThePlayersName) {
    // The 3 delays the load: right after the relay the model is requested but not yet loaded, and
    // no ped may exist until it is.
    world().addModel(kFreemodeModel, 3);
    // A look the server sent before the player's first state.
    Record().components[3] = {15, 2, 0};
    // Index 6 at half opacity; the last value, 8, is the second colour. The checks at the end look
    // for these on the ped itself, which shows that the stored look is put on once the ped is
    // made.
    Record().headOverlays[4] = {6, 0.5f, 1, 7, 8};
    Record().eyeColour = 9;
    Record().props[1] = {4, 1};
    DeliverPlayerSync(StandingPlayer(kRemoteId, kFreemodeModel, 50.0f, 60.0f, 20.0f));
    EXPECT_TRUE(Record().active);
    EXPECT_TRUE(OthersOfKind(EntityKind::Ped).empty());
    ASSERT_TRUE(world().modelState(kFreemodeModel));
    EXPECT_TRUE(world().modelState(kFreemodeModel)->requested);
    EXPECT_FALSE(world().modelLoaded(kFreemodeModel));

    ASSERT_TRUE(RunUntil([&] { return !OthersOfKind(EntityKind::Ped).empty(); }));
    EXPECT_TRUE(world().modelLoaded(kFreemodeModel));
    const Entity* ped = OthersOfKind(EntityKind::Ped).front();
    EXPECT_EQ(ped->handle, Record().pedHandle);
    EXPECT_EQ(ped->model, kFreemodeModel);
    EXPECT_EQ(ped->pedType, 4);
    EXPECT_FLOAT_EQ(ped->position.x, 50.0f);
    EXPECT_FLOAT_EQ(ped->position.y, 60.0f);
    const std::vector<const Entity*> blips = BlipsOn(ped->handle);
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0]->handle, Record().blipHandle);
    EXPECT_EQ(blips[0]->name, kNoPlayerName);
    // The bound is one past the highest player id seen, so id 7 gives 8.
    EXPECT_EQ(bounds().playerBound, kRemoteId + 1);
    const gamehost::PedLook& look = ped->look;
    EXPECT_EQ(look.components.at(3), (std::array<int32_t, 3>{15, 2, 0}));
    EXPECT_EQ(look.overlays.at(4).index, 6);
    EXPECT_FLOAT_EQ(look.overlays.at(4).opacity, 0.5f);
    EXPECT_EQ(look.overlays.at(4).secondColor, 8);
    EXPECT_EQ(look.eyeColour, 9);
    EXPECT_EQ(look.props.at(1), (std::array<int32_t, 2>{4, 1}));
}

TEST_F(RemotePlayers, EachRelayMovesThePedByTheShareOfTheWindowThatHasPassed) {
    MakePed();
    // A copy, since the entity itself changes with the frames that follow.
    const Entity before = *Ped();
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 30.0f, 60.0f, 30.0f);
    sync.health = 150;
    sync.quaternionZ = 0.6f;
    sync.quaternionW = 0.8f;
    DeliverPlayerSync(sync);

    // Read in this pass: no time has passed, so the ped stays where it was but takes the relay's
    // health and rotation at once.
    EXPECT_FLOAT_EQ(Ped()->position.x, before.position.x);
    EXPECT_FLOAT_EQ(Ped()->position.y, before.position.y);
    EXPECT_EQ(Ped()->health, 150);
    EXPECT_FLOAT_EQ(Ped()->quaternion.z, 0.6f);
    EXPECT_FLOAT_EQ(Ped()->quaternion.w, 0.8f);

    // 10, 20 and 30 ms later the ped goes 32, 64 and 96 % of the rest of the way.
    for (float t : {0.32f, 0.64f, 0.96f}) {
        // The blend starts from where the ped is now, not from where it was when the relay came,
        // so the place is read again before each frame. For x from 10 to 30: 0.32 * 30 + 0.68 * 10
        // = 16.4, then 0.64 * 30 + 0.36 * 16.4 = 25.104, then 0.96 * 30 + 0.04 * 25.104, about
        // 29.804. The offset is straight down and the rotation is about z, so x and y are not
        // altered by it.
        const gamehost::Vector3 current = world().offsetPosition(*Ped(), {0.0f, 0.0f, -1.0f});
        host_->runFrame();
        EXPECT_NEAR(Ped()->position.x, t * 30.0f + (1 - t) * current.x, 1e-4) << t;
        EXPECT_NEAR(Ped()->position.y, t * 60.0f + (1 - t) * current.y, 1e-4) << t;
    }

    // 40 ms after the relay its window is over: the ped stays, but its weapon is still mirrored.
    const gamehost::Vector3 settled = Ped()->position;
    // Put into the ped's hand behind the client's back; only a pass that still sets the relay's
    // weapon can take it away again.
    Ped()->weapon = kPistol;
    host_->runFrame();
    EXPECT_FLOAT_EQ(Ped()->position.x, settled.x);
    EXPECT_FLOAT_EQ(Ped()->position.y, settled.y);
    EXPECT_EQ(Ped()->weapon, gamehost::UNARMED_WEAPON);
}

TEST_F(RemotePlayers, TheWalkRunAndSprintClipsFollowTheSpeedRanges) {
    MakePed();
    // Walk holds at 1.5 but not at 1.0 or 2.0, which both give idle; 3.0 and 5.2 both give run.
    // The speeds jump up and down so that a clip has to follow from the present speed and not from
    // a gradual change.
    const struct {
        float speed;
        const char* clip;
    } steps[] = {
        {1.5f, "walk"}, {6.0f, "sprint"}, {5.2f, "run"},  {3.0f, "run"},
        {0.5f, "idle"}, {1.0f, "idle"},   {2.0f, "idle"}, {1.5f, "walk"},
    };
    for (const auto& step : steps) {
        PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 10.0f, 20.0f, 30.0f);
        sync.speed = step.speed;
        DeliverPlayerSync(sync);
        // Checked with no further frame: the clip is chosen in the pass that reads the relay.
        EXPECT_EQ(Ped()->animationDictionary, "move_m@generic") << step.speed;
        EXPECT_EQ(Ped()->animationClip, step.clip) << step.speed;
    }

    // The clip of a range is started once: another relay in the same range starts nothing.
    Ped()->animationClip.clear();
    PlayerSyncData same = StandingPlayer(kRemoteId, kFreemodeModel, 10.0f, 20.0f, 30.0f);
    same.speed = 1.7f;
    DeliverPlayerSync(same);
    host_->runFrames(2);
    EXPECT_EQ(Ped()->animationClip, "");
}

TEST_F(RemotePlayers, HoldingTheTriggerFiresOneShotAndPressingItAgainAnother) {
    MakePed();
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 10.0f, 20.0f, 30.0f);
    sync.weapon = static_cast<int32_t>(kPistol);
    sync.aimX = 15.0f;
    sync.aimY = 25.0f;
    sync.aimZ = 31.0f;
    sync.shooting = true;
    // Four relays in a row say shooting, as when the trigger is held. Only the change from not
    // shooting to shooting fires, so one shot is expected.
    for (int relay = 0; relay < 4; ++relay) DeliverPlayerSync(sync);
    ASSERT_EQ(world().shots.size(), 1u);
    const gamehost::Shot& shot = world().shots[0];
    EXPECT_FLOAT_EQ(shot.from.x, 10.0f);
    EXPECT_FLOAT_EQ(shot.from.y, 20.0f);
    // The shot leaves 1.8 above the relayed height: 30 + 1.8. The target is the aim point
    // unchanged.
    EXPECT_FLOAT_EQ(shot.from.z, 31.8f);
    EXPECT_FLOAT_EQ(shot.to.x, 15.0f);
    EXPECT_FLOAT_EQ(shot.to.y, 25.0f);
    EXPECT_FLOAT_EQ(shot.to.z, 31.0f);
    EXPECT_EQ(shot.weapon, kPistol);
    EXPECT_EQ(shot.owner, Record().pedHandle);
    EXPECT_FLOAT_EQ(host_->callsTo(kShoot)[0].floatArg(12), 999.0f);
    EXPECT_EQ(Ped()->weapon, kPistol);
    // The shooter aims at the point instead of walking: no clip runs.
    EXPECT_EQ(Ped()->animationClip, "");
    ASSERT_TRUE(Ped()->aimTarget.has_value());
    EXPECT_FLOAT_EQ(Ped()->aimTarget->x, 15.0f);
    EXPECT_FLOAT_EQ(Ped()->aimTarget->z, 31.0f);

    // One relay without shooting arms the trigger again. The two that follow add a single shot
    // between them, which brings the total to 2.
    sync.shooting = false;
    DeliverPlayerSync(sync);
    sync.shooting = true;
    DeliverPlayerSync(sync);
    DeliverPlayerSync(sync);
    EXPECT_EQ(world().shots.size(), 2u);
}

TEST_F(RemotePlayers, AnOpenParachuteIsOneObjectAboveThePlayerAndGoesOnLanding) {
    MakePed();
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 10.0f, 20.0f, 300.0f);
    // State 0 shows the falling clip without a canopy, 1 and 2 bring or keep the canopy, and -1
    // means no parachute at all.
    sync.parachuteState = 0;
    DeliverPlayerSync(sync);
    EXPECT_EQ(Ped()->animationClip, "free_back");
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Object).empty());

    sync.parachuteState = 1;
    DeliverPlayerSync(sync);
    // The object may need some frames, as its model has to be loaded first.
    ASSERT_TRUE(RunUntil([&] { return !world().entitiesOfKind(EntityKind::Object).empty(); }));
    // Two heights show that the one object is moved and not made again: 250 puts it at 253.7 and
    // 200 at 203.7, in the same pass as the relay.
    for (float z : {250.0f, 200.0f}) {
        sync.parachuteState = 2;
        sync.z = z;
        DeliverPlayerSync(sync);
        const std::vector<const Entity*> objects = world().entitiesOfKind(EntityKind::Object);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->model, kParachuteModel);
        EXPECT_EQ(objects[0]->handle, Record().chuteObject);
        EXPECT_TRUE(objects[0]->frozen);
        EXPECT_FLOAT_EQ(objects[0]->position.x, 10.0f);
        EXPECT_FLOAT_EQ(objects[0]->position.z, z + 3.7f);
        EXPECT_EQ(Ped()->animationClip, "chute_idle_right");
    }

    sync.parachuteState = -1;
    sync.z = 30.0f;
    DeliverPlayerSync(sync);
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Object).empty());
    // Zero stands for no canopy. A handle left here would name an object that is gone.
    EXPECT_EQ(Record().chuteObject, 0);
}

TEST_F(RemotePlayers, AParachuteModelStillLoadingHoldsNoPassAndTheObjectComesOnceItHasLoaded) {
    MakePed();
    // With -1 the model stays unloaded however many frames run, until it is added again with 0
    // below.
    world().addModel(kParachuteModel, -1);
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 10.0f, 20.0f, 300.0f);
    sync.parachuteState = 2;
    const uint64_t before = host_->clock().milliseconds();
    for (int update = 0; update < 5; ++update) {
        sync.z -= 10.0f;
        DeliverPlayerSync(sync);
        host_->runFrames(3);
    }
    // Some twenty frames of the game: no pass waited for the model.
    EXPECT_LT(host_->clock().milliseconds() - before, 1000u);
    ASSERT_TRUE(world().modelState(kParachuteModel));
    EXPECT_TRUE(world().modelState(kParachuteModel)->requested);
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Object).empty());
    EXPECT_EQ(Record().chuteObject, 0);
    EXPECT_EQ(Ped()->animationClip, "chute_idle_right") << "the glide is shown without the canopy";

    world().addModel(kParachuteModel, 0);
    host_->runFrame();
    // The first relay makes the object and the second moves it. From 250 the heights go to 240 and
    // 230, so it hangs at 243.7 and then 233.7, and the count stays at one.
    for (int update = 0; update < 2; ++update) {
        sync.z -= 10.0f;
        DeliverPlayerSync(sync);
        const std::vector<const Entity*> objects = world().entitiesOfKind(EntityKind::Object);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->handle, Record().chuteObject);
        EXPECT_TRUE(objects[0]->frozen);
        EXPECT_FLOAT_EQ(objects[0]->position.z, sync.z + 3.7f);
    }
}

TEST_F(RemotePlayers, ANameThatArrivesAfterThePedRenamesItsBlip) {
    MakePed();
    ASSERT_EQ(BlipsOn(Record().pedHandle).size(), 1u);
    ASSERT_EQ(BlipsOn(Record().pedHandle)[0]->name, kNoPlayerName);
    RunOnScript([] { OnSetPlayerName(rpc::SetPlayerName{kRemoteId, "Alice"}); });
    const std::vector<const Entity*> blips = BlipsOn(Record().pedHandle);
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0]->handle, Record().blipHandle);
    EXPECT_EQ(blips[0]->name, "Alice");

    // The same name again, and a name for a player whose blip was taken away, name no blip.
    constexpr uint64_t kNameBlip = 0xBC38B49BCB83BC9B;
    // Counting the native's calls catches a needless renaming, which the blip's name alone would
    // not show.
    const size_t named = host_->callsTo(kNameBlip).size();
    RunOnScript([] { OnSetPlayerName(rpc::SetPlayerName{kRemoteId, "Alice"}); });
    EXPECT_EQ(host_->callsTo(kNameBlip).size(), named);
    // Player 8 has no ped and so no blip, yet his name must still be stored in his record.
    RunOnScript([] { OnSetPlayerName(rpc::SetPlayerName{kRemoteId + 1, "Bob"}); });
    EXPECT_EQ(host_->callsTo(kNameBlip).size(), named);
    EXPECT_EQ(ClientPlayers[kRemoteId + 1].name, "Bob");
}

TEST_F(RemotePlayers, LeavingTheServerTakesTheRemotePedsWithTheirBlipsAndParachutes) {
    MakePed();
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 10.0f, 20.0f, 300.0f);
    sync.parachuteState = 2;
    DeliverPlayerSync(sync);
    ASSERT_TRUE(RunUntil([&] { return !world().entitiesOfKind(EntityKind::Object).empty(); }));
    PressKey(VK_KEY_F9);
    EXPECT_FALSE(session().network.active);
    EXPECT_TRUE(OthersOfKind(EntityKind::Ped).empty());
    // Every blip of the world is counted here, not only those on a ped, so one left behind without
    // its ped would be found.
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Blip).empty());
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Object).empty());
    EXPECT_EQ(Record().chuteObject, 0);
}

TEST_F(RemotePlayers, APlayerInATableVehicleIsSeatedAndTakenOutWhenOnFootAgain) {
    MakePed();
    const int32_t car = AddTableVehicle(3, {40.0f, 40.0f, 30.0f});
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 40.0f, 40.0f, 30.0f);
    // The relay names the vehicle by its place in the client's table, 3, while the ped in the
    // world holds the entity handle that AddTableVehicle returned.
    sync.vehicleId = 3;
    sync.seat = 1;
    DeliverPlayerSync(sync);
    EXPECT_EQ(Ped()->vehicle, car);
    EXPECT_EQ(Ped()->seat, 1);

    // A move to another seat of the same vehicle follows.
    sync.seat = 0;
    DeliverPlayerSync(sync);
    EXPECT_EQ(Ped()->seat, 0);

    sync.vehicleId = -1;
    DeliverPlayerSync(sync);
    EXPECT_EQ(Ped()->vehicle, 0);
}

TEST_F(RemotePlayers, AVehicleIdTheClientDoesNotHoldCountsAsOnFoot) {
    MakePed();
    PlayerSyncData sync = StandingPlayer(kRemoteId, kFreemodeModel, 30.0f, 60.0f, 30.0f);
    // None of these was added by the test, and -7 could not be an index at all. Each must leave
    // the ped walking and unseated.
    for (int32_t vehicleId : {12, 125, -7}) {
        sync.vehicleId = vehicleId;
        // Each relay lies 5 further east, so there is always a way left to go. For the first, from
        // 10 towards 35, one frame gives 0.32 * 35 + 0.68 * 10 = 18.
        sync.x += 5.0f;
        DeliverPlayerSync(sync);
        const float before = world().offsetPosition(*Ped(), {0.0f, 0.0f, -1.0f}).x;
        host_->runFrame();
        EXPECT_NEAR(Ped()->position.x, 0.32f * sync.x + 0.68f * before, 1e-4) << vehicleId;
        EXPECT_EQ(Ped()->vehicle, 0);
    }
}

TEST_F(RemotePlayers, ANewModelMakesThePedAgainWithOneBlip) {
    MakePed();
    const int32_t oldPed = Record().pedHandle;
    testing::internal::CaptureStdout();
    DeliverPlayerSync(StandingPlayer(kRemoteId, kOtherModel, 10.0f, 20.0f, 30.0f));
    // Both parts are needed: the old ped may still stand while the new model loads, and there may
    // be no ped at all between the two.
    ASSERT_TRUE(RunUntil([&] { return Ped() != nullptr && Ped()->model == kOtherModel; }));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("rechanging ped model\n"), std::string::npos) << output;
    EXPECT_FALSE(world().exists(oldPed));
    EXPECT_EQ(OthersOfKind(EntityKind::Ped).size(), 1u);
    // First that the world holds one blip in all, then that it is on the new ped; a blip left from
    // the old ped would fail the first check.
    ASSERT_EQ(world().entitiesOfKind(EntityKind::Blip).size(), 1u);
    EXPECT_EQ(BlipsOn(Record().pedHandle).size(), 1u);
}

TEST_F(RemotePlayers, APedThatVanishedIsMadeAgainWithoutLeavingItsOldBlip) {
    const PlayerSyncData sync = MakePed();
    const int32_t oldPed = Record().pedHandle;
    // The ped goes without the client being told, so the record keeps a dead handle. The next
    // relay, the same as before, has to find that out and make a new ped.
    world().remove(oldPed);
    DeliverPlayerSync(sync);
    ASSERT_TRUE(RunUntil([&] { return Ped() != nullptr; }));
    EXPECT_NE(Record().pedHandle, oldPed);
    const std::vector<const Entity*> blips = world().entitiesOfKind(EntityKind::Blip);
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0]->attachedTo, Record().pedHandle);
}

TEST_F(RemotePlayers, APlayerWhoLeavesTakesHisPedAndBlipAndFreesHisRecord) {
    // The second round joins the same id again, so it also shows that a freed record can be used
    // anew. In it the ped is already gone when the player leaves, and the blip must go all the
    // same.
    for (bool pedVanishedFirst : {false, true}) {
        MakePed();
        Record().name = "Leaver";
        if (pedVanishedFirst) world().remove(Record().pedHandle);
        server_->SendPlayerLeft(kRemoteId);
        ASSERT_TRUE(RunUntil([&] { return !Record().active; })) << pedVanishedFirst;
        EXPECT_TRUE(OthersOfKind(EntityKind::Ped).empty()) << pedVanishedFirst;
        EXPECT_TRUE(world().entitiesOfKind(EntityKind::Blip).empty()) << pedVanishedFirst;
        // Back to the default, so that the next player with this id does not inherit the name.
        EXPECT_EQ(Record().name, kNoPlayerName);
        EXPECT_EQ(Record().vehicleId, -1);
        // The bound stays where the player took it.
        EXPECT_EQ(bounds().playerBound, kRemoteId + 1);
    }
}

TEST_F(RemotePlayers, RelaysAndLeavesOfIdsOutsideTheTableChangeNothing) {
    for (int32_t id : {150, -1, 100000}) {
        BitStream relay;
        StandingPlayer(id, kFreemodeModel, 1.0f, 2.0f, 3.0f).Write(relay);
        server_->SendReliable(relay);
        BitStream left;
        PlayerLeft{id, "Nobody"}.Write(left);
        server_->SendReliable(left);
    }
    // A relay cut short after the player id: the fields it lacks keep their values.
    BitStream cut;
    cut.WriteUInt8(ID_PLAYER_SYNC);
    cut.WriteInt32(kRemoteId);
    // The first field after the id, which lands in pedType; the relay ends here.
    cut.WriteInt32(4);
    server_->SendReliable(cut);
    ASSERT_TRUE(RunUntil([&] { return Record().active; }));
    EXPECT_EQ(Record().pedType, 4);
    EXPECT_EQ(Record().model, 0);
    EXPECT_EQ(Record().chuteState, -1);
    EXPECT_EQ(Record().vehicleId, -1);
    // The record is active, but its model is still 0, so there is nothing to make a ped from.
    EXPECT_TRUE(OthersOfKind(EntityKind::Ped).empty());
    // The cut relay does not raise the bound, whereas a whole first relay of the same player takes
    // it to 8.
    EXPECT_EQ(bounds().playerBound, 1);
}

TEST(QuaternionSlerp, BlendsAlongTheShortArcFromTheFirstToTheSecond) {
    const Quaternion identity{0, 0, 0, 1};
    // A quarter turn about z: both values are the sine and cosine of half the angle, 45 degrees.
    // Half of the turn then gives those of 22.5 degrees, 0.3827 and 0.9239.
    const Quaternion quarterTurn{0, 0, 0.70710678f, 0.70710678f};
    const Quaternion at0 = QuaternionSlerp(identity, quarterTurn, 0.0f);
    EXPECT_FLOAT_EQ(at0.w, 1.0f);
    const Quaternion at1 = QuaternionSlerp(identity, quarterTurn, 1.0f);
    EXPECT_NEAR(at1.z, 0.70710678f, 1e-6);
    const Quaternion half = QuaternionSlerp(identity, quarterTurn, 0.5f);
    EXPECT_NEAR(half.z, 0.38268343f, 1e-6);
    EXPECT_NEAR(half.w, 0.92387953f, 1e-6);

    // The same rotation with the other sign is the short way round, not a full turn.
    const Quaternion negated{-quarterTurn.x, -quarterTurn.y, -quarterTurn.z, -quarterTurn.w};
    // The dot product with the identity is negative here, so one side's sign has to be turned
    // before blending. The result keeps the sign of the first, which is why z and w come out
    // positive.
    const Quaternion shortArc = QuaternionSlerp(identity, negated, 0.5f);
    EXPECT_NEAR(shortArc.z, 0.38268343f, 1e-6);
    EXPECT_NEAR(shortArc.w, 0.92387953f, 1e-6);

    // Equal rotations give the first; nearly equal ones their mean.
    const Quaternion same = QuaternionSlerp(quarterTurn, quarterTurn, 0.3f);
    EXPECT_FLOAT_EQ(same.z, quarterTurn.z);
    const Quaternion nearIdentity{0, 0, 0.0004f, 0.99999992f};
    const Quaternion mean = QuaternionSlerp(identity, nearIdentity, 0.9f);
    // The share of 0.9 is ignored this close: the mean is 0.0002, where a weighted blend would
    // give 0.00036. The tolerance is fine enough to tell them apart.
    EXPECT_NEAR(mean.z, 0.0002f, 1e-7);
}

}  // namespace
