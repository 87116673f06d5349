#pragma once
// What the local player touches: pickups collected and shown again after their respawn time,
// and checkpoints entered and left. Both run on every fifth joined pass.

#include <cstdint>

class ClientNetwork;
class LocalPlayer;

inline constexpr int32_t kPassesPerItemCheck = 5;

// lastCheckClock is the client clock of the previous run, 0 before the first; a first run only
// notes the time.
void CheckPickups(ClientNetwork& network, const LocalPlayer& player, int32_t& lastCheckClock);
void CheckCheckpoints(ClientNetwork& network, const LocalPlayer& player);
