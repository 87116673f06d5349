/*
 * Exercises the global record pools: which slot a new entity gets, what it inherits from the
 * slot's last occupant, how lookups treat freed and out-of-range ids, and how viewers and
 * attachments are undone when an entity goes. The pools are shared by the whole process, so the
 * fixture wipes them before and after each of its tests, and tests set up a situation by writing
 * records directly. Pickup calls leave through the sender given to SetRpcSender; the pickup tests
 * install RecordCall there and read what it gathered in sentCalls. The last tests need no pool:
 * they check viewer lists and the conversion of quaternions to angles.
 */
#include "pools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "script/script_host.h"

namespace {

class PoolsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPools(); }
    void TearDown() override { ResetPools(); }

    // Puts default-constructed records into the slots instead of just clearing the used flags,
    // because several tests check whether old field values survive a slot's reuse. A pool left out
    // here would carry its records into the next test.
    static void ResetPools() {
        playerPool.fill(Player{});
        vehiclePool.fill(Vehicle{});
        objectPool.fill(Object{});
        pickupPool.fill(Pickup{});
        blipPool.fill(Blip{});
        checkpointPool.fill(Checkpoint{});
        timerPool.fill(Timer{});
        spawnPointPool.fill(SpawnPoint{});
        iniFilePool.fill(IniFile{});
    }
};

