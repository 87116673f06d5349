// What a newcomer is sent of the present world, in process with a recording sender: the world
// elements come from the pools directly, as no gamemode can create them here.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "join.h"
#include "world_fixture.h"
#include "rpc_catalogue.h"

namespace {

using Names = std::vector<std::string>;

// Puts a joined player into slot 5 as the one who receives the world. He is added after the base
// SetUp, which resets the pools and would wipe him out again.
class WorldSenders : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        AddJoinedPlayer(newcomer_, "New");
    }

    // Checks that each recorded call went to the newcomer's connection alone and with high
    // priority. Reliability is left to the tests, as it differs: ordered for vehicles and
    // attachments, sequenced for ped looks.
    void ExpectAllToNewcomer() const {
        for (const SentCall& call : sent_) {
            EXPECT_FALSE(call.target.broadcast) << call.name;
            EXPECT_EQ(call.target.recipient.guid, TestGuid(newcomer_)) << call.name;
            EXPECT_EQ(call.priority, net::HIGH_PRIORITY) << call.name;
        }
    }

    const int32_t newcomer_ = 5;
};

// Sets only what creating a vehicle needs. The other fields keep their pool defaults, so a test
// can change one and see which call it adds.
Vehicle& AddVehicle(int32_t id) {
    Vehicle& vehicle = vehiclePool[id];
    vehicle.id = id;
    vehicle.used = true;
    vehicle.modelName = "banshee";
    vehicle.position = {1, 2, 3};
    vehicle.heading = 90;
    vehicle.primaryColor = 12;
    vehicle.secondaryColor = 34;
    return vehicle;
}

// The lower bound for a vehicle: five calls even when no script has changed it. The plate text and
// the health of 1000 are not set by AddVehicle, so they show the defaults being sent.
TEST_F(WorldSenders, APlainVehicleIsCreatedWithPlateAndHealthsOnly) {
    AddVehicle(7);
    SendVehiclesToPlayer(newcomer_);
    EXPECT_EQ(SentNames(), (Names{"CreateVehicle", "SetVehicleNumberPlate", "SetVehiclePlate",
                                  "SetVehcicleEngineHealth", "SetVehicleFuelTankHealth"}));
    ExpectAllToNewcomer();
    for (const SentCall& call : sent_) EXPECT_EQ(call.reliability, net::RELIABLE_ORDERED) << call.name;
    const auto created = sent_[0].As<rpc::CreateVehicle>();
    EXPECT_EQ(created.vehicle, 7);
    EXPECT_EQ(created.modelName, "banshee");
    EXPECT_EQ(created.heading, 90.0f);
    EXPECT_EQ(created.primaryColor, 12);
    EXPECT_EQ(created.secondaryColor, 34);
    EXPECT_EQ(sent_[1].As<rpc::SetVehicleNumberPlate>().plateText, "Drovak");
    EXPECT_EQ(sent_[3].As<rpc::SetVehcicleEngineHealth>().health, 1000);
}

// Each stored change adds its call at a fixed place between CreateVehicle and the engine state, 14
// in all. The values are chosen so that some must be held back.
TEST_F(WorldSenders, AScriptedVehicleCarriesEveryStoredChangeInOrder) {
    Vehicle& vehicle = AddVehicle(2);
    vehicle.livery = 1;
    vehicle.primaryPaintType = 3;      // sent: no custom primary colour
    vehicle.secondaryPaintType = 4;    // hidden by the custom secondary colour
    vehicle.customSecondary = true;
    vehicle.customSecondaryRgb = {10, 20, 30};
    // Leaves two SetVehicleMod calls, at indices 6 and 7: type 20, sent although its value is 0,
    // and type 47, the last one allowed.
    vehicle.mods = {{0, 2}, {20, 0}, {47, 1}, {60, 9}};  // 0 and types past 47 are not sent
    // The first flag marks the extra as set by a script, the second says whether it is on. Extra 0
    // is thus sent as off, and extra 8 as on.
    vehicle.extras[0] = {true, false};
    vehicle.extras[8] = {true, true};
    vehicle.doorsLocked = 2;
    vehicle.engineStateSet = 1;
    vehicle.engineOn = true;
    vehicle.engineHealth = 400;
    AddVehicle(3);
    // A slot filled with data but not in use must add nothing; otherwise a second CreateVehicle
    // would follow the 14 calls.
    vehiclePool[3].used = false;

    SendVehiclesToPlayer(newcomer_);
    EXPECT_EQ(SentNames(), (Names{"CreateVehicle", "SetVehicleLivery", "SetVehicleColor", "SetVehicleCustomColor",
                                  "SetVehicleNumberPlate", "SetVehiclePlate", "SetVehicleMod", "SetVehicleMod",
                                  "SetVehicleExtra", "SetVehicleExtra", "SetVehcicleEngineHealth",
                                  "SetVehicleFuelTankHealth", "SetVehicleDoorsLockedForPlayer",
                                  "SetVehicleEngineState"}));
    ExpectAllToNewcomer();
    // Layer 1 is the primary colour: paint type 3 with colour 12 from AddVehicle. Layer 2 goes out
    // as a custom colour instead, so its paint type 4 does not appear.
    const auto colour = sent_[2].As<rpc::SetVehicleColor>();
    EXPECT_EQ(colour.layer, 1);
    EXPECT_EQ(colour.paintType, 3);
    EXPECT_EQ(colour.color, 12);
    const auto custom = sent_[3].As<rpc::SetVehicleCustomColor>();
    EXPECT_EQ(custom.layer, 2);
    EXPECT_EQ(custom.blue, 30);
    EXPECT_EQ(sent_[7].As<rpc::SetVehicleMod>().modType, 47);
    const auto lastExtra = sent_[9].As<rpc::SetVehicleExtra>();
    EXPECT_EQ(lastExtra.extra, 8);
    EXPECT_TRUE(lastExtra.on);
    EXPECT_EQ(sent_[10].As<rpc::SetVehcicleEngineHealth>().health, 400);
    EXPECT_EQ(sent_[12].As<rpc::SetVehicleDoorsLockedForPlayer>().lockState, 2);
    EXPECT_TRUE(sent_[13].As<rpc::SetVehicleEngineState>().on);
}

