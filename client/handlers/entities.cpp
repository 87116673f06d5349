/*
 * Carries out server calls that name an entity by kind and id. A handler first turns the pair into
 * a record or game handle through the lookup helpers, which give null or no value when the id is
 * out of range, the record is unused or, where it is tested, the game item is gone; such a call is
 * dropped without a reply. Where the record has a field for the new value, it is usually stored
 * before the game is told. The local player is a special case, because its ped handle is held by
 * LocalPlayer and not taken from the table.
 */
#include "entities.h"

#include <optional>

#include "entity_tables.h"
#include "handler_context.h"
#include "local_player.h"
#include "map_items.h"
#include "natives.h"

namespace {

void MoveHandle(int32_t handle, float x, float y, float z) {
    CallNative(0x06843DA7060A026B, handle, x, y, z, 1, 0, 0, 0);
}

void TurnHandle(int32_t handle, float x, float y, float z) { CallNative(0x8524A8B0171D5E07, handle, x, y, z, 2, 1); }

void StorePoint(float (&point)[3], float x, float y, float z) {
    point[0] = x;
    point[1] = y;
    point[2] = z;
}

// The range test comes first, since the id indexes the table. Whether the ped exists in the game
// is left to the caller.
ClientPlayer* ActivePlayer(int32_t id) {
    return IsValidPlayerId(id) && ClientPlayers[id].active ? &ClientPlayers[id] : nullptr;
}

ClientVehicle* ExistingVehicle(int32_t id) {
    // The order matters: range, then record, then game. A record can outlive its game vehicle, so
    // the created flag alone is not enough.
    if (!IsValidVehicleId(id) || !ClientVehicles[id].created || !EntityExists(ClientVehicles[id].handle)) return nullptr;
    return &ClientVehicles[id];
}

ClientObject* ExistingObject(int32_t id) {
    if (!IsValidObjectId(id) || !ClientObjects[id].active || !EntityExists(ClientObjects[id].handle)) return nullptr;
    return &ClientObjects[id];
}

ClientBlip* ExistingBlip(int32_t id) {
    // Blips sit in the first free record, so the id has to be searched for and cannot serve as an
    // index.
    ClientBlip* blip = FindClientBlip(id);
    return blip != nullptr && BlipExists(blip->handle) ? blip : nullptr;
}

ClientPickup* ExistingPickup(int32_t id) {
    ClientPickup* pickup = FindClientPickup(id);
    return pickup != nullptr && PickupExists(pickup->handle) ? pickup : nullptr;
}

// A checkpoint has no test of its own in the game: its record says whether it is shown.
ClientCheckpoint* ShownCheckpoint(int32_t id) {
    return IsValidCheckpointId(id) && ClientCheckpoints[id].exists ? &ClientCheckpoints[id] : nullptr;
}

// The handle of a vehicle, object or pickup whose record is in use and whose game item exists.
std::optional<int32_t> ItemHandle(int32_t kind, int32_t id) {
    if (kind == ENTITY_VEHICLE) {
        if (const ClientVehicle* vehicle = ExistingVehicle(id)) return vehicle->handle;
    } else if (kind == ENTITY_OBJECT) {
        if (const ClientObject* object = ExistingObject(id)) return object->handle;
    } else if (kind == ENTITY_PICKUP) {
        if (const ClientPickup* pickup = ExistingPickup(id)) return pickup->handle;
    }
    // Other kinds, players and blips among them, have no handle here.
    return std::nullopt;
}

// What an attachment joins: a player's ped or a vehicle, object or pickup. The local ped is
// tested only when something is attached to it.
std::optional<int32_t> AttachmentHandle(int32_t kind, int32_t id, bool asTarget) {
    if (kind != ENTITY_PLAYER) return ItemHandle(kind, id);
    const ClientPlayer* player = ActivePlayer(id);
    if (player == nullptr) return std::nullopt;
    const LocalPlayer& local = HandlerPlayer();
    const int32_t ped = id == local.localPlayerId ? local.pedHandle : player->pedHandle;
    // If the local id is 5, entity 5 is returned untested when it is the one being attached, but
    // must exist when it is the target. A remote ped is tested in both roles.
    const bool tested = asTarget || id != local.localPlayerId;
    if (tested && !EntityExists(ped)) return std::nullopt;
    return ped;
}

// Whether the id can name a record of the kind's table; pickups are found by their id.
bool IdFitsTable(int32_t kind, int32_t id) {
    switch (kind) {
    case ENTITY_PLAYER:
        return IsValidPlayerId(id);
    case ENTITY_VEHICLE:
        return IsValidVehicleId(id);
    case ENTITY_OBJECT:
        return IsValidObjectId(id);
    default:
        // True here does not mean that the item exists: a pickup id is searched for later, and a
        // kind that ItemHandle does not know yields no handle there.
        return true;
    }
}

void SetRemotePlayerPosition(ClientPlayer& player, float x, float y, float z) {
    // Leaves the record as it was when the ped is not in the game.
    if (!EntityExists(player.pedHandle)) return;
    StorePoint(player.position, x, y, z);
    MoveHandle(player.pedHandle, x, y, z);
    // A vehicleId of -1, the record's starting value, ends the work here. Otherwise the vehicle
    // gets the same point as the ped, so that the two stay together.
    if (!IsValidVehicleId(player.vehicleId)) return;
    ClientVehicle& vehicle = ClientVehicles[player.vehicleId];
    StorePoint(vehicle.position, x, y, z);
    MoveHandle(vehicle.handle, x, y, z);
}

}  // namespace

