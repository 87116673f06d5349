/*
 * Reads and writes position, rotation and health across the six entity pools. The general
 * functions turn a kind word into a kind number through ReadKindAndId, while those fixed to one
 * kind pass the number directly. Both ways rest on IsEntityOfKind, which must accept an id before
 * it is narrowed or used as an index. A setter stores what the record keeps and then tells the
 * clients; a getter answers from the record alone and sends nothing.
 */
#include "functions_entity.h"

#include <easylogging++.h>

#include "functions_object.h"
#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

// The position of the entity when its kind's test passes; null otherwise.
Vector3* PositionOf(int32_t kind, int64_t id) {
    // This test also guards the default case below: only checkpoints can reach it. A further kind
    // accepted by IsEntityOfKind needs its own case here, or it would be given a checkpoint's
    // position.
    if (!IsEntityOfKind(kind, id)) return nullptr;
    const size_t slot = static_cast<size_t>(id);
    switch (kind) {
        case ENTITY_PLAYER:
            return &playerPool[slot].position;
        case ENTITY_VEHICLE:
            return &vehiclePool[slot].position;
        case ENTITY_OBJECT:
            return &objectPool[slot].position;
        case ENTITY_BLIP:
            return &blipPool[slot].position;
        case ENTITY_PICKUP:
            return &pickupPool[slot].position;
        default:
            return &checkpointPool[slot].position;
    }
}

// A player hears of his own position and rotation; every client hears of the other kinds'.
SendTarget ReceiversOf(int32_t kind, int32_t id) { return kind == ENTITY_PLAYER ? ToPlayer(id) : ToAllClients(); }

// The id and vector are read before any return, because ReturnBoolean is handed n to clear the
// arguments. The id stays 64 bits wide until PositionOf has accepted it: narrowed first,
// 4294967298 would pass as entity 2.
int SetPositionOfKind(lua_State* L, const char* scriptName, int32_t kind) {
    const int n = BeginScriptCall(L, scriptName);
    const int64_t id = ReadId(L, 1);
    const Vector3 position = ReadVector(L, 2);
    Vector3* stored = PositionOf(kind, id);
    if (stored == nullptr) return ReturnBoolean(L, n, false);
    *stored = position;
    const int32_t entityId = static_cast<int32_t>(id);
    SendCall(rpc::SetPosition{kind, entityId, position.x, position.y, position.z}, ReceiversOf(kind, entityId));
    return ReturnBoolean(L, n, true);
}

int GetPositionOfKind(lua_State* L, const char* scriptName, int32_t kind) {
    const int n = BeginScriptCall(L, scriptName);
    const int64_t id = ReadId(L, 1);
    const Vector3* position = PositionOf(kind, id);
    // A refused id yields no values at all, where the matching setter yields false.
    if (position == nullptr) {
        LOG(TRACE) << scriptName << "() called with invalid entity of id: " << id;
        return ReturnNothing(L, n);
    }
    return ReturnVector(L, n, *position);
}

// What a kind-word function reads first: the word, its kind (or -1) and the id.
struct KindAndId {
    // Kept as a copy of its own, so the log lines can still print it after the arguments have left
    // the Lua stack.
    std::string word;
    int32_t kind = -1;
    int64_t id = 0;
};

// Checks nothing beyond the word: an unknown one leaves kind at -1, and the id may be any number.
// Callers must test both before touching a pool, and must call this before RemoveArguments.
KindAndId ReadKindAndId(lua_State* L) {
    KindAndId entity;
    entity.word = ReadKindWord(L, 1);
    entity.id = ReadId(L, 2);
    entity.kind = EntityKindOfWord(entity.word);
    return entity;
}

Vector3 RotationFromQuaternion(const Quaternion& q) { return QuaternionToEuler(q.x, q.y, q.z, q.w); }

}  // namespace

// The default case refuses the -1 of an unknown kind word as well, so a caller that skips its own
// test for that still gets false.
bool IsEntityOfKind(int32_t kind, int64_t id) {
    switch (kind) {
        case ENTITY_PLAYER:
            return IsPlayerSlotUsed(id);
        case ENTITY_VEHICLE:
            return IsInUse(vehiclePool, id);
        case ENTITY_OBJECT:
            return IsInUse(objectPool, id);
        case ENTITY_BLIP:
            return IsInUse(blipPool, id);
        case ENTITY_PICKUP:
            return IsInUse(pickupPool, id);
        case ENTITY_CHECKPOINT:
            return IsInUse(checkpointPool, id);
        default:
            return false;
    }
}

