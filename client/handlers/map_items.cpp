/*
 * Creates, changes and removes the objects, pickups, checkpoints and blips that the server shows
 * to this player. Objects and checkpoints use the server's id as their index, so the id's range is
 * checked before the table is touched. Pickups and blips take the first free record, keep the
 * server's id in it and are found again by search. An in-use flag in the record decides whether it
 * counts, and removal clears that flag together with the game handle. Creation loads the model
 * first where one is needed.
 */
#include "map_items.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "handler_context.h"
#include "model_loading.h"
#include "natives.h"

namespace {

// Bytes kept of a model name: a name of 40 bytes is hashed from its first 31.
constexpr size_t kModelNameKeep = 31;
constexpr size_t kBlipNameKeep = 127;

enum BlipLocation : int32_t { kBlipAtPoint = 0, kBlipOnVehicle = 1, kBlipOnPlayer = 2 };
// Blips on vehicles name the vehicles the server uses, ids 0 to 99.
constexpr int32_t kBlipVehicleRecords = 100;

template <class Record, size_t Count, class InUse>
Record* FindRecord(Record (&records)[Count], int32_t id, InUse inUse) {
    for (Record& record : records) {
        // The flag must be tested as well as the id: free records start with id 0, and a hidden
        // blip's record keeps its old id. Without the flag, a search for id 0 could return an
        // unused record.
        if (inUse(record) && record.id == id) return &record;
    }
    return nullptr;
}

// The first record not in use, for the tables whose records are taken first-free.
template <class Record, size_t Count, class InUse>
Record* FirstFreeRecord(Record (&records)[Count], InUse inUse) {
    for (Record& record : records) {
        if (!inUse(record)) return &record;
    }
    // Null means the table is full; the callers then drop the request.
    return nullptr;
}

bool BlipInUse(const ClientBlip& blip) { return blip.used; }
bool PickupInUse(const ClientPickup& pickup) { return pickup.active; }

void StorePoint(float (&point)[3], float x, float y, float z) {
    point[0] = x;
    point[1] = y;
    point[2] = z;
}

// Expects position and rotation to be in the record already. Returns false when the model cannot
// be loaded, and the record then stays inactive.
bool CreateClientObject(ClientObject& object, int32_t id, const std::string& modelName, bool objectFlag) {
    const uint32_t model = HashModelName(modelName.c_str());
    // The cast keeps the hash's bits: 3000000000 is stored as -1294967296.
    object.model = static_cast<int32_t>(model);
    if (!LoadGameModel(model)) return false;
    object.handle = CallNativeInt(0x9A294B2138ABB884, model, object.position[0], object.position[1],
                                  object.position[2], 0, 1, objectFlag);
    CallNative(0xE532F5D78798DAAB, model);
    CallNative(0x8524A8B0171D5E07, object.handle, object.rotation[0], object.rotation[1], object.rotation[2], 2, 1);
    // Without the flag the object is held in place after it has been created and turned.
    if (!objectFlag) SetEntityFrozen(object.handle, true);
    TableBounds& bounds = HandlerBounds();
    // Raised only once the object is made, so a failed load does not widen the range that loops
    // visit. Id 7 lifts a mark of 1 to 8.
    bounds.objectMark = RaiseBound(bounds.objectMark, id, kMaxClientObjects);
    object.active = true;
    return true;
}

void CreateClientPickup(const rpc::ShowPickupForPlayer& call) {
    ClientPickup* pickup = FirstFreeRecord(ClientPickups, PickupInUse);
    if (pickup == nullptr) return;
    const uint32_t model = HashModelName(call.modelName.c_str());
    // Tested before the record is claimed, so an unknown model leaves the table untouched.
    if (!IsModelKnown(model)) return;

    pickup->active = true;
    pickup->id = call.pickup;
    pickup->model = static_cast<int32_t>(model);
    StorePoint(pickup->position, call.x, call.y, call.z);
    StorePoint(pickup->rotation, call.rotationX, call.rotationY, call.rotationZ);
    StorePoint(pickup->scale, call.scaleX, call.scaleY, call.scaleZ);
    pickup->respawnTime = call.respawnTimeMs;
    pickup->collected = false;
    pickup->respawnCountdown = 0;
    if (!LoadKnownModel(model)) {
        // Gives the claimed record back. The id stays in it, but searches skip it because it is no
        // longer active.
        pickup->active = false;
        return;
    }
    pickup->handle = CallNativeInt(0x891804727E0A98B7, kPickupType, call.x, call.y, call.z, call.rotationX,
                                   call.rotationY, call.rotationZ, 0, 0, 0, 0, model);
}

void CreateClientCheckpoint(ClientCheckpoint& checkpoint) {
    // The five values are red, green, blue, alpha and extra, in the order
    // OnShowCheckpointForPlayer stores them.
    const int32_t* extra = checkpoint.extra;
    checkpoint.handle = CallNativeInt(0x0134F0835AB6BFCB, checkpoint.type, checkpoint.position[0],
                                      checkpoint.position[1], checkpoint.position[2], checkpoint.target[0],
                                      checkpoint.target[1], checkpoint.target[2], checkpoint.radius, extra[0],
                                      extra[1], extra[2], extra[3], extra[4]);
    CallNative(0x2707AAE9D9297D89, checkpoint.handle, checkpoint.heightA, checkpoint.heightB, checkpoint.radius);
    checkpoint.exists = true;
}

// The game blip for a location type; 0 when the type names nothing that exists here.
int32_t MakeBlip(const rpc::ShowBlipForPlayer& call) {
    if (call.locationType == kBlipAtPoint) return CallNativeInt(0x5A039BB0BCA604B6, call.x, call.y, call.z);
    if (call.locationType == kBlipOnVehicle) {
        for (int32_t index = 0; index < kBlipVehicleRecords; ++index) {
            const ClientVehicle& vehicle = ClientVehicles[index];
            // The search goes by the id in the record, not by the index. An entityId of -1 can
            // match an unused record, whose created flag then gives 0.
            if (vehicle.id != call.entityId) continue;
            if (!vehicle.created || !EntityExists(vehicle.handle)) return 0;
            return CallNativeInt(0x5CDE92C702A8FCE7, vehicle.handle);
        }
        return 0;
    }
    // The range test must precede PedOfPlayer, which expects a valid id.
    if (call.locationType == kBlipOnPlayer && IsValidPlayerId(call.entityId)) {
        const int32_t ped = PedOfPlayer(call.entityId);
        return EntityExists(ped) ? CallNativeInt(0x5CDE92C702A8FCE7, ped) : 0;
    }
    return 0;
}

}  // namespace

