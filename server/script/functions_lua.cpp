/*
 * Backs the script's print: it walks all the arguments but logs one line.
 */
#include "functions_lua.h"

#include <string>

#include <easylogging++.h>

#include "script_host.h"

namespace {

constexpr size_t kPrintLimit = 1023;

}  // namespace

int Print(lua_State* L) {
    const int n = BeginScriptCall(L, "print");
    std::string line;
    for (int position = 1; position <= n; ++position) {
        const int type = lua_type(L, position);
        // Other types are skipped and do not clear the line, so print("a", nil) logs "a".
        if (type != LUA_TSTRING && type != LUA_TNUMBER) continue;
        line = ReadText(L, position);
    }
    if (line.size() > kPrintLimit) line.resize(kPrintLimit);
    LOG(INFO) << line;
    return ReturnNothing(L, n);
}
