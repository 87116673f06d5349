/*
 * Keeps the ClientVehicles records and the game's own vehicles in step with rpc calls that name a
 * vehicle by id. Creation fills the record, loads a model and stores the game's handle; later
 * changes reach the game through that handle, and removal clears it. ExistingVehicle guards the
 * native calls of the setters. Engine state, door lock and livery are recorded before that guard,
 * so they are kept even while the game vehicle does not exist.
 */
#include "vehicles.h"

#include <string>

#include "entity_tables.h"
#include "handler_context.h"
#include "map_items.h"
#include "model_loading.h"
#include "natives.h"

namespace {

constexpr size_t kModelNameKeep = 31;
// The server keeps plates to the eight characters the game shows.
constexpr size_t kPlateKeep = 8;
constexpr int32_t kModTypes = 48;
constexpr int32_t kExtras = 9;
constexpr int32_t kPrimaryLayer = 1;
constexpr int32_t kSecondaryLayer = 2;

// The record of a valid vehicle id whose game vehicle exists; nullptr otherwise.
ClientVehicle* ExistingVehicle(int32_t id) {
    // The id is tested first because it indexes the table. The game is then asked about the
    // handle, since a stored handle alone does not prove that the vehicle is still there.
    if (!IsValidVehicleId(id) || !EntityExists(ClientVehicles[id].handle)) return nullptr;
    return &ClientVehicles[id];
}

// Expects position, heading and colours to be in the record already. When the model does not load
// in time it returns false with only the model field written; handle, created and the vehicle mark
// keep their values. The wait inside LoadKnownModel gives frames back to the game, so this can
// span many frames.
bool CreateClientVehicle(ClientVehicle& vehicle, int32_t id, const std::string& modelName) {
    uint32_t model = HashModelName(modelName.c_str());
    // The fallback is swapped in between the known test and the load, which is why the two steps
    // are called separately here and not through LoadGameModel.
    if (!IsModelKnown(model)) model = HashModelName(kFallbackVehicleModel);
    // The same 32 bits are kept in a signed field, so a hash of 0x80000000 or more is stored as a
    // negative number.
    vehicle.model = static_cast<int32_t>(model);
    if (!LoadKnownModel(model)) return false;
    vehicle.handle = CallNativeInt(0xAF35D0D2583051B0, model, vehicle.position[0], vehicle.position[1],
                                   vehicle.position[2], vehicle.heading, 0, 1);
    CallNative(0xE532F5D78798DAAB, model);
    CallNative(0x1F2AA07F00B3217A, vehicle.handle, 0);
    InvokeNativeIII(0x4F1D4BE3A7F24601, vehicle.handle, vehicle.colour1, vehicle.colour2);
    CallNative(0x3882114BDE571AD4, vehicle.handle, true);
    vehicle.created = true;
    TableBounds& bounds = HandlerBounds();
    // LocalPlayer::GetVehicleId searches the table only as far as the vehicle mark, so the mark
    // has to cover this id before the vehicle can be found by its handle.
    bounds.vehicleMark = RaiseBound(bounds.vehicleMark, id, kMaxClientVehicles);
    return true;
}

}  // namespace

void OnCreateVehicle(const rpc::CreateVehicle& call) {
    if (!IsValidVehicleId(call.vehicle)) return;
    // A second vehicle under one id would stay in the game with nothing left to remove it.
    if (ClientVehicles[call.vehicle].created) RemoveClientVehicle(call.vehicle, false);
    ClientVehicle& vehicle = ClientVehicles[call.vehicle];
    // Filled in only after the removal above, which sets the id back to -1. That removal leaves
    // the colours alone because they are overwritten here anyway.
    vehicle.id = call.vehicle;
    vehicle.position[0] = call.x;
    vehicle.position[1] = call.y;
    vehicle.position[2] = call.z;
    vehicle.heading = call.heading;
    vehicle.colour1 = call.primaryColor;
    vehicle.colour2 = call.secondaryColor;
    // If the load fails, the record holds the values sent but created stays false, so a later
    // create for the same id skips the removal step.
    CreateClientVehicle(vehicle, call.vehicle, BoundedText(call.modelName, kModelNameKeep));
}

// The id must be valid, because it is used as an index without a test; both handlers here check it
// first.
void RemoveClientVehicle(int32_t id, bool resetColors) {
    ClientVehicle& vehicle = ClientVehicles[id];
    // The native gets the address of the handle field, not its value, so the record must stay in
    // place during the call. The field is set to 0 below whether or not the vehicle existed.
    if (EntityExists(vehicle.handle)) CallNative(0xAE3CBE5BF394C9C9, &vehicle.handle);
    RemoveBlipHandle(vehicle.blipHandle);
    vehicle.handle = 0;
    vehicle.id = -1;
    vehicle.created = false;
    // Both health fields return to 1000, so the next vehicle under this id does not start with the
    // values of the last one.
    vehicle.healthA = 1000;
    vehicle.healthB = 1000;
    if (resetColors) {
        vehicle.colour1 = 0;
        vehicle.colour2 = 0;
    }
}

void OnRemoveVehicle(const rpc::RemoveVehicle& call) {
    if (IsValidVehicleId(call.vehicle)) RemoveClientVehicle(call.vehicle, call.removedForGood);
}

