/*
 * Prepares the game world once per LocalPlayer, driven by InitialiseWorld. It walks the tables of
 * world_tables in turn: scripts are stopped, map sections are removed and then requested, and the
 * doors are registered one by one through GetDoorEntry, which turns a table row into a DoorEntry.
 * The ped is then prepared and the welcome lines go to the chat. The player's setUpDone flag is
 * the only guard against a second run, and pedHandle must already hold the ped when the work
 * starts.
 */
#include "world_setup.h"

#include "chat_box.h"
#include "local_player.h"
#include "patches.h"
#include "world_tables.h"

namespace {

// Added to the chat from top to bottom. The entries holding a single space act as spacers between
// the text lines, so the order and the spacers together form the layout.
constexpr const char* kWelcomeLines[] = {
    " ",
    " ",
    "~c~Welcome to Drovak, to connect to the server set in your 'Drovak.ini' config, press F8.",
    "~c~You can also type in '/connect ip port' the chat to connect to a different server.",
    " ",
    "~c~Please be sure to ask your questions on the forums or on our Discord server.",
    "~c~We hope you enjoy playing Drovak on behalf of the whole Drovak team!",
};

// Shares several calls with ParkLocalPed, including the move to 0, 0, 200, but does not freeze the
// ped or set pedParked. The first unconnected pass of ApplyWorldSettings can therefore still park
// it in full.
void PrepareWorld(int32_t ped) {
    CallNative(0x078EBE9809CCD637);
    RemovePedWeapons(ped, 0);
    CallNative(0x891B5B39AC6302AF, 1);
    CallNative(0xD4E8E24955024033, 5000);
    CallNative(0xA0EBB943C300E693, 0);
    CallNative(0xA6294919E56FF02A, 0);
    // Both loops include their upper bound: this one covers 0 to 5, six values, and the next
    // covers 0 to 49, fifty values with two calls for each.
    for (int32_t i = 0; i <= 5; ++i) CallNative(0xC8535819C450EBA8, i, 1);
    for (int32_t i = 0; i <= 49; ++i) {
        CallNative(0xA5272EBEDD4747F6, i);
        CallNative(0xDC518000E39DAE1F, i);
    }
    CallNative(0xC4301E5121A0ED73, 1);
    CallNative(0x4055E40BD2DBEC1D, 1);
    CallNative(0x239A3351AC1DA385, ped, 0.0f, 0.0f, 200.0f, 0, 0, 0);
}

}  // namespace

// The native's result arrives as a signed integer; the cast keeps its bits, so a result of -1
// becomes 0xFFFFFFFF and can be compared with the unsigned hashes stored in DoorTable.
uint32_t HashDoorModel(const char* name) { return static_cast<uint32_t>(CallNativeInt(0xD24D37CC275948CC, name)); }

// The address goes straight to the native, so it must point to a writable int32_t that stays alive
// for the whole call.
void CallDoorKeyNative(int32_t* address, int32_t value) { CallNative(0x933D6A9EEC1BACD0, address, value); }

// Copies one DoorTable row into the caller's entry and, depending on the row's keyValue, makes one
// extra native call. Row 0 has -1 and makes none, row 38 has 0 and makes it before doorKey is
// stored, and row 70 has 2 and makes it afterwards.
void GetDoorEntry(DoorEntry& row, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= kDoorCount) return;
    const DoorRow& door = DoorTable[index];
    // A row gives its model either by name or by ready hash. Row 0 names v_ilev_bs_door, which is
    // hashed through a native on each call; row 33 has a null name, so its stored 0xB7B3D4C7 is
    // taken as it is. For a named row the stored hash of 0 is ignored.
    row.modelHash = door.modelName != nullptr ? HashDoorModel(door.modelName) : door.modelHash;
    row.position.x = door.position.x;
    row.position.y = door.position.y;
    row.position.z = door.position.z;
    // The native writes through the address it is given, so it gets a word of its own.
    int32_t scratch = 0;
    // This test and the one below exclude each other, so a row makes the call at most once.
    // Whatever the native writes to scratch is dropped and never reaches the row.
    if (door.keyValue == 0) CallDoorKeyNative(&scratch, door.keyValue);
    row.doorKey = door.doorKey;
    if (door.keyValue > 0) CallDoorKeyNative(&scratch, door.keyValue);
}

void StopGameScripts() {
    for (const GameScriptRow& script : GameScriptTable) {
        // A nonzero keep spares the script: blip_controller has 1 and is passed over, while
        // abigail1 has 0 and goes through both calls below.
        if (script.keep != 0) continue;
        CallNative(0x4C68DDDDF0097317, script.name, 8);
        CallNative(0x9DC711BC69C548DF, script.name);
    }
}

void LoadMapSections() {
    CallNative(0x9BAE5AD2508DF078, 1);
    CallNative(0x0888C3502DBBEEF5);
    for (const char* section : RemovedMapSections) CallNative(0xEE6C5AD3ECE0A82D, section);
    for (const char* section : IplRequestTable) CallNative(0x41B4893843BBDB74, section);
    // One entry is reused for all doors. That works because the loop stays inside 0 to kDoorCount
    // - 1, where GetDoorEntry overwrites every field; an index outside the table would leave the
    // previous door's values in place and register them again.
    DoorEntry row;
    for (int32_t index = 0; index < static_cast<int32_t>(kDoorCount); ++index) {
        GetDoorEntry(row, index);
        CallNative(0xF82D8F1926A02C3D, row.doorKey, row.position.x, row.position.y, row.position.z, 0, 1.0f, 0);
    }
}

void InitialiseWorld(LocalPlayer& player) {
    // Makes repeated calls cheap and harmless to the chat: without it the welcome lines would be
    // added again and the ped moved back to 0, 0, 200.
    if (player.setUpDone) return;
    StopGameScripts();
    ApplyNopPatch();
    LoadMapSections();
    PrepareWorld(player.pedHandle);
    for (const char* line : kWelcomeLines) ChatBox::AddLine(line);
    // Set last, after all the steps have returned, so the flag stands for a finished set-up and
    // not for one that has merely begun.
    player.setUpDone = true;
}
