#pragma once
// Where a player sits: the vehicle and seat his own client last reported, and a request to his
// client to move his ped into a seat. Nothing of it is stored by these functions.

struct lua_State;

// IsPlayerInAnyVehicle(playerid), IsPlayerInVehicle(playerid, vehicleid): false for a player
// who has not joined; vehicle -1 stands for on foot.
int IsPlayerInAnyVehicle(lua_State* L);
int IsPlayerInVehicle(lua_State* L);
// PutPlayerInVehicle(playerid, vehicleid, seat): vehicle -1 takes him out; a vehicle not in use
// is refused with a trace line.
int PutPlayerInVehicle(lua_State* L);
// GetPlayerVehicleID(playerid), GetPlayerVehicleSeat(playerid): -1 for a player who has not joined.
int GetPlayerVehicleID(lua_State* L);
int GetPlayerVehicleSeat(lua_State* L);
