// The fixed native sequences of the revive, the waypoint and a vehicle's creation, slot by slot
// with each value's kind, and what the host's world kept of the calls that move nothing.
#include <gtest/gtest.h>

#include "fixed_calls.h"
#include "handler_host.h"

namespace {

using fixed_calls::CallsFrom;
using fixed_calls::ExpectedCall;
using fixed_calls::Float;
using fixed_calls::Int;
using fixed_calls::Kept;
using fixed_calls::Sequence;

// Has a name because it appears in both waypoint sequences, first when one is shown and last when
// one is hidden.
constexpr uint64_t kWaypointReset = 0x81FA173F170560D1;

class FixedSequences : public HandlerHost {};

TEST_F(FixedSequences, ReviveRunsItsStepsWithTheLastAlivePointOnlyAwayFromASpawnPoint) {
    // Three different values, so a swapped coordinate would show in the expected call.
    Player().lastAlivePosition.x = 50.0f;
    Player().lastAlivePosition.y = 60.0f;
    Player().lastAlivePosition.z = 70.0f;
    const int32_t ped = LocalPed().handle;
    for (bool atSpawnPoint : {false, true}) {
        SCOPED_TRACE(atSpawnPoint);
        // Built anew each round, since the erase below changes it.
        std::vector<ExpectedCall> expected = {
            {0x7239B21A38F536BA, {Int(ped)}},
            {0xB69317BF5E782347, {Int(ped)}},
            {0xEA23C49EAA83ACFB, {Int(1), Int(1), Int(1), Int(1), Int(1), Int(1)}},
            {0x9AFEFF481A85AB2E, {Int(ped), Float(50.0f), Float(60.0f), Float(70.0f)}},
            {0xC0AA53F866B3134D, {}},
            {0x2D03E13C460760D6, {Int(ped)}},
            {0x6B76DC1F3AE6E6A3, {Int(ped), Int(150)}},
        };
        // Index 3 is the call that moves the ped to the last alive point. Without it six calls
        // remain instead of seven, and the other steps keep their order.
        if (atSpawnPoint) expected.erase(expected.begin() + 3);
        ASSERT_TRUE(Deliver(rpc::RevivePlayer{atSpawnPoint}));
        // CallsFrom ignores anything after the sequence, so the size is what catches an extra
        // call.
        EXPECT_EQ(Calls().size(), expected.size());
        EXPECT_TRUE(CallsFrom(Calls(), 0, expected));
    }
    // The 2 counts both rounds. The ped's handle was an argument of the call but is not among the
    // kept ones, as the setting is stored on the ped itself.
    EXPECT_TRUE(Kept(LocalPed().settings, "revive_local_1", {}, 2));
    EXPECT_TRUE(Kept(World().settings, "revive_local_2", {Int(1), Int(1), Int(1), Int(1), Int(1), Int(1)}, 2));
    EXPECT_TRUE(Kept(World().settings, "revive_local_3", {}, 2));
    EXPECT_TRUE(Kept(LocalPed().settings, "revive_local_4", {}, 2));
}

TEST_F(FixedSequences, AShownWaypointIsResetSetUpAndPlacedAHiddenOneClearedAndReset) {
    ASSERT_TRUE(Deliver(rpc::SetPlayerWaypointPos{true, 100.0f, -200.0f}));
    EXPECT_EQ(Calls().size(), 3u);
    EXPECT_TRUE(CallsFrom(Calls(), 0,
                          {{kWaypointReset, {}},
                           {0x58FADDED207897DC, {Int(0)}},
                           {0xFE43368D2AA4F2FC, {Float(100.0f), Float(-200.0f)}}}));
    EXPECT_TRUE(Kept(World().settings, "waypoint_setting", {Int(0)}, 1));
    EXPECT_TRUE(Kept(World().settings, "waypoint_reset", {}, 1));

    // The coordinates 7 and 8 must go nowhere: both natives of a hidden waypoint take no
    // arguments.
    ASSERT_TRUE(Deliver(rpc::SetPlayerWaypointPos{false, 7.0f, 8.0f}));
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_TRUE(CallsFrom(Calls(), 0, {{0xA7E4E2D361C2627F, {}}, {kWaypointReset, {}}}));
    EXPECT_TRUE(Kept(World().settings, "waypoint_reset", {}, 2));
    // Still 1 from the first delivery, because hiding does not touch this setting, while the reset
    // has by now run twice.
    EXPECT_TRUE(Kept(World().settings, "waypoint_setting", {Int(0)}, 1));
}

TEST_F(FixedSequences, AVehicleIsMadeReleasedPreparedColouredAndMadeInvincible) {
    // Int takes a signed value and casts it back to the same 32 bits, so a hash above the int32_t
    // range still matches.
    const int32_t model = static_cast<int32_t>(gamehost::hashText("dilettante"));
    ASSERT_TRUE(Deliver(VehicleCall(6, "dilettante")));
    // The handle exists only after the delivery, so the expected calls are put together
    // afterwards.
    const int32_t handle = ClientVehicles[6].handle;
    ASSERT_NE(handle, 0);
    // Sequence is used because other natives may come before the creation; from that call on, the
    // five must follow each other without a gap.
    EXPECT_TRUE(Sequence(Calls(), {{0xAF35D0D2583051B0, {Int(model), Float(-5.0f), Float(6.0f), Float(7.0f),
                                                         Float(270.0f), Int(0), Int(1)}},
                                   {0xE532F5D78798DAAB, {Int(model)}},
                                   {0x1F2AA07F00B3217A, {Int(handle), Int(0)}},
                                   {0x4F1D4BE3A7F24601, {Int(handle), Int(12), Int(34)}},
                                   {0x3882114BDE571AD4, {Int(handle), Int(1)}}}));
    // The native was called with the handle and 0; the vehicle's own settings keep just the 0.
    EXPECT_TRUE(Kept(Entity(handle).settings, "vehicle_prepare", {Int(0)}, 1));
}

}  // namespace
