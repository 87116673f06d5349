#include "natives.h"

int32_t InvokeNativeIII(uint64_t hash, int32_t a, int32_t b, int32_t c) { return CallNativeInt(hash, a, b, c); }

void SetEntityFrozen(int32_t entity, bool frozen) { CallNative(0x428CA6DBD1094446, entity, frozen); }

GameVector GetEntityOffsetPosition(int32_t entity, float x, float y, float z) {
    return CallNativeVector(0x1899F328B0E12848, entity, x, y, z);
}

bool IsGameControlPressed(int32_t group, int32_t control) {
    return CallNativeBool(0xF3A21BCD95725A4A, group, control);
}

void RemovePedWeapons(int32_t ped, int32_t flag) { CallNative(0xF25DF915FA38C5F3, ped, flag); }
