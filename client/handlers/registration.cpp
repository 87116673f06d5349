/*
 * Ties each handler to its call's name and to a generated function that decodes the payload. Both
 * come from the handler's parameter type, so listing a handler in kRpcSlots is enough to connect
 * it. RegisterRpcSlots sets the shared player and bounds and then registers the slots; from there
 * an arriving call runs through Slot, which reads the payload and passes the result to the
 * handler.
 */
#include "registration.h"

#include "client_network.h"
#include "entities.h"
#include "handler_context.h"
#include "map_items.h"
#include "ped_look.h"
#include "player.h"
#include "rpc_catalogue.h"
#include "screen_and_world.h"
#include "vehicles.h"
#include "weapons.h"

namespace {

// Left undefined on purpose: a handler whose signature does not match the specialisation below,
// such as one taking its call by value, fails to compile.
template <class Handler>
struct CallOf;
// Takes the call type out of a handler's pointer type: for OnCreateObject it yields
// rpc::CreateObject.
template <class Call>
struct CallOf<void (*)(const Call&)> {
    using type = Call;
};

// Reads the payload in its field order and hands it to the handler. A payload that ends
// before its last field is no call the server makes, and is dropped.
template <auto Handler>
void Slot(BitStream* payload, net::Packet*) {
    typename CallOf<decltype(Handler)>::type call;
    if (ReadRpcPayload(*payload, call)) Handler(call);
}

// Slot<Handler> is a separate function for each handler, so its address is all the slot has to
// store. The name is read from the static info of the call type, which keeps name and payload
// layout from drifting apart.
template <auto Handler>
constexpr RpcSlot MakeSlot() {
    return {CallOf<decltype(Handler)>::type::info.name, &Slot<Handler>};
}

}  // namespace

// The list must match kRpcSlotCount, now 72. One entry too many does not compile, but one too few
// does: the last slot would then have an empty name and an empty handler and still be registered.
// Change the count together with the list.
const std::array<RpcSlot, kRpcSlotCount> kRpcSlots = {
    MakeSlot<OnSetPosition>(),
    MakeSlot<OnSetRotation>(),
    MakeSlot<OnSetHealth>(),
    MakeSlot<OnSetLodDistance>(),
    MakeSlot<OnAttachToEntity>(),
    MakeSlot<OnGivePlayerWeapon>(),
    MakeSlot<OnRemovePlayerWeapon>(),
    MakeSlot<OnGivePlayerAmmo>(),
    MakeSlot<OnRemovePlayerAmmo>(),
    MakeSlot<OnSetPlayerName>(),
    MakeSlot<OnSetPlayerMoney>(),
    MakeSlot<OnSetPlayerFacingAngle>(),
    MakeSlot<OnSetPlayerHealth>(),
    MakeSlot<OnSetPlayerArmour>(),
    MakeSlot<OnSetPlayerInvincible>(),
    MakeSlot<OnSetPlayerMaxNickDrawDistance>(),
    MakeSlot<OnSetPlayerModelID>(),
    MakeSlot<OnSetPlayerModelName>(),
    MakeSlot<OnRemovePlayerWeapons>(),
    MakeSlot<OnShowBlipForPlayer>(),
    MakeSlot<OnHideBlipForPlayer>(),
    MakeSlot<OnRemoveDefaultBlipForPlayer>(),
    MakeSlot<OnShowPickupForPlayer>(),
    MakeSlot<OnHidePickupForPlayer>(),
    MakeSlot<OnSetPlayerControlable>(),
    MakeSlot<OnPutPlayerInVehicle>(),
    MakeSlot<OnSetPlayerWetness>(),
    MakeSlot<OnClearPlayerWetness>(),
    MakeSlot<OnSetPlayerWaypointPos>(),
    MakeSlot<OnRevivePlayer>(),
    MakeSlot<OnSetPlayerTeam>(),
    MakeSlot<OnSetPlayerVisible>(),
    MakeSlot<OnShowMessageToPlayer>(),
    MakeSlot<OnSendMessageToPlayer>(),
    MakeSlot<OnDoScreenFadeOut>(),
    MakeSlot<OnDoScreenFadeIn>(),
    MakeSlot<OnStartScreenEffect>(),
    MakeSlot<OnStopScreenEffect>(),
    MakeSlot<OnStopScreenEffects>(),
    MakeSlot<OnCreateVehicle>(),
    MakeSlot<OnRemoveVehicle>(),
    MakeSlot<OnSetVehicleColor>(),
    MakeSlot<OnSetVehicleCustomColor>(),
    MakeSlot<OnSetVehicleNumberPlate>(),
    MakeSlot<OnSetVehicleMod>(),
    MakeSlot<OnSetVehcicleEngineHealth>(),
    MakeSlot<OnSetVehicleFuelTankHealth>(),
    MakeSlot<OnSetVehicleEngineState>(),
    MakeSlot<OnSetVehicleDoorsLockedForPlayer>(),
    MakeSlot<OnSetVehicleLivery>(),
    MakeSlot<OnSetVehicleExtra>(),
    MakeSlot<OnSetVehiclePlate>(),
    MakeSlot<OnSetPedComponentVariation>(),
    MakeSlot<OnSetPedHeadBlend>(),
    MakeSlot<OnSetPedEyeColor>(),
    MakeSlot<OnSetPedHeadOverlay>(),
    MakeSlot<OnSetPedHeadOverlayColor>(),
    MakeSlot<OnSetPedHairColor>(),
    MakeSlot<OnSetPedFaceFeature>(),
    MakeSlot<OnSetPedProp>(),
    MakeSlot<OnCreateObject>(),
    MakeSlot<OnRemoveObject>(),
    MakeSlot<OnSetObjectQuaternion>(),
    MakeSlot<OnShowCheckpointForPlayer>(),
    MakeSlot<OnHideCheckpointForPlayer>(),
    MakeSlot<OnSetCheckpointHeight>(),
    MakeSlot<OnSetTime>(),
    MakeSlot<OnSetDate>(),
    MakeSlot<OnSetWeather>(),
    MakeSlot<OnSetBlackout>(),
    MakeSlot<OnClearTasks>(),
    MakeSlot<OnTaskStandStill>(),
};

void RegisterRpcSlots(ClientNetwork& network, LocalPlayer& player) {
    // Comes before the registration because the handlers dereference these targets without a null
    // check.
    SetHandlerTargets(player, network.bounds);
    for (const RpcSlot& slot : kRpcSlots) network.rpc.RegisterSlot(slot.name, slot.handler);
}