TEST_F(PoolsTest, AddPlayerTakesFirstFreeSlotAndFailsWhenFull) {
    // With 0 and 2 taken, the search has to return the gap at 1 and not the slot after the highest
    // used one.
    playerPool[0].used = true;
    playerPool[2].used = true;
    testing::internal::CaptureStdout();
    const int32_t slot = AddPlayer("Anna", net::Guid{42});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "42 - 42\n");
    ASSERT_EQ(slot, 1);
    EXPECT_EQ(playerPool[1].id, 1);
    EXPECT_EQ(playerPool[1].name, "Anna");
    EXPECT_EQ(playerPool[1].guid.g, 42u);
    EXPECT_TRUE(playerPool[1].used);
    // Taking a slot is not joining: the record is in use at once, while joined stays false.
    EXPECT_FALSE(playerPool[1].joined);

    // Captured here just to keep the many guid lines out of the test's own output.
    testing::internal::CaptureStdout();
    // Slots 0 to 2 are in use by now, so the calls must hand out 3, 4 and so on up to kMaxPlayers
    // - 1, after which the next one gets -1.
    for (int32_t expected = 3; expected < kMaxPlayers; ++expected) EXPECT_EQ(AddPlayer("p", net::Guid{7}), expected);
    EXPECT_EQ(AddPlayer("late", net::Guid{8}), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(PoolsTest, AddPlayerPrintsAnUnassignedGuidByName) {
    testing::internal::CaptureStdout();
    AddPlayer("x", net::UNASSIGNED_GUID);
    // The line has the same form as for a numbered guid, the text twice around a dash; here the
    // text is a name instead of digits.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNASSIGNED_RAKNET_GUID - UNASSIGNED_RAKNET_GUID\n");
}

// A disconnection leaves most of a record as it was; the next player in that slot must not
// inherit the look, visibility, wetness, attachment or position of the one before.
TEST_F(PoolsTest, ReusedPlayerSlotStartsWithDefaults) {
    // A reference into the pool, so these writes are what AddPlayer finds in slot 0; fresh below
    // is the same record afterwards.
    Player& old = playerPool[0];
    old.wetness = 1.0f;
    old.visible = false;
    old.components[3].drawable = 7;
    old.props[1].texture = 4;
    old.headOverlays[5].opacity = 0.5f;
    old.faceFeatures[19] = 0.25f;
    old.headBlend.skinMix = 0.75f;
    old.attachment.targetId = 4;
    old.attachment.targetKind = ENTITY_VEHICLE;
    old.position = {1.0f, 2.0f, 3.0f};
    old.modelName = "a_m_y_skater_01";
    old.nickDrawDistance = 10.0f;
    // Marks the slot as free, so that AddPlayer picks it first and returns 0.
    old.used = false;

    testing::internal::CaptureStdout();
    ASSERT_EQ(AddPlayer("Bo", net::Guid{9}), 0);
    testing::internal::GetCapturedStdout();
    const Player& fresh = playerPool[0];
    EXPECT_FLOAT_EQ(fresh.wetness, 0.0f);
    EXPECT_TRUE(fresh.visible);
    // The defaults are not all zero: an unset drawable is -1 while an unset texture is 0, and
    // further down the draw distance is 50 and the health 100. Zeroing the record would therefore
    // fail this test.
    EXPECT_EQ(fresh.components[3].drawable, -1);
    EXPECT_EQ(fresh.props[1].texture, 0);
    EXPECT_FLOAT_EQ(fresh.headOverlays[5].opacity, 0.0f);
    EXPECT_FLOAT_EQ(fresh.faceFeatures[19], 0.0f);
    EXPECT_FLOAT_EQ(fresh.headBlend.skinMix, 0.0f);
    EXPECT_FALSE(fresh.attachment.IsPresent());
    EXPECT_FLOAT_EQ(fresh.position.x, 0.0f);
    EXPECT_TRUE(fresh.modelName.empty());
    EXPECT_FLOAT_EQ(fresh.nickDrawDistance, 50.0f);
    EXPECT_EQ(fresh.health, 100);
    // Vehicle ids start at 0, so "in no vehicle" needs -1.
    EXPECT_EQ(fresh.vehicleId, -1);
    EXPECT_EQ(fresh.team, -1);
}

TEST_F(PoolsTest, AddVehicleHandsOutOnlyTheFirstHundredIds) {
    for (int32_t expected = 0; expected < kMaxVehicles; ++expected) {
        EXPECT_EQ(AddVehicle("adder", 0, 0, 0, 0, 0, 0, false, 0), expected);
    }
    EXPECT_EQ(AddVehicle("adder", 0, 0, 0, 0, 0, 0, false, 0), -1);
    // The array has more slots than AddVehicle may use. The failed call above must not have
    // spilled into the slots from kMaxVehicles on.
    for (int32_t slot = kMaxVehicles; slot < kVehiclePoolSize; ++slot) EXPECT_FALSE(vehiclePool[slot].used);
}

TEST_F(PoolsTest, AddVehicleStoresItsArgumentsAndResetsAllButThePlate) {
    Vehicle& old = vehiclePool[0];
    old.numberPlate = "OLD";
    old.plateType = 4;
    old.mods[11] = 3;
    old.extras[2].present = true;
    old.livery = 4;
    old.engineHealth = -400;
    old.doorsLocked = 2;
    old.engineStateSet = 1;
    old.customPrimary = true;
    old.attachment.targetId = 1;
    old.attachment.targetKind = ENTITY_OBJECT;
    old.respawnPending = true;

    // The values differ from one another so that swapped arguments show up: position 1.5, -2.5,
    // 30, heading 90, colours 12 and 34, then the respawn flag and its delay.
    ASSERT_EQ(AddVehicle("banshee", 1.5f, -2.5f, 30.0f, 90.0f, 12, 34, true, 10000), 0);
    const Vehicle& fresh = vehiclePool[0];
    EXPECT_TRUE(fresh.used);
    EXPECT_EQ(fresh.id, 0);
    EXPECT_EQ(fresh.modelName, "banshee");
    EXPECT_FLOAT_EQ(fresh.position.x, 1.5f);
    EXPECT_FLOAT_EQ(fresh.position.y, -2.5f);
    EXPECT_FLOAT_EQ(fresh.position.z, 30.0f);
    EXPECT_FLOAT_EQ(fresh.heading, 90.0f);
    EXPECT_EQ(fresh.primaryColor, 12);
    EXPECT_EQ(fresh.secondaryColor, 34);
    EXPECT_TRUE(fresh.respawnEnabled);
    EXPECT_EQ(fresh.respawnDelay, 10000);

    // The plate carries over to the slot's next vehicle; nothing else does.
    EXPECT_EQ(fresh.numberPlate, "OLD");
    EXPECT_EQ(fresh.plateType, 4);
    EXPECT_TRUE(fresh.mods.empty());
    EXPECT_FALSE(fresh.extras[2].present);
    EXPECT_EQ(fresh.livery, -1);
    EXPECT_EQ(fresh.engineHealth, 1000);
    EXPECT_EQ(fresh.fuelTankHealth, 1000);
    EXPECT_EQ(fresh.doorsLocked, 0);
    // -1 differs from the 1 stored above and also from 0, so a reset to zero would not pass.
    EXPECT_EQ(fresh.engineStateSet, -1);
    EXPECT_FALSE(fresh.customPrimary);
    // Both halves of the attachment go back to -1, because 0 is a valid entity id.
    EXPECT_EQ(fresh.attachment.targetId, -1);
    EXPECT_EQ(fresh.attachment.targetKind, -1);
    EXPECT_FALSE(fresh.respawnPending);
    EXPECT_EQ(fresh.driverId, -1);
}

// Changes made to a free slot reached every client, so the slot's next object keeps them.
TEST_F(PoolsTest, AddObjectKeepsTheDistanceAndQuaternionOfItsSlot) {
    // Slot 0 is free while these are written, which is the case the test is about: a free slot's
    // distance and quaternion outlive AddObject, whereas objectFlag is reset.
    objectPool[0].lodDistance = 20;
    objectPool[0].quaternion = {0.0f, 0.0f, 0.0f, 1.0f};
    objectPool[0].objectFlag = true;
    objectPool[1].used = true;

    ASSERT_EQ(AddObject("prop_bench_01a", 4.0f, 5.0f, 6.0f), 0);
    const Object& object = objectPool[0];
    EXPECT_EQ(object.id, 0);
    EXPECT_EQ(object.model, "prop_bench_01a");
    EXPECT_FLOAT_EQ(object.position.z, 6.0f);
    EXPECT_EQ(object.lodDistance, 20);
    EXPECT_FLOAT_EQ(object.quaternion.w, 1.0f);
    EXPECT_FALSE(object.objectFlag);

    // Slot 0 was filled above and slot 1 was marked as used, so the next free one is 2. The loop
    // then fills the rest from 3, and the call after it finds nothing.
    EXPECT_EQ(AddObject("next", 0, 0, 0), 2);
    for (int32_t slot = 3; slot < kMaxObjects; ++slot) AddObject("fill", 0, 0, 0);
    EXPECT_EQ(AddObject("late", 0, 0, 0), -1);
}

TEST_F(PoolsTest, AddCheckpointKeepsTheHeightsOfItsSlot) {
    // Only height is changed; height2 keeps the value from ResetPools, so the check for 100 below
    // shows the default passing through AddCheckpoint untouched.
    checkpointPool[0].height = 5.0f;
    checkpointPool[0].used = false;
    // In order: type 1, position (1, 2, 3), target (4, 5, 6), radius 2.5, red, green, blue and
    // alpha as 255, 128, 0, 200, and the extra value 9.
    ASSERT_EQ(AddCheckpoint(1, 1, 2, 3, 4, 5, 6, 2.5f, 255, 128, 0, 200, 9), 0);
    const Checkpoint& checkpoint = checkpointPool[0];
    EXPECT_EQ(checkpoint.id, 0);
    EXPECT_EQ(checkpoint.type, 1);
    EXPECT_FLOAT_EQ(checkpoint.targetPosition.z, 6.0f);
    EXPECT_FLOAT_EQ(checkpoint.radius, 2.5f);
    EXPECT_EQ(checkpoint.color.red, 255);
    EXPECT_EQ(checkpoint.color.alpha, 200);
    EXPECT_EQ(checkpoint.extra, 9);
    EXPECT_FLOAT_EQ(checkpoint.height, 5.0f);
    EXPECT_FLOAT_EQ(checkpoint.height2, 100.0f);
    for (int32_t slot = 1; slot < kMaxCheckpoints; ++slot) AddCheckpoint(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(AddCheckpoint(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
}

TEST_F(PoolsTest, TakeFreeSlotClearsWhatTheLastOccupantLeft) {
    Timer& timer = timerPool[0];
    timer.arguments.push_back({});
    timer.functionName = "Old";
    // TakeFreeSlot returns the index, marks the record as used and resets the rest of it in one
    // call. Callers fill in their fields afterwards; anything written before the call would be
    // lost.
    EXPECT_EQ(TakeFreeSlot(timerPool), 0);
    EXPECT_TRUE(timerPool[0].used);
    EXPECT_TRUE(timerPool[0].arguments.empty());
    EXPECT_TRUE(timerPool[0].functionName.empty());

    pickupPool[0].viewers = {{1, net::Guid{1}}, {2, net::Guid{2}}};
    pickupPool[0].respawnTime = 9;
    EXPECT_EQ(TakeFreeSlot(pickupPool), 0);
    EXPECT_TRUE(pickupPool[0].viewers.empty());
    // 500 is the default of a pickup record, so the 9 written above is gone.
    EXPECT_EQ(pickupPool[0].respawnTime, 500);

    blipPool[0].name = "Old";
    EXPECT_EQ(TakeFreeSlot(blipPool), 0);
    // A blip's defaults are a placeholder name and image 1, not an empty string and 0.
    EXPECT_EQ(blipPool[0].name, "No name");
    EXPECT_EQ(blipPool[0].image, 1);
}

TEST_F(PoolsTest, IniFilesAreTakenByTheirOpenFlag) {
    // An ini record carries open where the other records carry used, and both TakeFreeSlot and
    // IsIdInUse go by it. With record 0 open, the next one taken is 1.
    iniFilePool[0].open = true;
    EXPECT_EQ(TakeFreeSlot(iniFilePool), 1);
    EXPECT_TRUE(iniFilePool[1].open);
    EXPECT_TRUE(IsIdInUse(iniFilePool, 1));
    EXPECT_FALSE(IsIdInUse(iniFilePool, 2));
}

TEST_F(PoolsTest, IsIdInUseRefusesIdsOutsideThePool) {
    spawnPointPool[0].used = true;
    spawnPointPool[kMaxSpawnPoints - 1].used = true;
    EXPECT_TRUE(IsIdInUse(spawnPointPool, 0));
    EXPECT_TRUE(IsIdInUse(spawnPointPool, kMaxSpawnPoints - 1));
    // The range has to be checked before the slot is read: -1 lies in front of the array and
    // kMaxSpawnPoints one past its end.
    EXPECT_FALSE(IsIdInUse(spawnPointPool, -1));
    EXPECT_FALSE(IsIdInUse(spawnPointPool, kMaxSpawnPoints));
    // The optional third argument narrows the range below the array's size. Slot 120 exists and is
    // in use, yet with the limit kMaxVehicles it is refused.
    vehiclePool[120].used = true;
    EXPECT_FALSE(IsIdInUse(vehiclePool, 120, kMaxVehicles));
}

// The search runs in slot order and does not look at used, so the freed record in slot 3 wins over
// the used one in slot 5 with the same guid. An unknown guid gives an empty name.
TEST_F(PoolsTest, GetPlayerNameByGuidFindsFreedRecordsToo) {
    playerPool[3].guid = net::Guid{77};
    playerPool[3].name = "Left";
    playerPool[3].used = false;
    playerPool[5].guid = net::Guid{77};
    playerPool[5].name = "Second";
    playerPool[5].used = true;
    EXPECT_EQ(GetPlayerNameByGuid(net::Guid{77}), "Left");
    EXPECT_EQ(GetPlayerNameByGuid(net::Guid{78}), "");
}

// Holds copies, because the name and payload handed to RecordCall are a view and a reference that
// need not outlive the call.
struct SentCall {
    std::string name;
    uint64_t guid;
    std::string model;  // of a "ShowPickupForPlayer"
};

// Global because RecordCall is a plain function with no state of its own. PickupViewersTest::SetUp
// empties it before each test.
std::vector<SentCall> sentCalls;

void RecordCall(std::string_view name, const BitStream& payload, net::PacketPriority priority,
                net::PacketReliability reliability, const SendTarget& target) {
    // These expectations run for each call sent, so any test of the fixture fails if a pickup call
    // goes out with another priority or reliability, or as a broadcast.
    EXPECT_EQ(priority, net::HIGH_PRIORITY);
    EXPECT_EQ(reliability, net::RELIABLE_SEQUENCED);
    EXPECT_FALSE(target.broadcast);
    SentCall call{std::string(name), target.recipient.guid.g, {}};
    if (name == "ShowPickupForPlayer") {
        // Reads through a stream of its own over the same bytes, since the payload is const and
        // reading moves a stream's position.
        BitStream in(payload.GetData(), payload.GetNumberOfBytesUsed());
        int32_t pickup = -1;
        // The pickup id stands before the model in the payload and has to be read to get at it,
        // though it is not kept.
        in.ReadInt32(pickup);
        in.ReadString(call.model);
    }
    sentCalls.push_back(call);
}

class PickupViewersTest : public PoolsTest {
protected:
    void SetUp() override {
        // Must come first: it wipes the pools and would erase the players and the pickup set
        // below.
        PoolsTest::SetUp();
        sentCalls.clear();
        SetRpcSender(RecordCall);
        SetPlayer(1, "Cara", 11);
        SetPlayer(3, "Dan", 33);
        // Carries the name of a viewer: a viewer is his connection, not his name.
        SetPlayer(0, "Dan", 99);
        Pickup& pickup = pickupPool[7];
        pickup.used = true;
        pickup.model = "prop_money_bag_01";
        // Slot 3 comes before slot 1 on purpose, so the tests can tell sending in list order from
        // sending in slot order.
        pickup.viewers = {{3, net::Guid{33}}, {1, net::Guid{11}}};
    }
    void TearDown() override {
        SetRpcSender(nullptr);
        PoolsTest::TearDown();
    }

    // Writes the record directly instead of calling AddPlayer, which would choose the slot itself
    // and print the guid.
    static void SetPlayer(int32_t slot, const char* name, uint64_t guid) {
        Player& player = playerPool[slot];
        player.id = slot;
        player.name = name;
        player.guid = net::Guid{guid};
        player.used = true;
    }
};

TEST_F(PickupViewersTest, ResendHidesAndShowsAgainForEachViewerInOrder) {
    playerPool[1].name = "Renamed";  // still his connection
    ResendPickupToViewers(7);
    // Two viewers with two calls each: hide and show for guid 33, then the same for guid 11.
    ASSERT_EQ(sentCalls.size(), 4u);
    EXPECT_EQ(sentCalls[0].name, "HidePickupForPlayer");
    // 33 and not 99: a search by name would have met the other "Dan" in slot 0 first.
    EXPECT_EQ(sentCalls[0].guid, 33u);
    EXPECT_EQ(sentCalls[1].name, "ShowPickupForPlayer");
    EXPECT_EQ(sentCalls[1].model, "prop_money_bag_01");
    EXPECT_EQ(sentCalls[1].guid, 33u);
    EXPECT_EQ(sentCalls[2].guid, 11u);
    EXPECT_EQ(sentCalls[3].guid, 11u);
}

TEST_F(PickupViewersTest, DestroyHidesFromEachViewerAndFreesTheSlot) {
    DestroyPickup(7);
    ASSERT_EQ(sentCalls.size(), 2u);
    EXPECT_EQ(sentCalls[0].name, "HidePickupForPlayer");
    EXPECT_EQ(sentCalls[0].guid, 33u);
    EXPECT_EQ(sentCalls[1].guid, 11u);
    EXPECT_FALSE(pickupPool[7].used);
    EXPECT_TRUE(pickupPool[7].viewers.empty());
    EXPECT_TRUE(pickupPool[7].model.empty());
    EXPECT_EQ(pickupPool[7].respawnTime, 500);

    DestroyPickup(7);  // no longer used: nothing more is sent
    // Ids on either side of the pool are ignored just as a free slot is, so the count stays at 2.
    DestroyPickup(-1);
    DestroyPickup(kMaxPickups);
    EXPECT_EQ(sentCalls.size(), 2u);
}

TEST_F(PickupViewersTest, ALeavingPlayerIsTakenOffEveryListAndNothingStaysAttachedToHim) {
    // The list now reads 3, 1, 3. One entry must remain, so both of player 3's go, unlike with
    // RemoveFirstViewerEntry.
    pickupPool[7].viewers.push_back({3, net::Guid{33}});
    blipPool[2].viewers = {{1, net::Guid{11}}, {3, net::Guid{33}}};
    objectPool[5].attachment.targetKind = ENTITY_PLAYER;
    objectPool[5].attachment.targetId = 3;
    vehiclePool[6].attachment.targetKind = ENTITY_OBJECT;  // another kind with the same id stays
    vehiclePool[6].attachment.targetId = 3;

    ForgetLeavingPlayer(3);
    ASSERT_EQ(pickupPool[7].viewers.size(), 1u);
    EXPECT_EQ(pickupPool[7].viewers[0].playerId, 1);
    ASSERT_EQ(blipPool[2].viewers.size(), 1u);
    EXPECT_EQ(blipPool[2].viewers[0].playerId, 1);
    EXPECT_FALSE(objectPool[5].attachment.IsPresent());
    EXPECT_TRUE(vehiclePool[6].attachment.IsPresent());
    // The lists are cleaned silently; no hide call goes to the player who is leaving.
    EXPECT_TRUE(sentCalls.empty());
}

TEST_F(PoolsTest, RemovingAnEntityDropsEveryAttachmentToIt) {
    const auto attach = [](Attachment& attachment, int32_t kind, int32_t id) {
        attachment.targetKind = kind;
        attachment.targetId = id;
        attachment.offset = {1, 2, 3};
    };
    attach(playerPool[0].attachment, ENTITY_VEHICLE, 4);
    // High slot numbers show that the scan does not stop early in a pool.
    attach(vehiclePool[99].attachment, ENTITY_VEHICLE, 4);
    attach(objectPool[399].attachment, ENTITY_VEHICLE, 4);
    attach(pickupPool[99].attachment, ENTITY_VEHICLE, 4);
    // Near misses that must survive: the same kind with id 5, and id 4 of another kind. An
    // attachment is dropped only when both match.
    attach(objectPool[1].attachment, ENTITY_VEHICLE, 5);
    attach(objectPool[2].attachment, ENTITY_PICKUP, 4);

    DropAttachmentsTo(ENTITY_VEHICLE, 4);
    EXPECT_FALSE(playerPool[0].attachment.IsPresent());
    EXPECT_FALSE(vehiclePool[99].attachment.IsPresent());
    EXPECT_FALSE(objectPool[399].attachment.IsPresent());
    EXPECT_FALSE(pickupPool[99].attachment.IsPresent());
    EXPECT_TRUE(objectPool[1].attachment.IsPresent());
    EXPECT_TRUE(objectPool[2].attachment.IsPresent());
}

TEST(Viewers, RemovingAViewerTakesHisFirstEntryOnly) {
    // Of the two entries for player 4 the first goes, leaving 2, 4 in their old order. Removing
    // the absent id 7 changes nothing.
    std::vector<Viewer> viewers = {{4, net::Guid{4}}, {2, net::Guid{2}}, {4, net::Guid{4}}};
    RemoveFirstViewerEntry(viewers, 4);
    ASSERT_EQ(viewers.size(), 2u);
    EXPECT_EQ(viewers[0].playerId, 2);
    EXPECT_EQ(viewers[1].playerId, 4);
    RemoveFirstViewerEntry(viewers, 7);
    EXPECT_EQ(viewers.size(), 2u);
}

struct EulerCase {
    Quaternion quaternion;
    Vector3 expected;
};

class QuaternionToEulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(QuaternionToEulerTest, GivesRadians) {
    const EulerCase& c = GetParam();
    const Vector3 angles = QuaternionToEuler(c.quaternion.x, c.quaternion.y, c.quaternion.z, c.quaternion.w);
    EXPECT_NEAR(angles.x, c.expected.x, 1e-5);
    EXPECT_NEAR(angles.y, c.expected.y, 1e-5);
    EXPECT_NEAR(angles.z, c.expected.z, 1e-5);
}

constexpr float kHalfTurnSine = 0.70710678f;  // sin(45°): a quarter turn's half angle
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// The quarter turn about z is not in this list; it sits at the limit of the arc sine and has its
// own test below.
INSTANTIATE_TEST_SUITE_P(
    Rotations, QuaternionToEulerTest,
    ::testing::Values(EulerCase{{0, 0, 0, 1}, {0, 0, 0}},
                      // A quarter turn about x shows in the second angle, about y in the third,
                      // about z in the first.
                      EulerCase{{kHalfTurnSine, 0, 0, kHalfTurnSine}, {0, kQuarterTurn, 0}},
                      EulerCase{{0, kHalfTurnSine, 0, kHalfTurnSine}, {0, 0, kQuarterTurn}}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// Rounding puts 2(zw + xy) just above 1 for this quarter turn about z.
TEST(QuaternionToEuler, SineJustAboveOneIsAQuarterTurnNotNan) {
    // As a float, 0.7071068 rounds up to about 0.70710683, and twice its square is about
    // 1.0000001, for which an arc sine gives NaN unless the value is limited first. kHalfTurnSine
    // rounds down instead and would not reach this case.
    const Vector3 angles = QuaternionToEuler(0, 0, 0.7071068f, 0.7071068f);
    EXPECT_FALSE(std::isnan(angles.x));
    EXPECT_NEAR(angles.x, kQuarterTurn, 1e-6);
    EXPECT_FALSE(std::isnan(angles.y));
    EXPECT_FALSE(std::isnan(angles.z));
}

}  // namespace
