// Which names the client answers, and what every handler does with its payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "handler_host.h"
#include "handlers/registration.h"

namespace {

// The tests hold the table of handlers against the catalogue of calls and check what happens to a
// frame before its handler acts: it is found by its exact name, its payload must be complete, and
// it waits its turn. For this they queue frames, some built by hand with a wrong name or a short
// payload, and run the queue afterwards. The effects are read from the recorded natives, the
// game's entities and the client's vehicle records.
constexpr uint64_t kSetEngineHealth = 0x45F6D8EEF34ABEF1;
constexpr uint64_t kSetCustomPrimaryColour = 0x7141766F91D15BEA;

// The vector comparison fixes the order and would also show a slot listed twice. The set
// comparison works in both directions: a call to the client without a slot fails, and so does a
// slot whose call is not meant for the client. A new call therefore needs its catalogue entry, its
// slot and its line in this list together.
TEST(RpcSlots, AreEveryCallTheServerSendsInTheFixedOrder) {
    const std::vector<std::string_view> expected = {
        "SetPosition", "SetRotation", "SetHealth", "SetLodDistance", "AttachToEntity",
        "GivePlayerWeapon", "RemovePlayerWeapon", "GivePlayerAmmo", "RemovePlayerAmmo",
        "SetPlayerName", "SetPlayerMoney", "SetPlayerFacingAngle", "SetPlayerHealth", "SetPlayerArmour",
        "SetPlayerInvincible", "SetPlayerMaxNickDrawDistance", "SetPlayerModelID", "SetPlayerModelName",
        "RemovePlayerWeapons",
        "ShowBlipForPlayer", "HideBlipForPlayer", "RemoveDefaultBlipForPlayer", "ShowPickupForPlayer",
        "HidePickupForPlayer",
        "SetPlayerControlable", "PutPlayerInVehicle", "SetPlayerWetness", "ClearPlayerWetness",
        "SetPlayerWaypointPos", "RevivePlayer", "SetPlayerTeam", "SetPlayerVisible",
        "ShowMessageToPlayer", "SendMessageToPlayer", "DoScreenFadeOut", "DoScreenFadeIn", "StartScreenEffect",
        "StopScreenEffect", "StopScreenEffects",
        "CreateVehicle", "RemoveVehicle", "SetVehicleColor", "SetVehicleCustomColor", "SetVehicleNumberPlate",
        "SetVehicleMod", "SetVehcicleEngineHealth", "SetVehicleFuelTankHealth", "SetVehicleEngineState",
        "SetVehicleDoorsLockedForPlayer", "SetVehicleLivery", "SetVehicleExtra", "SetVehiclePlate",
        "SetPedComponentVariation", "SetPedHeadBlend", "SetPedEyeColor", "SetPedHeadOverlay",
        "SetPedHeadOverlayColor", "SetPedHairColor", "SetPedFaceFeature", "SetPedProp",
        "CreateObject", "RemoveObject", "SetObjectQuaternion", "ShowCheckpointForPlayer",
        "HideCheckpointForPlayer", "SetCheckpointHeight",
        "SetTime", "SetDate", "SetWeather", "SetBlackout",
        "ClearTasks", "TaskStandStill",
    };
    std::vector<std::string_view> registered;
    for (const RpcSlot& slot : kRpcSlots) {
        registered.push_back(slot.name);
        EXPECT_NE(slot.handler, nullptr) << slot.name;
    }
    EXPECT_EQ(registered, expected);

    std::set<std::string_view> toClient;
    for (const RpcInfo& info : kRpcCatalogue) {
        if (info.direction == RpcDirection::kToClient) toClient.insert(info.name);
    }
    EXPECT_EQ(std::set<std::string_view>(registered.begin(), registered.end()), toClient);
}

class Registration : public HandlerHost {};

// The same payload is sent twice, and just the name differs. Under the regular spelling the frame
// is passed over without a native and the health stays at 1000; under the spelling of the
// catalogue it becomes 250. Correcting the name on one side alone would silence the call.
TEST_F(Registration, TheEngineHealthIsAnsweredOnlyUnderItsWireSpelling) {
    const int32_t handle = CreateVehicle(4);
    ASSERT_NE(handle, 0);

    BitStream payload;
    WriteRpcPayload(payload, rpc::SetVehcicleEngineHealth{4, 250});
    QueueFrame("SetVehicleEngineHealth", payload);
    ASSERT_TRUE(RunQueued());
    EXPECT_TRUE(Calls().empty());
    EXPECT_FLOAT_EQ(Entity(handle).engineHealth, 1000.0f);

    ASSERT_TRUE(Deliver(rpc::SetVehcicleEngineHealth{4, 250}));
    EXPECT_FLOAT_EQ(CallsTo(kSetEngineHealth).at(0).floatArg(1), 250.0f);
    EXPECT_FLOAT_EQ(Entity(handle).engineHealth, 250.0f);
    EXPECT_EQ(ClientVehicles[4].healthA, 250);
}

// Four of five integers arrive, and those present are valid: vehicle 4 exists and layer 1 is
// known. The missing blue is thus the sole reason to drop the call. No native at all may run, so
// the payload has to be read completely before the handler touches the game.
TEST_F(Registration, APayloadThatEndsBeforeItsLastFieldIsDropped) {
    const int32_t handle = CreateVehicle(4);
    ASSERT_NE(handle, 0);
    BitStream shortPayload;
    shortPayload.WriteInt32(4);
    shortPayload.WriteInt32(1);
    shortPayload.WriteInt32(10);
    shortPayload.WriteInt32(20);  // blue is missing
    QueueFrame(rpc::SetVehicleCustomColor::info.name, shortPayload);
    ASSERT_TRUE(RunQueued());
    EXPECT_TRUE(CallsTo(kSetCustomPrimaryColour).empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Registration, ACallBehindOneThatWaitsForAModelIsHandledAfterItInOrder) {
    // The model becomes ready only after 5 frames, which keeps the creation waiting while the
    // colour call is already queued behind it.
    AddModel("adder", 5);
    rpc::CreateVehicle create;
    create.vehicle = 2;
    create.modelName = "adder";
    create.primaryColor = 7;
    Queue(create);
    Queue(rpc::SetVehicleColor{2, 2, 0, 88});
    ASSERT_TRUE(RunQueued());
    EXPECT_GE(Frames(), 5);

    const auto hashes = Hashes();
    const auto created = std::find(hashes.begin(), hashes.end(), 0xAF35D0D2583051B0);
    const auto coloured = std::find(hashes.begin(), hashes.end(), 0x816562BADFDEC83E);
    // Both must be found before their places are compared. A missing colour call would leave its
    // iterator at the end, and the order check would still pass.
    ASSERT_NE(created, hashes.end());
    ASSERT_NE(coloured, hashes.end());
    EXPECT_LT(created, coloured);
    EXPECT_EQ(ClientVehicles[2].colour2, 88);
    // The colour reached the vehicle made in the frames before.
    EXPECT_EQ(CallsTo(0x816562BADFDEC83E)[0].intArg(0), ClientVehicles[2].handle);
    // A later frame number shows that the colour call was held back along with the creation and
    // did not run ahead of it.
    EXPECT_GT(CallsTo(0x816562BADFDEC83E)[0].frame, CallsTo(0x963D27A58DF860AC)[0].frame);
}

}  // namespace
