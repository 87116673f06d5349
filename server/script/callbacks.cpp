/*
 * Forwards game events to the Lua gamemode. A callback takes the event's values, in most cases
 * writes a trace line, and gives Call an enum value with a braced argument list; Call turns the
 * enum value into a function name and leaves the rest to CallGamemode. The lua_State parameters
 * are unnamed because nothing here uses them. The enum and the name table are tied together by
 * position alone, so a new callback needs an entry at the same place in both.
 */
#include "callbacks.h"

#include <array>
#include <initializer_list>

#include <easylogging++.h>

#include "script_host.h"

namespace {

// The gamemode functions the callbacks call, one entry each in the order of callbacks.h.
enum Callback : size_t {
    // Counts from 0, because the values are used directly as indexes into kCallbackNames.
    kGameModeInit,
    kGameModeExit,
    kPlayerConnect,
    kPlayerDisconnect,
    kPlayerSpawn,
    kPlayerDeath,
    kPlayerUpdate,
    kPlayerMessage,
    kPlayerCommand,
    kPlayerEnterVehicle,
    kPlayerExitVehicle,
    kPlayerPickUpPickup,
    kPlayerEnterCheckpoint,
    kPlayerExitCheckpoint,
    kPlayerEnteringVehicle,
    kPlayerExitingVehicle,
    kVehicleRespawn,
    // Has to stay last: following entries 0 to 16 it equals 17, which sizes the name table.
    kCallbackCount
};

// Pairing is by position: kPlayerSpawn is 4 and picks the fifth name, "OnPlayerSpawn". A surplus
// name fails to compile, but a forgotten one compiles and leaves a null pointer at the end, and
// two swapped names call the wrong gamemode function.
constexpr std::array<const char*, kCallbackCount> kCallbackNames = {
    "OnGameModeInit",
    "OnGameModeExit",
    "OnPlayerConnect",
    "OnPlayerDisconnect",
    "OnPlayerSpawn",
    "OnPlayerDeath",
    "OnPlayerUpdate",
    "OnPlayerMessage",
    "OnPlayerCommand",
    "OnPlayerEnterVehicle",
    "OnPlayerExitVehicle",
    "OnPlayerPickUpPickup",
    "OnPlayerEnterCheckpoint",
    "OnPlayerExitCheckpoint",
    "OnPlayerEnteringVehicle",
    "OnPlayerExitingVehicle",
    "OnVehicleRespawn",
};

// The list's order is the order of the gamemode function's parameters. The index is not checked,
// so kCallbackCount itself must never be passed.
int32_t Call(Callback callback, std::initializer_list<ScriptValue> arguments) {
    return CallGamemode(kCallbackNames[callback], arguments);
}

// The null test has to come first, since building a string_view from a null pointer is undefined.
// An empty text is not null and stays a text; the view ends at the first zero byte.
ScriptValue TextOrNil(const char* text) {
    if (text == nullptr) return ScriptNil{};
    return std::string_view(text);
}

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const char* const> CallbackNames() { return kCallbackNames; }

int32_t OnGameModeInit(lua_State*) {
    LOG(TRACE) << "OnGameModeInit() was called.";
    // Empty braces make an empty list: the gamemode function gets no arguments.
    return Call(kGameModeInit, {});
}

int32_t OnGameModeExit(lua_State*) {
    LOG(TRACE) << "OnGameModeExit() was called.";
    return Call(kGameModeExit, {});
}

int32_t OnPlayerConnect(lua_State*, int32_t playerid) {
    LOG(TRACE) << "OnPlayerConnect() was called on player " << playerid;
    return Call(kPlayerConnect, {playerid});
}

int32_t OnPlayerDisconnect(lua_State*, int32_t playerid, int32_t reason) {
    LOG(TRACE) << "OnPlayerDisconnect() was called on player " << playerid << " for reason " << reason;
    return Call(kPlayerDisconnect, {playerid, reason});
}

int32_t OnPlayerSpawn(lua_State*, int32_t playerid) {
    LOG(TRACE) << "OnPlayerSpawn() was called with " << playerid;
    return Call(kPlayerSpawn, {playerid});
}

int32_t OnPlayerDeath(lua_State*, int32_t playerid) {
    LOG(TRACE) << "OnPlayerDeath() was called with " << playerid;
    return Call(kPlayerDeath, {playerid});
}

// Comes with every state message, so it is never traced.
int32_t OnPlayerUpdate(lua_State*, int32_t playerid) { return Call(kPlayerUpdate, {playerid}); }

int32_t OnPlayerMessage(lua_State*, int32_t playerid, const char* text) {
    // Traces the player only, which keeps the chat text out of the log.
    LOG(TRACE) << "OnPlayerMessage() was called with " << playerid;
    return Call(kPlayerMessage, {playerid, TextOrNil(text)});
}

int32_t OnPlayerCommand(lua_State*, int32_t playerid, const char* text) {
    LOG(TRACE) << "OnPlayerCommand() was called with " << playerid;
    // The command text is passed on whole; nothing here splits off its name or parameters.
    return Call(kPlayerCommand, {playerid, TextOrNil(text)});
}

int32_t OnPlayerEnterVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerEnterVehicle() was called with " << playerid << " | " << vehicleid;
    // The seat reaches the gamemode as third argument although the trace line leaves it out.
    return Call(kPlayerEnterVehicle, {playerid, vehicleid, seat});
}

int32_t OnPlayerExitVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerExitVehicle() was called with " << playerid << " | " << vehicleid;
    return Call(kPlayerExitVehicle, {playerid, vehicleid, seat});
}

int32_t OnPlayerPickUpPickup(lua_State*, int32_t playerid, int32_t pickupid) {
    LOG(TRACE) << "OnPlayerPickUpPickup() was called with " << playerid << " - " << pickupid;
    return Call(kPlayerPickUpPickup, {playerid, pickupid});
}

// The checkpoint lines name the checkpoint first; the gamemode still gets the player first.
int32_t OnPlayerEnterCheckpoint(lua_State*, int32_t playerid, int32_t checkpointid) {
    // For player 3 and checkpoint 7 the log shows "7 - 3", while the gamemode receives 3, 7.
    LOG(TRACE) << "OnPlayerEnterCheckpoint() was called with " << checkpointid << " - " << playerid;
    return Call(kPlayerEnterCheckpoint, {playerid, checkpointid});
}

int32_t OnPlayerExitCheckpoint(lua_State*, int32_t playerid, int32_t checkpointid) {
    LOG(TRACE) << "OnPlayerExitCheckpoint() was called with " << checkpointid << " - " << playerid;
    return Call(kPlayerExitCheckpoint, {playerid, checkpointid});
}

int32_t OnPlayerEnteringVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerEnteringVehicle() was called with " << playerid << " - " << vehicleid;
    return Call(kPlayerEnteringVehicle, {playerid, vehicleid, seat});
}

int32_t OnPlayerExitingVehicle(lua_State*, int32_t playerid, int32_t vehicleid, int32_t seat) {
    LOG(TRACE) << "OnPlayerExitingVehicle() was called with " << playerid << " - " << vehicleid;
    return Call(kPlayerExitingVehicle, {playerid, vehicleid, seat});
}

int32_t OnVehicleRespawn(lua_State*, int32_t vehicleid) {
    LOG(TRACE) << "OnVehicleRespawn() was called with " << vehicleid;
    return Call(kVehicleRespawn, {vehicleid});
}
