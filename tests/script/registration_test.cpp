// The published names, their order, and the names their trace lines carry.

#include <string>
#include <vector>

#include "script/registration.h"

#include "script_fixture.h"

namespace {

// Adds nothing to ScriptTest and only gives these tests a suite name. SetUp has already registered
// the functions once by the time a test body runs.
class RegistrationTest : public ScriptTest {};

// Every name is published once, in this order: globals set while the gamemode's table of
// globals is swapped for one that notes each new name.
TEST_F(RegistrationTest, PublishesEveryNameOnceInItsOrder) {
    const std::vector<std::string> expected = {
        "print", "SetPlayerName", "GetPlayerName", "GetPlayerId", "GetPlayerIp", "GetPlayerPing",
        "GetPlayerPoolSize", "GetMaxPlayers", "GetPlayerCount", "SetPlayerMoney", "GivePlayerMoney",
        "GetPlayerMoney", "KickPlayer", "SetPlayerFacingAngle", "GetPlayerFacingAngle", "SetPlayerScore",
        "GivePlayerScore", "GetPlayerScore", "SetPlayerHealth", "GetPlayerHealth", "SetPlayerArmour",
        "GetPlayerArmour", "SetPlayerMaxTagDrawDistance", "SetPlayerModel", "SetPlayerModelID", "SetPlayerModelName",
        "GetPlayerModel", "IsPlayerConnected", "SetPlayerControllable", "SetPlayerWetness", "ClearPlayerWetness",
        "SetPlayerRespawnTime", "GetPlayerRespawnTime", "RevivePlayer", "SetPlayerTeam", "GetPlayerTeam",
        "SetPlayerComponentVariation", "GetPlayerComponentVariations", "SetPlayerHeadBlend", "GetPlayerHeadBlend",
        "SetPlayerEyeColor", "GetPlayerEyeColor", "SetPlayerHeadOverlay", "GetPlayerHeadOverlays",
        "SetPlayerHeadOverlayColor", "SetPlayerHairColor", "GetPlayerHairColor", "SetPlayerFaceFeature",
        "GetPlayerFaceFeatures", "SetPedProp", "GetPedProps", "IsPlayerInAnyVehicle", "IsPlayerInVehicle",
        "PutPlayerInVehicle", "GetPlayerVehicleID", "GetPlayerVehicleSeat", "SetPlayerInvincible",
        "SetPlayerVisible", "IsPlayerVisible", "ShowMessageToPlayer", "ShowMessageToAll", "SendMessageToPlayer",
        "SendMessageToAll", "SetPlayerWaypointPos", "GetPlayerWaypointPos", "HidePlayerWaypoint",
        "IsWaypointVisibleForPlayer", "PlayerScreenFadeOut", "PlayerScreenFadeIn", "StartPlayerScreenEffect",
        "StopPlayerScreenEffect", "StopPlayerScreenEffects", "GivePlayerWeapon", "RemovePlayerWeapon",
        "RemovePlayerWeapons", "GivePlayerAmmo", "RemovePlayerAmmo", "GetTime", "SetTime", "GetDate", "SetDate",
        "SetSpawnPoint", "RemoveSpawnPoint", "SetWeather", "CreateVehicle", "RemoveVehicle", "SetVehicleColor",
        "SetVehicleCustomColor", "SetVehicleNumberPlate", "SetVehicleMod", "GetVehicleHeading",
        "SetVehicleEngineHealth", "GetVehicleEngineHealth", "SetVehicleFuelTankHealth", "GetVehicleFuelTankHealth",
        "SetVehicleEngineState", "GetVehicleEngineState", "SetVehicleDoorsLockedForPlayer",
        "SetVehicleDoorsLockedForPlayers", "SetVehicleLivery", "GetVehicleLivery", "SetVehicleExtra",
        "GetVehicleExtra", "SetVehicleNumberPlateType", "CreateBlip", "SetBlipLocationType", "ShowBlipForPlayer",
        "HideBlipForPlayer", "RemoveBlip", "SetBlipColor", "SetBlipName", "SetBlipImage", "GetBlipLocationType",
        "GetBlipColor", "GetBlipImage", "GetBlipName", "RemoveDefaultBlipFromPlayer",
        "IsDefaultBlipRemovedFromPlayer", "CreatePickup", "RemovePickup", "SetPickupModel", "ShowPickupForPlayer",
        "HidePickupForPlayer", "SetPickupRespawnTime", "SetPickupScale", "CreateObject", "RemoveObject",
        "SetObjectQuaternion", "SetObjectLod", "CreateCheckpoint", "RemoveCheckpoint", "ShowCheckpointForPlayer",
        "HideCheckpointForPlayer", "SetCheckpointHeight", "SetCheckpointPointsTo", "LoadINIFile", "CloseINIFile",
        "ReadInteger", "ReadFloat", "ReadBoolean", "ReadString", "WriteInteger", "WriteFloat", "WriteBoolean",
        "WriteString", "CreateTimer", "RemoveTimer", "ConnectToMySQL", "DisconnectFromMySQL", "SendQueryToMySQL",
        "SetPlayerPosition", "GetPlayerPosition", "SetVehiclePosition", "GetVehiclePosition", "SetObjectPosition",
        "GetObjectPosition", "SetPickupPosition", "GetPickupPosition", "SetCheckpointPosition",
        "GetCheckpointPosition", "GetPlayerVelocity", "SetObjectRotation", "GetObjectRotation", "SetPickupRotation",
        "GetPickupRotation", "SetPosition", "GetPosition", "SetRotation", "GetRotation", "SetHealth",
        "AttachEntityToEntity", "SetBlackout",
    };
    // Guards the list itself. Two string literals with a missing comma between them join into one
    // without any compile error, and this count would then come out one short.
    ASSERT_EQ(expected.size(), 172u);
    // Lua runs __newindex only for a key the table does not hold yet, so a name is noted when it
    // is first set, and rawset stores it without calling the handler again. The handler finds
    // `published` and rawset through the globals its chunk was loaded with, so it goes on writing
    // to the gamemode's own table after the swap below.
    Run("published = {}\n"
        "noting = setmetatable({}, {__newindex = function(t, k, v) published[#published + 1] = k rawset(t, k, v) end})");
    lua_State* L = scriptState;
    // The original globals are pushed and stay on the stack during the registration. `noting` is
    // fetched next, while lua_getglobal still looks in the original table, and lua_rawseti then
    // pops it into the registry slot. New globals set through the C API now land in `noting`.
    // RegisterScriptFunctions has to leave the stack as it found it, because the last lua_rawseti
    // takes whatever is on top as the table to put back.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getglobal(L, "noting");
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    RegisterScriptFunctions();
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // the gamemode's own globals again
    std::vector<std::string> published;
    // Runs only after the globals are back, since EvalLua needs `published` and tostring from the
    // original table. The limit of 200 lies above the 172 expected names, so surplus names are
    // collected too and show up in the comparison. A missing entry reads as the text "nil" and
    // ends the loop.
    for (int i = 1; i <= 200; ++i) {
        const std::string name = EvalLua("published[" + std::to_string(i) + "]");
        if (name == "nil") break;
        published.push_back(name);
    }
    // Comparing the whole vectors checks the count, the spelling and the order at once.
    EXPECT_EQ(published, expected);
}

TEST_F(RegistrationTest, EveryPlayerAndWorldNameIsAScriptFunction) {
    // Order does not matter here. The list covers the player and world functions and checks only
    // that a gamemode can call them under these names.
    const char* names[] = {
        "SetPlayerName", "GetPlayerName", "GetPlayerId", "GetPlayerIp", "GetPlayerPing", "GetPlayerPoolSize",
        "GetMaxPlayers", "GetPlayerCount", "SetPlayerMoney", "GivePlayerMoney", "GetPlayerMoney", "KickPlayer",
        "SetPlayerFacingAngle", "GetPlayerFacingAngle", "SetPlayerScore", "GivePlayerScore", "GetPlayerScore",
        "SetPlayerHealth", "GetPlayerHealth", "SetPlayerArmour", "GetPlayerArmour", "SetPlayerMaxTagDrawDistance",
        "SetPlayerModel", "SetPlayerModelID", "SetPlayerModelName", "GetPlayerModel", "IsPlayerConnected",
        "SetPlayerControllable", "SetPlayerWetness", "ClearPlayerWetness", "SetPlayerRespawnTime",
        "GetPlayerRespawnTime", "RevivePlayer", "SetPlayerTeam", "GetPlayerTeam", "SetPlayerComponentVariation",
        "GetPlayerComponentVariations", "SetPlayerHeadBlend", "GetPlayerHeadBlend", "SetPlayerEyeColor",
        "GetPlayerEyeColor", "SetPlayerHeadOverlay", "GetPlayerHeadOverlays", "SetPlayerHeadOverlayColor",
        "SetPlayerHairColor", "GetPlayerHairColor", "SetPlayerFaceFeature", "GetPlayerFaceFeatures", "SetPedProp",
        "GetPedProps", "IsPlayerInAnyVehicle", "IsPlayerInVehicle", "PutPlayerInVehicle", "GetPlayerVehicleID",
        "GetPlayerVehicleSeat", "SetPlayerInvincible", "SetPlayerVisible", "IsPlayerVisible", "ShowMessageToPlayer",
        "ShowMessageToAll", "SendMessageToPlayer", "SendMessageToAll", "SetPlayerWaypointPos", "GetPlayerWaypointPos",
        "HidePlayerWaypoint", "IsWaypointVisibleForPlayer", "PlayerScreenFadeOut", "PlayerScreenFadeIn",
        "StartPlayerScreenEffect", "StopPlayerScreenEffect", "StopPlayerScreenEffects", "GivePlayerWeapon",
        "RemovePlayerWeapon", "RemovePlayerWeapons", "GivePlayerAmmo", "RemovePlayerAmmo", "GetTime", "SetTime",
        "GetDate", "SetDate", "SetSpawnPoint", "RemoveSpawnPoint", "SetWeather", "GetPlayerVelocity", "SetBlackout",
    };
    // A name that was not registered is a nil global, so type gives "nil" and the failure message
    // names the culprit.
    for (const char* name : names) EXPECT_EQ(EvalLua(std::string("type(") + name + ")"), "function") << name;
    // Lua functions compare equal only when they are the same function, so the first two names
    // lead to one function. This is why both write the same trace name in the test below. Setting
    // a model by name is a function of its own.
    EXPECT_EQ(EvalLua("SetPlayerModel == SetPlayerModelID"), "true");
    EXPECT_EQ(EvalLua("SetPlayerModel == SetPlayerModelName"), "false");
}

// The name in a trace line can differ from the name the script calls, and the misspelt
// "SetPlayerControlable" is one of the expected texts. The space at the end of each expected line
// belongs to the format.
TEST_F(RegistrationTest, TraceLinesCarryTheNamesTheLogKnows) {
    struct Case {
        const char* lua;
        const char* line;
    };
    // The number is how many arguments the script passed, not how many the function uses:
    // SetPlayerModelID(0, 1, 2) is logged with 3. No player has joined, so the cases also show
    // that the line does not depend on the id being valid.
    const Case cases[] = {
        {"SetPlayerName(0, 'x')", "SetPlayerUsername() was called with 2 arguments "},
        {"GetPlayerName(0)", "GetPlayerUsername() was called with 1 arguments "},
        {"SetPlayerMaxTagDrawDistance(0, 1)", "SetPlayerMaxNickDrawDistance() was called with 2 arguments "},
        {"SetPlayerModel(0, 1)", "SetPlayerModelID() was called with 2 arguments "},
        {"SetPlayerModelID(0, 1, 2)", "SetPlayerModelID() was called with 3 arguments "},
        {"SetPlayerControllable(0, true)", "SetPlayerControlable() was called with 2 arguments "},
        {"SetPlayerComponentVariation(0, 0, 1, 0, 0)", "SetPedComponentVariation() was called with 5 arguments "},
        {"GetPlayerComponentVariations(0)", "GetPedComponentVariation() was called with 1 arguments "},
        {"GetPlayerHeadOverlays(0)", "GetPedHeadOverlay() was called with 1 arguments "},
        {"SetPlayerHairColor(0, 1, 2)", "SetPedHairColor() was called with 3 arguments "},
        {"GetPlayerHairColor(0)", "GetPedHairColor() was called with 1 arguments "},
        {"SetPlayerFaceFeature(0, 1, 2)", "SetPedFaceFeature() was called with 3 arguments "},
        {"GetPlayerFaceFeatures(0)", "GetPedFaceFeatures() was called with 1 arguments "},
        // Functions whose code name differs but whose trace carries the script name.
        {"SetPlayerHeadBlend(0)", "SetPlayerHeadBlend() was called with 1 arguments "},
        {"SetPlayerHeadOverlayColor(0)", "SetPlayerHeadOverlayColor() was called with 1 arguments "},
        {"GetPlayerEyeColor(0)", "GetPlayerEyeColor() was called with 1 arguments "},
        {"SetTime()", "SetTime() was called with 0 arguments "},
        {"GetPlayerVelocity(0)", "GetPlayerVelocity() was called with 1 arguments "},
        // Written also when the integer check then refuses the call.
        {"pcall(SetPlayerEyeColor, 'x', 1)", "SetPlayerEyeColor() was called with 2 arguments "},
    };
    for (const Case& c : cases) {
        ClearLog();
        // RunLua must come back without an error in every case. The one that breaks the integer
        // check is wrapped in pcall, which turns the raised error into a return value.
        ASSERT_EQ(RunLua(c.lua), "") << c.lua;
        const std::vector<std::string> lines = LogLines();
        ASSERT_FALSE(lines.empty()) << c.lua;
        // Only the first line is compared, so the trace has to come before anything else the
        // function logs. The "[Debug] " in front comes from the format SetDebug gives the trace
        // level.
        EXPECT_EQ(lines[0], std::string("[Debug] ") + c.line) << c.lua;
    }
    // The same functions must write nothing once the setting is off. The log is cleared after the
    // switch so that lines from the cases above cannot be counted.
    SetDebug(false);
    ClearLog();
    ASSERT_EQ(RunLua("SetPlayerHealth(0, 1) GetPlayerCount()"), "");
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
