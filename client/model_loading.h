#pragma once
// Loading a game model before something is made of it.

#include <cstdint>

// A model that has not loaded after this long is given up like an unknown one.
inline constexpr uint64_t kModelLoadTimeoutMs = 5000;

// A model the game does not know is given up at once; a known one is requested and waited for,
// giving each frame back to the game meanwhile. True once it has loaded.
bool LoadGameModel(uint32_t model);

// The same without waiting: a known model is requested, true once it has loaded; a caller on
// the pass asks again on a later one.
bool RequestGameModel(uint32_t model);

// The two steps of it, for callers that act between them: whether the game knows the model,
// and the request and the wait, true once it has loaded.
bool IsModelKnown(uint32_t model);
bool LoadKnownModel(uint32_t model);
