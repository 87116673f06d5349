// The local player's moves in and out of vehicles: what the server hears and what key G does.
#include "vehicle_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "client_in_host.h"
#include "key_table.h"
#include "rpc_catalogue.h"

namespace {

using namespace std::chrono_literals;
using client_test::ClientInHost;
using gamehost::Entity;
using gamehost::EntityKind;

constexpr uint64_t kSeatFree = 0x22AC59A870E6A669;
constexpr uint64_t kTaskEnterVehicle = 0xC20E50AA46D09CA8;

class VehicleEntry : public ClientInHost {
protected:
    void SetUp() override {
        ClientInHost::SetUp();
        Join();
        localPed().position = {0.0f, 0.0f, 31.0f};  // the point below it at height 30
    }

    // Frames until the server has had count calls of the kind, or a little longer when it should
    // have no more.
    template <class Call>
    std::vector<Call> CallsAfterFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            host_->runFrame();
            server_->Serve();
        }
        RunUntil([] { return false; }, 200ms);
        return server_->CallsOf<Call>();
    }
};

TEST_F(VehicleEntry, StartingToEnterAVehicleTellsTheServerOncePerAttempt) {
    const int32_t tableCar = AddTableVehicle(6, {3.0f, 0.0f, 30.0f});
    const int32_t strangeCar = world().createEntity(EntityKind::Vehicle, gamehost::hashText("dilettante"), {});
    world().enterVehicleFrames = 1000;

    const auto startEntering = [&](int32_t vehicle, int32_t seat) {
        localPed().enteringVehicle = vehicle;
        localPed().enteringSeat = seat;
        localPed().enterFramesLeft = 1000;
    };
    startEntering(tableCar, 1);
    auto calls = CallsAfterFrames<rpc::OnPlayerEnteringVehicle>(5);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].player, kLocalPlayerId);
    EXPECT_EQ(calls[0].vehicle, 6);
    EXPECT_EQ(calls[0].seat, 1);

    // The attempt ends; a new one at the same vehicle is told again.
    localPed().enteringVehicle = 0;
    host_->runFrame();
    startEntering(tableCar, 0);
    calls = CallsAfterFrames<rpc::OnPlayerEnteringVehicle>(3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].seat, 0);

    // A vehicle the server did not make has no id.
    startEntering(strangeCar, -1);
    calls = CallsAfterFrames<rpc::OnPlayerEnteringVehicle>(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].vehicle, -1);
    EXPECT_EQ(calls[2].seat, -1);
}

TEST_F(VehicleEntry, TheExitControlGivesOneSignalPerPressInATableVehicle) {
    const int32_t car = AddTableVehicle(6, {3.0f, 0.0f, 30.0f});
    const std::pair<int32_t, int32_t> exitControl{0, 75};

    // On foot the control tells the server nothing.
    world().pressedControls.insert(exitControl);
    EXPECT_TRUE(CallsAfterFrames<rpc::OnPlayerExitingVehicle>(4).empty());
    world().pressedControls.clear();

    world().seatPed(localPed(), car, 1);
    host_->runFrame();
    for (int press = 1; press <= 2; ++press) {
        world().pressedControls.insert(exitControl);
        const auto calls = CallsAfterFrames<rpc::OnPlayerExitingVehicle>(6);
        ASSERT_EQ(calls.size(), static_cast<size_t>(press));
        EXPECT_EQ(calls.back().player, kLocalPlayerId);
        EXPECT_EQ(calls.back().vehicle, 6);
        EXPECT_EQ(calls.back().seat, 1);
        world().pressedControls.clear();
        host_->runFrame();
    }
}

TEST_F(VehicleEntry, GOnFootEntersTheFirstFreeSeatOfTheNearestVehicle) {
    AddTableVehicle(1, {4.5f, 0.0f, 30.0f});
    const int32_t nearest = AddTableVehicle(2, {0.0f, 3.0f, 30.0f});
    AddTableVehicle(3, {-5.0f, 0.0f, 30.0f});
    ClientVehicles[4].handle = world().createEntity(EntityKind::Vehicle, 0, {0.0f, 1.0f, 30.0f});  // not made
    ClientVehicles[4].id = 4;
    bounds().vehicleMark = 5;
    // The back right seat is taken, so the search from the highest seat down stops at 1.
    const int32_t passenger = world().createEntity(EntityKind::Ped, 0, {});
    world().seatPed(*world().find(passenger), nearest, 2);

    testing::internal::CaptureStdout();
    PressKey(VK_KEY_G);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("1\n"), std::string::npos) << output;
    ASSERT_TRUE(RunUntil([&] { return localPed().vehicle != 0; }));
    EXPECT_EQ(localPed().vehicle, nearest);
    EXPECT_EQ(localPed().seat, 1);

    // G in the vehicle leaves it.
    PressKey(VK_KEY_G);
    EXPECT_EQ(localPed().vehicle, 0);
}

TEST_F(VehicleEntry, GWithNoVehicleWithinReachAsksNoSeats) {
    AddTableVehicle(1, {5.0f, 0.0f, 30.0f});  // exactly at the reach: not taken
    AddTableVehicle(2, {0.0f, -6.0f, 30.0f});
    PressKey(VK_KEY_G);
    host_->runFrames(40);
    EXPECT_TRUE(host_->callsTo(kSeatFree).empty());
    EXPECT_TRUE(host_->callsTo(kTaskEnterVehicle).empty());
    EXPECT_EQ(localPed().vehicle, 0);
}

}  // namespace
