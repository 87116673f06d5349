/*
 * Implements the script call that attaches one entity to another. It reads the arguments, checks
 * the kinds and the first entity's id, stores the attachment in that entity's record and then
 * sends it to the clients. A refused call returns false before anything is stored or sent.
 */
#include "functions_attachment.h"

#include <easylogging++.h>

#include "functions_entity.h"
#include "join.h"
#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

// The attachment block of an entity that can be attached; null for blips, checkpoints and any
// other kind. The id must have passed the kind's test.
Attachment* AttachmentOf(int32_t kind, int32_t id) {
    const size_t slot = static_cast<size_t>(id);
    switch (kind) {
        case ENTITY_PLAYER:
            return &playerPool[slot].attachment;
        case ENTITY_VEHICLE:
            return &vehiclePool[slot].attachment;
        case ENTITY_OBJECT:
            return &objectPool[slot].attachment;
        case ENTITY_PICKUP:
            return &pickupPool[slot].attachment;
        default:
            return nullptr;
    }
}

// Must list the same kinds as the switch in AttachmentOf: a kind accepted here but missing there
// would make the store below write through a null pointer.
bool CanBeAttached(int32_t kind) {
    return kind == ENTITY_PLAYER || kind == ENTITY_VEHICLE || kind == ENTITY_OBJECT || kind == ENTITY_PICKUP;
}

}  // namespace

int AttachToEntity(lua_State* L) {
    const int n = BeginScriptCall(L, "AttachEntityToEntity");
    const std::string word = ReadKindWord(L, 1);
    // Kept at 64 bits until IsEntityOfKind has accepted it; narrowing earlier could turn an
    // oversized number into a valid slot.
    const int64_t id = ReadId(L, 2);
    const std::string targetWord = ReadKindWord(L, 3);
    Attachment attachment;
    attachment.targetId = ReadInteger(L, 4);
    attachment.intParam1 = ReadInteger(L, 5);
    // Each vector takes three arguments: 6 to 8 for the offset, 9 to 11 for the rotation, so the
    // flags begin at 12.
    attachment.offset = ReadVector(L, 6);
    attachment.rotation = ReadVector(L, 9);
    attachment.flag1 = ReadBoolean(L, 12);
    attachment.flag2 = ReadBoolean(L, 13);
    attachment.intParam2 = ReadInteger(L, 14);
    attachment.flag3 = ReadBoolean(L, 15);
    RemoveArguments(L, n);

    const int32_t kind = EntityKindOfWord(word);
    attachment.targetKind = EntityKindOfWord(targetWord);
    if (!CanBeAttached(kind)) {
        LOG(TRACE) << "AttachToEntity() called with invalid first entity " << word;
        return ReturnBoolean(L, 0, false);
    }
    if (!IsEntityOfKind(kind, id)) return ReturnBoolean(L, 0, false);
    const int32_t entityId = static_cast<int32_t>(id);
    // A target the clients know no kind for would be stored as no attachment at all.
    if (attachment.targetKind < 0) {
        LOG(TRACE) << "AttachToEntity() called with invalid second entity " << targetWord;
        return ReturnBoolean(L, 0, false);
    }
    // Equal ids alone are no conflict: player 3 may be attached to vehicle 3.
    if (attachment.targetKind == kind && attachment.targetId == entityId) {
        LOG(TRACE) << "AttachToEntity() cannot attach an entity to itself";
        return ReturnBoolean(L, 0, false);
    }

    *AttachmentOf(kind, entityId) = attachment;
    SendCall(AttachToEntityCall(kind, entityId, attachment), ToAllClients());
    return ReturnBoolean(L, 0, true);
}
