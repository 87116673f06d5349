#pragma once
// Every native the plug-in may call: its hash, what it is for, the kind of each argument in
// order and the kind of its result. The host checks each call against this table; the world
// effects of the natives live apart, in the natives_*.cpp areas.

#include <cstdint>
#include <span>
#include <string_view>

namespace gamehost {

// One letter per argument slot.
enum class ArgumentKind : char {
    Integer = 'I',  // 32-bit integer, handle, hash or bool in the low half; the high half zero
    Float = 'F',    // the bit pattern of a 32-bit float in the low half; the high half zero
    Text = 'T',     // the address of a zero-terminated text
    Output = 'O',   // the address of a variable the native reads or fills
};

enum class ResultKind { None, Integer, Float, Vector };

struct NativeSignature {
    uint64_t hash;
    const char* role;
    const char* arguments;  // one ArgumentKind letter per argument, in order
    ResultKind result;

    size_t argumentCount() const { return std::string_view(arguments).size(); }
    ArgumentKind argument(size_t n) const { return static_cast<ArgumentKind>(arguments[n]); }
};

std::span<const NativeSignature> nativeSignatures();
// nullptr for a hash the plug-in has no business calling.
const NativeSignature* findNativeSignature(uint64_t hash);

}  // namespace gamehost
