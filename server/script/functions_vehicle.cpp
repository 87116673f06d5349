/*
 * Lets scripts create, remove, change and read vehicles, keeping the records in vehiclePool and
 * the clients in step. A setter finds the record, stores the value and then sends a call to the
 * clients; the door lock for a single player is sent without being stored. Simple setters share
 * SetAndTellEverybody and simple getters share GetFromVehicle, with lambdas supplying the field.
 * Colour calls and removal look up through VehicleSlot, which also accepts a record not in use;
 * the other lookups ask for a vehicle in use.
 */
#include "functions_vehicle.h"

#include <easylogging++.h>

#include "join.h"
#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

constexpr double kFullTurn = 360.0;
constexpr size_t kPlateLength = 8;
constexpr int32_t kLiveryModType = 48;

// The vehicle record named by argument 1 among the ids handed out, used or not; null otherwise.
Vehicle* VehicleSlot(lua_State* L, int32_t& vehicleId) {
    return RecordOfId(vehiclePool, ReadId(L, 1), vehicleId, kMaxVehicles);
}

// The vehicle named by argument 1 when it is in use; null otherwise.
Vehicle* VehicleInUse(lua_State* L, int32_t& vehicleId) {
    return RecordInUse(vehiclePool, ReadId(L, 1), vehicleId, kMaxVehicles);
}

// A setter of one stored value that tells every client: stores argument 2 with `store` and sends
// the call that `makeCall` builds from the id and the record.
template <typename Store, typename MakeCall>
int SetAndTellEverybody(lua_State* L, const char* scriptName, Store store, MakeCall makeCall) {
    const int n = BeginScriptCall(L, scriptName);
    int32_t vehicleId = -1;
    if (Vehicle* vehicle = VehicleInUse(L, vehicleId)) {
        // Storing comes before building the call, since makeCall reads the value from the record:
        // what the clients are told is what the record holds. For a vehicle not in use neither
        // lambda runs.
        store(*vehicle);
        SendCall(makeCall(vehicleId, *vehicle), ToAllClients());
    }
    return ReturnNothing(L, n);
}

// A getter: the value `read` takes from the vehicle in use, or no result.
template <typename Read>
int GetFromVehicle(lua_State* L, const char* scriptName, Read read) {
    const int n = BeginScriptCall(L, scriptName);
    int32_t vehicleId = -1;
    const Vehicle* vehicle = VehicleInUse(L, vehicleId);
    if (vehicle == nullptr) return ReturnNothing(L, n);
    // The lambda gets n because it finishes the script call itself through a Return helper, whose
    // result is passed on as the count of Lua results.
    return read(n, *vehicle);
}

// Layers, mod types and extras are read whole, as ids are, so that no value outside 32 bits
// lands on a valid one.
bool IsLayer(int64_t layer) { return layer == 1 || layer == 2; }

// Has to hold before an extra is cast to size_t as an index: -1 would become a huge number there.
bool IsExtra(int64_t extra) { return extra >= 0 && extra < kVehicleExtraCount; }

}  // namespace

int CreateVehicle(lua_State* L) {
    const int n = BeginScriptCall(L, "CreateVehicle");
    // The arguments are, in order, model, x, y, z, heading, two colours, whether it respawns, and
    // the delay. They are read before RemoveArguments, after which their stack positions no longer
    // hold them.
    const std::string model = ReadText(L, 1);
    const Vector3 position = ReadVector(L, 2);
    // Worked out in double before it is rounded, as the game's heading is kept.
    const float heading = NarrowToFloat(kFullTurn - ReadNumberAsDouble(L, 5));
    const int32_t primaryColor = ReadInteger(L, 6);
    const int32_t secondaryColor = ReadInteger(L, 7);
    const bool respawnEnabled = ReadBoolean(L, 8);
    const int32_t respawnDelay = ReadInteger(L, 9);
    RemoveArguments(L, n);
    // The script's heading has been turned round by now: 90 is passed on as 270, and
    // GetVehicleHeading turns it back.
    const int32_t vehicleId = AddVehicle(model, position.x, position.y, position.z, heading, primaryColor,
                                         secondaryColor, respawnEnabled, respawnDelay);
    // Pushed even when negative, so the script gets a number whether or not a vehicle was made.
    // The arguments are already off the stack, which leaves this as the one result.
    lua_pushinteger(L, vehicleId);
    if (vehicleId >= 0) {
        Vehicle& vehicle = vehiclePool[vehicleId];
        // The spawn values are copied from the record that AddVehicle returned, so spawn place and
        // current place start out equal. They are filled in before the broadcast, because
        // CreateVehicleCall is given the record.
        vehicle.spawnPosition = vehicle.position;
        vehicle.spawnHeading = vehicle.heading;
        vehicle.respawnCountdownMs = vehicle.respawnDelay;
        SendCall(CreateVehicleCall(vehicleId, vehicle), ToAllClients());
    }
    return 1;
}

