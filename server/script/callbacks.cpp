/*
 * Turns server events into calls of the gamemode's Lua functions. Each callback packs its ids, and
 * for chat the text, into an argument list, hands it to CallGamemode under its own name and
 * returns that result unchanged. Nothing is stored here, and apart from OnPlayerUpdate a trace
 * line is logged before the call, so it stands ahead of whatever the gamemode logs while running.
 * The order inside the braces is the parameter order the Lua function sees, so changing it breaks
 * existing gamemodes.
 */
#include "callbacks.h"

#include <easylogging++.h>

#include "script_host.h"

namespace {

// The null test has to come first, because a std::string_view must not be built from a null
// pointer. The view copies no characters itself, so the text must stay valid while it is in use.
// An empty text is still passed as a string, not as nil.
ScriptValue TextOrNil(const char* text) {
    if (text == nullptr) return ScriptNil{};
    return std::string_view(text);
}

}  // namespace

// The empty braces mean that the Lua function is called without arguments.
int32_t OnGameModeInit(lua_State*) {
    LOG(TRACE) << "OnGameModeInit() was called.";
    return CallGamemode("OnGameModeInit", {});
}

int32_t OnGameModeExit(lua_State*) {
    LOG(TRACE) << "OnGameModeExit() was called.";
    return CallGamemode("OnGameModeExit", {});
}

int32_t OnPlayerConnect(lua_State*, int32_t playerid) {
    LOG(TRACE) << "OnPlayerConnect() was called on player " << playerid;
    return CallGamemode("OnPlayerConnect", {playerid});
}

// The reason is passed on as the plain number received; no value is checked or translated.
int32_t OnPlayerDisconnect(lua_State*, int32_t playerid, int32_t reason) {
    LOG(TRACE) << "OnPlayerDisconnect() was called on player " << playerid << " for reason " << reason;
    return CallGamemode("OnPlayerDisconnect", {playerid, reason});
}

int32_t OnPlayerSpawn(lua_State*, int32_t playerid) {
    LOG(TRACE) << "OnPlayerSpawn() was called with " << playerid;
    return CallGamemode("OnPlayerSpawn", {playerid});
}

// The gamemode learns only who died; neither a killer nor a cause is part of this event.
int32_t OnPlayerDeath(lua_State*, int32_t playerid) {
    LOG(TRACE) << "OnPlayerDeath() was called with " << playerid;
    return CallGamemode("OnPlayerDeath", {playerid});
}

// Comes with every state message, so it is never traced.
int32_t OnPlayerUpdate(lua_State*, int32_t playerid) { return CallGamemode("OnPlayerUpdate", {playerid}); }

// The trace names the player but leaves out what he wrote.
int32_t OnPlayerMessage(lua_State*, int32_t playerid, const char* text) {
    LOG(TRACE) << "OnPlayerMessage() was called with " << playerid;
    return CallGamemode("OnPlayerMessage", {playerid, TextOrNil(text)});
}

// The command text goes on whole; splitting it into words is left to the gamemode.
int32_t OnPlayerCommand(lua_State*, int32_t playerid, const char* text) {
    LOG(TRACE) << "OnPlayerCommand() was called with " << playerid;
    return CallGamemode("OnPlayerCommand", {playerid, TextOrNil(text)});
}

// The seat reaches the gamemode as third argument although the trace line omits it.
int32_t OnPlayerEnterVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerEnterVehicle() was called with " << playerid << " | " << vehicleid;
    return CallGamemode("OnPlayerEnterVehicle", {playerid, vehicleid, seat});
}

int32_t OnPlayerExitVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerExitVehicle() was called with " << playerid << " | " << vehicleid;
    return CallGamemode("OnPlayerExitVehicle", {playerid, vehicleid, seat});
}

int32_t OnPlayerPickUpPickup(lua_State*, int32_t playerid, int32_t pickupid) {
    LOG(TRACE) << "OnPlayerPickUpPickup() was called with " << playerid << " - " << pickupid;
    return CallGamemode("OnPlayerPickUpPickup", {playerid, pickupid});
}

// The checkpoint lines name the checkpoint first; the gamemode still gets the player first.
int32_t OnPlayerEnterCheckpoint(lua_State*, int32_t playerid, int32_t checkpointid) {
    LOG(TRACE) << "OnPlayerEnterCheckpoint() was called with " << checkpointid << " - " << playerid;
    return CallGamemode("OnPlayerEnterCheckpoint", {playerid, checkpointid});
}

int32_t OnPlayerExitCheckpoint(lua_State*, int32_t playerid, int32_t checkpointid) {
    LOG(TRACE) << "OnPlayerExitCheckpoint() was called with " << checkpointid << " - " << playerid;
    return CallGamemode("OnPlayerExitCheckpoint", {playerid, checkpointid});
}

// A separate event from OnPlayerEnterVehicle: a gamemode that defines only one of the two
// functions hears only of that one.
int32_t OnPlayerEnteringVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerEnteringVehicle() was called with " << playerid << " - " << vehicleid;
    return CallGamemode("OnPlayerEnteringVehicle", {playerid, vehicleid, seat});
}

int32_t OnPlayerExitingVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerExitingVehicle() was called with " << playerid << " - " << vehicleid;
    return CallGamemode("OnPlayerExitingVehicle", {playerid, vehicleid, seat});
}

// The single argument is a vehicle id, not a player id as in the other callbacks that take ids.
int32_t OnVehicleRespawn(lua_State*, int32_t vehicleid) {
    LOG(TRACE) << "OnVehicleRespawn() was called with " << vehicleid;
    return CallGamemode("OnVehicleRespawn", {vehicleid});
}
