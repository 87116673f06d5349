#pragma once
// Small readers shared by the native tables.

#include <cmath>

#include "native_call.h"

namespace gamehost {

inline Entity* entityArg(const NativeContext& c, size_t n) { return c.world.find(c.i32(n)); }

inline Entity* entityArg(const NativeContext& c, size_t n, EntityKind kind) { return c.world.find(c.i32(n), kind); }

// Natives that take the address of a handle and clear it once done.
inline void removeThroughAddress(const NativeContext& c, size_t n) {
    int32_t* handle = c.pointer<int32_t>(n);
    if (!handle || *handle == c.world.localPed()) return;  // the player's ped stays
    c.world.remove(*handle);
    *handle = 0;
}

inline float length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace gamehost
