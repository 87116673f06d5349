/*
 * Lets scripts create, change, show and hide the pickups kept in pickupPool. Creating one only
 * takes a slot; a client is sent it once ShowPickupForPlayer has been called, which also records
 * the player in the pickup's viewers. Changes of model and respawn time go through
 * ChangeAndResend, which shows the pickup to those viewers again, while a rotation is sent to all
 * clients and a scale is only stored.
 */
#include "functions_pickups.h"

#include <easylogging++.h>

#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

// The pickup named by argument 1 when it is in use; null otherwise.
Pickup* PickupInUse(lua_State* L, int32_t& pickupId) { return RecordInUse(pickupPool, ReadId(L, 1), pickupId); }

// A change of what the viewers see: stored, then the pickup is shown to them again.
template <typename Change>
int ChangeAndResend(lua_State* L, const char* scriptName, Change change) {
    // The change runs only when the pickup is in use, so an invalid id stores and sends nothing.
    const int n = BeginScriptCall(L, scriptName);
    int32_t pickupId = -1;
    if (Pickup* pickup = PickupInUse(L, pickupId)) {
        // Must come before the resend, which is given just the id and so depends on the pool
        // already holding the new value.
        change(*pickup);
        ResendPickupToViewers(pickupId);
    }
    return ReturnNothing(L, n);
}

}  // namespace

int CreatePickup(lua_State* L) {
    const int n = BeginScriptCall(L, "CreatePickup");
    const int32_t pickupId = TakeFreeSlot(pickupPool);
    // A full pool is only logged; the script still gets the negative id and has to test for it.
    if (pickupId < 0) LOG(TRACE) << "CreatePickup() : Pickup limit was exceeded!";
    return ReturnInteger(L, n, pickupId);
}

int RemovePickup(lua_State* L) {
    const int n = BeginScriptCall(L, "RemovePickup");
    int32_t pickupId = -1;
    // Looks the slot up by id alone, where the setters ask for a pickup in use.
    if (Pickup* pickup = RecordOfId(pickupPool, ReadId(L, 1), pickupId)) {
        DestroyPickup(pickupId);
        Attachment& attachment = pickup->attachment;
        attachment.targetId = -1;
        attachment.targetKind = -1;
        // The lines above end this pickup's own attachment; this one ends those of others that
        // were attached to it.
        DropAttachmentsTo(ENTITY_PICKUP, pickupId);
    }
    return ReturnNothing(L, n);
}

int SetPickupModelID(lua_State* L) {
    // Argument 2 is read inside the callback, while the arguments are still on the stack.
    return ChangeAndResend(L, "SetPickupModel", [L](Pickup& pickup) { pickup.model = ReadText(L, 2); });
}

int SetPickupRespawnTime(lua_State* L) {
    return ChangeAndResend(L, "SetPickupRespawnTime", [L](Pickup& pickup) { pickup.respawnTime = ReadInteger(L, 2); });
}

int SetPickupScale(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPickupScale");
    int32_t pickupId = -1;
    // Sends nothing, unlike the model and respawn time setters.
    if (Pickup* pickup = PickupInUse(L, pickupId)) pickup->scale = ReadVector(L, 2);
    return ReturnNothing(L, n);
}

int ShowPickupForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "ShowPickupForPlayer");
    int32_t pickupId = -1;
    int32_t playerId = -1;
    if (Pickup* pickup = ReadRecordForJoinedPlayer(L, pickupPool, pickupId, playerId)) {
        SendCall(ShowPickupCall(pickupId, *pickup), ToPlayer(playerId));
        // Adds an entry on each call, also when the player is already listed; hiding takes entries
        // out through RemoveFirstViewerEntry.
        pickup->viewers.push_back({playerId, playerPool[playerId].guid});
    }
    return ReturnNothing(L, n);
}

int HidePickupForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "HidePickupForPlayer");
    int32_t pickupId = -1;
    int32_t playerId = -1;
    if (Pickup* pickup = ReadRecordForJoinedPlayer(L, pickupPool, pickupId, playerId)) {
        SendCall(rpc::HidePickupForPlayer{pickupId}, ToPlayer(playerId));
        RemoveFirstViewerEntry(pickup->viewers, playerId);
    }
    return ReturnNothing(L, n);
}

int SetPickupRotation(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPickupRotation");
    int32_t pickupId = -1;
    Pickup* pickup = PickupInUse(L, pickupId);
    if (pickup == nullptr) return ReturnBoolean(L, n, false);
    pickup->rotation = ReadVector(L, 2);
    const Vector3& r = pickup->rotation;
    // Goes to every client, whether or not its player is among the viewers.
    SendCall(rpc::SetRotation{ENTITY_PICKUP, pickupId, r.x, r.y, r.z}, ToAllClients());
    return ReturnBoolean(L, n, true);
}

int GetPickupRotation(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPickupRotation");
    int32_t pickupId = -1;
    const Pickup* pickup = PickupInUse(L, pickupId);
    if (pickup == nullptr) {
        // Argument 1 is read again because pickupId need not hold an id that was refused, and this
        // has to happen before ReturnNothing ends the call.
        LOG(TRACE) << "GetPickupRotation() called with invalid entity of id: " << ReadId(L, 1);
        return ReturnNothing(L, n);
    }
    return ReturnVector(L, n, pickup->rotation);
}
