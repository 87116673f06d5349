/*
 * Binds the names a gamemode calls to the C++ functions that answer them. A constant table holds
 * the pairs, and RegisterScriptFunctions walks it from top to bottom, setting one global in
 * scriptState per entry. After that the table plays no part: a call in the gamemode goes from the
 * Lua global straight to the C++ function. Adding a script function therefore takes a declaration
 * in one of the included headers and an entry here; without the entry the gamemode finds nil under
 * that name.
 */
#include "registration.h"

#include "functions_attachment.h"
#include "functions_blips.h"
#include "functions_checkpoints.h"
#include "functions_connection.h"
#include "functions_entity.h"
#include "functions_ini.h"
#include "functions_lua.h"
#include "functions_messages.h"
#include "functions_mysql.h"
#include "functions_object.h"
#include "functions_ped_look.h"
#include "functions_pickups.h"
#include "functions_player_state.h"
#include "functions_player_status.h"
#include "functions_player_vehicle.h"
#include "functions_timer.h"
#include "functions_vehicle.h"
#include "functions_world.h"
#include "script_host.h"

namespace {

// One entry of the table: a global's name and the function behind it. The entries are filled by
// position, so the name has to stay the first member. Two plain pointers to things that live as
// long as the program let the whole table be constexpr, with nothing to build at start-up or free
// at the end. Neither may be null, since both are handed to Lua without a test.
struct ScriptFunction {
    // The global's name exactly as the gamemode writes it, case included. It need not match the
    // C++ name: SendQueryToMySQL runs SendQuery. Two names may share one function, as
    // SetPlayerModel and SetPlayerModelID do, and that function is not told which of them was
    // used. Were one name to stand in two entries, the later would win, since publishing is a
    // plain assignment to a global. Renaming an entry breaks gamemodes that call the old name.
    const char* scriptName;
    // Keeps Lua's contract for C functions: the arguments lie on the stack from index 1 up, and
    // the return value is the number of results left on top. GetTime pushes hour and minute and
    // returns 2, so a script can take both in one assignment; a smaller count would lose the first
    // of them, as Lua takes results from the top. The INI entries are written with their namespace
    // because script_host.cpp defines a ReadInteger and a ReadBoolean too, as argument helpers
    // with other signatures.
    lua_CFunction function;
};

// In publishing order, each family's run of names under its comment.
constexpr ScriptFunction kScriptFunctions[] = {
    {"print", Print},
    // name and connection
    {"SetPlayerName", SetPlayerName},
    {"GetPlayerName", GetPlayerName},
    {"GetPlayerId", GetPlayerId},
    {"GetPlayerIp", GetPlayerIp},
    {"GetPlayerPing", GetPlayerPing},
    {"GetPlayerPoolSize", GetPlayerPoolSize},
    {"GetMaxPlayers", GetMaxPlayers},
    {"GetPlayerCount", GetPlayerCount},
    // player state
    {"SetPlayerMoney", SetPlayerMoney},
    {"GivePlayerMoney", GivePlayerMoney},
    {"GetPlayerMoney", GetPlayerMoney},
    {"KickPlayer", KickPlayer},
    {"SetPlayerFacingAngle", SetPlayerFacingAngle},
    {"GetPlayerFacingAngle", GetPlayerFacingAngle},
    {"SetPlayerScore", SetPlayerScore},
    {"GivePlayerScore", GivePlayerScore},
    {"GetPlayerScore", GetPlayerScore},
    {"SetPlayerHealth", SetPlayerHealth},
    {"GetPlayerHealth", GetPlayerHealth},
    {"SetPlayerArmour", SetPlayerArmour},
    {"GetPlayerArmour", GetPlayerArmour},
    {"SetPlayerMaxTagDrawDistance", SetPlayerMaxNickDrawDistance},
    {"SetPlayerModel", SetPlayerModelID},
    {"SetPlayerModelID", SetPlayerModelID},
    {"SetPlayerModelName", SetPlayerModelName},
    {"GetPlayerModel", GetPlayerModel},
    // connection
    {"IsPlayerConnected", IsPlayerConnected},
    // player state
    {"SetPlayerControllable", SetPlayerControllable},
    // wetness, respawn and team
    {"SetPlayerWetness", SetPlayerWetness},
    {"ClearPlayerWetness", ClearPlayerWetness},
    {"SetPlayerRespawnTime", SetPlayerRespawnTime},
    {"GetPlayerRespawnTime", GetPlayerRespawnTime},
    {"RevivePlayer", RevivePlayer},
    {"SetPlayerTeam", SetPlayerTeam},
    {"GetPlayerTeam", GetPlayerTeam},
    // ped look
    {"SetPlayerComponentVariation", SetPedComponentVariation},
    {"GetPlayerComponentVariations", GetPedComponentVariation},
    {"SetPlayerHeadBlend", SetPedHeadBlend},
    {"GetPlayerHeadBlend", GetPedHeadBlend},
    {"SetPlayerEyeColor", SetPedEyeColor},
    {"GetPlayerEyeColor", GetPedEyeColor},
    {"SetPlayerHeadOverlay", SetPedHeadOverlay},
    {"GetPlayerHeadOverlays", GetPedHeadOverlay},
    {"SetPlayerHeadOverlayColor", SetPedHeadOverlayColor},
    {"SetPlayerHairColor", SetPedHairColor},
    {"GetPlayerHairColor", GetPedHairColor},
    {"SetPlayerFaceFeature", SetPedFaceFeature},
    {"GetPlayerFaceFeatures", GetPedFaceFeatures},
    {"SetPedProp", SetPedProp},
    {"GetPedProps", GetPedProps},
    // player vehicle
    {"IsPlayerInAnyVehicle", IsPlayerInAnyVehicle},
    {"IsPlayerInVehicle", IsPlayerInVehicle},
    {"PutPlayerInVehicle", PutPlayerInVehicle},
    {"GetPlayerVehicleID", GetPlayerVehicleID},
    {"GetPlayerVehicleSeat", GetPlayerVehicleSeat},
    // player state
    {"SetPlayerInvincible", SetPlayerInvincible},
    // visibility
    {"SetPlayerVisible", SetPlayerVisible},
    {"IsPlayerVisible", IsPlayerVisible},
    // messages
    {"ShowMessageToPlayer", ShowMessageToPlayer},
    {"ShowMessageToAll", ShowMessageToAll},
    {"SendMessageToPlayer", SendMessageToPlayer},
    {"SendMessageToAll", SendMessageToAll},
    // waypoint
    {"SetPlayerWaypointPos", SetPlayerWaypointPos},
    {"GetPlayerWaypointPos", GetPlayerWaypointPos},
    {"HidePlayerWaypoint", HidePlayerWaypoint},
    {"IsWaypointVisibleForPlayer", IsWaypointVisibleForPlayer},
    // screen effects
    {"PlayerScreenFadeOut", PlayerScreenFadeOut},
    {"PlayerScreenFadeIn", PlayerScreenFadeIn},
    {"StartPlayerScreenEffect", StartPlayerScreenEffect},
    {"StopPlayerScreenEffect", StopPlayerScreenEffect},
    {"StopPlayerScreenEffects", StopPlayerScreenEffects},
    // weapons
    {"GivePlayerWeapon", GivePlayerWeapon},
    {"RemovePlayerWeapon", RemovePlayerWeapon},
    {"RemovePlayerWeapons", RemovePlayerWeapons},
    {"GivePlayerAmmo", GivePlayerAmmo},
    {"RemovePlayerAmmo", RemovePlayerAmmo},
    // world time and date
    {"GetTime", GetTime},
    {"SetTime", SetTime},
    {"GetDate", GetDate},
    {"SetDate", SetDate},
    // spawn points
    {"SetSpawnPoint", SetSpawnPoint},
    {"RemoveSpawnPoint", RemoveSpawnPoint},
    // weather
    {"SetWeather", SetWeather},
    // vehicles
    {"CreateVehicle", CreateVehicle},
    {"RemoveVehicle", RemoveVehicle},
    {"SetVehicleColor", SetVehicleColor},
    {"SetVehicleCustomColor", SetVehicleCustomColor},
    {"SetVehicleNumberPlate", SetVehicleNumberPlate},
    {"SetVehicleMod", SetVehicleMod},
    {"GetVehicleHeading", GetVehicleHeading},
    {"SetVehicleEngineHealth", SetVehicleEngineHealth},
    {"GetVehicleEngineHealth", GetVehicleEngineHealth},
    {"SetVehicleFuelTankHealth", SetVehicleFuelTankHealth},
    {"GetVehicleFuelTankHealth", GetVehicleFuelTankHealth},
    {"SetVehicleEngineState", SetVehicleEngineState},
    {"GetVehicleEngineState", GetVehicleEngineState},
    {"SetVehicleDoorsLockedForPlayer", SetVehicleDoorsLockedForPlayer},
    {"SetVehicleDoorsLockedForPlayers", SetVehicleDoorsLockedForPlayers},
    {"SetVehicleLivery", SetVehicleLivery},
    {"GetVehicleLivery", GetVehicleLivery},
    {"SetVehicleExtra", SetVehicleExtra},
    {"GetVehicleExtra", GetVehicleExtra},
    {"SetVehicleNumberPlateType", SetVehiclePlate},
    // blips
    {"CreateBlip", CreateBlip},
    {"SetBlipLocationType", SetBlipLocationType},
    {"ShowBlipForPlayer", ShowBlipForPlayer},
    {"HideBlipForPlayer", HideBlipForPlayer},
    {"RemoveBlip", RemoveBlip},
    {"SetBlipColor", SetBlipColor},
    {"SetBlipName", SetBlipName},
    {"SetBlipImage", SetBlipImage},
    {"GetBlipLocationType", GetBlipLocationType},
    {"GetBlipColor", GetBlipColor},
    {"GetBlipImage", GetBlipImage},
    {"GetBlipName", GetBlipName},
    {"RemoveDefaultBlipFromPlayer", RemoveDefaultBlipFromPlayer},
    {"IsDefaultBlipRemovedFromPlayer", IsDefaultBlipRemovedFromPlayer},
    // pickups
    {"CreatePickup", CreatePickup},
    {"RemovePickup", RemovePickup},
    {"SetPickupModel", SetPickupModelID},
    {"ShowPickupForPlayer", ShowPickupForPlayer},
    {"HidePickupForPlayer", HidePickupForPlayer},
    {"SetPickupRespawnTime", SetPickupRespawnTime},
    {"SetPickupScale", SetPickupScale},
    // objects
    {"CreateObject", CreateObject},
    {"RemoveObject", RemoveObject},
    {"SetObjectQuaternion", SetObjectQuaternion},
    {"SetObjectLod", SetObjectLodDistance},
    // checkpoints
    {"CreateCheckpoint", CreateCheckpoint},
    {"RemoveCheckpoint", RemoveCheckpoint},
    {"ShowCheckpointForPlayer", ShowCheckpointForPlayer},
    {"HideCheckpointForPlayer", HideCheckpointForPlayer},
    {"SetCheckpointHeight", SetCheckpointHeight},
    {"SetCheckpointPointsTo", SetCheckpointPointsTo},
    // INI files
    {"LoadINIFile", script_ini::LoadINIFile},
    {"CloseINIFile", script_ini::CloseINIFile},
    {"ReadInteger", script_ini::ReadInteger},
    {"ReadFloat", script_ini::ReadFloat},
    {"ReadBoolean", script_ini::ReadBoolean},
    {"ReadString", script_ini::ReadString},
    {"WriteInteger", script_ini::WriteInteger},
    {"WriteFloat", script_ini::WriteFloat},
    {"WriteBoolean", script_ini::WriteBoolean},
    {"WriteString", script_ini::WriteString},
    // timers
    {"CreateTimer", CreateTimer},
    {"RemoveTimer", RemoveTimer},
    // MySQL
    {"ConnectToMySQL", ConnectToMySQL},
    {"DisconnectFromMySQL", DisconnectFromMySQL},
    {"SendQueryToMySQL", SendQuery},
    // positions by entity
    {"SetPlayerPosition", SetPlayerPosition},
    {"GetPlayerPosition", GetPlayerPosition},
    {"SetVehiclePosition", SetVehiclePosition},
    {"GetVehiclePosition", GetVehiclePosition},
    {"SetObjectPosition", SetObjectPosition},
    {"GetObjectPosition", GetObjectPosition},
    {"SetPickupPosition", SetPickupPosition},
    {"GetPickupPosition", GetPickupPosition},
    {"SetCheckpointPosition", SetCheckpointPosition},
    {"GetCheckpointPosition", GetCheckpointPosition},
    // velocity
    {"GetPlayerVelocity", GetPlayerVelocity},
    // object rotation
    {"SetObjectRotation", SetObjectRotation},
    {"GetObjectRotation", GetObjectRotation},
    // pickup rotation
    {"SetPickupRotation", SetPickupRotation},
    {"GetPickupRotation", GetPickupRotation},
    // entities by kind
    {"SetPosition", SetPosition},
    {"GetPosition", GetPosition},
    {"SetRotation", SetRotation},
    {"GetRotation", GetRotation},
    {"SetHealth", SetHealth},
    // attachment
    {"AttachEntityToEntity", AttachToEntity},
    // blackout
    {"SetBlackout", SetBlackout},
};

}  // namespace

// Needs scriptState to hold an open state: the pointer goes to Lua untested, so a null from
// CreateScriptState has to be dealt with before this runs. A second run would assign the same
// globals again, undoing whatever the gamemode had put under these names, since they are ordinary
// globals that a script may overwrite.
void RegisterScriptFunctions() {
    // lua_register pushes the function and then pops it into the global, so every turn leaves the
    // stack as it was and the loop needs one free slot however long the table grows. Lua copies
    // the name into a string of its own.
    for (const ScriptFunction& entry : kScriptFunctions) lua_register(scriptState, entry.scriptName, entry.function);
}
