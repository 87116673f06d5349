/*
 * Binds fixed hashes to the call helpers of natives.h, and converts floats to integers without
 * undefined results.
 */
#include "natives.h"

#include <cmath>
#include <limits>

// The arguments become int32 before packing, whereas CallNative encodes each one by its own type.
int32_t InvokeNativeIII(uint64_t hash, int32_t a, int32_t b, int32_t c) { return CallNativeInt(hash, a, b, c); }

int32_t TruncateToInt32(float value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    // Otherwise 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    // Both bounds are exact as floats; the upper one is just past the largest int32.
    constexpr float kLowest = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float kPastHighest = -kLowest;
    if (value <= kLowest) return std::numeric_limits<int32_t>::min();
    if (value >= kPastHighest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool EntityExists(int32_t entity) { return CallNativeBool(0x7239B21A38F536BA, entity); }

bool BlipExists(int32_t blip) { return CallNativeBool(0xA6DB27D19ECBB7DA, blip); }

bool PickupExists(int32_t pickup) { return CallNativeBool(0xAFC1CA75AD4074D1, pickup); }

void SetEntityFrozen(int32_t entity, bool frozen) { CallNative(0x428CA6DBD1094446, entity, frozen); }

GameVector GetEntityOffsetPosition(int32_t entity, float x, float y, float z) {
    return CallNativeVector(0x1899F328B0E12848, entity, x, y, z);
}

bool IsGameControlPressed(int32_t group, int32_t control) {
    return CallNativeBool(0xF3A21BCD95725A4A, group, control);
}

// The result is read as signed; the cast restores hashes of 0x80000000 and above.
uint32_t HashModelName(const char* name) { return static_cast<uint32_t>(CallNativeInt(0xD24D37CC275948CC, name)); }

void RemovePedWeapons(int32_t ped, int32_t flag) { CallNative(0xF25DF915FA38C5F3, ped, flag); }
