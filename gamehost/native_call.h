#pragma once
// One native call as a handler sees it and as the call log keeps it.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "world.h"

namespace gamehost {

// Slots in the result area; the plug-in may read at least three.
constexpr size_t RESULT_SLOTS = 8;

struct NativeContext {
    World& world;
    std::span<const uint64_t> args;
    uint64_t* result;

    // A missing argument reads as zero.
    uint64_t slot(size_t n) const { return n < args.size() ? args[n] : 0; }
    int32_t i32(size_t n) const { return static_cast<int32_t>(static_cast<uint32_t>(slot(n))); }
    uint32_t u32(size_t n) const { return static_cast<uint32_t>(slot(n)); }
    bool flag(size_t n) const { return u32(n) != 0; }
    float f32(size_t n) const {
        uint32_t bits = u32(n);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Vector3 vector(size_t first) const { return {f32(first), f32(first + 1), f32(first + 2)}; }
    template <typename T>
    T* pointer(size_t n) const {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(slot(n)));
    }
    std::string text(size_t n) const {
        const char* value = pointer<const char>(n);
        return value ? value : "";
    }

    void returnInt(int32_t value) const { result[0] = static_cast<uint32_t>(value); }
    void returnBool(bool value) const { result[0] = value ? 1 : 0; }
    void returnFloat(float value) const { result[0] = floatSlot(value); }
    // Vectors come back as three floats at bytes 0, 8 and 16.
    void returnVector(Vector3 value) const {
        result[0] = floatSlot(value.x);
        result[1] = floatSlot(value.y);
        result[2] = floatSlot(value.z);
    }
    // Output arguments are written through the pushed address when it is not null.
    template <typename T>
    void writeOutput(size_t n, T value) const {
        if (T* target = pointer<T>(n)) *target = value;
    }

    static uint64_t floatSlot(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
};

using NativeHandler = void (*)(NativeContext&);

// What a native does to the world. Its arguments have been checked against the native's
// signature (native_signatures.cpp) before the handler runs: the count is the table's, and a
// text or output slot that held no address reads as null.
struct NativeEffect {
    uint64_t hash;
    NativeHandler handler;
};

struct RecordedCall {
    uint64_t frame = 0;
    uint64_t hash = 0;
    bool known = false;  // the hash is in the table of natives (or declared by the test)
    std::vector<uint64_t> args;
    std::map<size_t, std::string> texts;  // copies of the text arguments, by argument index
    std::array<uint64_t, 3> result{};

    int32_t intArg(size_t n) const { return n < args.size() ? static_cast<int32_t>(static_cast<uint32_t>(args[n])) : 0; }
    float floatArg(size_t n) const {
        uint32_t bits = n < args.size() ? static_cast<uint32_t>(args[n]) : 0;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string text(size_t n) const {
        auto it = texts.find(n);
        return it == texts.end() ? std::string() : it->second;
    }
};

// What the natives do to the world, by area; a native of the table without an effect is
// recorded and answered with zeros.
std::span<const NativeEffect> entityNatives();
std::span<const NativeEffect> pedNatives();
std::span<const NativeEffect> pedLookNatives();
std::span<const NativeEffect> vehicleNatives();
std::span<const NativeEffect> mapItemNatives();
std::span<const NativeEffect> worldNatives();
std::span<const NativeEffect> screenNatives();
// Natives without a game model here: the world keeps what they were passed.
std::span<const NativeEffect> keptNatives();

}  // namespace gamehost
