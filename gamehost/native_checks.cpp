#include "native_checks.h"

#include <algorithm>
#include <cstdio>

#include "mapped_memory.h"

namespace gamehost {

namespace {

// digits is a least width, not a limit: hex(0x1A, 1) gives 0x1A, while 16 pads it with zeros to
// sixteen digits.
std::string hex(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

const char* kindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::Integer: return "an integer";
        case ArgumentKind::Float: return "a float";
        case ArgumentKind::Text: return "a text";
        case ArgumentKind::Output: return "an output";
    }
    return "an argument";
}

// What went wrong, without the frame.
std::string problem(const NativeViolation& v) {
    // An unknown hash has no table entry to take a role from, so its text leaves the brackets out.
    std::string native = v.kind == ViolationKind::UnknownHash
                             ? "unknown native " + hex(v.hash, 16)
                             : "native " + hex(v.hash, 16) + " (" + v.role + ")";
    switch (v.kind) {
        case ViolationKind::UnknownHash:
            return native + " called with " + std::to_string(v.argumentCount) + " arguments";
        case ViolationKind::ArgumentCount:
            return native + " called with " + std::to_string(v.argumentCount) + " arguments; it takes " +
                   std::to_string(v.expectedCount);
        case ViolationKind::HighHalfSet:
        case ViolationKind::NoAddress: {
            std::string fault = v.kind == ViolationKind::HighHalfSet ? "its high half is set" : "that is no address";
            return native + ": argument " + std::to_string(v.argument) + " is " + kindName(v.argumentKind) + ", pushed as " +
                   hex(v.value, 1) + "; " + fault;
        }
    }
    return native;
}

void printViolations(const std::vector<ViolationGroup>& groups) {
    for (const ViolationGroup& group : groups)
        std::fprintf(stderr, "gamehost: warning: %s\n", describeViolations(group).c_str());
}

// Never null, because setViolationReporter turns null into printViolations; reportViolations calls
// it without a test.
ViolationReporter installedReporter = printViolations;

}  // namespace

void checkNativeCall(const NativeSignature* signature, uint64_t hash, std::span<const uint64_t> args, uint64_t frame,
                     std::vector<NativeViolation>& violations) {
    checkNativeCall(signature, signature ? signature->argumentCount() : 0, hash, args, frame, violations);
}

namespace {

bool soundSlot(ArgumentKind kind, uint64_t slot) {
    switch (kind) {
        case ArgumentKind::Text: return readableAddress(slot);
        case ArgumentKind::Output: return writableAddress(slot);
        case ArgumentKind::Integer:
        case ArgumentKind::Float: break;
    }
    return slot >> 32 == 0;
}

}  // namespace

void checkNativeCall(const NativeSignature* signature, size_t expectedCount, uint64_t hash,
                     std::span<const uint64_t> args, uint64_t frame, std::vector<NativeViolation>& violations) {
    // Nearly every call is sound; the report is put together only for one that is not.
    if (signature && args.size() == expectedCount) {
        size_t n = 0;
        while (n < args.size() && soundSlot(signature->argument(n), args[n])) ++n;
        if (n == args.size()) return;
    }
    NativeViolation violation;
    violation.frame = frame;
    violation.hash = hash;
    violation.argumentCount = args.size();
    if (!signature) {
        violations.push_back(violation);
        return;
    }
    violation.role = signature->role;
    violation.expectedCount = expectedCount;
    if (args.size() != violation.expectedCount) {
        violation.kind = ViolationKind::ArgumentCount;
        violations.push_back(violation);
        return;
    }
    for (size_t n = 0; n < args.size(); ++n) {
        ArgumentKind kind = signature->argument(n);
        if (soundSlot(kind, args[n])) continue;
        bool number = kind == ArgumentKind::Integer || kind == ArgumentKind::Float;
        violation.kind = number ? ViolationKind::HighHalfSet : ViolationKind::NoAddress;
        violation.argument = n;
        violation.argumentKind = kind;
        violation.value = args[n];
        violations.push_back(violation);
    }
}

// Frame and value are left out, so the same bad slot counts as one problem even if it held
// different values in different frames.
bool sameProblem(const NativeViolation& a, const NativeViolation& b) {
    return a.hash == b.hash && a.kind == b.kind && a.argumentCount == b.argumentCount && a.argument == b.argument;
}

// Groups keep the order of first appearance, and first is the earliest call: problems A, B, A
// become A with 2 and B with 1.
std::vector<ViolationGroup> groupViolations(const std::vector<NativeViolation>& violations) {
    std::vector<ViolationGroup> groups;
    for (const NativeViolation& violation : violations) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ViolationGroup& g) { return sameProblem(g.first, violation); });
        if (group == groups.end())
            groups.push_back({violation, 1});
        else
            ++group->count;
    }
    return groups;
}

std::string describeViolation(const NativeViolation& violation) {
    return "frame " + std::to_string(violation.frame) + ": " + problem(violation);
}

std::string describeViolations(const ViolationGroup& group) {
    if (group.count == 1) return describeViolation(group.first);
    return problem(group.first) + "; " + std::to_string(group.count) + " calls, the first in frame " +
           std::to_string(group.first.frame);
}

void setViolationReporter(ViolationReporter reporter) { installedReporter = reporter ? reporter : printViolations; }

void reportViolations(const std::vector<NativeViolation>& violations) {
    if (!violations.empty()) installedReporter(groupViolations(violations));
}

}  // namespace gamehost
