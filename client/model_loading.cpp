/*
 * Loads models by requesting them and polling the game: one path yields between polls until a
 * deadline, the other polls once and leaves repeating to its caller.
 */
#include "model_loading.h"

#include "natives.h"
#include "platform.h"

namespace {

void RequestModel(uint32_t model) { CallNative(0x963D27A58DF860AC, model); }
bool HasModelLoaded(uint32_t model) { return CallNativeBool(0x98A4EB5D89A0C952, model); }

}  // namespace

bool LoadGameModel(uint32_t model) { return IsModelKnown(model) && LoadKnownModel(model); }

bool RequestGameModel(uint32_t model) {
    if (!IsModelKnown(model)) return false;
    RequestModel(model);
    return HasModelLoaded(model);
}

bool IsModelKnown(uint32_t model) {
    return CallNativeBool(0x35B9E0803292B641, model) && CallNativeBool(0xC0296A2EDF545E92, model);
}

bool LoadKnownModel(uint32_t model) {
    RequestModel(model);
    const uint64_t deadline = platformGetMilliseconds() + kModelLoadTimeoutMs;
    // Polling comes before the deadline test, so a model that is already loaded returns true
    // without a wait.
    while (!HasModelLoaded(model)) {
        if (platformGetMilliseconds() >= deadline) return false;
        scriptWait(0);
    }
    return true;
}