ClientBlip* FindClientBlip(int32_t id) {
    return FindRecord(ClientBlips, id, BlipInUse);
}

ClientPickup* FindClientPickup(int32_t id) {
    return FindRecord(ClientPickups, id, PickupInUse);
}

// Takes the handle by reference so that the owner's copy becomes 0 as well. It serves both the
// blip table and the blip handle in a player's record.
void RemoveBlipHandle(int32_t& blip) {
    if (BlipExists(blip)) CallNative(0x86A652570E5F25DD, &blip);
    blip = 0;
}

void OnCreateObject(const rpc::CreateObject& call) {
    if (!IsValidObjectId(call.object)) return;
    // A second object under one id would stay in the game with nothing left to remove it.
    if (ClientObjects[call.object].active) RemoveClientObject(call.object);
    // The new values are written after the removal, which needs the old handle. If the model then
    // fails to load, the record keeps its id and place but stays inactive.
    ClientObject& object = ClientObjects[call.object];
    object.id = call.object;
    StorePoint(object.position, call.x, call.y, call.z);
    StorePoint(object.rotation, call.rotationX, call.rotationY, call.rotationZ);
    CreateClientObject(object, call.object, BoundedText(call.modelName, kModelNameKeep), call.objectFlag);
}

// The caller must have checked the id, as it indexes the table directly. Calling it for an empty
// record is harmless: the handle is tested first and the same cleared values are written again.
void RemoveClientObject(int32_t id) {
    ClientObject& object = ClientObjects[id];
    if (EntityExists(object.handle)) CallNative(0xAE3CBE5BF394C9C9, &object.handle);
    object.handle = 0;
    object.active = false;
}

void OnRemoveObject(const rpc::RemoveObject& call) {
    if (IsValidObjectId(call.object)) RemoveClientObject(call.object);
}

void OnSetObjectQuaternion(const rpc::SetObjectQuaternion& call) {
    if (!IsValidObjectId(call.object)) return;
    ClientObject& object = ClientObjects[call.object];
    object.id = call.object;
    object.quaternion[0] = call.x;
    object.quaternion[1] = call.y;
    object.quaternion[2] = call.z;
    object.quaternion[3] = call.w;
    // The record takes the quaternion even when no game object exists; only this call needs one.
    // The record does not become active through it.
    if (EntityExists(object.handle)) CallNative(0x77B21BE7AC540F07, object.handle, call.x, call.y, call.z, call.w);
}

void OnShowPickupForPlayer(const rpc::ShowPickupForPlayer& call) { CreateClientPickup(call); }

void OnHidePickupForPlayer(const rpc::HidePickupForPlayer& call) {
    ClientPickup* pickup = FindClientPickup(call.pickup);
    if (pickup == nullptr) return;
    // A pickup that has already gone from the game skips this call, but its record is still freed
    // below.
    if (PickupExists(pickup->handle)) CallNative(0x3288D8ACAECD2AB2, pickup->handle);
    pickup->id = 0;
    pickup->handle = 0;
    pickup->active = false;
}

