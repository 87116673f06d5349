#pragma once
// One player's state: money, score, health, armour, facing angle, invincibility, name-tag
// distance, ped model, control, weapons and ammunition, and the kick. Each acts on the record of
// a joined player; most also tell that player's own client.

struct lua_State;

// SetPlayerMoney(playerid, money), GivePlayerMoney(playerid, amount) (the new total is sent),
// GetPlayerMoney(playerid): money, 0 for a player who has not joined.
int SetPlayerMoney(lua_State* L);
int GivePlayerMoney(lua_State* L);
int GetPlayerMoney(lua_State* L);
// KickPlayer(playerid, reason): the kick message, 100 ms for it to leave, then the player is
// dropped; OnPlayerDisconnect (reason 2) has run when it returns.
int KickPlayer(lua_State* L);
// SetPlayerFacingAngle(playerid, angle) keeps 360 - angle, the game's heading;
// GetPlayerFacingAngle(playerid) gives 360 - heading back (0.0 for one who has not joined).
int SetPlayerFacingAngle(lua_State* L);
int GetPlayerFacingAngle(lua_State* L);
// Score lives on the server alone.
int SetPlayerScore(lua_State* L);
int GivePlayerScore(lua_State* L);
int GetPlayerScore(lua_State* L);
int SetPlayerHealth(lua_State* L);
int GetPlayerHealth(lua_State* L);
int SetPlayerArmour(lua_State* L);
int GetPlayerArmour(lua_State* L);
// SetPlayerMaxTagDrawDistance(playerid, distance).
int SetPlayerMaxNickDrawDistance(lua_State* L);
// SetPlayerModel and SetPlayerModelID(playerid, model number 0 to 689); other numbers are ignored.
int SetPlayerModelID(lua_State* L);
// SetPlayerModelName(playerid, name).
int SetPlayerModelName(lua_State* L);
// GetPlayerModel(playerid): the number last set by script, 0 until then.
int GetPlayerModel(lua_State* L);
// SetPlayerControllable(playerid, controllable) and SetPlayerInvincible(playerid, invincible):
// nothing is stored.
int SetPlayerControllable(lua_State* L);
int SetPlayerInvincible(lua_State* L);
// GivePlayerWeapon(playerid, weapon, ammo), RemovePlayerWeapon(playerid, weapon),
// RemovePlayerWeapons(playerid), GivePlayerAmmo and RemovePlayerAmmo(playerid, weapon, amount).
int GivePlayerWeapon(lua_State* L);
int RemovePlayerWeapon(lua_State* L);
int RemovePlayerWeapons(lua_State* L);
int GivePlayerAmmo(lua_State* L);
int RemovePlayerAmmo(lua_State* L);
