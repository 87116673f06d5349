#pragma once
// The gamemode's one Lua state and what every script function shares: how it is entered and
// traced, how it reads its arguments, the record tests, how it returns results and how it sends
// named calls. A script function is then a few lines:
//
//     int SetPlayerHealth(lua_State* L) {
//         const int n = BeginScriptCall(L, "SetPlayerHealth");
//         const int64_t playerId = ReadId(L, 1);
//         const int32_t health = ReadInteger(L, 2);
//         if (IsPlayerJoined(playerId)) { ... }
//         return ReturnNothing(L, n);
//     }
//
// Lua is the C++ build, so a Lua error raised inside a script function unwinds its C++ objects.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include "bit_stream.h"
#include "net/net_types.h"
#include "pools.h"

// The server's one script state; null before CreateScriptState and after CloseScriptState.
extern lua_State* scriptState;

// Creates the state with Lua's default allocator and panic handler and opens the standard
// libraries. RegisterScriptFunctions comes next, so that its print replaces the base library's.
lua_State* CreateScriptState();
// Loads the gamemode file and runs its main chunk, protected. A failure of either is logged at
// the error level with Lua's message; the server goes on either way. False on failure.
bool LoadGamemode(const char* path);
// Closes the state; nothing may use it afterwards.
void CloseScriptState();

// A value handed to a gamemode function.
struct ScriptNil {};
using ScriptValue = std::variant<ScriptNil, int32_t, float, bool, std::string_view>;

// Calls the gamemode's global function `name` with the arguments, protected, and reads its first
// result as an integer (see ReadResultInteger). A function the gamemode does not define is
// skipped; an error is logged at the error level with its traceback. Both give 0, as does a
// call made while no state exists.
int32_t CallGamemode(const char* name, const ScriptValue* arguments, size_t argumentCount);
inline int32_t CallGamemode(const char* name, std::initializer_list<ScriptValue> arguments) {
    return CallGamemode(name, arguments.begin(), arguments.size());
}

// --- Script-function conventions -------------------------------------------------------------

// Counts the arguments and writes the call trace line under the name the log knows the script
// function by: "<name>() was called with <n> arguments ", or without the count, or nothing, as
// the function requires. Returns the argument count.
int BeginScriptCall(lua_State* L, const char* scriptName);

// Raises the Lua error "Incorrect argument to 'playerid'" unless argument 1 is a Lua integer.
void CheckIntegerArgument(lua_State* L);

// The four readings of an argument by its 1-based position; a position beyond the arguments
// reads as nil.
// Integer: an integer as it is, an integral float or numeric text as its value, else 0; then
// used as a 32-bit value.
int32_t ReadInteger(lua_State* L, int position);
// An entity id: read as an integer but kept whole, so that an id outside the 32-bit range (also
// a float too large for a Lua integer) fails every test instead of landing on a valid slot.
int64_t ReadId(lua_State* L, int position);
// Number: a number or numeric text, else 0.0; kept as a 32-bit float.
float ReadNumber(lua_State* L, int position);
// Text: a string, or a number in Lua's text form; the empty text for anything else. Always a
// copy, so it outlives the removal of the arguments.
std::string ReadText(lua_State* L, int position);
// Boolean: false only for nil and false.
bool ReadBoolean(lua_State* L, int position);
// Number truncated toward zero to a 32-bit integer: 250.9 gives 250. Beyond the 32-bit range it
// saturates; NaN gives 0.
int32_t ReadNumberTruncated(lua_State* L, int position);
// An id read by ReadId that a named call's 32-bit field can carry unchanged.
bool FitsInInt32(int64_t value);
// Three numbers from firstPosition on, as x, y, z.
Vector3 ReadVector(lua_State* L, int firstPosition);
// A kind word ("player", "Vehicle", ...) as the functions by kind read it: the text, a copy
// lower-cased in A to Z only.
std::string ReadKindWord(lua_State* L, int position);
// The EntityKind of a lower-cased kind word. A word outside the six prints "Warning: Invalid
// ENUM was attempted to be coverted." on standard output and gives -1.
int32_t EntityKindOfWord(const std::string& word);

// A callback's or timer's answer: an integer, an integral float or numeric text as its value;
// anything else, and a value outside the 32-bit range, as 0.
int32_t ReadResultInteger(lua_State* L, int index);

