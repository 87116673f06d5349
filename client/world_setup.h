#pragma once
// The one-time preparation of the game world for the shared one: the game's own scripts
// stopped, map sections removed and requested, the doors registered, the player parked and
// the welcome lines written.

#include <cstdint>

#include "natives.h"

class LocalPlayer;

struct DoorEntry {
    uint32_t modelHash = 0;
    GameVector position;
    uint32_t doorKey = 0;
};

// Runs once: does nothing when the player's set-up is done already, and marks it done.
void InitialiseWorld(LocalPlayer& player);
// Stops every game script the client does not keep.
void StopGameScripts();
// Map sections, then the 225 doors.
void LoadMapSections();
// Fills row with the door at index 0 to 224; another index leaves it unchanged.
void GetDoorEntry(DoorEntry& row, int32_t index);
uint32_t HashDoorModel(const char* name);
void CallDoorKeyNative(int32_t* address, int32_t value);
