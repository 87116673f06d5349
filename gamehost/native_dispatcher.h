#pragma once
// Carries out one native call at a time: gathers the pushed slots, finds the handler by hash,
// records the call and lets observers see it. Unknown hashes are recorded and answered with zeros.

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "native_call.h"

namespace gamehost {

using NativeObserver = std::function<void(const RecordedCall&)>;

class NativeDispatcher {
public:
    explicit NativeDispatcher(World& world);

    void init(uint64_t hash);
    void push(uint64_t value);
    uint64_t* call();

    // Calls with this hash are answered with the value in slot 0 instead of the handler.
    void setAnswer(uint64_t hash, uint64_t value) { answers_[hash] = value; }
    void clearAnswer(uint64_t hash) { answers_.erase(hash); }
    // For a hash without a handler: which arguments are texts to copy into the log.
    void declareTextArguments(uint64_t hash, uint32_t textArgs) { declaredTexts_[hash] = textArgs; }
    // Called after every call of this hash (0: every call).
    void observe(uint64_t hash, NativeObserver observer);

    bool recording = true;
    const std::vector<RecordedCall>& calls() const { return calls_; }

    const NativeEntry* entry(uint64_t hash) const;

private:
    World& world_;
    std::unordered_map<uint64_t, const NativeEntry*> table_;
    std::map<uint64_t, uint64_t> answers_;
    std::map<uint64_t, uint32_t> declaredTexts_;
    std::multimap<uint64_t, NativeObserver> observers_;
    uint64_t hash_ = 0;
    std::vector<uint64_t> args_;
    alignas(16) uint64_t result_[RESULT_SLOTS] = {};
    std::vector<RecordedCall> calls_;
};

}  // namespace gamehost
