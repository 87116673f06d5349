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

struct NativeEntry {
    uint64_t hash;
    const char* role;
    uint32_t textArgs;  // bit n set: argument n is the address of a text, copied at call time
    NativeHandler handler;
};

constexpr uint32_t textArg(unsigned n) { return 1u << n; }

struct RecordedCall {
    uint64_t frame = 0;
    uint64_t hash = 0;
    bool known = false;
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

// The natives the world answers, by area.
std::span<const NativeEntry> entityNatives();
std::span<const NativeEntry> pedNatives();
std::span<const NativeEntry> vehicleNatives();
std::span<const NativeEntry> worldNatives();
std::span<const NativeEntry> screenNatives();

}  // namespace gamehost
