/*
 * Keeps world objects in objectPool and tells every client about their creation, removal and
 * changes. The setters update the record first and then send the stored values, so the pool and
 * the clients are given the same data. Only creation returns a value to the script. Two helpers
 * convert between the axis order of scripts and that of the record.
 */
#include "functions_object.h"

#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

// Angles given as (10, 20, 30) are stored as {30, 10, 20}; ObjectRotation turns that back into
// (10, 20, 30), so the two must change together.
void StoreObjectRotation(Object& object, const Vector3& rotation) {
    object.rotation = {rotation.z, rotation.x, rotation.y};
}

Vector3 ObjectRotation(const Object& object) { return {object.rotation.y, object.rotation.z, object.rotation.x}; }

int CreateObject(lua_State* L) {
    const int n = BeginScriptCall(L, "CreateObject");
    const std::string model = ReadText(L, 1);
    const Vector3 position = ReadVector(L, 2);
    const Vector3 rotation = ReadVector(L, 5);
    const bool objectFlag = ReadBoolean(L, 8);
    RemoveArguments(L, n);
    const int32_t objectId = AddObject(model, position.x, position.y, position.z);
    // The arguments are already removed, hence the count of 0.
    if (objectId < 0) return ReturnInteger(L, 0, -1);
    Object& object = objectPool[objectId];
    // AddObject is given only the model and position, so the rotation and flag must be stored
    // before the call below sends them from the record.
    StoreObjectRotation(object, rotation);
    object.objectFlag = objectFlag;
    lua_pushinteger(L, objectId);
    SendCall(rpc::CreateObject{objectId, object.model, object.position.x, object.position.y, object.position.z,
                               object.rotation.x, object.rotation.y, object.rotation.z, object.objectFlag},
             ToAllClients());
    return 1;
}

int RemoveObject(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveObject");
    const int64_t id = ReadId(L, 1);
    int32_t objectId = -1;
    // A slot that is not in use is accepted too, so removing an object twice just repeats the
    // clearing.
    if (Object* object = RecordOfId(objectPool, id, objectId)) {
        object->quaternion = {};
        object->used = false;
        object->attachment.targetId = -1;
        object->attachment.targetKind = -1;
        DropAttachmentsTo(ENTITY_OBJECT, objectId);
    }
    // An id that does not fit the call's field would name another object on the clients.
    if (FitsInInt32(id)) SendCall(rpc::RemoveObject{static_cast<int32_t>(id)}, ToAllClients());
    return ReturnNothing(L, n);
}

int SetObjectQuaternion(lua_State* L) {
    const int n = BeginScriptCall(L, "SetObjectQuaternion");
    int32_t objectId = -1;
    if (Object* object = RecordOfId(objectPool, ReadId(L, 1), objectId)) {
        object->quaternion = {ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5)};
        const Quaternion& q = object->quaternion;
        SendCall(rpc::SetObjectQuaternion{objectId, q.x, q.y, q.z, q.w}, ToAllClients());
    }
    return ReturnNothing(L, n);
}

int SetObjectLodDistance(lua_State* L) {
    const int n = BeginScriptCall(L, "SetObjectLod");
    int32_t objectId = -1;
    if (Object* object = RecordOfId(objectPool, ReadId(L, 1), objectId)) {
        // The truncated value is both stored and sent: 150.9 reaches the clients as 150.
        object->lodDistance = ReadNumberTruncated(L, 2);
        SendCall(rpc::SetLodDistance{ENTITY_OBJECT, objectId, object->lodDistance}, ToAllClients());
    }
    return ReturnNothing(L, n);
}
