#pragma once
// Positions, rotations and health of any entity, named by its kind word ("player", "vehicle",
// "object", "blip", "pickup", "checkpoint", in any case) and id, and the position and rotation
// functions fixed to one kind. A player is tested by his slot, not by his having joined; the
// other kinds by being in use. Rotations of players and vehicles come back in radians from
// their synced quaternion; those of objects and pickups as the script stored them.

#include <cstdint>

struct lua_State;
struct Vector3;

// SetPosition(kind, id, x, y, z): true, stored and sent to every client; false otherwise.
int SetPosition(lua_State* L);
// GetPosition(kind, id): x, y, z, or nothing.
int GetPosition(lua_State* L);
// SetRotation(kind, id, x, y, z): sent to that player's client for a player, to every client
// for the others; stored for objects only. True, or false.
int SetRotation(lua_State* L);
// GetRotation(kind, id): x, y, z, or nothing (also for blips and checkpoints, which have none).
int GetRotation(lua_State* L);
// SetHealth("player", id, health): the health truncated to an integer, sent to that player's
// client; true. False for any other kind.
int SetHealth(lua_State* L);

// Set<Kind>Position(id, x, y, z) gives true or false; Get<Kind>Position(id) x, y, z or nothing.
// A player's position goes to his own client only, the others' to every client.
int SetPlayerPosition(lua_State* L);
int GetPlayerPosition(lua_State* L);
int SetVehiclePosition(lua_State* L);
int GetVehiclePosition(lua_State* L);
int SetObjectPosition(lua_State* L);
int GetObjectPosition(lua_State* L);
int SetPickupPosition(lua_State* L);
int GetPickupPosition(lua_State* L);
int SetCheckpointPosition(lua_State* L);
int GetCheckpointPosition(lua_State* L);
int SetObjectRotation(lua_State* L);
int GetObjectRotation(lua_State* L);

// Whether the kind's test passes on the id: the slot test for players, in use for the others.
// False for a kind outside the six.
bool IsEntityOfKind(int32_t kind, int64_t id);
