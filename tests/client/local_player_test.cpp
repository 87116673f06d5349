/*
 * Checks how the local player finds its ped, vehicle and seat, changes its model and gets into or
 * out of vehicles. The fixture answers the natives from its own vehicle_ and seat_, so a test
 * moves the ped with SitIn and then asks the LocalPlayer. Vehicle ids come from matching the
 * game's handle against the ClientVehicles table up to the mark in bounds_. Model changes run
 * against a fake clock in which waiting is what makes the model load.
 */
#include "local_player.h"

#include <gtest/gtest.h>

#include "fake_game.h"
#include "model_loading.h"

namespace {

constexpr uint64_t kPlayerPedId = 0xD80958FC74E988A6;
constexpr uint64_t kVehiclePedIsIn = 0x9A9112A0FE9A4713;
constexpr uint64_t kPedInVehicleSeat = 0xBB40DD2270B65366;
constexpr uint64_t kGetHealth = 0xEEF059FAD016D209;
constexpr uint64_t kModelInImage = 0x35B9E0803292B641;
constexpr uint64_t kModelValid = 0xC0296A2EDF545E92;
constexpr uint64_t kRequestModel = 0x963D27A58DF860AC;
constexpr uint64_t kModelLoaded = 0x98A4EB5D89A0C952;
constexpr uint64_t kSetPlayerModel = 0x00A1CADD00108836;
constexpr uint64_t kGetPlayerPed = 0x43A66C31C68491C0;
constexpr uint64_t kSetHealth = 0x6B76DC1F3AE6E6A3;

constexpr int32_t kPed = 10;

// The local ped and, when set, the vehicle and seat it sits in.
class LocalPlayerWorld : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        // The vehicle table is global, so it is cleared before each test and again in TearDown,
        // and no handle leaks into another suite.
        for (ClientVehicle& vehicle : ClientVehicles) vehicle = ClientVehicle{};
        fake_game::ReturnInt(kPlayerPedId, kPed);
        // The answer is read from vehicle_ when the native is called, so SitIn also works after
        // the player has been constructed.
        fake_game::OnNative(kVehiclePedIsIn, [this](const std::vector<uint64_t>&, uint64_t* result) {
            result[0] = static_cast<uint32_t>(vehicle_);
        });
        fake_game::OnNative(kPedInVehicleSeat, [this](const std::vector<uint64_t>& arguments, uint64_t* result) {
            // The game is asked about one seat at a time and answers 0 for a seat the ped is not
            // in, so GetSeat has to try the seats in turn.
            const bool match = vehicle_ != 0 && static_cast<int32_t>(arguments[1]) == seat_;
            result[0] = match ? kPed : 0;
        });
    }
    void TearDown() override {
        for (ClientVehicle& vehicle : ClientVehicles) vehicle = ClientVehicle{};
    }

    void SitIn(int32_t vehicle, int32_t seat) {
        vehicle_ = vehicle;
        seat_ = seat;
    }

    TableBounds bounds_;
    int32_t vehicle_ = 0;
    int32_t seat_ = 0;
};

TEST_F(LocalPlayerWorld, TakesTheLocalPedFromTheGame) {
    LocalPlayer player(bounds_);
    EXPECT_EQ(player.pedHandle, kPed);
    EXPECT_FLOAT_EQ(player.nickDrawDistance, 50.0f);
}

TEST_F(LocalPlayerWorld, OnFootHasNoVehicleAndSeatZero) {
    LocalPlayer player(bounds_);
    EXPECT_EQ(player.GetVehicleId(), -1);
    // Seat 0 is also the answer for the first passenger seat, so the seat alone does not tell
    // whether the ped is in a vehicle.
    EXPECT_EQ(player.GetSeat(), 0);
}

TEST_F(LocalPlayerWorld, FindsItsVehicleOnlyBelowTheVehicleMark) {
    ClientVehicles[3].id = 3;
    ClientVehicles[3].handle = 77;
    SitIn(77, -1);
    LocalPlayer player(bounds_);

    // The mark is exclusive: 3 covers ids 0 to 2, and 4 is needed to reach id 3. It changes after
    // the player was built, so the player must read the bounds at each call.
    bounds_.vehicleMark = 3;
    EXPECT_EQ(player.GetVehicleId(), -1);
    bounds_.vehicleMark = 4;
    EXPECT_EQ(player.GetVehicleId(), 3);
    EXPECT_EQ(player.GetSeat(), -1);
}

TEST_F(LocalPlayerWorld, AVehicleTheServerDidNotCreateIsNoTableVehicle) {
    bounds_.vehicleMark = kMaxClientVehicles;
    SitIn(500, -1);
    LocalPlayer player(bounds_);
    // Handle 500 is in no table slot, so there is no id, while the seat still comes from the game.
    EXPECT_EQ(player.GetVehicleId(), -1);
    EXPECT_EQ(player.GetSeat(), -1);
}

TEST_F(LocalPlayerWorld, FindsPassengerSeats) {
    LocalPlayer player(bounds_);
    for (int32_t seat : {0, 2, 9}) {
        SitIn(77, seat);
        EXPECT_EQ(player.GetSeat(), seat);
    }
    // Seat 9 is the last one found. A ped in seat 10 gets the same 0 as a ped on foot.
    SitIn(77, 10);
    EXPECT_EQ(player.GetSeat(), 0);
}

