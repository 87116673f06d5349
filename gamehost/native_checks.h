#pragma once
// What the strict host holds against a native call: a hash outside the table, another number
// of arguments than the table's, a number or float slot with its high half set, or a text or
// output slot that holds no address of this process.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "native_signatures.h"

namespace gamehost {

enum class ViolationKind { UnknownHash, ArgumentCount, HighHalfSet, NoAddress };

struct NativeViolation {
    uint64_t frame = 0;
    uint64_t hash = 0;
    const char* role = "";  // the table's role, "" for an unknown hash
    ViolationKind kind = ViolationKind::UnknownHash;
    size_t argumentCount = 0;  // as pushed
    size_t expectedCount = 0;  // as the table has it
    size_t argument = 0;       // the slot at fault, for HighHalfSet and NoAddress
    ArgumentKind argumentKind = ArgumentKind::Integer;  // what the table has for that slot
    uint64_t value = 0;        // what that slot held
};

// Appends what is wrong with one call (nothing for a sound call). A slot named by a NoAddress
// violation must not be read or written through.
void checkNativeCall(const NativeSignature* signature, uint64_t hash, std::span<const uint64_t> args, uint64_t frame,
                     std::vector<NativeViolation>& violations);
// The same with the signature's argument count already known.
void checkNativeCall(const NativeSignature* signature, size_t expectedCount, uint64_t hash,
                     std::span<const uint64_t> args, uint64_t frame, std::vector<NativeViolation>& violations);

// Calls that went wrong the same way, the first of them and how many.
struct ViolationGroup {
    NativeViolation first;
    size_t count = 0;
};

bool sameProblem(const NativeViolation& a, const NativeViolation& b);
std::vector<ViolationGroup> groupViolations(const std::vector<NativeViolation>& violations);

// "frame 3: native 0x06843DA7060A026B (entity_set_position) called with 7 arguments; it takes 8"
std::string describeViolation(const NativeViolation& violation);
// The same for a group, with the number of calls: "...; 12 calls, the first in frame 3".
std::string describeViolations(const ViolationGroup& group);

// Where the violations go that a strict host still holds when it ends: by default one warning
// line for each kind on standard error; the tests install a reporter that fails the test.
using ViolationReporter = void (*)(const std::vector<ViolationGroup>& groups);
void setViolationReporter(ViolationReporter reporter);
void reportViolations(const std::vector<NativeViolation>& violations);

}  // namespace gamehost
