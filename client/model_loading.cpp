/*
 * Checks, requests and waits for game models, blocking the calling script but not the game.
 */
#include "model_loading.h"

#include "natives.h"
#include "platform.h"

bool LoadGameModel(uint32_t model) { return IsModelKnown(model) && LoadKnownModel(model); }

bool IsModelKnown(uint32_t model) {
    return CallNativeBool(0x35B9E0803292B641, model) && CallNativeBool(0xC0296A2EDF545E92, model);
}

bool LoadKnownModel(uint32_t model) {
    CallNative(0x963D27A58DF860AC, model);
    const uint64_t deadline = platformGetMilliseconds() + kModelLoadTimeoutMs;
    // Loading is tested before the deadline, so a model that is ready on the last pass still
    // counts.
    while (!CallNativeBool(0x98A4EB5D89A0C952, model)) {
        if (platformGetMilliseconds() >= deadline) return false;
        scriptWait(0);
    }
    return true;
}
