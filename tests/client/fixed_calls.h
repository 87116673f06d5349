#pragma once
// The natives a fixed sequence must call, slot by slot: the hash, and each argument as the
// integer, the float's bit pattern or the text it must be. A 1 where 1.0 belongs, or the bits
// of 1.0 where 1 belongs, is a different slot, though the strict host sees a sound call in both.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "native_call.h"

namespace fixed_calls {

struct Slot {
    enum class Kind { Integer, Float, Text, Address };
    Kind kind = Kind::Integer;
    uint64_t bits = 0;
    std::string text;
};

Slot Int(int32_t value);
Slot Float(float value);
Slot Text(std::string text);
// An output argument: any address.
Slot Address();

struct ExpectedCall {
    uint64_t hash = 0;
    std::vector<Slot> slots;
};

// The calls from index `first` on are the expected ones, in order, slot for slot.
testing::AssertionResult CallsFrom(const std::vector<gamehost::RecordedCall>& calls, size_t first,
                                   const std::vector<ExpectedCall>& expected);
// The index of the first call of the hash at `from` or later; calls.size() when there is none.
size_t IndexOf(const std::vector<gamehost::RecordedCall>& calls, uint64_t hash, size_t from = 0);
// The calls from the first one of the expected sequence's first hash on are the sequence.
testing::AssertionResult Sequence(const std::vector<gamehost::RecordedCall>& calls,
                                  const std::vector<ExpectedCall>& expected, size_t from = 0);

// What the world kept of the native of that role: the slots of its last call (integers and
// floats), and its number of calls when calls is not negative.
testing::AssertionResult Kept(const gamehost::KeptSettings& settings, const std::string& role,
                              const std::vector<Slot>& slots, int32_t calls = -1);
testing::AssertionResult NotKept(const gamehost::KeptSettings& settings, const std::string& role);

}  // namespace fixed_calls