int SetPosition(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPosition");
    const Vector3 position = ReadVector(L, 3);
    const KindAndId entity = ReadKindAndId(L);
    // The arguments are gone from here on, so the returns below pass 0 instead of n; passing n
    // again would count them twice.
    RemoveArguments(L, n);
    if (entity.kind < 0) {
        LOG(TRACE) << "SetPosition() called with invalid entity " << entity.word;
        return ReturnBoolean(L, 0, false);
    }
    Vector3* stored = PositionOf(entity.kind, entity.id);
    if (stored == nullptr) return ReturnBoolean(L, 0, false);
    *stored = position;
    LOG(TRACE) << "SetPosition() called on " << entity.word;
    // Every client is told, also for a player, whereas SetPlayerPosition tells only that player.
    // For a blip, the position just stored is also the one its next showing carries.
    SendCall(rpc::SetPosition{entity.kind, static_cast<int32_t>(entity.id), position.x, position.y, position.z},
             ToAllClients());
    return ReturnBoolean(L, 0, true);
}

int GetPosition(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPosition");
    const KindAndId entity = ReadKindAndId(L);
    if (entity.kind < 0) {
        LOG(TRACE) << "GetPosition() called with invalid entity " << entity.word;
        return ReturnNothing(L, n);
    }
    const Vector3* position = PositionOf(entity.kind, entity.id);
    if (position == nullptr) {
        LOG(TRACE) << "GetPosition() called with invalid entity of id: " << entity.id;
        return ReturnNothing(L, n);
    }
    return ReturnVector(L, n, *position);
}

int SetRotation(lua_State* L) {
    const int n = BeginScriptCall(L, "SetRotation");
    const Vector3 rotation = ReadVector(L, 3);
    const KindAndId entity = ReadKindAndId(L);
    RemoveArguments(L, n);
    if (entity.kind < 0) {
        LOG(TRACE) << "SetRotation() called with invalid entity " << entity.word;
        return ReturnBoolean(L, 0, false);
    }
    if (!IsEntityOfKind(entity.kind, entity.id)) return ReturnBoolean(L, 0, false);
    const int32_t id = static_cast<int32_t>(entity.id);
    // For the other kinds the rotation is only sent on, so a GetRotation right afterwards still
    // answers from what their records held before. Objects go through StoreObjectRotation, the
    // counterpart of the ObjectRotation used by the getters.
    if (entity.kind == ENTITY_OBJECT) StoreObjectRotation(objectPool[id], rotation);
    SendCall(rpc::SetRotation{entity.kind, id, rotation.x, rotation.y, rotation.z}, ReceiversOf(entity.kind, id));
    return ReturnBoolean(L, 0, true);
}

int GetRotation(lua_State* L) {
    const int n = BeginScriptCall(L, "GetRotation");
    const KindAndId entity = ReadKindAndId(L);
    if (entity.kind < 0) {
        LOG(TRACE) << "GetRotation() called with invalid entity " << entity.word;
        return ReturnNothing(L, n);
    }
    if (!IsEntityOfKind(entity.kind, entity.id)) {
        LOG(TRACE) << "GetRotation() called with invalid entity of id: " << entity.id;
        return ReturnNothing(L, n);
    }
    const size_t slot = static_cast<size_t>(entity.id);
    // The kind and id have passed by now, so the default case can only mean a checkpoint. Players
    // and vehicles are converted from their quaternion at each call; objects and pickups need no
    // such conversion here.
    switch (entity.kind) {
        case ENTITY_PLAYER:
            return ReturnVector(L, n, RotationFromQuaternion(playerPool[slot].quaternion));
        case ENTITY_VEHICLE:
            return ReturnVector(L, n, RotationFromQuaternion(vehiclePool[slot].quaternion));
        case ENTITY_OBJECT:
            return ReturnVector(L, n, ObjectRotation(objectPool[slot]));
        case ENTITY_PICKUP:
            return ReturnVector(L, n, pickupPool[slot].rotation);
        case ENTITY_BLIP:
            LOG(TRACE) << "GetRotation() Blips do not have a rotation stored";
            return ReturnNothing(L, n);
        default:
            LOG(TRACE) << "GetRotation() Checkpoints do not have a rotation stored";
            return ReturnNothing(L, n);
    }
}