// The three tests. An id outside its pool fails each of them, as a free slot does.
bool IsPlayerJoined(int64_t playerId);
bool IsPlayerSlotUsed(int64_t playerId);
template <typename Record, size_t N>
bool IsInUse(const std::array<Record, N>& pool, int64_t id) {
    return id >= 0 && id < static_cast<int64_t>(N) && IsSlotInUse(pool[static_cast<size_t>(id)]);
}
// Vehicles hand out only the first kMaxVehicles of their records.
inline bool IsInUse(const std::array<Vehicle, kVehiclePoolSize>& pool, int64_t id) {
    return id >= 0 && id < kMaxVehicles && IsSlotInUse(pool[static_cast<size_t>(id)]);
}
// The record of an id inside its pool, used or not, for the few functions that write a slot
// without the in-use test; slot receives the id as an index. Null for an id outside the pool,
// or outside the first `count` records.
template <typename Record, size_t N>
Record* RecordOfId(std::array<Record, N>& pool, int64_t id, int32_t& slot, size_t count = N) {
    if (id < 0 || static_cast<uint64_t>(id) >= count || static_cast<size_t>(id) >= N) return nullptr;
    slot = static_cast<int32_t>(id);
    return &pool[static_cast<size_t>(id)];
}
// The same for a record in use only.
template <typename Record, size_t N>
Record* RecordInUse(std::array<Record, N>& pool, int64_t id, int32_t& slot, size_t count = N) {
    Record* record = RecordOfId(pool, id, slot, count);
    return record != nullptr && IsSlotInUse(*record) ? record : nullptr;
}
// As the functions that show an entity to one player read their two ids: the record in use
// named by argument 1 and the joined player named by argument 2; null when either test fails.
template <typename Record, size_t N>
Record* ReadRecordForJoinedPlayer(lua_State* L, std::array<Record, N>& pool, int32_t& slot, int32_t& playerId) {
    const int64_t player = ReadId(L, 2);
    Record* record = RecordInUse(pool, ReadId(L, 1), slot);
    if (record == nullptr || !IsPlayerJoined(player)) return nullptr;
    playerId = static_cast<int32_t>(player);
    return record;
}

// Removes the n arguments; what is pushed afterwards is what the script receives.
void RemoveArguments(lua_State* L, int n);
// Remove the n arguments, push the result (if any) and return the result count.
int ReturnNothing(lua_State* L, int n);
int ReturnInteger(lua_State* L, int n, int32_t value);
int ReturnNumber(lua_State* L, int n, float value);
int ReturnBoolean(lua_State* L, int n, bool value);
int ReturnText(lua_State* L, int n, std::string_view value);
// Three results: x, y, z.
int ReturnVector(lua_State* L, int n, const Vector3& value);

// Integer reading kept inside the 32-bit range: a value beyond it (an integral float too large
// for a Lua integer and an infinity included) becomes the nearest limit; NaN reads as 0.
int32_t ReadClampedInteger(lua_State* L, int position);
// Number reading at the script's own precision, for values that are worked on before they are
// kept as 32-bit floats.
double ReadNumberAsDouble(lua_State* L, int position);
// A double as a float; beyond the float range it becomes an infinity of its sign.
float NarrowToFloat(double value);
// value + amount, summed in 64 bits and kept inside the 32-bit range.
int32_t AddClamped(int32_t value, int32_t amount);
// The text's first maxBytes bytes; when the cut would split a well-formed UTF-8 character, the
// bytes before that character (at most three fewer). Bytes that form no UTF-8 character there
// are cut where they stand.
std::string_view CutAtCharacterBoundary(std::string_view text, size_t maxBytes);
// What the server keeps of a player's name, at the join and from SetPlayerName: at most 63
// bytes, cut as above.
std::string CapPlayerName(std::string_view name);
// The record of a player who has joined, or null (also for an id outside the pool).
Player* FindJoinedPlayer(int64_t playerId);
// Remove the n arguments, push the results in order and return their count.
int ReturnIntegers(lua_State* L, int n, std::initializer_list<int32_t> values);
int ReturnNumbers(lua_State* L, int n, std::initializer_list<float> values);

// --- Named calls -----------------------------------------------------------------------------

struct SendTarget {
    net::AddressOrGuid recipient;
    bool broadcast = false;
};

// The GUID of the first player record (slot order) whose id equals playerId; the unassigned GUID
// when none does.
net::Guid GetPlayerGuidById(int32_t playerId);
// One player's connection; reaches nobody when no record carries the id.
SendTarget ToPlayer(int32_t playerId);
// Every client connected to the peer, joined or not.
SendTarget ToAllClients();
// The connection a blip or pickup was shown to.
SendTarget ToViewer(const Viewer& viewer);

// Where named calls go: the network by default; tests install a recorder.
using RpcSender = void (*)(std::string_view name, const BitStream& payload, net::PacketPriority priority,
                           net::PacketReliability reliability, const SendTarget& target);
// Null puts the network back.
void SetRpcSender(RpcSender sender);
// Sends one named call on ordering channel 0. A one-player target that names no connection
// sends nothing.
void SendRpc(std::string_view name, const BitStream& payload, net::PacketPriority priority,
             net::PacketReliability reliability, const SendTarget& target);
// The connection of a used player slot itself; nobody for a free slot or an id outside the pool,
// so that a left player's stale record is never reached.
SendTarget ToPlayerSlot(int64_t playerId);