void OnShowCheckpointForPlayer(const rpc::ShowCheckpointForPlayer& call) {
    if (!IsValidCheckpointId(call.checkpoint)) return;
    ClientCheckpoint& checkpoint = ClientCheckpoints[call.checkpoint];
    // A player standing in a checkpoint shown again has not entered it again.
    const bool inside = checkpoint.inside;
    // Takes the old checkpoint out of the game before its handle is overwritten. It also resets
    // the inside flag, which is why that was saved above and is put back next.
    RemoveClientCheckpoint(call.checkpoint);
    checkpoint.inside = inside;
    checkpoint.id = call.checkpoint;
    checkpoint.type = call.type;
    StorePoint(checkpoint.position, call.x, call.y, call.z);
    StorePoint(checkpoint.target, call.targetX, call.targetY, call.targetZ);
    checkpoint.radius = call.radius;
    const int32_t extra[] = {call.red, call.green, call.blue, call.alpha, call.extra};
    std::copy(std::begin(extra), std::end(extra), checkpoint.extra);
    checkpoint.heightA = call.height;
    checkpoint.heightB = call.height2;
    CreateClientCheckpoint(checkpoint);
}

// The id must be in range, as for RemoveClientObject. The exists flag guards the game call, so
// showing a checkpoint for the first time can pass through here too.
void RemoveClientCheckpoint(int32_t id) {
    ClientCheckpoint& checkpoint = ClientCheckpoints[id];
    if (checkpoint.exists) CallNative(0xF5ED37F54CD4D52E, checkpoint.handle);
    checkpoint.handle = 0;
    checkpoint.id = -1;
    checkpoint.inside = false;
    checkpoint.exists = false;
}

void OnHideCheckpointForPlayer(const rpc::HideCheckpointForPlayer& call) {
    if (IsValidCheckpointId(call.checkpoint)) RemoveClientCheckpoint(call.checkpoint);
}

void OnSetCheckpointHeight(const rpc::SetCheckpointHeight& call) {
    if (!IsValidCheckpointId(call.checkpoint)) return;
    ClientCheckpoint& checkpoint = ClientCheckpoints[call.checkpoint];
    // Kept in the record even while the checkpoint is hidden, though the next show call brings its
    // own heights.
    checkpoint.heightA = call.height;
    checkpoint.heightB = call.height2;
    if (checkpoint.exists) {
        // The call takes the radius along with the heights, so the stored one is passed again
        // unchanged.
        CallNative(0x2707AAE9D9297D89, checkpoint.handle, checkpoint.heightA, checkpoint.heightB, checkpoint.radius);
    }
}

void OnShowBlipForPlayer(const rpc::ShowBlipForPlayer& call) {
    ClientBlip* blip = FirstFreeRecord(ClientBlips, BlipInUse);
    if (blip == nullptr) {
        std::fputs("Server requested to create blip, but blip limit was exceeded\n", stdout);
        std::fflush(stdout);
        return;
    }
    // The record is claimed before the blip is made and stays claimed if that fails.
    blip->used = true;
    blip->id = call.blip;
    blip->handle = MakeBlip(call);
    // With no game blip there is nothing to style. The record keeps its id with handle 0, so a
    // later hide call can still find and free it.
    if (blip->handle == 0) return;
    const std::string name = BoundedText(call.name, kBlipNameKeep);
    CallNative(0x6F6F290102C02AB4, blip->handle, 1);
    CallNative(0xDF735600A4696DAF, blip->handle, call.image);
    CallNative(0x03D7FB09E75D6B7E, blip->handle, call.color);
    CallNative(0xD38744167B2FA257, blip->handle, 1.0f);
    CallNative(0xF9113A30DE5C6670, "STRING");
    CallNative(0x5F68520888E69014, name.c_str());
    CallNative(0xBC38B49BCB83BC9B, blip->handle);
}

void OnHideBlipForPlayer(const rpc::HideBlipForPlayer& call) {
    ClientBlip* blip = FindClientBlip(call.blip);
    if (blip == nullptr) return;
    // Must come before the record is freed, since the next blip shown may take the same record and
    // overwrite the handle.
    RemoveBlipHandle(blip->handle);
    blip->used = false;
}

void OnRemoveDefaultBlipForPlayer(const rpc::RemoveDefaultBlipForPlayer& call) {
    if (!IsValidPlayerId(call.player)) return;
    ClientPlayer& player = ClientPlayers[call.player];
    // Set whether or not the player has a blip at this moment; the removal below copes with a
    // handle that names none.
    player.defaultBlipRemoved = true;
    RemoveBlipHandle(player.blipHandle);
}
