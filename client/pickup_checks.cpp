/*
 * Compares the local player's surroundings with the pickup and checkpoint tables and signals the
 * server when something changes. A pickup alternates between shown and collected, and its
 * countdown decides when it is created again. Checkpoints carry an inside flag that turns a
 * distance measured on each run into single enter and exit signals.
 */
#include "pickup_checks.h"

#include <algorithm>
#include <limits>

#include "client_network.h"
#include "entity_tables.h"
#include "local_player.h"
#include "natives.h"
#include "remote_players.h"
#include "rpc_catalogue.h"

namespace {

constexpr int32_t kPickupType = 738282662;

// Works in 64 bits and stops at the smallest int32_t, so a countdown that keeps running below zero
// cannot wrap to a positive wait. 100 less 250 ms gives -150, which counts as expired.
int32_t CountDown(int32_t countdown, uint32_t elapsedMs) {
    const int64_t left = static_cast<int64_t>(countdown) - elapsedMs;
    return static_cast<int32_t>(std::max<int64_t>(left, std::numeric_limits<int32_t>::min()));
}

void CheckPickup(ClientNetwork& network, const LocalPlayer& player, ClientPickup& pickup, uint32_t elapsedMs) {
    // Counts down before the tests below, so a pickup whose time runs out in this pass can be
    // created in the same pass.
    if (pickup.collected) pickup.respawnCountdown = CountDown(pickup.respawnCountdown, elapsedMs);
    if (PickupExists(pickup.handle)) {
        if (!CallNativeBool(0xD9EFB6DBF7DAAEA3, pickup.handle) && !pickup.collected) {
            SignalServer(network, rpc::OnPlayerPickUpPickup{player.localPlayerId, pickup.id});
            // Asked again because the entity may have gone since the first test.
            if (PickupExists(pickup.handle)) CallNative(0x3288D8ACAECD2AB2, pickup.handle);
            // Stops later passes from signalling the same collection again and starts the wait for
            // the respawn.
            pickup.collected = true;
            pickup.respawnCountdown = pickup.respawnTime;
        }
    } else if (pickup.respawnCountdown < 1 && pickup.collected) {
        pickup.collected = false;
        pickup.respawnCountdown = 0;
        const float* p = pickup.position;
        const float* r = pickup.rotation;
        pickup.handle = CallNativeInt(0x891804727E0A98B7, kPickupType, p[0], p[1], p[2], r[0], r[1], r[2], 0, 0, 0,
                                      0, pickup.model);
    }
}

}  // namespace

void CheckPickups(ClientNetwork& network, const LocalPlayer& player, int32_t& lastCheckClock) {
    const int32_t now = ClientClock();
    if (lastCheckClock != 0) {
        // Unsigned subtraction stays right across a wrap of the clock: from -6 to 4 is 10 ms. The
        // result is shared by all active pickups.
        const uint32_t elapsedMs = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastCheckClock);
        for (ClientPickup& pickup : ClientPickups) {
            if (pickup.active) CheckPickup(network, player, pickup, elapsedMs);
        }
    }
    lastCheckClock = now;
}

void CheckCheckpoints(ClientNetwork& network, const LocalPlayer& player) {
    for (ClientCheckpoint& checkpoint : ClientCheckpoints) {
        if (!checkpoint.exists) continue;
        GameVector point;
        point.x = checkpoint.position[0];
        point.y = checkpoint.position[1];
        point.z = checkpoint.position[2];
        const float distance = LocalPlayer::Distance(point, player.GetPosition());
        // A distance equal to the radius counts as inside. The flag must differ from the new
        // result before a signal goes out, so standing still in a checkpoint sends nothing more.
        if (distance <= checkpoint.radius && !checkpoint.inside) {
            checkpoint.inside = true;
            SignalServer(network, rpc::OnPlayerEnterCheckpoint{player.localPlayerId, checkpoint.id});
        } else if (distance > checkpoint.radius && checkpoint.inside) {
            checkpoint.inside = false;
            SignalServer(network, rpc::OnPlayerExitCheckpoint{player.localPlayerId, checkpoint.id});
        }
    }
}
