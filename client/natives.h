#pragma once
// How the plug-in calls a game native: one nativeInit with the hash, one nativePush64 per
// argument in order, one nativeCall. Every argument fills one 64-bit slot: integers, handles,
// hashes and bools zero-extended from 32 bits, floats as their bit pattern in the low half,
// texts and outputs as addresses.

#include <cstdint>
#include <cstring>

#include "script_hook.h"

// The game's 3-D vector in results and output arguments: each float sits in the low half of
// its own 8-byte slot.
struct alignas(8) GameVector {
    float x = 0;
    uint32_t paddingX = 0;
    float y = 0;
    uint32_t paddingY = 0;
    float z = 0;
    uint32_t paddingZ = 0;
};
static_assert(sizeof(GameVector) == 24);

inline uint64_t PackArgument(int32_t value) { return static_cast<uint32_t>(value); }
inline uint64_t PackArgument(uint32_t value) { return value; }
inline uint64_t PackArgument(bool value) { return value ? 1 : 0; }
inline uint64_t PackArgument(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline uint64_t PackArgument(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// Runs one native; the result area stays valid only until the next call starts.
template <typename... Arguments>
const uint64_t* CallNative(uint64_t hash, Arguments... arguments) {
    nativeInit(hash);
    (nativePush64(PackArgument(arguments)), ...);
    return nativeCall();
}

inline int32_t ResultInt(const uint64_t* result) { return static_cast<int32_t>(static_cast<uint32_t>(result[0])); }
inline bool ResultBool(const uint64_t* result) { return static_cast<uint32_t>(result[0]) != 0; }
inline float ResultFloat(const uint64_t* result) {
    uint32_t bits = static_cast<uint32_t>(result[0]);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// x, y and z from bytes 0, 8 and 16 of the result area.
inline GameVector ResultVector(const uint64_t* result) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(result);
    GameVector vector;
    std::memcpy(&vector.x, bytes + 0, sizeof vector.x);
    std::memcpy(&vector.y, bytes + 8, sizeof vector.y);
    std::memcpy(&vector.z, bytes + 16, sizeof vector.z);
    return vector;
}

// A float from the game or the network as a whole number: truncated and clamped into int32, NaN as 0.
int32_t TruncateToInt32(float value);

template <typename... Arguments>
int32_t CallNativeInt(uint64_t hash, Arguments... arguments) {
    return ResultInt(CallNative(hash, arguments...));
}
template <typename... Arguments>
bool CallNativeBool(uint64_t hash, Arguments... arguments) {
    return ResultBool(CallNative(hash, arguments...));
}
template <typename... Arguments>
float CallNativeFloat(uint64_t hash, Arguments... arguments) {
    return ResultFloat(CallNative(hash, arguments...));
}
template <typename... Arguments>
GameVector CallNativeVector(uint64_t hash, Arguments... arguments) {
    return ResultVector(CallNative(hash, arguments...));
}

// The named wrappers: one letter per argument (I integer, F float, P address).
int32_t InvokeNativeIII(uint64_t hash, int32_t a, int32_t b, int32_t c);

// Fixed single-native functions.
bool EntityExists(int32_t entity);
// Blips and pickups are no entities: each kind has its own existence test.
bool BlipExists(int32_t blip);
bool PickupExists(int32_t pickup);
void SetEntityFrozen(int32_t entity, bool frozen);
// The world point at an offset from an entity; the offset 0, 0, -1 gives the point 1.0 below it.
GameVector GetEntityOffsetPosition(int32_t entity, float x, float y, float z);
// The game's hash of a model name.
uint32_t HashModelName(const char* name);
bool IsGameControlPressed(int32_t group, int32_t control);
void RemovePedWeapons(int32_t ped, int32_t flag);
