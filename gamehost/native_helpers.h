#pragma once
// Small readers shared by the native areas.

#include <cmath>

#include "native_call.h"

namespace gamehost {

inline Entity* entityArg(const NativeContext& c, size_t n) { return c.world.find(c.i32(n)); }

inline Entity* entityArg(const NativeContext& c, size_t n, EntityKind kind) { return c.world.find(c.i32(n), kind); }

// A ped, vehicle or object: what the entity natives' existence test and deletion know.
inline Entity* gameEntityArg(const NativeContext& c, size_t n) {
    Entity* entity = entityArg(c, n);
    return entity && isGameEntity(entity->kind) ? entity : nullptr;
}

// Natives that take the address of a handle and clear it once done. A handle that names
// something of another kind, or the player's ped, is left as it is, and so is that entity.
template <typename KindTest>
void removeThroughAddress(const NativeContext& c, size_t n, KindTest removable) {
    int32_t* handle = c.pointer<int32_t>(n);
    if (!handle || *handle == c.world.localPed()) return;
    if (const Entity* entity = c.world.find(*handle)) {
        if (!removable(entity->kind)) return;
        c.world.remove(*handle);
    }
    *handle = 0;
}

// Four 8-bit channels from four integer arguments, the first in the lowest byte (0xAABBGGRR).
inline uint32_t colourArgs(const NativeContext& c, size_t first) {
    uint32_t colour = 0;
    for (unsigned n = 0; n < 4; ++n) colour |= static_cast<uint32_t>(c.i32(first + n) & 0xFF) << (8 * n);
    return colour;
}

inline float length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace gamehost
