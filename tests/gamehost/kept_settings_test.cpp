// What the world keeps of the natives whose game effect the host does not play: the arguments
// and the number of calls, on the entity or in the world; the relationship between two peds;
// and a dead ped, which only the revive steps in their order bring back.

#include "host_fixture.h"

namespace gamehost_test {
namespace {

using gamehost::Entity;
using gamehost::KeptSetting;

constexpr uint64_t PED_CREATE = 0xD49F9B0955C367DE;
constexpr uint64_t SET_HEALTH = 0x6B76DC1F3AE6E6A3;
constexpr uint64_t PED_DEAD = 0x3317DEDB88C95038;
constexpr uint64_t RELATIONSHIP = 0xA53ED5520C07654A;
constexpr uint64_t REVIVE_STEPS[] = {0x71BC8E838B9C6035, 0x8FE22675A5A45817, 0xAAA34F8A7CB32098};

class KeptSettingsTest : public HostTest {
protected:
    int32_t makePed() {
        uint32_t model = gamehost::hashText("player_zero");
        return invokeInt(PED_CREATE, {4, model, floatSlot(1), floatSlot(2), floatSlot(3), floatSlot(0), 0, 1});
    }
    Entity& entity(int32_t handle) { return *world().find(handle); }
    bool dead(int32_t ped) { return invokeInt(PED_DEAD, {intSlot(ped), 1}) != 0; }
};

TEST_F(KeptSettingsTest, ASettingIsKeptWithItsSlotsAndCallsOnItsEntityOrInTheWorld) {
    int32_t ped = makePed();
    invoke(0x9F7794730795E019, {intSlot(ped), 17, 1});
    invoke(0x9F7794730795E019, {intSlot(ped), 17, 0});
    invoke(0x1A9205C1B9EE827F, {intSlot(ped), 0, 5});
    invoke(0x9F7794730795E019, {intSlot(999999), 3, 3});  // names nothing: nothing kept
    invoke(0xFE99B66D079CF6BC, {2, 19, 1});
    invoke(0x46A1E1A299EC4BBA, {floatSlot(-9999.0f), floatSlot(1.5f), 0, 0, 0, 0, intSlot(-1)});

    const gamehost::KeptSettings& onPed = entity(ped).settings;
    ASSERT_EQ(onPed.size(), 2u);
    EXPECT_EQ(onPed.at("remote_ped_setup_3").arguments, (std::vector<uint64_t>{17, 0}));
    EXPECT_EQ(onPed.at("remote_ped_setup_3").calls, 2);
    EXPECT_EQ(onPed.at("parachute_object_setup").arguments, (std::vector<uint64_t>{0, 5}));
    EXPECT_TRUE(world().localPedEntity().settings.empty());

    ASSERT_EQ(world().settings.size(), 2u);
    EXPECT_EQ(world().settings.at("frame_setting_30").arguments, (std::vector<uint64_t>{2, 19, 1}));
    EXPECT_EQ(world().settings.at("frame_setting_30").calls, 1);
    // Kept as pushed: a float stays its bit pattern, a -1 its 32 bits.
    EXPECT_EQ(world().settings.at("frame_setting_11").arguments,
              (std::vector<uint64_t>{floatSlot(-9999.0f), floatSlot(1.5f), 0, 0, 0, 0, 0xFFFFFFFFu}));
}

TEST_F(KeptSettingsTest, ARelationshipIsKeptFromOnePedTowardsTheOther) {
    int32_t local = world().localPed();
    int32_t other = makePed();
    invoke(RELATIONSHIP, {intSlot(local), intSlot(other), 0});
    invoke(RELATIONSHIP, {intSlot(other), intSlot(local), 3});
    invoke(RELATIONSHIP, {intSlot(other), intSlot(424242), 1});  // no ped: nothing kept
    EXPECT_EQ(entity(local).relationships, (std::map<int32_t, int32_t>{{other, 0}}));
    EXPECT_EQ(entity(other).relationships, (std::map<int32_t, int32_t>{{local, 3}}));
}

TEST_F(KeptSettingsTest, ADeadPedStaysDeadWhenHealedUntilTheThreeReviveStepsComeInOrder) {
    int32_t ped = makePed();
    EXPECT_FALSE(dead(ped));
    invoke(SET_HEALTH, {intSlot(ped), 0});
    EXPECT_TRUE(dead(ped));
    invoke(SET_HEALTH, {intSlot(ped), 200});
    EXPECT_TRUE(dead(ped)) << "health alone brings no ped back";

    for (const std::vector<int>& order : {std::vector<int>{0, 2, 1}, {1, 2}, {0, 1, 1, 2}, {2, 1, 0}}) {
        for (int step : order) invoke(REVIVE_STEPS[step], {intSlot(ped)});
        EXPECT_TRUE(dead(ped)) << order.size();
    }
    for (int step : {0, 1, 2}) invoke(REVIVE_STEPS[step], {intSlot(ped)});
    EXPECT_FALSE(dead(ped));
    EXPECT_EQ(entity(ped).health, 200);
    EXPECT_EQ(entity(ped).settings.at("ped_revive_3").calls, 5);

    // Steps begun before the death count for nothing after it.
    invoke(REVIVE_STEPS[0], {intSlot(ped)});
    invoke(REVIVE_STEPS[1], {intSlot(ped)});
    invoke(SET_HEALTH, {intSlot(ped), intSlot(-5)});
    invoke(REVIVE_STEPS[2], {intSlot(ped)});
    EXPECT_TRUE(dead(ped));
}

}  // namespace
}  // namespace gamehost_test
