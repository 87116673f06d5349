/*
 * Keeps checkpoints in a pool and turns script calls into messages for the clients. Creation only
 * fills a slot; showing sends the whole record to one player, so whatever was stored before that
 * moment goes along. Of the later changes made here, heights are sent at once, while a new target
 * position waits in the record.
 */
#include "functions_checkpoints.h"

#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

int CreateCheckpoint(lua_State* L) {
    const int n = BeginScriptCall(L, "CreateCheckpoint");
    const int32_t type = ReadInteger(L, 1);
    const Vector3 position = ReadVector(L, 2);
    const Vector3 target = ReadVector(L, 5);
    const float radius = ReadNumber(L, 8);
    const int32_t checkpointId =
        AddCheckpoint(type, position.x, position.y, position.z, target.x, target.y, target.z, radius, ReadInteger(L, 9),
                      ReadInteger(L, 10), ReadInteger(L, 11), ReadInteger(L, 12), ReadInteger(L, 13));
    return ReturnInteger(L, n, checkpointId);
}

// The hide goes out before the pool is looked at, so it does not depend on the slot being used.
// The range test matters because narrowing 4294967297 to 32 bits would give 1 and hide checkpoint
// 1.
int RemoveCheckpoint(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveCheckpoint");
    const int64_t id = ReadId(L, 1);
    // An id that does not fit the call's field would name another checkpoint on the clients.
    if (FitsInInt32(id)) SendCall(rpc::HideCheckpointForPlayer{static_cast<int32_t>(id)}, ToAllClients());
    if (IsInUse(checkpointPool, id)) {
        Checkpoint& checkpoint = checkpointPool[static_cast<size_t>(id)];
        // Only the id and the used mark are reset here; position, colours and heights stay behind
        // in the free slot.
        checkpoint.id = -1;
        checkpoint.used = false;
        DropAttachmentsTo(ENTITY_CHECKPOINT, static_cast<int32_t>(id));
    }
    return ReturnNothing(L, n);
}

int ShowCheckpointForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "ShowCheckpointForPlayer");
    int32_t checkpointId = -1;
    int32_t playerId = -1;
    if (const Checkpoint* checkpoint = ReadRecordForJoinedPlayer(L, checkpointPool, checkpointId, playerId)) {
        const Checkpoint& c = *checkpoint;
        SendCall(rpc::ShowCheckpointForPlayer{checkpointId, c.type, c.position.x, c.position.y, c.position.z,
                                              c.targetPosition.x, c.targetPosition.y, c.targetPosition.z, c.radius,
                                              c.color.red, c.color.green, c.color.blue, c.color.alpha, c.extra,
                                              c.height, c.height2},
                 ToPlayer(playerId));
    }
    return ReturnNothing(L, n);
}

int HideCheckpointForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "HideCheckpointForPlayer");
    int32_t checkpointId = -1;
    int32_t playerId = -1;
    // The record serves only as a test of both ids. The hide is sent even to a player who was
    // never shown the checkpoint, as no viewer list exists to ask.
    if (ReadRecordForJoinedPlayer(L, checkpointPool, checkpointId, playerId) != nullptr) {
        SendCall(rpc::HideCheckpointForPlayer{checkpointId}, ToPlayer(playerId));
    }
    return ReturnNothing(L, n);
}

int SetCheckpointHeight(lua_State* L) {
    const int n = BeginScriptCall(L, "SetCheckpointHeight");
    int32_t checkpointId = -1;
    // The heights have no place among CreateCheckpoint's arguments, so a script sets them here,
    // after creation.
    if (Checkpoint* checkpoint = RecordOfId(checkpointPool, ReadId(L, 1), checkpointId)) {
        checkpoint->height = ReadNumber(L, 2);
        checkpoint->height2 = ReadNumber(L, 3);
        SendCall(rpc::SetCheckpointHeight{checkpointId, checkpoint->height, checkpoint->height2}, ToAllClients());
    }
    return ReturnNothing(L, n);
}

int SetCheckpointPointsTo(lua_State* L) {
    const int n = BeginScriptCall(L, "SetCheckpointPointsTo");
    int32_t checkpointId = -1;
    if (Checkpoint* checkpoint = RecordOfId(checkpointPool, ReadId(L, 1), checkpointId)) {
        checkpoint->targetPosition = ReadVector(L, 2);
    }
    return ReturnNothing(L, n);
}
