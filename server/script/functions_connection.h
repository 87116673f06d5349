#pragma once
// Players' names, the spawn points the death and respawn task chooses from, and questions about
// connections: joined or not, id by name, address, ping, slots taken and allowed.

struct lua_State;

// SetPlayerName(playerid, name): a joined player's name becomes the text (capped as the join
// caps names); every client is then told the name the slot holds. Nothing for an id outside
// the pool.
int SetPlayerName(lua_State* L);
// GetPlayerName(playerid): the empty text for a player who has not joined.
int GetPlayerName(lua_State* L);
// GetPlayerId(name): the lowest slot in use that carries exactly that name, or -1.
int GetPlayerId(lua_State* L);
// GetPlayerIp(playerid): the dotted address, or "UNASSIGNED_SYSTEM_ADDRESS" when no connection
// holds the slot. GetPlayerPing(playerid): the last ping in ms, or -1.
int GetPlayerIp(lua_State* L);
int GetPlayerPing(lua_State* L);
// GetPlayerPoolSize(): the highest slot in use, or -1; GetPlayerCount(): slots in use;
// GetMaxPlayers(): maxplayers of the configuration.
int GetPlayerPoolSize(lua_State* L);
int GetMaxPlayers(lua_State* L);
int GetPlayerCount(lua_State* L);
// IsPlayerConnected(playerid): whether he has joined.
int IsPlayerConnected(lua_State* L);
// SetSpawnPoint(x, y, z): the id of the first free spawn point, or -1 when all 50 are used.
int SetSpawnPoint(lua_State* L);
// RemoveSpawnPoint(id): the id is a number truncated toward zero.
int RemoveSpawnPoint(lua_State* L);
