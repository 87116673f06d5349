/*
 * Gives scripts one database connection, held in currentConnection and shared by the three script
 * functions. Connecting fills it, disconnecting empties it, and a query made without one yields an
 * empty table. Result rows are turned into nested Lua tables.
 */
#include "functions_mysql.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "mysql.h"
#include "script_host.h"

namespace {

std::unique_ptr<MysqlConnection> currentConnection;

// Leaves one new value on the stack, the outer table. The sizes given to lua_createtable are only
// hints, capped because it takes an int.
void PushRows(lua_State* L, const std::vector<MysqlRow>& rows) {
    lua_createtable(L, static_cast<int>(std::min<size_t>(rows.size(), INT_MAX)), 0);
    lua_Integer index = 0;
    for (const MysqlRow& row : rows) {
        lua_createtable(L, 0, static_cast<int>(std::min<size_t>(row.size(), INT_MAX)));
        for (const auto& [name, value] : row) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushlstring(L, value.data(), value.size());
            // Pops the name and the value, which leaves the row table on top for the next column.
            lua_rawset(L, -3);
        }
        lua_rawseti(L, -2, ++index);
    }
}

}  // namespace

int ConnectToMySQL(lua_State* L) {
    const int n = BeginScriptCall(L, "ConnectToMySQL");
    std::string host = ReadText(L, 1);
    std::string user = ReadText(L, 2);
    std::string password = ReadText(L, 3);
    // The old connection is closed before the new one opens.
    currentConnection.reset();
    currentConnection = std::make_unique<MysqlConnection>(std::move(host), std::move(user), std::move(password));
    return ReturnBoolean(L, n, currentConnection->IsConnected());
}

int DisconnectFromMySQL(lua_State* L) {
    const int n = BeginScriptCall(L, "DisconnectFromMySQL");
    currentConnection.reset();
    return ReturnNothing(L, n);
}

int SendQuery(lua_State* L) {
    const int n = BeginScriptCall(L, "SendQueryToMySQL");
    const std::string sql = ReadText(L, 1);
    // The statement is already copied into sql, so the arguments can go before the result is
    // built.
    RemoveArguments(L, n);
    PushRows(L, currentConnection != nullptr ? currentConnection->Query(sql) : std::vector<MysqlRow>{});
    return 1;
}
