/*
 * Holds the entity tables and keeps loop bounds inside them.
 */
#include "entity_tables.h"

#include <algorithm>

ClientPlayer ClientPlayers[kMaxClientPlayers];
ClientVehicle ClientVehicles[kMaxClientVehicles];
ClientObject ClientObjects[kMaxClientObjects];
ClientPickup ClientPickups[kMaxClientPickups];
ClientCheckpoint ClientCheckpoints[kMaxClientCheckpoints];
ClientBlip ClientBlips[kMaxClientBlips];

int32_t RaiseBound(int32_t bound, int32_t id, int32_t tableSize) {
    if (id < 0 || id >= tableSize) return bound;
    // Id 7 raises a bound of 3 to 8; id 2 leaves it at 8.
    return std::clamp(std::max(bound, id + 1), 1, tableSize);
}

int32_t BoundEnd(int32_t bound, int32_t tableSize) { return std::clamp(bound, 0, tableSize); }

// A bound of 400 in a table of 400 stays 400.
int32_t BoundEndInclusive(int32_t bound, int32_t tableSize) { return std::clamp(bound + 1, 0, tableSize); }
