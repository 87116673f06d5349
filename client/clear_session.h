#pragma once
// Leaving a server takes everything it made out of the game, so that the next connection
// starts from an empty world.

#include "entity_tables.h"

// Removes every remote ped, vehicle, object, blip, pickup and checkpoint that exists, frees
// every record of every table, sets the cash to 0, stops the screen effects and puts the
// bounds back to their start.
void ClearSession(TableBounds& bounds);