int RemoveVehicle(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveVehicle");
    const int64_t id = ReadId(L, 1);
    int32_t vehicleId = -1;
    // An id that has a record passes whether or not the vehicle is in use, so removing it a second
    // time resets the fields again and repeats the message.
    if (Vehicle* vehicle = VehicleSlot(L, vehicleId)) {
        // From here on VehicleInUse refuses the id. The resets below keep this vehicle's mods,
        // paint, attachment and livery from staying behind in the record.
        vehicle->used = false;
        vehicle->mods.clear();
        vehicle->primaryColor = 0;
        vehicle->secondaryColor = 0;
        vehicle->primaryPaintType = 0;
        vehicle->secondaryPaintType = 0;
        vehicle->customPrimary = false;
        vehicle->customSecondary = false;
        vehicle->customPrimaryRgb = {};
        vehicle->customSecondaryRgb = {};
        vehicle->attachment.targetId = -1;
        vehicle->attachment.targetKind = -1;
        vehicle->livery = -1;
        // The attachment fields above undo what this vehicle was attached to; this call covers the
        // opposite direction, whatever was attached to it.
        DropAttachmentsTo(ENTITY_VEHICLE, vehicleId);
    }
    // An id that does not fit the call's field would name another vehicle on the clients.
    if (FitsInInt32(id)) SendCall(rpc::RemoveVehicle{static_cast<int32_t>(id), true}, ToAllClients());
    return ReturnNothing(L, n);
}

int SetVehicleColor(lua_State* L) {
    const int n = BeginScriptCall(L, "SetVehicleColor");
    const int64_t layer = ReadId(L, 2);
    const int32_t paintType = ReadInteger(L, 3);
    const int32_t color = ReadInteger(L, 4);
    int32_t vehicleId = -1;
    // Checked before the lookup, so a bad layer is logged whether or not the vehicle exists. Past
    // this test the layer is 1 or 2, which lets the plain else below stand for 2.
    if (!IsLayer(layer)) {
        LOG(TRACE) << "SetVehicleColor() 'layer' argument incorectly used, must be 1 or 2 ";
    } else if (Vehicle* vehicle = VehicleSlot(L, vehicleId)) {
        if (layer == 1) {
            vehicle->primaryPaintType = paintType;
            vehicle->primaryColor = color;
            // A colour number replaces a custom colour on this layer alone. With the flag left on,
            // the record would still claim the custom one.
            vehicle->customPrimary = false;
        } else {
            vehicle->secondaryPaintType = paintType;
            vehicle->secondaryColor = color;
            vehicle->customSecondary = false;
        }
        SendCall(rpc::SetVehicleColor{vehicleId, static_cast<int32_t>(layer), paintType, color}, ToAllClients(),
                 net::LOW_PRIORITY);
    }
    return ReturnNothing(L, n);
}

// Sets a flag and an RGB value for one layer. The colour number and paint type stay stored beside
// them; the flag marks the custom value as the one that counts, until SetVehicleColor clears it
// for that layer.
int SetVehicleCustomColor(lua_State* L) {
    const int n = BeginScriptCall(L, "SetVehicleCustomColor");
    const int64_t layer = ReadId(L, 2);
    const ColorRgb rgb{ReadInteger(L, 3), ReadInteger(L, 4), ReadInteger(L, 5)};
    int32_t vehicleId = -1;
    if (!IsLayer(layer)) {
        LOG(TRACE) << "SetVehicleCustomColor() 'layer' argument incorectly used, must be 1 or 2 ";
    } else if (Vehicle* vehicle = VehicleSlot(L, vehicleId)) {
        (layer == 1 ? vehicle->customPrimary : vehicle->customSecondary) = true;
        (layer == 1 ? vehicle->customPrimaryRgb : vehicle->customSecondaryRgb) = rgb;
        SendCall(rpc::SetVehicleCustomColor{vehicleId, static_cast<int32_t>(layer), rgb.red, rgb.green, rgb.blue},
                 ToAllClients(), net::LOW_PRIORITY);
    }
    return ReturnNothing(L, n);
}

