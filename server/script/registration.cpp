#include "registration.h"

#include "functions_ini.h"
#include "functions_lua.h"
#include "functions_mysql.h"
#include "functions_timer.h"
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
    // name and connection: SetPlayerName .. GetPlayerCount
    // player state: SetPlayerMoney .. GetPlayerModel
    // connection: IsPlayerConnected
    // player state: SetPlayerControllable
    // wetness, respawn and team: SetPlayerWetness .. GetPlayerTeam
    // ped look: SetPlayerComponentVariation .. GetPedProps
    // player vehicle: IsPlayerInAnyVehicle .. GetPlayerVehicleSeat
    // player state: SetPlayerInvincible
    // visibility: SetPlayerVisible, IsPlayerVisible
    // messages: ShowMessageToPlayer .. SendMessageToAll
    // waypoint: SetPlayerWaypointPos .. IsWaypointVisibleForPlayer
    // screen effects: PlayerScreenFadeOut .. StopPlayerScreenEffects
    // weapons: GivePlayerWeapon .. RemovePlayerAmmo
    // world time and date: GetTime .. SetDate
    // spawn points: SetSpawnPoint, RemoveSpawnPoint
    // weather: SetWeather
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
    // velocity: GetPlayerVelocity
    // object rotation: SetObjectRotation, GetObjectRotation
    // pickup rotation: SetPickupRotation, GetPickupRotation
    // entities by kind: SetPosition .. SetHealth
    // attachment: AttachEntityToEntity
    // blackout: SetBlackout
};

}  // namespace

void RegisterScriptFunctions() {
    for (const ScriptFunction& entry : kScriptFunctions) lua_register(scriptState, entry.scriptName, entry.function);
}
