// The natives every pass holds the world with, in their order, and the parking of the ped.
#include "world_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "client_network.h"
#include "fake_game.h"
#include "local_player.h"

namespace {

// The handle given to the player in SetUp and expected wherever a call names the ped.
constexpr int32_t kPed = 42;

// A float argument as the recorder holds it: its bit pattern in the low 32 bits of the slot, with
// the high half zero. 1.0f becomes 0x3F800000, not the number 1.
uint64_t F(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Going through uint32_t stops sign extension, so -1 is expected as 0x00000000FFFFFFFF and not as
// 64 set bits.
uint64_t I(int32_t value) { return static_cast<uint32_t>(value); }

using Call = std::pair<uint64_t, std::vector<uint64_t>>;

// The calls expected ahead of the part that depends on the connection, the same in both states.
// The point 5, 6, 7 in two of the rows is what the stub in SetUp returns, so the two must change
// together.
std::vector<Call> Before31() {
    return {
        {0x2AFD795EEAC8D30D, {0}},
        {0x84436EC293B1415F, {0}},
        {0x80D9F74197EA47D9, {0}},
        {0x26324F33423F3CC3, {0}},
        {0xF796359A959DF65D, {0}},
        {0x736A718577F39C7D, {}},
        {0xB3B3359379FE77D3, {0}},
        {0xCAA15F13EBD417FF, {I(-1)}},
        {0x608207E7A8FB787C, {0}},
        {0x245A6883D966D537, {0}},
        {0x46A1E1A299EC4BBA, {F(-9999), F(-9999), F(-9999), F(9999), F(9999), F(9999), 0}},
        {0x8A4986851C4EF6E7, {0}},
        {0x102E68B2024D536D, {0}},
        {0x444CB7D7DBE6973D, {0}},
        {0x95E3D6257B166CF2, {0}},
        {0x7A556143A1C03898, {0, 0}},
        {0x2F9A292AD0A3BD89, {}},
        {0x5F3B7749C112D552, {}},
        {0x1D408577D440E81E, {F(1.0f)}},
        {0x1899F328B0E12848, {I(kPed), F(0), F(0), F(-1.0f)}},
        {0xBE31FD6CE464AC59, {F(5.0f), F(6.0f), F(7.0f), F(10000.0f), 0}},
        {0x01C7B9B38428AEB6, {F(5.0f), F(6.0f), F(7.0f), F(10000.0f), 0, 0, 0, 0, 0}},
        {0x2C2B3493FBF51C71, {1}},
        {0x21FFB63D8C615361, {1}},
        {0x4A18E01DF2C87B86, {0}},
        {0xAA5F02DB48D704B9, {0}},
        {0x3BC861DF703E5097, {}},
        {0xCB9E1EB3BE2AF4E9, {0}},
        {0x8C95333CFC3340F3, {0}},
        {0xFE99B66D079CF6BC, {2, 19, 1}},
    };
}

// The calls expected behind the part that varies. Only the last two carry the invincible flag, as
// 0 or 1.
std::vector<Call> After31(int32_t invincible) {
    return {
        {0x170F541E1CADD1DE, {1}},
        {0x0B4DF1FA60C0E664, {3}},
        {0x96DEC8D5430208B7, {1}},
        {0x239528EACDC3E7DE, {I(kPed), I(invincible)}},
        {0x3882114BDE571AD4, {I(kPed), I(invincible)}},
    };
}

// The extra calls of a pass that parks the ped. Vectors are compared element by element, so their
// order counts as much as their arguments.
const std::vector<Call> kParking = {
    {0x239A3351AC1DA385, {I(kPed), F(0), F(0), F(200.0f), 0, 0, 0}},
    {0x891B5B39AC6302AF, {1}},
    {0xD4E8E24955024033, {1250}},
    {0x428CA6DBD1094446, {I(kPed), 1}},
    {0xEA1C610A04DB6BBB, {I(kPed), 0, 0}},
    {0x44A0870B7E92D7C0, {I(kPed), 0, 0}},
    {0xF25DF915FA38C5F3, {I(kPed), 0}},
    {0xA0EBB943C300E693, {0}},
    {0xA6294919E56FF02A, {0}},
};

class WorldSettings : public ::testing::Test {
protected:
    // The stub has to be set after Reset and before the first pass, since the expected rows
    // contain the point it returns.
    void SetUp() override {
        fake_game::Reset();
        fake_game::OnNative(0x1899F328B0E12848, [](const std::vector<uint64_t>&, uint64_t* result) {
            const float point[3] = {5.0f, 6.0f, 7.0f};
            // A vector result takes one 64-bit slot for each component, so result + n steps eight
            // bytes while only the low four are written.
            for (int n = 0; n < 3; ++n) std::memcpy(result + n, &point[n], sizeof(float));
        });
        player_.pedHandle = kPed;
    }

    // Runs one pass and returns just its calls, because the record is cleared first. The player
    // and the network keep their state between passes, which is what lets a test compare a first
    // pass with a second.
    std::vector<Call> Pass() {
        fake_game::ClearCalls();
        ApplyWorldSettings(player_, network_);
        std::vector<Call> calls;
        for (const fake_game::NativeCall& call : fake_game::Calls()) calls.emplace_back(call.hash, call.arguments);
        return calls;
    }

    static std::vector<Call> Joined(std::vector<Call> middle, int32_t invincible = 0) {
        std::vector<Call> calls = Before31();
        calls.insert(calls.end(), middle.begin(), middle.end());
        const std::vector<Call> after = After31(invincible);
        calls.insert(calls.end(), after.begin(), after.end());
        return calls;
    }

    ClientNetwork network_;
    // Takes a reference to network_.bounds, so network_ must stay declared above it: members are
    // initialised in the order of declaration.
    LocalPlayer player_{network_.bounds};
};

TEST_F(WorldSettings, WithoutAConnectionTheFirstPassParksThePedAndTheNextOnesDoNot) {
    // The idle call comes in each unconnected pass, while the parking calls follow it only when
    // pedParked is not yet set.
    std::vector<Call> idle = {{0x5F4B6931816E599B, {1}}};
    std::vector<Call> parking = idle;
    parking.insert(parking.end(), kParking.begin(), kParking.end());
    EXPECT_EQ(Pass(), Joined(parking));
    EXPECT_TRUE(network_.pedParked);
    EXPECT_EQ(Pass(), Joined(idle));
}

TEST_F(WorldSettings, AnActiveConnectionSkipsTheIdleStepsAndTheInvincibleFlagIsHeldEveryPass) {
    network_.active = true;
    player_.invincible = true;
    EXPECT_EQ(Pass(), Joined({}, 1));
    EXPECT_EQ(Pass(), Joined({}, 1));
    EXPECT_FALSE(network_.pedParked);

    // Accepted, then ended: parked again once.
    network_.active = false;
    // Put back so that the default of 0 in Joined matches this pass again.
    player_.invincible = false;
    std::vector<Call> parking = {{0x5F4B6931816E599B, {1}}};
    parking.insert(parking.end(), kParking.begin(), kParking.end());
    EXPECT_EQ(Pass(), Joined(parking));
}

}  // namespace
