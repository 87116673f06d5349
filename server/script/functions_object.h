#pragma once
// World objects, always shown to every client: creating, removing and changing one is sent to
// all at once, and a player who joins later is sent every object in use. Positions and
// rotations as angles are set by the entity functions.

struct lua_State;
struct Object;
struct Vector3;

// CreateObject(model, x, y, z, rotationX, rotationY, rotationZ, flag): the new id, or -1 when
// all 400 are taken. The record keeps the rotation in the order z, x, y, and sends it so.
int CreateObject(lua_State* L);
// RemoveObject(object): freed, and removed on every client whether or not it existed; whatever
// was attached to it is not any more.
int RemoveObject(lua_State* L);
// SetObjectQuaternion(object, x, y, z, w) and SetObjectLod(object, distance): stored in the slot,
// used or not, and sent to every client; the distance is truncated to an integer.
int SetObjectQuaternion(lua_State* L);
int SetObjectLodDistance(lua_State* L);

// An object's rotation as scripts give and get it (x, y, z), kept in the record as z, x, y.
void StoreObjectRotation(Object& object, const Vector3& rotation);
Vector3 ObjectRotation(const Object& object);
