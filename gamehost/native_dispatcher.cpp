/*
 * Takes a native call from init through push to call, which checks it, carries it out, records it
 * and shows it to observers. The constructor joins the signature table and the effects of all
 * areas in one map by hash; declared natives sit in a second map and have no effect. init must
 * come before the pushes of each call, since it empties the argument list. The pointer call
 * returns leads into a member array that the next call overwrites.
 */
#include "native_dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

namespace gamehost {

namespace {

std::string hexHash(uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

NativeDispatcher::NativeDispatcher(World& world, NativeChecks checks) : world_(world), checks_(checks) {
    // Signatures go in first because an effect may only join an existing entry. A stray or doubled
    // effect thus throws at construction, not at the first call. The map keeps pointers into the
    // table, not copies.
    for (const NativeSignature& signature : nativeSignatures()) natives_[signature.hash].signature = &signature;
    for (auto area : {entityNatives(), pedNatives(), pedLookNatives(), vehicleNatives(), mapItemNatives(), worldNatives(),
                      screenNatives()})
        for (const NativeEffect& effect : area) {
            auto native = natives_.find(effect.hash);
            if (native == natives_.end())
                throw std::logic_error("an effect for native " + hexHash(effect.hash) + ", which the table lacks");
            if (native->second.effect) throw std::logic_error("two effects for native " + hexHash(effect.hash));
            native->second.effect = effect.handler;
        }
}

void NativeDispatcher::init(uint64_t hash) {
    hash_ = hash;
    args_.clear();
}

void NativeDispatcher::push(uint64_t value) { args_.push_back(value); }

const NativeSignature* NativeDispatcher::signature(uint64_t hash) const {
    // The table wins over a declaration with the same hash.
    if (auto native = natives_.find(hash); native != natives_.end()) return native->second.signature;
    auto declared = declared_.find(hash);
    return declared == declared_.end() ? nullptr : &declared->second;
}

void NativeDispatcher::note(const NativeViolation& violation) {
    if (checks_ == NativeChecks::Strict) {
        violations_.push_back(violation);
        return;
    }
    // warned_ holds one violation per distinct problem, so the second and later ones only raise
    // the counter. Strict mode keeps every repeat.
    if (std::any_of(warned_.begin(), warned_.end(), [&](const NativeViolation& v) { return sameProblem(v, violation); })) {
        ++repeatedWarnings_;
        return;
    }
    warned_.push_back(violation);
    std::fprintf(stderr, "gamehost: warning: %s\n", describeViolation(violation).c_str());
    std::fflush(stderr);
}

uint64_t* NativeDispatcher::call() {
    auto native = natives_.find(hash_);
    const NativeSignature* signature = native != natives_.end() ? native->second.signature : this->signature(hash_);
    NativeHandler effect = native != natives_.end() ? native->second.effect : nullptr;
    uint64_t frame = world_.frame();

    // checkNativeCall only appends, so the last call's findings must go first.
    found_.clear();
    checkNativeCall(signature, hash_, args_, frame, found_);
    bool countRight = signature && args_.size() == signature->argumentCount();
    bool observed = !observers_.empty() && (observers_.count(hash_) != 0 || observers_.count(0) != 0);
    std::optional<RecordedCall> record;
    // The arguments are copied before bad address slots are set to null below, so the record shows
    // what was really pushed.
    if (recording || observed) record = RecordedCall{frame, hash_, signature != nullptr, args_, {}, {}};
    for (const NativeViolation& violation : found_) {
        note(violation);
        // A slot that held no address reaches the effect as null, so that nothing reads through it.
        if (violation.kind == ViolationKind::NoAddress) args_[violation.argument] = 0;
    }
    NativeContext context{world_, args_, result_};
    // Texts are copied before the effect runs: the addresses are valid only during the call.
    if (record && countRight)
        for (size_t n = 0; n < args_.size(); ++n)
            if (signature->argument(n) == ArgumentKind::Text && args_[n] != 0) record->texts[n] = context.text(n);

    // A native without an effect, or one that finds no entity, thus returns zero and not the
    // previous call's result.
    for (uint64_t& slot : result_) slot = 0;
    // A set answer replaces the effect and applies even when the hash is unknown or the count is
    // wrong.
    auto answer = answers_.empty() ? answers_.end() : answers_.find(hash_);
    if (answer != answers_.end())
        result_[0] = answer->second;
    else if (effect && countRight)
        effect(context);

    if (!record) return result_;
    for (size_t n = 0; n < record->result.size(); ++n) record->result[n] = result_[n];
    if (observed) {
        // Observers run before the record joins calls_, so an observer that looks there doesn't
        // find the current call yet.
        for (auto [it, end] = observers_.equal_range(hash_); it != end; ++it) it->second(*record);
        for (auto [it, end] = observers_.equal_range(0); it != end; ++it) it->second(*record);
    }
    if (recording) calls_.push_back(std::move(*record));
    return result_;
}

std::vector<NativeViolation> NativeDispatcher::takeViolations() { return std::exchange(violations_, {}); }

// Several observers may share a hash; they are called in the order they were added.
void NativeDispatcher::observe(uint64_t hash, NativeObserver observer) { observers_.emplace(hash, std::move(observer)); }

}  // namespace gamehost
