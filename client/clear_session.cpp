/*
 * Removes what a session put into the game and returns the client's tables to their empty state.
 * Players, vehicles and objects take two passes: the first deletes game entities up to the table's
 * bound, the second resets every slot. The handles are needed for deleting, so they are cleared
 * only in the second pass. ClearSession fixes the order between the tables and resets the bounds
 * once they have been used.
 */
#include "clear_session.h"

#include "handlers/map_items.h"
#include "handlers/player.h"
#include "handlers/screen_and_world.h"
#include "natives.h"
#include "remote_players.h"

namespace {

// Entities exist in the game only up to the bounds, the bound's own index included.
void ClearPlayers(int32_t bound) {
    const int32_t end = BoundEndInclusive(bound, kMaxClientPlayers);
    for (int32_t index = 0; index < end; ++index) {
        ClientPlayer& player = ClientPlayers[index];
        if (EntityExists(player.pedHandle)) {
            if (IsValidVehicleId(player.vehicleId)) {
                // Reads the vehicle's handle from its table, so players have to be cleared before
                // ClearVehicles sets the handles to 0.
                CallNative(0xD3DBCE61A490BE02, player.pedHandle, ClientVehicles[player.vehicleId].handle, 16);
            }
            CallNative(0x9614299DCB53E54B, &player.pedHandle);
            CallNative(0xAE3CBE5BF394C9C9, &player.pedHandle);
        }
        // Outside the check above, so the blip and the chute object are handled even when the ped
        // no longer exists.
        RemoveBlipHandle(player.blipHandle);
        RemoveChuteObject(player);
    }
    // Covers the whole table, not just the part up to the bound, so that no slot keeps a name or
    // an active flag from the old session.
    for (ClientPlayer& player : ClientPlayers) {
        player.pedHandle = 0;
        player.vehicleId = -1;
        player.active = false;
        player.name = kNoPlayerName;
    }
}

void ClearVehicles(int32_t bound) {
    const int32_t end = BoundEndInclusive(bound, kMaxClientVehicles);
    for (int32_t index = 0; index < end; ++index) {
        ClientVehicle& vehicle = ClientVehicles[index];
        if (EntityExists(vehicle.handle)) {
            CallNative(0xEA386986E786A54F, &vehicle.handle);
            CallNative(0xAE3CBE5BF394C9C9, &vehicle.handle);
        }
        RemoveBlipHandle(vehicle.blipHandle);
    }
    // Resets all slots to the values of an unused vehicle: -1 for no id and no driver, and 1000
    // for both health values.
    for (ClientVehicle& vehicle : ClientVehicles) {
        vehicle.id = -1;
        vehicle.handle = 0;
        vehicle.driverId = -1;
        vehicle.healthA = 1000;
        vehicle.healthB = 1000;
        vehicle.created = false;
    }
}

void ClearObjects(int32_t bound) {
    const int32_t end = BoundEndInclusive(bound, kMaxClientObjects);
    for (int32_t index = 0; index < end; ++index) {
        if (EntityExists(ClientObjects[index].handle)) CallNative(0xAE3CBE5BF394C9C9, &ClientObjects[index].handle);
    }
    for (ClientObject& object : ClientObjects) {
        object.handle = 0;
        object.active = false;
    }
}

void ClearBlips() {
    // Blips, pickups and checkpoints have no bound here, so their whole tables are walked.
    for (ClientBlip& blip : ClientBlips) {
        RemoveBlipHandle(blip.handle);
        blip.used = false;
    }
}

void ClearPickups() {
    for (ClientPickup& pickup : ClientPickups) {
        // Checked first, as a slot's pickup may no longer exist in the game; the slot is reset
        // either way.
        if (PickupExists(pickup.handle)) CallNative(0x3288D8ACAECD2AB2, pickup.handle);
        pickup.handle = 0;
        pickup.active = false;
    }
}

void ClearCheckpoints() {
    for (int32_t index = 0; index < kMaxClientCheckpoints; ++index) RemoveClientCheckpoint(index);
}

}  // namespace

void ClearSession(TableBounds& bounds) {
    // Must stay ahead of ClearVehicles, whose table it still reads.
    ClearPlayers(bounds.playerBound);
    ClearVehicles(bounds.vehicleMark);
    ClearObjects(bounds.objectMark);
    ClearBlips();
    ClearPickups();
    ClearCheckpoints();
    CallNative(0x170F541E1CADD1DE, 1);
    CallNative(0x0772DF77852C2E30, 0, 0);
    SetCashStatistics(0);
    EndAllScreenEffects();
    // Last, because the first three calls take their ranges from these bounds; reset earlier, they
    // could leave entities behind in the game.
    bounds = TableBounds{};
}