void OnSetVehicleColor(const rpc::SetVehicleColor& call) {
    ClientVehicle* vehicle = ExistingVehicle(call.vehicle);
    if (vehicle == nullptr) return;
    // Layer 1 changes the primary colour and any other value the secondary one. The custom colour
    // handler differs: it accepts 1 and 2 and ignores the rest.
    if (call.layer == kPrimaryLayer) {
        vehicle->colour1 = call.color;
        CallNative(0x43FEB945EE7F85B8, vehicle->handle, call.paintType, call.color, 0);
    } else {
        vehicle->colour2 = call.color;
        InvokeNativeIII(0x816562BADFDEC83E, vehicle->handle, call.paintType, call.color);
    }
}

void OnSetVehicleCustomColor(const rpc::SetVehicleCustomColor& call) {
    const ClientVehicle* vehicle = ExistingVehicle(call.vehicle);
    if (vehicle == nullptr) return;
    if (call.layer == kPrimaryLayer) {
        CallNative(0x7141766F91D15BEA, vehicle->handle, call.red, call.green, call.blue);
    } else if (call.layer == kSecondaryLayer) {
        CallNative(0x36CED73BFED89754, vehicle->handle, call.red, call.green, call.blue);
    }
}

void OnSetVehicleNumberPlate(const rpc::SetVehicleNumberPlate& call) {
    const ClientVehicle* vehicle = ExistingVehicle(call.vehicle);
    if (vehicle == nullptr) return;
    const std::string plate = BoundedText(call.plateText, kPlateKeep);
    CallNative(0x95A88F0B409CDA47, vehicle->handle, plate.c_str());
}

void OnSetVehicleMod(const rpc::SetVehicleMod& call) {
    // Mod types 0 to 47 pass; -1 and 48 are dropped before the vehicle is looked up.
    if (call.modType < 0 || call.modType >= kModTypes) return;
    if (const ClientVehicle* vehicle = ExistingVehicle(call.vehicle)) {
        CallNative(0x6AF0636DDEDCB6DD, vehicle->handle, call.modType, call.modIndex, 0);
    }
}

void OnSetVehcicleEngineHealth(const rpc::SetVehcicleEngineHealth& call) {
    ClientVehicle* vehicle = ExistingVehicle(call.vehicle);
    if (vehicle == nullptr) return;
    vehicle->healthA = call.health;
    // The record keeps the whole number while the native is sent a float. Without the cast, 1000
    // would be pushed as an integer and not as the bits of 1000.0.
    CallNative(0x45F6D8EEF34ABEF1, vehicle->handle, static_cast<float>(call.health));
}

void OnSetVehicleFuelTankHealth(const rpc::SetVehicleFuelTankHealth& call) {
    ClientVehicle* vehicle = ExistingVehicle(call.vehicle);
    if (vehicle == nullptr) return;
    vehicle->healthB = call.health;
    CallNative(0x70DB57649FA8D0D8, vehicle->handle, static_cast<float>(call.health));
    // At 0 or below, the native that OnSetVehicleEngineState uses is called with 0, its value for
    // off. The record's engineOn is not changed here, and a health of 1 does not get this far.
    if (call.health <= 0) CallNative(0x2497C4717C8B881E, vehicle->handle, 0, 1, 0);
}

void OnSetVehicleEngineState(const rpc::SetVehicleEngineState& call) {
    if (!IsValidVehicleId(call.vehicle)) return;
    // Stored before the existence test, so the wanted state is remembered for a valid id that has
    // no game vehicle at the moment.
    ClientVehicles[call.vehicle].engineOn = call.on;
    const ClientVehicle* vehicle = ExistingVehicle(call.vehicle);
    if (vehicle == nullptr) return;
    CallNative(0x2497C4717C8B881E, vehicle->handle, call.on, 1, 1);
    if (!call.on) CallNative(0x260BE8F09E326A20, vehicle->handle, 0.0f, 1, 0);
}

void OnSetVehicleDoorsLockedForPlayer(const rpc::SetVehicleDoorsLockedForPlayer& call) {
    if (!IsValidVehicleId(call.vehicle)) return;
    // Recorded first for the same reason as the engine state: only the native call depends on the
    // vehicle existing.
    ClientVehicles[call.vehicle].doorLock = call.lockState;
    if (const ClientVehicle* vehicle = ExistingVehicle(call.vehicle)) {
        CallNative(0xB664292EAECF7FA6, vehicle->handle, call.lockState);
    }
}

void OnSetVehicleLivery(const rpc::SetVehicleLivery& call) {
    if (!IsValidVehicleId(call.vehicle)) return;
    ClientVehicles[call.vehicle].livery = call.livery;
    if (const ClientVehicle* vehicle = ExistingVehicle(call.vehicle)) {
        CallNative(0x60BF608F1B8CD1B6, vehicle->handle, call.livery);
    }
}

void OnSetVehicleExtra(const rpc::SetVehicleExtra& call) {
    if (call.extra < 0 || call.extra >= kExtras) return;
    if (const ClientVehicle* vehicle = ExistingVehicle(call.vehicle)) {
        // The flag is passed in the opposite sense: on sends 0, off sends -1. Extras 0 to 8 get
        // here.
        CallNative(0x7EE3A3C5E4A40CC9, vehicle->handle, call.extra, call.on ? 0 : -1);
    }
}

void OnSetVehiclePlate(const rpc::SetVehiclePlate& call) {
    if (const ClientVehicle* vehicle = ExistingVehicle(call.vehicle)) {
        CallNative(0x9088EB5A43FFB0A1, vehicle->handle, call.plateType);
    }
}
