#pragma once
// The seventeen gamemode callbacks. Each calls the gamemode's global function of its own name
// with the event's ids (and for chat the text) and answers with the function's first result read
// as an integer: 0 when the gamemode returns no number, does not define the function or fails
// in it. Whatever state the caller passes, they act on the server's one script state.

#include <cstdint>
#include <span>

struct lua_State;

int32_t OnGameModeInit(lua_State* L);
int32_t OnGameModeExit(lua_State* L);
int32_t OnPlayerConnect(lua_State* L, int32_t playerid);
int32_t OnPlayerDisconnect(lua_State* L, int32_t playerid, int32_t reason);
int32_t OnPlayerSpawn(lua_State* L, int32_t playerid);
int32_t OnPlayerDeath(lua_State* L, int32_t playerid);
int32_t OnPlayerUpdate(lua_State* L, int32_t playerid);
// A null text reaches the gamemode as nil.
int32_t OnPlayerMessage(lua_State* L, int32_t playerid, const char* text);
int32_t OnPlayerCommand(lua_State* L, int32_t playerid, const char* text);
int32_t OnPlayerEnterVehicle(lua_State* L, int32_t playerid, int32_t vehicleid, int32_t seat);
int32_t OnPlayerExitVehicle(lua_State* L, int32_t playerid, int32_t vehicleid, int32_t seat);
int32_t OnPlayerPickUpPickup(lua_State* L, int32_t playerid, int32_t pickupid);
int32_t OnPlayerEnterCheckpoint(lua_State* L, int32_t playerid, int32_t checkpointid);
int32_t OnPlayerExitCheckpoint(lua_State* L, int32_t playerid, int32_t checkpointid);
int32_t OnPlayerEnteringVehicle(lua_State* L, int32_t playerid, int32_t vehicleid, int32_t seat);
int32_t OnPlayerExitingVehicle(lua_State* L, int32_t playerid, int32_t vehicleid, int32_t seat);
int32_t OnVehicleRespawn(lua_State* L, int32_t vehicleid);

// The names of the gamemode functions that the callbacks above call, in that order: every
// callback a gamemode can define.
std::span<const char* const> CallbackNames();
