#include "registration.h"

#include "functions_lua.h"
#include "functions_timer.h"
#include "script_host.h"

namespace {

struct ScriptFunction {
    const char* scriptName;
    lua_CFunction function;
};

// In publishing order; each family takes its place in this list as it lands.
constexpr ScriptFunction kScriptFunctions[] = {
    {"print", Print},
    {"CreateTimer", CreateTimer},
    {"RemoveTimer", RemoveTimer},
};

}  // namespace

void RegisterScriptFunctions() {
    for (const ScriptFunction& entry : kScriptFunctions) lua_register(scriptState, entry.scriptName, entry.function);
}