// Kinds with a position in their record get both the record and the game item updated; a blip's
// record has none, so only its handle is used.
void OnSetPosition(const rpc::SetPosition& call) {
    const float x = call.x, y = call.y, z = call.z;
    switch (call.kind) {
    case ENTITY_PLAYER:
        if (ClientPlayer* player = ActivePlayer(call.id)) {
            // The local ped is moved through its own call and its table record is not written; a
            // remote player goes through the record.
            if (call.id == HandlerPlayer().localPlayerId) {
                CallNative(0x9AFEFF481A85AB2E, HandlerPlayer().pedHandle, x, y, z);
            } else {
                SetRemotePlayerPosition(*player, x, y, z);
            }
        }
        break;
    case ENTITY_VEHICLE:
        if (ClientVehicle* vehicle = ExistingVehicle(call.id)) {
            StorePoint(vehicle->position, x, y, z);
            MoveHandle(vehicle->handle, x, y, z);
        }
        break;
    case ENTITY_OBJECT:
        if (ClientObject* object = ExistingObject(call.id)) {
            StorePoint(object->position, x, y, z);
            MoveHandle(object->handle, x, y, z);
        }
        break;
    case ENTITY_BLIP:
        if (const ClientBlip* blip = ExistingBlip(call.id)) MoveHandle(blip->handle, x, y, z);
        break;
    case ENTITY_PICKUP:
        if (ClientPickup* pickup = ExistingPickup(call.id)) {
            StorePoint(pickup->position, x, y, z);
            MoveHandle(pickup->handle, x, y, z);
        }
        break;
    case ENTITY_CHECKPOINT:
        if (ClientCheckpoint* checkpoint = ShownCheckpoint(call.id)) {
            StorePoint(checkpoint->position, x, y, z);
            MoveHandle(checkpoint->handle, x, y, z);
        }
        break;
    default:
        break;
    }
}

// Players are turned only on their own client, so a player's rotation turns the local ped.
void OnSetRotation(const rpc::SetRotation& call) {
    const float x = call.x, y = call.y, z = call.z;
    switch (call.kind) {
    case ENTITY_PLAYER:
        if (ActivePlayer(call.id) != nullptr) TurnHandle(HandlerPlayer().pedHandle, x, y, z);
        break;
    case ENTITY_OBJECT:
        if (ClientObject* object = ExistingObject(call.id)) {
            StorePoint(object->rotation, x, y, z);
            TurnHandle(object->handle, x, y, z);
        }
        break;
    case ENTITY_BLIP:
        // Blip and checkpoint records have no rotation field, so only the game item is turned.
        if (const ClientBlip* blip = ExistingBlip(call.id)) TurnHandle(blip->handle, x, y, z);
        break;
    case ENTITY_CHECKPOINT:
        if (const ClientCheckpoint* checkpoint = ShownCheckpoint(call.id)) TurnHandle(checkpoint->handle, x, y, z);
        break;
    default:
        // Vehicles and pickups arrive here, and an unknown kind ends with no handle and no effect.
        if (const std::optional<int32_t> handle = ItemHandle(call.kind, call.id)) TurnHandle(*handle, x, y, z);
        break;
    }
}

void OnSetHealth(const rpc::SetHealth& call) {
    // As with rotation, an active player id leads to the local ped. LocalPlayer takes the server's
    // value as it is, while an object's value goes through GameHealth first. Other kinds are
    // ignored.
    if (call.kind == ENTITY_PLAYER && ActivePlayer(call.id) != nullptr) {
        HandlerPlayer().SetHealth(call.health);
    } else if (call.kind == ENTITY_OBJECT) {
        if (const ClientObject* object = ExistingObject(call.id)) {
            CallNative(0x6B76DC1F3AE6E6A3, object->handle, GameHealth(call.health));
        }
    }
}

void OnSetLodDistance(const rpc::SetLodDistance& call) {
    // Stays empty when nothing matches, so the single call below serves all kinds.
    std::optional<int32_t> handle;
    if (call.kind == ENTITY_PLAYER) {
        if (const ClientPlayer* player = ActivePlayer(call.id)) handle = player->pedHandle;
    } else {
        handle = ItemHandle(call.kind, call.id);
    }
    if (handle) CallNative(0x5927F96A78577363, *handle, call.distance);
}

void OnAttachToEntity(const rpc::AttachToEntity& call) {
    // Both ids are checked before either is looked up, so a bad target ends the call early.
    if (!IdFitsTable(call.kind, call.id) || !IdFitsTable(call.targetKind, call.targetId)) return;
    // The last argument gives the role: false for the entity being attached, true for its target,
    // which applies the stricter test to the local ped.
    const std::optional<int32_t> entity = AttachmentHandle(call.kind, call.id, false);
    if (!entity) return;
    const std::optional<int32_t> target = AttachmentHandle(call.targetKind, call.targetId, true);
    // The game has no meaning for an entity attached to itself.
    if (!target || *target == *entity) return;
    CallNative(0x6B9BBD38AB0796DF, *entity, *target, call.intParam1, call.offsetX, call.offsetY, call.offsetZ,
               call.rotationX, call.rotationY, call.rotationZ, 0, call.flag1, call.flag2, 0, call.intParam2,
               call.flag3);
}
