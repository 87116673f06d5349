/*
 * Repeats a fixed run of native calls on each call of ApplyWorldSettings, then branches on the
 * connection. While network.active is false it also makes one extra call on each pass, and
 * ParkLocalPed moves and freezes the ped once, with network.pedParked remembering that this has
 * happened. The last calls run whether or not a connection is active and hand the player's
 * invincible flag to the game. The code keeps no state of its own: everything that lasts between
 * passes sits in the ClientNetwork and LocalPlayer passed in.
 */
#include "world_settings.h"

#include "client_network.h"
#include "local_player.h"
#include "natives.h"

namespace {

// Used with both signs on all three axes, so the two corners given to the native are (-9999,
// -9999, -9999) and (9999, 9999, 9999), a box 19998 units long on each side.
constexpr float kWorldEdge = 9999.0f;
// Radius around a point just below the ped, not around the map's origin, so the area covered moves
// with the player.
constexpr float kClearRadius = 10000.0f;

// Once per period without a connection: the ped waits frozen and unarmed above the map.
void ParkLocalPed(int32_t ped, ClientNetwork& network) {
    // The same spot, 0, 0, 200, that PrepareWorld uses during the one-time set-up. A ped parked
    // again later therefore returns to where it first waited.
    CallNative(0x239A3351AC1DA385, ped, 0.0f, 0.0f, 200.0f, 0, 0, 0);
    CallNative(0x891B5B39AC6302AF, 1);
    // PrepareWorld makes this same call with 5000; here the value is 1250.
    CallNative(0xD4E8E24955024033, 1250);
    SetEntityFrozen(ped, true);
    CallNative(0xEA1C610A04DB6BBB, ped, 0, 0);
    CallNative(0x44A0870B7E92D7C0, ped, 0, 0);
    RemovePedWeapons(ped, 0);
    CallNative(0xA0EBB943C300E693, 0);
    CallNative(0xA6294919E56FF02A, 0);
    // Without this flag the next unconnected pass would send the ped back to 0, 0, 200 and repeat
    // every call above. Nothing here clears it, so a later period without a connection parks the
    // ped again only if the flag has been reset by then.
    network.pedParked = true;
}

}  // namespace

void ApplyWorldSettings(const LocalPlayer& player, ClientNetwork& network) {
    // Read once, so the offset lookup, the parking and the invincibility calls of one pass all act
    // on the same ped even if the player's handle changes later.
    const int32_t ped = player.pedHandle;
    CallNative(0x2AFD795EEAC8D30D, 0);
    CallNative(0x84436EC293B1415F, 0);
    CallNative(0x80D9F74197EA47D9, 0);
    CallNative(0x26324F33423F3CC3, 0);
    CallNative(0xF796359A959DF65D, 0);
    CallNative(0x736A718577F39C7D);
    CallNative(0xB3B3359379FE77D3, 0);
    CallNative(0xCAA15F13EBD417FF, -1);
    CallNative(0x608207E7A8FB787C, 0);
    CallNative(0x245A6883D966D537, 0);
    CallNative(0x46A1E1A299EC4BBA, -kWorldEdge, -kWorldEdge, -kWorldEdge, kWorldEdge, kWorldEdge, kWorldEdge, 0);
    CallNative(0x8A4986851C4EF6E7, 0);
    CallNative(0x102E68B2024D536D, 0);
    CallNative(0x444CB7D7DBE6973D, 0);
    CallNative(0x95E3D6257B166CF2, 0);
    CallNative(0x7A556143A1C03898, 0, 0);
    CallNative(0x2F9A292AD0A3BD89);
    CallNative(0x5F3B7749C112D552);
    CallNative(0x1D408577D440E81E, 1.0f);
    // Offset of -1 on the third axis from the ped; both calls below use this point as their
    // centre, with kClearRadius.
    const GameVector below = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f);
    CallNative(0xBE31FD6CE464AC59, below.x, below.y, below.z, kClearRadius, 0);
    CallNative(0x01C7B9B38428AEB6, below.x, below.y, below.z, kClearRadius, 0, 0, 0, 0, 0);
    CallNative(0x2C2B3493FBF51C71, 1);
    CallNative(0x21FFB63D8C615361, 1);
    CallNative(0x4A18E01DF2C87B86, 0);
    CallNative(0xAA5F02DB48D704B9, 0);
    CallNative(0x3BC861DF703E5097);
    CallNative(0xCB9E1EB3BE2AF4E9, 0);
    CallNative(0x8C95333CFC3340F3, 0);
    CallNative(0xFE99B66D079CF6BC, 2, 19, 1);
    // The first call in this branch repeats on each unconnected pass, while the parking is held
    // back by pedParked. An active connection skips both.
    if (!network.active) {
        CallNative(0x5F4B6931816E599B, 1);
        if (!network.pedParked) ParkLocalPed(ped, network);
    }
    CallNative(0x170F541E1CADD1DE, 1);
    CallNative(0x0B4DF1FA60C0E664, 3);
    CallNative(0x96DEC8D5430208B7, 1);
    // Both calls take the current value of the flag, true or false, so a change to
    // player.invincible reaches the game on the next pass and needs no separate call to switch it
    // off.
    CallNative(0x239528EACDC3E7DE, ped, player.invincible);
    CallNative(0x3882114BDE571AD4, ped, player.invincible);
}