int SetVehicleNumberPlate(lua_State* L) {
    const int n = BeginScriptCall(L, "SetVehicleNumberPlate");
    int32_t vehicleId = -1;
    if (Vehicle* vehicle = VehicleInUse(L, vehicleId)) {
        // Cut to 8 bytes before storing, and the cut text is what gets sent, so "LONGPLATE"
        // becomes "LONGPLAT" in the record and in the message alike. An empty text is fine for
        // substr from position 0.
        vehicle->numberPlate = ReadText(L, 2).substr(0, kPlateLength);
        SendCall(rpc::SetVehicleNumberPlate{vehicleId, vehicle->numberPlate}, ToAllClients(), net::LOW_PRIORITY);
    }
    return ReturnNothing(L, n);
}

int SetVehicleMod(lua_State* L) {
    const int n = BeginScriptCall(L, "SetVehicleMod");
    const int64_t type = ReadId(L, 2);
    const int32_t index = ReadInteger(L, 3);
    int32_t vehicleId = -1;
    Vehicle* vehicle = VehicleInUse(L, vehicleId);
    // Dropped once everything has been read, so each path below can return 0 directly. A vehicle
    // not in use ends the call silently; a bad type is logged only for one in use.
    RemoveArguments(L, n);
    if (vehicle == nullptr) return 0;
    if (type < 0 || type > kLiveryModType) {
        LOG(WARNING) << "SetVehicleMod() used modType " << type << " when should be 0-48 ";
        return 0;
    }
    const int32_t modType = static_cast<int32_t>(type);
    // Kept by type, so a second call with the same type replaces the first. Type 48 with index 3
    // puts 3 both here and in livery, where GetVehicleLivery finds it.
    vehicle->mods[modType] = index;
    if (modType == kLiveryModType) {
        // No mod call carries this type; clients get the livery as newcomers do.
        vehicle->livery = index;
        SendCall(rpc::SetVehicleLivery{vehicleId, index}, ToAllClients());
    } else {
        SendCall(rpc::SetVehicleMod{vehicleId, modType, index}, ToAllClients(), net::LOW_PRIORITY);
    }
    return 0;
}

int GetVehicleHeading(lua_State* L) {
    const int n = BeginScriptCall(L, "GetVehicleHeading");
    int32_t vehicleId = -1;
    const Vehicle* vehicle = VehicleInUse(L, vehicleId);
    // The other getters give no result for a vehicle not in use; this one gives 0.0, so it cannot
    // go through GetFromVehicle. A stored 270 comes back as 90.
    return ReturnNumber(L, n, vehicle != nullptr ? 360.0f - vehicle->heading : 0.0f);
}

int SetVehicleEngineHealth(lua_State* L) {
    // Read ahead of the helper so that the lambda can capture it; the other setters built on
    // SetAndTellEverybody do the same.
    const int32_t health = ReadInteger(L, 2);
    return SetAndTellEverybody(
        L, "SetVehicleEngineHealth", [health](Vehicle& v) { v.engineHealth = health; },
        [](int32_t id, const Vehicle& v) { return rpc::SetVehcicleEngineHealth{id, v.engineHealth}; });
}

int GetVehicleEngineHealth(lua_State* L) {
    return GetFromVehicle(L, "GetVehicleEngineHealth",
                          [L](int n, const Vehicle& v) { return ReturnInteger(L, n, v.engineHealth); });
}

int SetVehicleFuelTankHealth(lua_State* L) {
    const int32_t health = ReadInteger(L, 2);
    return SetAndTellEverybody(
        L, "SetVehicleFuelTankHealth", [health](Vehicle& v) { v.fuelTankHealth = health; },
        [](int32_t id, const Vehicle& v) { return rpc::SetVehicleFuelTankHealth{id, v.fuelTankHealth}; });
}

int GetVehicleFuelTankHealth(lua_State* L) {
    return GetFromVehicle(L, "GetVehicleFuelTankHealth",
                          [L](int n, const Vehicle& v) { return ReturnInteger(L, n, v.fuelTankHealth); });
}

