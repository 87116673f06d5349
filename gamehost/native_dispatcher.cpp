#include "native_dispatcher.h"

namespace gamehost {

NativeDispatcher::NativeDispatcher(World& world) : world_(world) {
    for (auto area : {entityNatives(), pedNatives(), vehicleNatives(), worldNatives(), screenNatives()})
        for (const NativeEntry& native : area) table_.emplace(native.hash, &native);
}

void NativeDispatcher::init(uint64_t hash) {
    hash_ = hash;
    args_.clear();
}

void NativeDispatcher::push(uint64_t value) { args_.push_back(value); }

const NativeEntry* NativeDispatcher::entry(uint64_t hash) const {
    auto it = table_.find(hash);
    return it == table_.end() ? nullptr : it->second;
}

uint64_t* NativeDispatcher::call() {
    const NativeEntry* native = entry(hash_);
    RecordedCall record;
    record.frame = world_.frame();
    record.hash = hash_;
    record.known = native != nullptr;
    record.args = args_;
    NativeContext context{world_, args_, result_};
    // Texts are copied before the handler runs: the pointers are valid only during the call.
    uint32_t textArgs = native ? native->textArgs : 0;
    if (auto declared = declaredTexts_.find(hash_); declared != declaredTexts_.end()) textArgs |= declared->second;
    for (size_t n = 0; n < args_.size() && n < 32; ++n)
        if (textArgs & textArg(static_cast<unsigned>(n))) record.texts[n] = context.text(n);

    for (uint64_t& slot : result_) slot = 0;
    if (auto answer = answers_.find(hash_); answer != answers_.end())
        result_[0] = answer->second;
    else if (native)
        native->handler(context);

    for (size_t n = 0; n < record.result.size(); ++n) record.result[n] = result_[n];
    for (auto [it, end] = observers_.equal_range(hash_); it != end; ++it) it->second(record);
    for (auto [it, end] = observers_.equal_range(0); it != end; ++it) it->second(record);
    if (recording) calls_.push_back(std::move(record));
    return result_;
}

void NativeDispatcher::observe(uint64_t hash, NativeObserver observer) { observers_.emplace(hash, std::move(observer)); }

}  // namespace gamehost
