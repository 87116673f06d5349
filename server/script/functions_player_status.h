#pragma once
// The rest of a player's record that scripts set: wetness and visibility (every client draws
// them), the map waypoint (his own client only), the respawn wait and revival that the death
// and respawn task works with, the team, and the velocity his client last reported.

struct lua_State;

// SetPlayerWetness(playerid, level); ClearPlayerWetness(playerid) keeps -1.0, the level a
// newcomer is told.
int SetPlayerWetness(lua_State* L);
int ClearPlayerWetness(lua_State* L);
// SetPlayerVisible(playerid, visible); IsPlayerVisible(playerid).
int SetPlayerVisible(lua_State* L);
int IsPlayerVisible(lua_State* L);
// SetPlayerWaypointPos(playerid, x, y), GetPlayerWaypointPos(playerid): x, y;
// HidePlayerWaypoint(playerid) keeps the position; IsWaypointVisibleForPlayer(playerid).
int SetPlayerWaypointPos(lua_State* L);
int GetPlayerWaypointPos(lua_State* L);
int HidePlayerWaypoint(lua_State* L);
int IsWaypointVisibleForPlayer(lua_State* L);
// SetPlayerRespawnTime(playerid, ms) adds to the wait and restarts it; GetPlayerRespawnTime.
int SetPlayerRespawnTime(lua_State* L);
int GetPlayerRespawnTime(lua_State* L);
// RevivePlayer(playerid): health 200, alive, the wait restarted.
int RevivePlayer(lua_State* L);
// SetPlayerTeam(playerid, team); GetPlayerTeam(playerid): -1 until set.
int SetPlayerTeam(lua_State* L);
int GetPlayerTeam(lua_State* L);
// GetPlayerVelocity(playerid): x, y, z.
int GetPlayerVelocity(lua_State* L);
