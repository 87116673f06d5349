#pragma once
// Loading a game model before something is made of it. The wait gives the frame back to the
// game, so the pass that asked resumes only once the model is there.

#include <cstdint>

// A model that has not loaded after this long is given up like an unknown one.
inline constexpr uint64_t kModelLoadTimeoutMs = 5000;

// The game knows the model: both of its validity tests pass.
bool IsModelKnown(uint32_t model);
// Requests the model and waits a frame at a time until it has loaded; false once the time-out
// has passed without it.
bool LoadModel(uint32_t model);
