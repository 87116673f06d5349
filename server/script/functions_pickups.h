#pragma once
// Pickups shown player by player: a pickup remembers whom it was shown to and shows itself to
// them again when its model or respawn time changes. Its position is set by the entity
// functions.

struct lua_State;

// CreatePickup(): the first free pickup, with respawn time 500 and an empty model; -1 when all
// 100 are taken.
int CreatePickup(lua_State* L);
// RemovePickup(pickup): hidden from its viewers and freed; whatever was attached to it is not
// any more.
int RemovePickup(lua_State* L);
// SetPickupModel(pickup, model) and SetPickupRespawnTime(pickup, ms): stored and shown again to
// the viewers. SetPickupScale(pickup, x, y, z): stored for the next showing.
int SetPickupModelID(lua_State* L);
int SetPickupRespawnTime(lua_State* L);
int SetPickupScale(lua_State* L);
// ShowPickupForPlayer(pickup, player) and HidePickupForPlayer(pickup, player), for a joined
// player. A player shown a pickup twice stays its viewer until hidden twice.
int ShowPickupForPlayer(lua_State* L);
int HidePickupForPlayer(lua_State* L);
// SetPickupRotation(pickup, x, y, z): stored and sent to every client; true, or false for a
// pickup not in use. GetPickupRotation(pickup): x, y, z, or nothing.
int SetPickupRotation(lua_State* L);
int GetPickupRotation(lua_State* L);