// Runs the same object through three quaternions and expects the extra call between creation and
// distance only for those that count as set.
TEST_F(WorldSenders, ObjectsGetTheirQuaternionOnlyWhenOneIsSet) {
    struct Case {
        Quaternion quaternion;
        bool sent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // All zeros stand for "not set". One component other than zero is enough to be sent, and so is
    // NaN, which compares unequal to zero.
    const Case cases[] = {{{0, 0, 0, 0}, false}, {{0, 0, 0, 1}, true}, {{nan, 0, 0, 0}, true}};
    for (const Case& c : cases) {
        sent_.clear();
        Object& object = objectPool[12];
        // Slot 12 is used again in each round, so it goes back to its defaults first and carries
        // nothing over from the case before.
        object = Object{};
        object.id = 12;
        object.used = true;
        object.model = "prop_bench_01a";
        object.position = {4, 5, 6};
        object.rotation = {0, 0, 90};
        object.objectFlag = true;
        object.lodDistance = 300;
        object.quaternion = c.quaternion;

        SendObjectsToPlayer(newcomer_);
        const Names expected = c.sent ? Names{"CreateObject", "SetObjectQuaternion", "SetLodDistance"}
                                      : Names{"CreateObject", "SetLodDistance"};
        ASSERT_EQ(SentNames(), expected);
        const auto created = sent_[0].As<rpc::CreateObject>();
        EXPECT_EQ(created.object, 12);
        EXPECT_EQ(created.modelName, "prop_bench_01a");
        EXPECT_EQ(created.rotationZ, 90.0f);
        EXPECT_TRUE(created.objectFlag);
        // Checked on this call alone: the last call is a broadcast, so ExpectAllToNewcomer would
        // fail here.
        EXPECT_EQ(sent_[0].target.recipient.guid, TestGuid(newcomer_));
        // The distance goes to everybody.
        const SentCall& lod = sent_.back();
        EXPECT_TRUE(lod.target.broadcast);
        const auto distance = lod.As<rpc::SetLodDistance>();
        EXPECT_EQ(distance.kind, ENTITY_OBJECT);
        EXPECT_EQ(distance.distance, 300);
    }
}

// Slots 0 and 9 are described and the newcomer's own slot 5 is left out, so 2 x 62 = 124 calls
// arrive, lower slot first.
TEST_F(WorldSenders, PedLooksOfEveryOtherPlayerAreSixtyTwoCallsEach) {
    Player& first = AddJoinedPlayer(0, "A");
    first.components[3] = {7, 1, 2};
    first.visible = false;
    first.headBlend.skinMix = 0.5f;
    Player& notJoinedYet = AddJoinedPlayer(9, "B");
    notJoinedYet.joined = false;  // a used slot counts

    SendPedLooksToPlayer(newcomer_);
    ASSERT_EQ(sent_.size(), 124u);
    ExpectAllToNewcomer();
    for (const SentCall& call : sent_) EXPECT_EQ(call.reliability, net::RELIABLE_SEQUENCED) << call.name;

    // One player's 62 calls by index: components 0 to 10, head blend 11, eye colour 12, overlays
    // with their colours 13 to 36, hair colour 37, face features 38 to 57, props 58 to 60,
    // visibility 61.
    const Names names = SentNames();
    EXPECT_EQ(names[0], "SetPedComponentVariation");
    EXPECT_EQ(names[11], "SetPedHeadBlend");
    EXPECT_EQ(names[12], "SetPedEyeColor");
    EXPECT_EQ(names[13], "SetPedHeadOverlay");
    EXPECT_EQ(names[14], "SetPedHeadOverlayColor");
    EXPECT_EQ(names[37], "SetPedHairColor");
    EXPECT_EQ(names[38], "SetPedFaceFeature");
    EXPECT_EQ(names[58], "SetPedProp");
    EXPECT_EQ(names[61], "SetPlayerVisible");

    // Index 3 is component 3, stored above as {7, 1, 2}: the first value is the drawable, the last
    // the palette.
    const auto component = sent_[3].As<rpc::SetPedComponentVariation>();
    EXPECT_EQ(component.player, 0);
    EXPECT_EQ(component.component, 3);
    EXPECT_EQ(component.drawable, 7);
    EXPECT_EQ(component.palette, 2);
    EXPECT_EQ(sent_[11].As<rpc::SetPedHeadBlend>().skinMix, 0.5f);
    EXPECT_FALSE(sent_[61].As<rpc::SetPlayerVisible>().visible);
    // The second player's block starts at 62 and ends at 62 + 61 = 123.
    EXPECT_EQ(sent_[62].As<rpc::SetPedComponentVariation>().player, 9);
    EXPECT_TRUE(sent_[123].As<rpc::SetPlayerVisible>().visible);
}

// The pools are filled in another order than the calls are expected in, so the result cannot
// simply follow the order of filling.
TEST_F(WorldSenders, AttachmentsGoByKindInPoolOrder) {
    Attachment attached;
    attached.targetId = 1;
    attached.targetKind = ENTITY_VEHICLE;
    attached.offset = {0.5f, 0, 1};
    attached.intParam2 = 9;
    attached.flag3 = true;

    pickupPool[0].used = true;
    pickupPool[0].attachment = attached;
    objectPool[3].used = true;
    objectPool[3].attachment = attached;
    objectPool[4].used = true;  // not attached
    AddJoinedPlayer(2, "P").attachment = attached;
    vehiclePool[8].used = true;
    vehiclePool[8].attachment = attached;
    vehiclePool[9].used = true;  // the vehicle default kind -1: not attached
    // A target id alone does not make an attachment: the kind is still -1, so vehicle 9 is passed
    // over.
    vehiclePool[9].attachment.targetId = 3;

    SendAttachmentsToPlayer(newcomer_);
    ASSERT_EQ(sent_.size(), 4u);
    ExpectAllToNewcomer();
    // Kind and id of each expected call: vehicles first, then players, objects and pickups. No id
    // is set on the vehicle, object or pickup above, yet the calls must carry their pool indices
    // 8, 3 and 0.
    const int32_t expected[][2] = {{ENTITY_VEHICLE, 8}, {ENTITY_PLAYER, 2}, {ENTITY_OBJECT, 3}, {ENTITY_PICKUP, 0}};
    for (size_t i = 0; i < sent_.size(); ++i) {
        EXPECT_EQ(sent_[i].name, "AttachToEntity");
        EXPECT_EQ(sent_[i].reliability, net::RELIABLE_ORDERED);
        const auto call = sent_[i].As<rpc::AttachToEntity>();
        EXPECT_EQ(call.kind, expected[i][0]);
        EXPECT_EQ(call.id, expected[i][1]);
        EXPECT_EQ(call.targetKind, ENTITY_VEHICLE);
        EXPECT_EQ(call.targetId, 1);
        EXPECT_EQ(call.offsetX, 0.5f);
        EXPECT_EQ(call.intParam2, 9);
        EXPECT_TRUE(call.flag3);
    }
}

// The player is both the recipient and the subject of the call. Two sends leave a single call,
// since slot 42 holds nobody.
TEST_F(WorldSenders, TheNameTagDistanceGoesToThePlayerHimself) {
    playerPool[newcomer_].nickDrawDistance = 75.5f;
    SendNickDrawDistance(newcomer_);
    SendNickDrawDistance(42);  // a free slot: nothing
    ASSERT_EQ(SentNames(), Names{"SetPlayerMaxNickDrawDistance"});
    ExpectAllToNewcomer();
    const auto distance = sent_[0].As<rpc::SetPlayerMaxNickDrawDistance>();
    EXPECT_EQ(distance.player, newcomer_);
    EXPECT_EQ(distance.distance, 75.5f);
}

}  // namespace