// The aim point is the camera position plus ten units along the view direction, with angles in
// degrees. Level from (1, 2, 3) gives (1, 12, 3), a yaw of 90 gives x = 1 - 10 = -9, and a pitch
// of 90 gives z = 3 + 10 = 13.
TEST(AimPoint, LiesTenAheadOfTheCamera) {
    GameVector camera;
    camera.x = 1;
    camera.y = 2;
    camera.z = 3;
    GameVector level;  // looking along +y
    const GameVector ahead = LocalPlayer::GetAimPoint(camera, level);
    EXPECT_NEAR(ahead.x, 1.0f, 1e-4);
    EXPECT_NEAR(ahead.y, 12.0f, 1e-4);
    EXPECT_NEAR(ahead.z, 3.0f, 1e-4);

    GameVector turned;
    turned.z = 90;  // yaw to the left: towards -x
    const GameVector left = LocalPlayer::GetAimPoint(camera, turned);
    EXPECT_NEAR(left.x, -9.0f, 1e-4);
    EXPECT_NEAR(left.y, 2.0f, 1e-4);

    GameVector up;
    up.x = 90;
    const GameVector above = LocalPlayer::GetAimPoint(camera, up);
    EXPECT_NEAR(above.y, 2.0f, 1e-4);
    EXPECT_NEAR(above.z, 13.0f, 1e-4);
}

class ModelChange : public LocalPlayerWorld {
protected:
    void SetUp() override {
        // The base resets the fake game, so it has to run before the answers below are set.
        LocalPlayerWorld::SetUp();
        fake_game::ReturnInt(kGetHealth, 150);
        fake_game::ReturnInt(kModelInImage, 1);
        fake_game::ReturnInt(kModelValid, 1);
        fake_game::ReturnInt(kGetPlayerPed, 55);
    }
    // The model counts as loaded after this many waits, so code that polls without waiting would
    // never see it load.
    void LoadAfterWaits(uint32_t waits) {
        fake_game::OnNative(kModelLoaded, [waits](const std::vector<uint64_t>&, uint64_t* result) {
            result[0] = fake_game::WaitCount() >= waits ? 1 : 0;
        });
    }
};

TEST_F(ModelChange, WaitsFramesUntilTheModelLoadsThenSwapsThePed) {
    LoadAfterWaits(3);
    LocalPlayer player(bounds_);
    player.SetModel(0x705E61F2u);
    EXPECT_EQ(fake_game::WaitCount(), 3u);
    EXPECT_EQ(fake_game::CountOf(kRequestModel), 1u);
    ASSERT_EQ(fake_game::CountOf(kSetPlayerModel), 1u);
    EXPECT_EQ(player.pedHandle, 55);
    const auto health = fake_game::CallsOf(kSetHealth);
    ASSERT_EQ(health.size(), 1u);
    // The swap gives the player a new ped, so the health must go to handle 55 and not to the old
    // 10. The 150 read is set as 250, which is 100 more.
    EXPECT_EQ(health[0].arguments, (std::vector<uint64_t>{55, 250}));
}

TEST_F(ModelChange, AnUnknownModelIsGivenUpAtOnce) {
    fake_game::ReturnInt(kModelValid, 0);
    LocalPlayer player(bounds_);
    player.SetModel(0x1234u);
    EXPECT_EQ(fake_game::CountOf(kRequestModel), 0u);
    EXPECT_EQ(fake_game::WaitCount(), 0u);
    EXPECT_EQ(player.pedHandle, kPed);
}

TEST_F(ModelChange, AModelThatNeverLoadsIsGivenUpAfterAFewSeconds) {
    // The wait count never gets this high in the test, so the time limit is what ends the loop.
    // One frame of tolerance on either side covers where the limit falls within a frame.
    LoadAfterWaits(UINT32_MAX);
    LocalPlayer player(bounds_);
    player.SetModel(0x705E61F2u);
    const uint32_t frames = fake_game::WaitCount();
    EXPECT_GE(frames * fake_game::kFrameMs, kModelLoadTimeoutMs - fake_game::kFrameMs);
    EXPECT_LE(frames * fake_game::kFrameMs, kModelLoadTimeoutMs + fake_game::kFrameMs);
    EXPECT_EQ(fake_game::CountOf(kSetPlayerModel), 0u);
    EXPECT_EQ(player.pedHandle, kPed);
}

TEST_F(LocalPlayerWorld, PutInVehicleActsOnlyOnTableIdsOrLeaving) {
    ClientVehicles[4].handle = 88;
    CurrentVehicleHandle = 66;
    LocalPlayer player(bounds_);
    // Slot 4 enters its vehicle and -1 leaves the current one; 125 and -2 must do nothing, so one
    // call of each native is expected.
    player.PutInVehicle(4, 1);
    player.PutInVehicle(-1, 0);
    player.PutInVehicle(125, 0);
    player.PutInVehicle(-2, 0);
    const auto into = fake_game::CallsOf(0xF75B0D629E1C063D);
    ASSERT_EQ(into.size(), 1u);
    EXPECT_EQ(into[0].arguments, (std::vector<uint64_t>{kPed, 88, 1}));
    const auto leave = fake_game::CallsOf(0xD3DBCE61A490BE02);
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0].arguments, (std::vector<uint64_t>{kPed, 66, 0}));
    // The fixture clears the vehicle table but not this global.
    CurrentVehicleHandle = 0;
}

}  // namespace
