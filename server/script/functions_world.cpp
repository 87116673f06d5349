/*
 * Script functions for the world's clock, date, weather and blackout. Each opens with
 * BeginScriptCall, which gives the argument count n, and closes with a Return helper that takes
 * those n values off the Lua stack. serverConfig is used without a null test, so it must be set
 * before the gamemode runs.
 */
#include "functions_world.h"

#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_config.h"
#include "server_network.h"

int GetTime(lua_State* L) {
    const int n = BeginScriptCall(L, "GetTime");
    return ReturnIntegers(L, n, {serverConfig->hour, serverConfig->minute});
}

int SetTime(lua_State* L) {
    const int n = BeginScriptCall(L, "SetTime");
    ServerConfig& config = *serverConfig;
    config.hour = ReadClampedInteger(L, 1);
    // A missing argument reads as 0, so SetTime(12) stores and sends 12 and 0.
    config.minute = ReadClampedInteger(L, 2);
    SendCall(rpc::SetTime{config.hour, config.minute, 0}, ToAllClients());
    return ReturnNothing(L, n);
}

int GetDate(lua_State* L) {
    const int n = BeginScriptCall(L, "GetDate");
    return ReturnIntegers(L, n, {serverConfig->day, serverConfig->month, serverConfig->year});
}

int SetDate(lua_State* L) {
    const int n = BeginScriptCall(L, "SetDate");
    ServerConfig& config = *serverConfig;
    config.day = ReadClampedInteger(L, 1);
    config.month = ReadClampedInteger(L, 2);
    config.year = ReadClampedInteger(L, 3);
    SendCall(rpc::SetDate{config.day, config.month, config.year}, ToAllClients());
    return ReturnNothing(L, n);
}

int SetWeather(lua_State* L) {
    const int n = BeginScriptCall(L, "SetWeather");
    // A name that is neither string nor number reads as empty text, which then replaces the stored
    // one.
    serverConfig->weather = ReadText(L, 1);
    SendCall(rpc::SetWeather{serverConfig->weather, ReadClampedInteger(L, 2)}, ToAllClients());
    return ReturnNothing(L, n);
}

int SetBlackout(lua_State* L) {
    const int n = BeginScriptCall(L, "SetBlackout");
    SendCall(rpc::SetBlackout{ReadBoolean(L, 1)}, ToAllClients());
    return ReturnNothing(L, n);
}