// Only players have a health that can be set. The value is truncated, so 99.9 is stored as 99, and
// no limit is applied here: zero and negative numbers are stored and sent as they are.
int SetHealth(lua_State* L) {
    const int n = BeginScriptCall(L, "SetHealth");
    const int32_t health = ReadNumberTruncated(L, 3);
    const KindAndId entity = ReadKindAndId(L);
    RemoveArguments(L, n);
    if (entity.kind == ENTITY_PLAYER) {
        if (!IsPlayerSlotUsed(entity.id)) return ReturnBoolean(L, 0, false);
        const int32_t id = static_cast<int32_t>(entity.id);
        playerPool[id].health = health;
        LOG(TRACE) << "SetHealth() called on " << entity.word;
        SendCall(rpc::SetHealth{ENTITY_PLAYER, id, health}, ToPlayer(id));
        return ReturnBoolean(L, 0, true);
    }
    if (entity.kind == ENTITY_OBJECT) {
        // The result is false whether or not the object exists; the test only decides if the log
        // line is written.
        if (IsInUse(objectPool, entity.id)) LOG(TRACE) << "SetHealth() Sorry object health not in yet ";
        return ReturnBoolean(L, 0, false);
    }
    LOG(TRACE) << "SetHealth() called with invalid entity " << entity.word
               << " or this entity type has no health value";
    return ReturnBoolean(L, 0, false);
}

// Each pair binds one kind to the shared bodies above. The script name passed along is the one
// given to BeginScriptCall and printed by the getter's log line, so it should match the function's
// own name.
int SetPlayerPosition(lua_State* L) { return SetPositionOfKind(L, "SetPlayerPosition", ENTITY_PLAYER); }
int GetPlayerPosition(lua_State* L) { return GetPositionOfKind(L, "GetPlayerPosition", ENTITY_PLAYER); }
int SetVehiclePosition(lua_State* L) { return SetPositionOfKind(L, "SetVehiclePosition", ENTITY_VEHICLE); }
int GetVehiclePosition(lua_State* L) { return GetPositionOfKind(L, "GetVehiclePosition", ENTITY_VEHICLE); }
int SetObjectPosition(lua_State* L) { return SetPositionOfKind(L, "SetObjectPosition", ENTITY_OBJECT); }
int GetObjectPosition(lua_State* L) { return GetPositionOfKind(L, "GetObjectPosition", ENTITY_OBJECT); }
int SetPickupPosition(lua_State* L) { return SetPositionOfKind(L, "SetPickupPosition", ENTITY_PICKUP); }
int GetPickupPosition(lua_State* L) { return GetPositionOfKind(L, "GetPickupPosition", ENTITY_PICKUP); }
int SetCheckpointPosition(lua_State* L) { return SetPositionOfKind(L, "SetCheckpointPosition", ENTITY_CHECKPOINT); }
int GetCheckpointPosition(lua_State* L) { return GetPositionOfKind(L, "GetCheckpointPosition", ENTITY_CHECKPOINT); }

// Stores through the same helper as SetRotation does for objects, so either setter can be followed
// by either getter. An object not in use gives false with no log line and nothing sent.
int SetObjectRotation(lua_State* L) {
    const int n = BeginScriptCall(L, "SetObjectRotation");
    const int64_t id = ReadId(L, 1);
    const Vector3 rotation = ReadVector(L, 2);
    if (!IsInUse(objectPool, id)) return ReturnBoolean(L, n, false);
    const int32_t objectId = static_cast<int32_t>(id);
    StoreObjectRotation(objectPool[objectId], rotation);
    SendCall(rpc::SetRotation{ENTITY_OBJECT, objectId, rotation.x, rotation.y, rotation.z}, ToAllClients());
    return ReturnBoolean(L, n, true);
}

int GetObjectRotation(lua_State* L) {
    const int n = BeginScriptCall(L, "GetObjectRotation");
    const int64_t id = ReadId(L, 1);
    // Tested before the cast to an index, since the id can be negative or beyond the pool.
    if (!IsInUse(objectPool, id)) {
        LOG(TRACE) << "GetObjectRotation() called with invalid entity of id: " << id;
        return ReturnNothing(L, n);
    }
    return ReturnVector(L, n, ObjectRotation(objectPool[static_cast<size_t>(id)]));
}
