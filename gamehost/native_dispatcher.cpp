#include "native_dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

namespace gamehost {

namespace {

constexpr uint64_t kIndexMultiplier = 0x9E3779B97F4A7C15;  // 2^64 over the golden ratio

std::string hexHash(uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

NativeDispatcher::NativeDispatcher(World& world, NativeChecks checks) : world_(world), checks_(checks) {
    const std::span<const NativeSignature> signatures = nativeSignatures();
    // At most half full, so that a look-up seldom takes a second step.
    size_t capacity = 2;
    indexShift_ = 63;
    while (capacity < 2 * signatures.size()) {
        capacity *= 2;
        --indexShift_;
    }
    natives_.resize(capacity);
    for (const NativeSignature& signature : signatures) {
        Native& place = natives_[placeOf(signature.hash)];
        if (signature.hash == 0 || place.hash != 0)
            throw std::logic_error("native " + hexHash(signature.hash) + " twice in the table, or as 0");
        place = {signature.hash, &signature, nullptr, signature.argumentCount()};
    }
    for (auto area : {entityNatives(), pedNatives(), pedLookNatives(), vehicleNatives(), mapItemNatives(), worldNatives(),
                      screenNatives(), keptNatives()})
        for (const NativeEffect& effect : area) {
            Native& native = natives_[placeOf(effect.hash)];
            if (native.hash != effect.hash || effect.hash == 0)
                throw std::logic_error("an effect for native " + hexHash(effect.hash) + ", which the table lacks");
            if (native.effect) throw std::logic_error("two effects for native " + hexHash(effect.hash));
            native.effect = effect.handler;
        }
}

// The table is never more than half full, so a free place always ends the search.
size_t NativeDispatcher::placeOf(uint64_t hash) const {
    const size_t mask = natives_.size() - 1;
    size_t place = (hash * kIndexMultiplier) >> indexShift_;
    while (natives_[place].hash != hash && natives_[place].hash != 0) place = (place + 1) & mask;
    return place;
}

const NativeDispatcher::Native* NativeDispatcher::find(uint64_t hash) const {
    const Native& native = natives_[placeOf(hash)];
    return hash != 0 && native.hash == hash ? &native : nullptr;
}

void NativeDispatcher::init(uint64_t hash) {
    hash_ = hash;
    pushed_ = 0;
}

void NativeDispatcher::push(uint64_t value) {
    if (pushed_ < kArgumentSlots) args_[pushed_++] = value;
}

const NativeSignature* NativeDispatcher::signature(uint64_t hash) const {
    if (const Native* native = find(hash)) return native->signature;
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
    const Native* native = find(hash_);
    const NativeSignature* signature = native ? native->signature : this->signature(hash_);
    NativeHandler effect = native ? native->effect : nullptr;
    const size_t expectedCount = native ? native->argumentCount : signature ? signature->argumentCount() : 0;
    uint64_t frame = world_.frame();

    const std::span<uint64_t> args(args_.data(), pushed_);
    found_.clear();
    checkNativeCall(signature, expectedCount, hash_, args, frame, found_);
    bool countRight = signature && args.size() == expectedCount;
    bool observed = !observers_.empty() && (observers_.count(hash_) != 0 || observers_.count(0) != 0);
    std::optional<RecordedCall> record;
    if (recording || observed)
        record = RecordedCall{frame, hash_, signature != nullptr, std::vector<uint64_t>(args.begin(), args.end()), {}, {}};
    for (const NativeViolation& violation : found_) {
        note(violation);
        // A slot that held no address reaches the effect as null, so that nothing reads through it.
        if (violation.kind == ViolationKind::NoAddress) args[violation.argument] = 0;
    }
    NativeContext context{world_, args, result_};
    // Texts are copied before the effect runs: the addresses are valid only during the call.
    if (record && countRight)
        for (size_t n = 0; n < args.size(); ++n)
            if (signature->argument(n) == ArgumentKind::Text && args[n] != 0) record->texts[n] = context.text(n);

    for (uint64_t& slot : result_) slot = 0;
    auto answer = answers_.empty() ? answers_.end() : answers_.find(hash_);
    if (answer != answers_.end())
        result_[0] = answer->second;
    else if (effect && countRight)
        effect(context);

    if (!record) return result_;
    for (size_t n = 0; n < record->result.size(); ++n) record->result[n] = result_[n];
    if (observed) {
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
