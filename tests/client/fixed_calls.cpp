/*
 * Turns recorded native calls and kept settings into gtest results whose failure message names the
 * first difference. The builders put each expected value into a Slot as a raw bit pattern or a
 * text, and the checks compare patterns and never numbers. Sequence finds its starting call by
 * hash and hands over to CallsFrom, which compares hash, argument count and then each slot through
 * Mismatch. Kept makes the same kind of comparison on the bits stored under a role. The helpers in
 * the unnamed namespace word the messages.
 */
#include "fixed_calls.h"

#include <cstdio>
#include <cstring>

#include "native_signatures.h"

namespace fixed_calls {

namespace {

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Padding to 16 digits keeps a leading zero, so a hash prints just as the tests spell it, such as
// 0x06843DA7060A026B. A hash without a signature prints as "unknown".
std::string Native(uint64_t hash) {
    const gamehost::NativeSignature* signature = gamehost::findNativeSignature(hash);
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(hash));
    return std::string(text) + " (" + (signature ? signature->role : "unknown") + ")";
}

// Copies the low 32 bits instead of converting the number: 0x3F800000 gives 1.0, where a
// conversion would give 1065353216.0.
float FloatOf(uint64_t slot) {
    const uint32_t bits = static_cast<uint32_t>(slot);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A slot read both ways, since its kind is what may be wrong.
std::string Describe(uint64_t slot) {
    // The cast to uint32_t drops the upper half and the one to int32_t brings back the sign, so
    // 0xFFFFFFFF prints as -1.
    return Hex(slot) + " (the integer " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(slot))) +
           ", the float " + std::to_string(FloatOf(slot)) + ")";
}

std::string Describe(const Slot& slot) {
    switch (slot.kind) {
        case Slot::Kind::Integer:
            return "the integer " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(slot.bits))) + " (" +
                   Hex(slot.bits) + ")";
        case Slot::Kind::Float: return "the float " + std::to_string(FloatOf(slot.bits)) + " (" + Hex(slot.bits) + ")";
        case Slot::Kind::Text: return "the text \"" + slot.text + "\"";
        case Slot::Kind::Address: return "an address";
    }
    return "a slot";
}

// Empty when the slot is the expected one.
std::string Mismatch(const gamehost::RecordedCall& call, size_t n, const Slot& expected) {
    // The index is not checked here, so n must be below the number of arguments; CallsFrom
    // compares the counts first.
    const uint64_t slot = call.args[n];
    bool same = false;
    switch (expected.kind) {
        case Slot::Kind::Integer:
        // All 64 bits count. Int and Float leave the upper half zero, so a slot holding a
        // sign-extended -1 differs from Int(-1).
        case Slot::Kind::Float: same = slot == expected.bits; break;
        // The count comes first, so text(n) is read only where a text was recorded. Without one
        // the slot is a mismatch, and the message shows its bits instead.
        case Slot::Kind::Text: same = call.texts.count(n) != 0 && call.text(n) == expected.text; break;
        case Slot::Kind::Address: same = slot != 0; break;
    }
    if (same) return "";
    std::string got = expected.kind == Slot::Kind::Text && call.texts.count(n) ? "\"" + call.text(n) + "\"" : Describe(slot);
    return "argument " + std::to_string(n) + " should be " + Describe(expected) + ", is " + got;
}

}  // namespace

// Going through uint32_t stops sign extension: -1 becomes 0x00000000FFFFFFFF.
Slot Int(int32_t value) { return {Slot::Kind::Integer, static_cast<uint32_t>(value), {}}; }

// Since bits are compared, -0.0f (0x80000000) does not match 0.0f.
Slot Float(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {Slot::Kind::Float, bits, {}};
}

Slot Text(std::string text) { return {Slot::Kind::Text, 0, std::move(text)}; }

Slot Address() { return {Slot::Kind::Address, 0, {}}; }

testing::AssertionResult CallsFrom(const std::vector<gamehost::RecordedCall>& calls, size_t first,
                                   const std::vector<ExpectedCall>& expected) {
    // Calls after the last expected one are not looked at; a test that allows no extras must
    // compare the number of calls itself.
    for (size_t n = 0; n < expected.size(); ++n) {
        const ExpectedCall& want = expected[n];
        const std::string where = "call " + std::to_string(n) + " of the sequence";
        if (first + n >= calls.size()) {
            return testing::AssertionFailure() << where << " should be " << Native(want.hash) << ", the calls end first";
        }
        const gamehost::RecordedCall& call = calls[first + n];
        if (call.hash != want.hash) {
            return testing::AssertionFailure() << where << " should be " << Native(want.hash) << ", is "
                                               << Native(call.hash);
        }
        // Must come before the slot loop, which indexes both lists with the same s.
        if (call.args.size() != want.slots.size()) {
            return testing::AssertionFailure() << where << ", " << Native(call.hash) << ", has " << call.args.size()
                                               << " arguments, not " << want.slots.size();
        }
        for (size_t s = 0; s < want.slots.size(); ++s) {
            const std::string mismatch = Mismatch(call, s, want.slots[s]);
            if (!mismatch.empty()) return testing::AssertionFailure() << where << ", " << Native(call.hash) << ": " << mismatch;
        }
    }
    return testing::AssertionSuccess();
}

size_t IndexOf(const std::vector<gamehost::RecordedCall>& calls, uint64_t hash, size_t from) {
    for (size_t n = from; n < calls.size(); ++n) {
        if (calls[n].hash == hash) return n;
    }
    return calls.size();
}

testing::AssertionResult Sequence(const std::vector<gamehost::RecordedCall>& calls,
                                  const std::vector<ExpectedCall>& expected, size_t from) {
    // front() below needs at least one element, so an empty sequence passes here without a look at
    // the calls.
    if (expected.empty()) return testing::AssertionSuccess();
    // Only the first call with this hash is tried. If it has other arguments the check fails, even
    // when a later one would fit; `from` lets a test skip ahead.
    const size_t first = IndexOf(calls, expected.front().hash, from);
    if (first == calls.size()) {
        return testing::AssertionFailure() << "no call of " << Native(expected.front().hash) << " to start the sequence";
    }
    return CallsFrom(calls, first, expected);
}

testing::AssertionResult Kept(const gamehost::KeptSettings& settings, const std::string& role,
                              const std::vector<Slot>& slots, int32_t calls) {
    const auto it = settings.find(role);
    if (it == settings.end()) return testing::AssertionFailure() << "nothing kept of " << role;
    const gamehost::KeptSetting& kept = it->second;
    if (calls >= 0 && kept.calls != calls) {
        return testing::AssertionFailure() << role << " was called " << kept.calls << " times, not " << calls;
    }
    if (kept.arguments.size() != slots.size()) {
        return testing::AssertionFailure() << role << " kept " << kept.arguments.size() << " arguments, not "
                                           << slots.size();
    }
    for (size_t n = 0; n < slots.size(); ++n) {
        // Compares bits alone, and Text and Address leave those at 0, so the expected slots here
        // should come from Int or Float.
        if (kept.arguments[n] != slots[n].bits) {
            return testing::AssertionFailure() << role << ": kept argument " << n << " should be " << Describe(slots[n])
                                               << ", is " << Describe(kept.arguments[n]);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult NotKept(const gamehost::KeptSettings& settings, const std::string& role) {
    const auto it = settings.find(role);
    if (it == settings.end()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << role << " was called " << it->second.calls << " times";
}

}  // namespace fixed_calls