int SetVehicleEngineState(lua_State* L) {
    const bool on = ReadBoolean(L, 2);
    return SetAndTellEverybody(
        L, "SetVehicleEngineState",
        [on](Vehicle& v) {
            // Both fields are written together so that they agree; the message and
            // GetVehicleEngineState use engineOn alone.
            v.engineOn = on;
            v.engineStateSet = on ? 1 : 0;
        },
        [](int32_t id, const Vehicle& v) { return rpc::SetVehicleEngineState{id, v.engineOn}; });
}

int GetVehicleEngineState(lua_State* L) {
    return GetFromVehicle(L, "GetVehicleEngineState",
                          [L](int n, const Vehicle& v) { return ReturnBoolean(L, n, v.engineOn); });
}

int SetVehicleDoorsLockedForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "SetVehicleDoorsLockedForPlayer");
    const int64_t playerId = ReadId(L, 2);
    const int32_t lockState = ReadInteger(L, 3);
    int32_t vehicleId = -1;
    // Only a player slot can name a connection; any other id reaches nobody.
    if (VehicleInUse(L, vehicleId) != nullptr && playerId >= 0 && playerId < kMaxPlayers) {
        // doorsLocked is not touched, since it holds the state set for everybody; a state for one
        // player exists only in this message.
        SendCall(rpc::SetVehicleDoorsLockedForPlayer{vehicleId, lockState}, ToPlayer(static_cast<int32_t>(playerId)));
    }
    return ReturnNothing(L, n);
}

int SetVehicleDoorsLockedForPlayers(lua_State* L) {
    const int32_t lockState = ReadInteger(L, 2);
    // Uses the same call type as for a single player, but stores the state and sends it to all, so
    // it also reaches a player who was given a state of his own before.
    return SetAndTellEverybody(
        L, "SetVehicleDoorsLockedForPlayers", [lockState](Vehicle& v) { v.doorsLocked = lockState; },
        [](int32_t id, const Vehicle& v) { return rpc::SetVehicleDoorsLockedForPlayer{id, v.doorsLocked}; });
}

int SetVehicleLivery(lua_State* L) {
    const int32_t livery = ReadInteger(L, 2);
    return SetAndTellEverybody(
        L, "SetVehicleLivery", [livery](Vehicle& v) { v.livery = livery; },
        [](int32_t id, const Vehicle& v) { return rpc::SetVehicleLivery{id, v.livery}; });
}

int GetVehicleLivery(lua_State* L) {
    return GetFromVehicle(L, "GetVehicleLivery",
                          [L](int n, const Vehicle& v) { return ReturnInteger(L, n, v.livery); });
}

int SetVehiclePlate(lua_State* L) {
    const int32_t plateType = ReadInteger(L, 2);
    // The type is a field of its own, and the plate text set by SetVehicleNumberPlate stays as it
    // is. The script name passed here differs from the C++ function's.
    return SetAndTellEverybody(
        L, "SetVehicleNumberPlateType", [plateType](Vehicle& v) { v.plateType = plateType; },
        [](int32_t id, const Vehicle& v) { return rpc::SetVehiclePlate{id, v.plateType}; });
}

int SetVehicleExtra(lua_State* L) {
    const int n = BeginScriptCall(L, "SetVehicleExtra");
    int32_t vehicleId = -1;
    Vehicle* vehicle = VehicleInUse(L, vehicleId);
    if (vehicle == nullptr) return ReturnNothing(L, n);
    // Read after the vehicle check, so a vehicle not in use ends the call without a log line even
    // when the extra is wrong too.
    const int64_t extra = ReadId(L, 2);
    const bool on = ReadBoolean(L, 3);
    if (!IsExtra(extra)) {
        LOG(WARNING) << "SetVehicleExtra() used modType " << extra << " when should be 0-8 ";
        return ReturnNothing(L, n);
    }
    // The first member becomes true for on and off alike; the second holds the state that
    // GetVehicleExtra reads.
    vehicle->extras[static_cast<size_t>(extra)] = {true, on};
    SendCall(rpc::SetVehicleExtra{vehicleId, static_cast<int32_t>(extra), on}, ToAllClients());
    return ReturnNothing(L, n);
}

int GetVehicleExtra(lua_State* L) {
    const int64_t extra = ReadId(L, 2);
    return GetFromVehicle(L, "GetVehicleExtra", [L, extra](int n, const Vehicle& v) {
        // A bad extra gives no result, whereas an extra that is off gives false. The test also
        // guards the index below.
        if (!IsExtra(extra)) return ReturnNothing(L, n);
        return ReturnBoolean(L, n, v.extras[static_cast<size_t>(extra)].on);
    });
}
