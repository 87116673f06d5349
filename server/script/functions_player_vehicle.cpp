/*
 * Answers where a joined player sits from vehicleId and seat in his record, and asks his client to
 * change seats. PutPlayerInVehicle sends a request and leaves both fields alone, so the getters
 * can still give the old vehicle straight after it.
 */
#include "functions_player_vehicle.h"

#include <easylogging++.h>

#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

int IsPlayerInAnyVehicle(lua_State* L) {
    const int n = BeginScriptCall(L, "IsPlayerInAnyVehicle");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    return ReturnBoolean(L, n, player != nullptr && player->vehicleId != -1);
}

int IsPlayerInVehicle(lua_State* L) {
    const int n = BeginScriptCall(L, "IsPlayerInVehicle");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // The stored id is widened to 64 bits for the comparison, so an id too large for the field
    // matches nothing. As -1 is the value for on foot, asking about vehicle -1 gives true for a
    // joined player on foot.
    return ReturnBoolean(L, n, player != nullptr && player->vehicleId == ReadId(L, 2));
}

int PutPlayerInVehicle(lua_State* L) {
    const int n = BeginScriptCall(L, "PutPlayerInVehicle");
    const int64_t playerId = ReadId(L, 1);
    const int64_t vehicleId = ReadId(L, 2);
    const int32_t seat = ReadClampedInteger(L, 3);
    if (!IsPlayerJoined(playerId)) {
        LOG(TRACE) << "PutPlayerInVehicle() player " << playerId << " not online.";
    } else if (vehicleId == -1 || IsInUse(vehiclePool, vehicleId)) {
        // Both ids have passed their checks by now, so narrowing them to 32 bits does not change
        // them.
        const int32_t player = static_cast<int32_t>(playerId);
        SendCall(rpc::PutPlayerInVehicle{player, static_cast<int32_t>(vehicleId), seat}, ToPlayerSlot(player));
    } else {
        LOG(TRACE) << "PutPlayerInVehicle() vehicle " << vehicleId << " does not exist.";
    }
    return ReturnNothing(L, n);
}

int GetPlayerVehicleID(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerVehicleID");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    return ReturnInteger(L, n, player != nullptr ? player->vehicleId : -1);
}

int GetPlayerVehicleSeat(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerVehicleSeat");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    return ReturnInteger(L, n, player != nullptr ? player->seat : -1);
}
