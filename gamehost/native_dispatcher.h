#pragma once
// Carries out one native call at a time: gathers the pushed slots, checks them against the
// native's signature, records the call, lets the native's effect change the world and lets
// observers see the call. A call that breaks its signature (native_checks.h) is a violation:
// a strict dispatcher keeps it for the test to fail on, a warning one prints it at once.

#include <array>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "native_call.h"
#include "native_checks.h"

namespace gamehost {

enum class NativeChecks {
    Strict,  // violations are kept (violations()); a host reports those left when it ends
    Warn,    // the first call of each kind of violation is printed on standard error
};

using NativeObserver = std::function<void(const RecordedCall&)>;

class NativeDispatcher {
public:
    NativeDispatcher(World& world, NativeChecks checks);

    void init(uint64_t hash);
    void push(uint64_t value);
    uint64_t* call();

    // Calls with this hash are answered with the value in slot 0 instead of the effect.
    void setAnswer(uint64_t hash, uint64_t value) { answers_[hash] = value; }
    void clearAnswer(uint64_t hash) { answers_.erase(hash); }
    // A native outside the table that the plug-in under test may call, such as the test
    // plug-in's own; its role and arguments must outlive the dispatcher (literals).
    void declare(const NativeSignature& signature) { declared_[signature.hash] = signature; }
    // Called after every call of this hash (0: every call).
    void observe(uint64_t hash, NativeObserver observer);

    bool recording = true;
    const std::vector<RecordedCall>& calls() const { return calls_; }

    const NativeSignature* signature(uint64_t hash) const;

    NativeChecks checks() const { return checks_; }
    const std::vector<NativeViolation>& violations() const { return violations_; }
    // Hands the violations so far to the caller, which then answers for them.
    std::vector<NativeViolation> takeViolations();
    // Warn: calls left unprinted because they broke their signature as an earlier one did.
    size_t repeatedWarnings() const { return repeatedWarnings_; }

private:
    struct Native {
        uint64_t hash = 0;  // 0: a free place
        const NativeSignature* signature = nullptr;
        NativeHandler effect = nullptr;
        size_t argumentCount = 0;
    };

    // The table is read on every native call, thousands of times a pass: open addressing over a
    // power of two, a multiplication instead of a division per look-up.
    // The hash's entry, or the free place where it would go.
    size_t placeOf(uint64_t hash) const;
    const Native* find(uint64_t hash) const;
    void note(const NativeViolation& violation);

    World& world_;
    NativeChecks checks_;
    std::vector<Native> natives_;
    unsigned indexShift_ = 0;
    std::unordered_map<uint64_t, NativeSignature> declared_;
    std::map<uint64_t, uint64_t> answers_;
    std::multimap<uint64_t, NativeObserver> observers_;
    uint64_t hash_ = 0;
    // Room for more slots than any native takes; the slots pushed beyond it are not kept, and
    // the call, whose count can match no native then, is held to be of this many.
    static constexpr size_t kArgumentSlots = 32;
    std::array<uint64_t, kArgumentSlots> args_{};
    size_t pushed_ = 0;
    std::vector<NativeViolation> found_;
    alignas(16) uint64_t result_[RESULT_SLOTS] = {};
    std::vector<RecordedCall> calls_;
    std::vector<NativeViolation> violations_;
    std::vector<NativeViolation> warned_;
    size_t repeatedWarnings_ = 0;
};

}  // namespace gamehost
