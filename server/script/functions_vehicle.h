#pragma once
// The shared world's vehicles: created and removed, their looks and state changed and read.
// Every change stays in the vehicle's record, so that a player who joins later and the respawn
// task get the vehicle as the gamemode made it, and goes to every client at once.

struct lua_State;

// CreateVehicle(model, x, y, z, heading, primaryColor, secondaryColor, respawn, respawnDelay):
// the new id, or -1 when all 100 are taken. The heading is the script's (360 minus the game's);
// the vehicle keeps its place, heading and delay for the respawn task.
int CreateVehicle(lua_State* L);
// RemoveVehicle(vehicle): freed and removed on every client; its colours, mods, livery and
// attachment go, its plate stays with the slot for the next vehicle.
int RemoveVehicle(lua_State* L);
// SetVehicleColor(vehicle, layer, paintType, color) and
// SetVehicleCustomColor(vehicle, layer, red, green, blue): layer 1 or 2, stored in the record
// whether or not the vehicle exists.
int SetVehicleColor(lua_State* L);
int SetVehicleCustomColor(lua_State* L);
// SetVehicleNumberPlate(vehicle, text): cut to 8 bytes.
int SetVehicleNumberPlate(lua_State* L);
// SetVehicleMod(vehicle, type, index): types 0 to 47; type 48 is the livery.
int SetVehicleMod(lua_State* L);
// The getters of a vehicle not in use give no result, but GetVehicleHeading(vehicle), the
// script's heading, which gives 0.0.
int GetVehicleHeading(lua_State* L);
int SetVehicleEngineHealth(lua_State* L);
int GetVehicleEngineHealth(lua_State* L);
int SetVehicleFuelTankHealth(lua_State* L);
int GetVehicleFuelTankHealth(lua_State* L);
int SetVehicleEngineState(lua_State* L);
int GetVehicleEngineState(lua_State* L);
// SetVehicleDoorsLockedForPlayer(vehicle, player, state) tells that player's client only and is
// not stored; SetVehicleDoorsLockedForPlayers(vehicle, state) is stored and tells everybody.
int SetVehicleDoorsLockedForPlayer(lua_State* L);
int SetVehicleDoorsLockedForPlayers(lua_State* L);
int SetVehicleLivery(lua_State* L);
int GetVehicleLivery(lua_State* L);
// SetVehicleExtra(vehicle, extra, on) and GetVehicleExtra(vehicle, extra): extras 0 to 8.
int SetVehicleExtra(lua_State* L);
int GetVehicleExtra(lua_State* L);
// SetVehicleNumberPlateType(vehicle, type).
int SetVehiclePlate(lua_State* L);
