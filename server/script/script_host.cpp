/*
 * Runs the gamemode inside one Lua state and gives script functions their shared plumbing. Control
 * enters Lua through LoadGamemode and CallGamemode, both under a protected call with AddTraceback
 * as handler, and returns to C++ when the gamemode calls a script function. Such a function takes
 * its argument count from BeginScriptCall, reads arguments by position while they are still on the
 * stack, and ends in a Return helper, which drops them before pushing results. Outgoing named
 * calls pair a payload with a SendTarget and pass through SendRpc to a replaceable sender.
 */
#include "script_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include <easylogging++.h>

#include "protocol.h"
#include "server_network.h"

// While this is null, LoadGamemode returns false, CallGamemode returns 0 and CloseScriptState does
// nothing.
lua_State* scriptState = nullptr;

namespace {

struct TraceRename {
    const char* scriptName;
    const char* traceName;
};

// Script functions whose trace line carries the name the log has always known them by.
constexpr TraceRename kTraceRenames[] = {
    {"SetPlayerName", "SetPlayerUsername"},
    {"GetPlayerName", "GetPlayerUsername"},
    {"SetPlayerMaxTagDrawDistance", "SetPlayerMaxNickDrawDistance"},
    {"SetPlayerModel", "SetPlayerModelID"},
    {"SetPlayerControllable", "SetPlayerControlable"},
    {"SetPlayerComponentVariation", "SetPedComponentVariation"},
    {"GetPlayerComponentVariations", "GetPedComponentVariation"},
    {"GetPlayerHeadOverlays", "GetPedHeadOverlay"},
    {"SetPlayerHairColor", "SetPedHairColor"},
    {"GetPlayerHairColor", "GetPedHairColor"},
    {"SetPlayerFaceFeature", "SetPedFaceFeature"},
    {"GetPlayerFaceFeatures", "GetPedFaceFeatures"},
    {"GetVehicleHeading", "GetVehiclePos"},
    {"SetVehicleNumberPlateType", "SetVehiclePlate"},
    {"SetObjectLod", "SetObjectLodDistance"},
    {"AttachEntityToEntity", "AttachToEntity"},
};

// Functions without arguments: their line carries no count.
constexpr const char* kCountlessCalls[] = {"GetPlayerPoolSize", "GetMaxPlayers", "GetPlayerCount"};

// Functions that write no trace line at all.
constexpr const char* kSilentCalls[] = {
    "print",
    "CreateBlip",
    "SetBlipLocationType",
    "ShowBlipForPlayer",
    "HideBlipForPlayer",
    "RemoveBlip",
    "SetBlipColor",
    "SetBlipName",
    "SetBlipImage",
    "GetBlipLocationType",
    "GetBlipColor",
    "GetBlipImage",
    "GetBlipName",
    "RemoveDefaultBlipFromPlayer",
    "IsDefaultBlipRemovedFromPlayer",
    "ShowCheckpointForPlayer",
    "HideCheckpointForPlayer",
};

// Indexed by EntityKind.
constexpr const char* kKindWords[] = {"player", "vehicle", "object", "blip", "pickup", "checkpoint"};

// Taking the array by reference deduces N, so a list can grow without a separate count. Names are
// compared by content, since equal literals need not share an address.
template <size_t N>
bool IsListed(const char* const (&names)[N], const char* name) {
    for (const char* listed : names) {
        if (std::strcmp(listed, name) == 0) return true;
    }
    return false;
}

// The name a script function's trace line carries.
const char* TraceNameOf(const char* scriptName) {
    // SetObjectLod is logged as SetObjectLodDistance, for example. A name without an entry comes
    // back as the same pointer, so the result lives only as long as the argument does.
    for (const TraceRename& rename : kTraceRenames) {
        if (std::strcmp(rename.scriptName, scriptName) == 0) return rename.traceName;
    }
    return scriptName;
}

// Also bounds the search in CutAtCharacterBoundary: a split character has at most three of its
// bytes before the cut.
constexpr size_t kMaxUtf8SequenceBytes = 4;

// The length of the well-formed UTF-8 character that begins at `at`, or 0 when none does
// (a continuation byte, an invalid lead, an overlong form, a surrogate, or a text that ends first).
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative.
    // The caller must pass an `at` inside the text.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead; the later ones are plain continuation bytes.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // 0xE0 followed by less than 0xA0 would be an overlong form of a character below U+0800.
        if (lead == 0xE0) low = 0xA0;
        // 0xED followed by 0xA0 or more would encode a surrogate, U+D800 to U+DFFF.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // 0xF0 followed by less than 0x90 would be an overlong form of a character below U+10000.
        if (lead == 0xF0) low = 0x90;
        // 0xF4 followed by 0x90 or more would lie beyond U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which index up to at + length - 1.
    if (text.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// The stack top equals the argument count only until something is pushed or removed, so arguments
// must be read before a Return helper runs. Negative, top-relative positions are rejected.
bool IsArgument(lua_State* L, int position) { return position >= 1 && position <= lua_gettop(L); }

// The explicit int64_t is needed because the limits are 32-bit and the template argument could not
// be deduced. 3000000000 becomes 2147483647.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The error value on top of the stack; the handler makes it a text, Lua's own errors are texts.
const char* ErrorText(lua_State* L) {
    // The pointer belongs to the Lua string on the stack, so callers must use it before they reset
    // the stack top.
    const char* text = lua_tostring(L, -1);
    return text != nullptr ? text : "(no error message)";
}

// Message handler: turns the error value into text and adds the gamemode's stack.
int AddTraceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (message == nullptr) {
        // An error object with its own __tostring supplies the whole message, and no traceback is
        // added. If that metamethod yields something other than a string, the type name is
        // reported instead.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
        message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler out of the trace and starts at the function that raised the
    // error.
    luaL_traceback(L, L, message, 1);
    return 1;
}

// The caller must have reserved a stack slot. The last branch takes the remaining alternative,
// string_view; a new alternative needs its own branch, or one without data() and size() will not
// compile.
void PushScriptValue(lua_State* L, const ScriptValue& value) {
    std::visit(
        [L](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ScriptNil>) {
                lua_pushnil(L);
            } else if constexpr (std::is_same_v<T, int32_t>) {
                lua_pushinteger(L, v);
            } else if constexpr (std::is_same_v<T, float>) {
                lua_pushnumber(L, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                lua_pushboolean(L, v);
            } else {
                // The explicit length keeps embedded zero bytes and needs no terminator, which a
                // string_view does not promise.
                lua_pushlstring(L, v.data(), v.size());
            }
        },
        value);
}

// Borrows the name and arguments from CallGamemode's caller and lives on that function's C++
// stack, so it is valid only while the protected call runs.
struct GamemodeCall {
    const char* name;
    const ScriptValue* arguments;
    size_t argumentCount;
};

// Runs protected with the call as light userdata. Everything that can allocate, and so run a
// collection step and with it the gamemode's finalizers, happens in here; looking the global up
// in here also keeps a gamemode whose _G raises on unknown names from ending the server.
int CallGlobalByName(lua_State* L) {
    const auto* call = static_cast<const GamemodeCall*>(lua_touserdata(L, 1));
    // An undefined function returns no values; lua_pcall then pads its one expected result with
    // nil, which reads as 0.
    if (lua_getglobal(L, call->name) == LUA_TNIL) return 0;
    // Checked before the narrowing to int, and low enough that argumentCount + 1 below cannot
    // overflow.
    if (call->argumentCount > static_cast<size_t>(std::numeric_limits<int>::max() - 2)) {
        return luaL_error(L, "too many arguments");
    }
    const int argumentCount = static_cast<int>(call->argumentCount);
    // Raises a Lua error instead of returning false, so a failure here is logged by CallGamemode
    // like any other gamemode error.
    luaL_checkstack(L, argumentCount + 1, "too many arguments");
    for (int i = 0; i < argumentCount; ++i) PushScriptValue(L, call->arguments[i]);
    // Unprotected on purpose of structure: an error passes up to the lua_pcall in CallGamemode,
    // whose handler runs while the failing gamemode stack is still there to trace.
    lua_call(L, argumentCount, 1);
    return 1;
}

void SendThroughNetwork(std::string_view name, const BitStream& payload, net::PacketPriority priority,
                        net::PacketReliability reliability, const SendTarget& target) {
    // Without a network, named calls are dropped silently and the script function carries on.
    if (serverNetwork == nullptr) return;
    serverNetwork->rpc.Signal(name, &payload, priority, reliability, 0, target.recipient, target.broadcast);
}

// Never null: it starts at the network sender and SetRpcSender replaces null with it, so SendRpc
// can call it without a check.
RpcSender rpcSender = SendThroughNetwork;

}  // namespace

lua_State* CreateScriptState() {
    // Gives null when the state cannot be allocated, and callers receive that null. The global is
    // overwritten here, so close an existing state first.
    scriptState = luaL_newstate();
    if (scriptState != nullptr) luaL_openlibs(scriptState);
    return scriptState;
}

bool LoadGamemode(const char* path) {
    lua_State* L = scriptState;
    if (L == nullptr) return false;
    const int base = lua_gettop(L);
    bool ran = false;
    if (luaL_loadfilex(L, path, nullptr) != LUA_OK) {
        LOG(ERROR) << "The gamemode could not be loaded: " << ErrorText(L);
    } else {
        lua_pushcfunction(L, AddTraceback);
        // The compiled chunk sits at base + 1; inserting the handler there moves the chunk to the
        // top, where lua_pcall expects the function.
        lua_insert(L, base + 1);
        if (lua_pcall(L, 0, LUA_MULTRET, base + 1) != LUA_OK) {
            LOG(ERROR) << "The gamemode failed while starting: " << ErrorText(L);
        } else {
            ran = true;
        }
    }
    // Drops the handler together with the error value or however many results the main chunk
    // returned. It has to follow the logging, which still reads the error text from the stack.
    lua_settop(L, base);
    return ran;
}

void CloseScriptState() {
    if (scriptState == nullptr) return;
    // Closing runs the remaining finalizers while the pointer is still set. Clearing it afterwards
    // makes later CallGamemode calls return 0 instead of touching freed memory.
    lua_close(scriptState);
    scriptState = nullptr;
}

int32_t CallGamemode(const char* name, const ScriptValue* arguments, size_t argumentCount) {
    lua_State* L = scriptState;
    if (L == nullptr) return 0;
    // Room for the handler, the caller and the call; none of these pushes allocates.
    if (!lua_checkstack(L, 3)) {
        LOG(ERROR) << "Gamemode function " << name << " was not called: the script stack is full";
        return 0;
    }
    GamemodeCall call{name, arguments, argumentCount};
    // The stack may already hold values of a script function that is calling back into the
    // gamemode; restoring this top leaves them untouched.
    const int base = lua_gettop(L);
    lua_pushcfunction(L, AddTraceback);
    lua_pushcfunction(L, CallGlobalByName);
    lua_pushlightuserdata(L, &call);
    int32_t result = 0;
    // One argument, the light userdata, and exactly one result, so either the answer or the error
    // value is on top. The handler stays at base + 1.
    if (lua_pcall(L, 1, 1, base + 1) == LUA_OK) {
        result = ReadResultInteger(L, -1);
    } else {
        LOG(ERROR) << "Gamemode error in " << name << ": " << ErrorText(L);
    }
    lua_settop(L, base);
    return result;
}

int BeginScriptCall(lua_State* L, const char* scriptName) {
    // Must be taken before anything is pushed, because the Return helpers later remove exactly
    // this many values.
    const int n = lua_gettop(L);
    // Both lists are matched against the script name, not the renamed trace name.
    if (IsListed(kSilentCalls, scriptName)) return n;
    if (IsListed(kCountlessCalls, scriptName)) {
        LOG(TRACE) << scriptName << "() was called";
    } else {
        LOG(TRACE) << TraceNameOf(scriptName) << "() was called with " << n << " arguments ";
    }
    return n;
}

void CheckIntegerArgument(lua_State* L) {
    // Tests the stored representation: 3 passes, while 3.0 and "3" raise the error although
    // ReadInteger would accept them.
    if (IsArgument(L, 1) && lua_isinteger(L, 1)) return;
    lua_pushliteral(L, "Incorrect argument to 'playerid'");
    lua_error(L);
}

int32_t ReadInteger(lua_State* L, int position) {
    if (!IsArgument(L, position)) return 0;
    // The cast keeps the low 32 bits, so 4294967297 reads as 1. ReadClampedInteger saturates and
    // ReadId keeps the whole value.
    return static_cast<int32_t>(lua_tointeger(L, position));
}

int64_t ReadId(lua_State* L, int position) {
    if (!IsArgument(L, position)) return 0;
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(L, position, &isInteger);
    if (isInteger) return value;
    // A number too large even for a Lua integer must not read as 0, which is a valid id.
    int isNumber = 0;
    const lua_Number number = lua_tonumberx(L, position, &isNumber);
    // 1e300 gives INT64_MAX, which no pool contains. Infinities take the same path; NaN fails the
    // comparison and falls through to 0.
    if (isNumber && std::fabs(number) >= 2147483648.0) return number > 0 ? INT64_MAX : INT64_MIN;
    return 0;
}

float ReadNumber(lua_State* L, int position) {
    if (!IsArgument(L, position)) return 0.0f;
    return NarrowToFloat(lua_tonumber(L, position));
}

std::string ReadText(lua_State* L, int position) {
    if (!IsArgument(L, position)) return {};
    size_t length = 0;
    // Lua converts a number argument to a string in place, so a later read of this position sees
    // text. The pointer lasts only while the value is on the stack, hence the copy.
    const char* text = lua_tolstring(L, position, &length);
    if (text == nullptr) return {};
    return std::string(text, length);
}

bool ReadBoolean(lua_State* L, int position) {
    if (!IsArgument(L, position)) return false;
    // Lua's truth rules apply, so 0 and the empty text are true.
    return lua_toboolean(L, position) != 0;
}

int32_t ReadNumberTruncated(lua_State* L, int position) {
    const double value = std::trunc(ReadNumberAsDouble(L, position));
    // Converting a double outside the target range is undefined.
    if (std::isnan(value)) return 0;
    // Both limits are exact as doubles, so these comparisons also catch infinities before the
    // cast.
    if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool FitsInInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

Vector3 ReadVector(lua_State* L, int firstPosition) {
    // Missing coordinates read as 0.0.
    return {ReadNumber(L, firstPosition), ReadNumber(L, firstPosition + 1), ReadNumber(L, firstPosition + 2)};
}

std::string ReadKindWord(lua_State* L, int position) {
    std::string word = ReadText(L, position);
    for (char& c : word) {
        // Works on ASCII alone, independent of the locale; other bytes pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

int32_t EntityKindOfWord(const std::string& word) {
    // The index is the returned kind, so "object" gives 2; the word order must stay in step with
    // EntityKind.
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kKindWords)); ++kind) {
        if (word == kKindWords[kind]) return kind;
    }
    std::fputs("Warning: Invalid ENUM was attempted to be coverted.", stdout);
    // The text has no newline, so without the flush it could sit in the output buffer.
    std::fflush(stdout);
    return -1;
}

int32_t ReadResultInteger(lua_State* L, int index) {
    const lua_Integer value = lua_tointeger(L, index);
    // Out-of-range answers become 0 rather than wrapping: 4294967297 gives 0 here but 1 in
    // ReadInteger.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

bool IsPlayerJoined(int64_t playerId) {
    // The range is tested on the 64-bit id before the cast, as a negative id would turn into a
    // huge index.
    return playerId >= 0 && playerId < kMaxPlayers && playerPool[static_cast<size_t>(playerId)].joined;
}

bool IsPlayerSlotUsed(int64_t playerId) { return IsInUse(playerPool, playerId); }

// Pops from the top: with n = 3 the new top is index -4. Anything pushed since the count was taken
// would be removed in place of an argument.
void RemoveArguments(lua_State* L, int n) { lua_settop(L, -n - 1); }

int ReturnNothing(lua_State* L, int n) {
    RemoveArguments(L, n);
    return 0;
}

int ReturnInteger(lua_State* L, int n, int32_t value) {
    RemoveArguments(L, n);
    lua_pushinteger(L, value);
    return 1;
}

int ReturnNumber(lua_State* L, int n, float value) {
    RemoveArguments(L, n);
    lua_pushnumber(L, value);
    return 1;
}

int ReturnBoolean(lua_State* L, int n, bool value) {
    RemoveArguments(L, n);
    lua_pushboolean(L, value);
    return 1;
}

// The value must not point into an argument's Lua string, because the arguments are popped before
// the text is pushed.
int ReturnText(lua_State* L, int n, std::string_view value) {
    RemoveArguments(L, n);
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

// Relies on ReadId returning the 64-bit limits for oversized floats, which then clamp to the
// 32-bit ones.
int32_t ReadClampedInteger(lua_State* L, int position) { return ClampToInt32(ReadId(L, position)); }

double ReadNumberAsDouble(lua_State* L, int position) {
    if (!IsArgument(L, position)) return 0.0;
    return lua_tonumber(L, position);
}

// NaN fails both range tests and stays NaN; 1e39 becomes infinity.
float NarrowToFloat(double value) {
    // Beyond the float range the conversion is undefined; saturate as the hardware would.
    if (value > std::numeric_limits<float>::max()) return HUGE_VALF;
    if (value < -std::numeric_limits<float>::max()) return -HUGE_VALF;
    return static_cast<float>(value);
}

// Widening one operand first avoids signed overflow, so 2147483647 plus 1 stays 2147483647.
int32_t AddClamped(int32_t value, int32_t amount) { return ClampToInt32(int64_t{value} + amount); }

std::string_view CutAtCharacterBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Only a well-formed character that the cut would split is given up; bytes of another
    // encoding (CP1252, say) are cut where they stand.
    for (size_t back = 1; back < kMaxUtf8SequenceBytes && back <= maxBytes; ++back) {
        if (Utf8SequenceLength(text, maxBytes - back) > back) return text.substr(0, maxBytes - back);
    }
    return text.substr(0, maxBytes);
}

std::string CapPlayerName(std::string_view name) {
    return std::string(CutAtCharacterBoundary(name, JoinRequest::kServerNameKeep));
}

Player* FindJoinedPlayer(int64_t playerId) {
    return IsPlayerJoined(playerId) ? &playerPool[static_cast<size_t>(playerId)] : nullptr;
}

// Pushes without lua_checkstack, relying on the 20 free slots Lua guarantees a C function, so the
// list must stay short.
int ReturnIntegers(lua_State* L, int n, std::initializer_list<int32_t> values) {
    RemoveArguments(L, n);
    for (int32_t value : values) lua_pushinteger(L, value);
    return static_cast<int>(values.size());
}

int ReturnNumbers(lua_State* L, int n, std::initializer_list<float> values) {
    RemoveArguments(L, n);
    for (float value : values) lua_pushnumber(L, value);
    return static_cast<int>(values.size());
}

int ReturnVector(lua_State* L, int n, const Vector3& value) {
    return ReturnNumbers(L, n, {value.x, value.y, value.z});
}

net::Guid GetPlayerGuidById(int32_t playerId) {
    // Compares the id stored in each record and does not ask whether the slot is in use;
    // ToPlayerSlot goes by slot and does ask.
    for (const Player& player : playerPool) {
        if (player.id == playerId) return player.guid;
    }
    return net::UNASSIGNED_GUID;
}

SendTarget ToPlayer(int32_t playerId) {
    return {net::AddressOrGuid(GetPlayerGuidById(playerId), net::UNASSIGNED_SYSTEM_ADDRESS), false};
}

// The recipient stays unassigned; the broadcast flag is what carries this target past the check in
// SendRpc.
SendTarget ToAllClients() { return {net::AddressOrGuid(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS), true}; }

// Uses the GUID stored with the viewer, so no player record is looked up.
SendTarget ToViewer(const Viewer& viewer) {
    return {net::AddressOrGuid(viewer.guid, net::UNASSIGNED_SYSTEM_ADDRESS), false};
}

void SetRpcSender(RpcSender sender) { rpcSender = sender != nullptr ? sender : SendThroughNetwork; }

void SendRpc(std::string_view name, const BitStream& payload, net::PacketPriority priority,
             net::PacketReliability reliability, const SendTarget& target) {
    // Tested before the sender is called, so an installed recorder does not see these dropped
    // calls either.
    if (!target.broadcast && target.recipient.IsUndefined()) return;
    rpcSender(name, payload, priority, reliability, target);
}

SendTarget ToPlayerSlot(int64_t playerId) {
    // The default target is no broadcast and names no connection, so SendRpc drops it.
    if (!IsPlayerSlotUsed(playerId)) return {};
    return {net::AddressOrGuid(playerPool[static_cast<size_t>(playerId)].guid, net::UNASSIGNED_SYSTEM_ADDRESS), false};
}
