#include "registration.h"

#include "functions_connection.h"
#include "functions_ini.h"
#include "functions_lua.h"
#include "functions_messages.h"
#include "functions_mysql.h"
#include "functions_ped_look.h"
#include "functions_player_state.h"
#include "functions_player_status.h"
#include "functions_player_vehicle.h"
#include "functions_timer.h"
#include "functions_world.h"
#include "script_host.h"

namespace {

struct ScriptFunction {
    const char* scriptName;
    lua_CFunction function;
};

// In publishing order; each family takes its place in this list as it lands.
// The comments mark where each family's run of names stands in that order.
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
    // vehicles: CreateVehicle .. SetVehicleNumberPlateType
    // blips: CreateBlip .. IsDefaultBlipRemovedFromPlayer
    // pickups: CreatePickup .. SetPickupScale
    // objects: CreateObject .. SetObjectLod
    // checkpoints: CreateCheckpoint .. SetCheckpointPointsTo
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
    {"CreateTimer", CreateTimer},
    {"RemoveTimer", RemoveTimer},
    {"ConnectToMySQL", ConnectToMySQL},
    {"DisconnectFromMySQL", DisconnectFromMySQL},
    {"SendQueryToMySQL", SendQuery},
    // positions by entity: SetPlayerPosition .. GetCheckpointPosition
    // velocity
    {"GetPlayerVelocity", GetPlayerVelocity},
    // object rotation: SetObjectRotation, GetObjectRotation
    // pickup rotation: SetPickupRotation, GetPickupRotation
    // entities by kind: SetPosition .. SetHealth
    // attachment: AttachEntityToEntity
    // blackout
    {"SetBlackout", SetBlackout},
};

}  // namespace

void RegisterScriptFunctions() {
    for (const ScriptFunction& entry : kScriptFunctions) lua_register(scriptState, entry.scriptName, entry.function);
}
