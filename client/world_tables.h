#pragma once
// The fixed tables of the one-time world set-up: the game's scripts, the map sections and the
// doors.

#include <cstddef>
#include <cstdint>

struct GameScriptRow {
    const char* name;
    int32_t keep;  // 1: the script keeps running
};

struct DoorPosition {
    float x;
    float y;
    float z;
};

struct DoorRow {
    const char* modelName;  // null for the rows that give the model's hash itself
    uint32_t modelHash;
    uint32_t doorKey;
    DoorPosition position;
    int32_t keyValue;  // the value of the door-key call, -1 for rows that make none
};

inline constexpr size_t kGameScriptCount = 750;
inline constexpr size_t kIplRequestCount = 33;
inline constexpr size_t kRemovedMapSectionCount = 8;
inline constexpr size_t kDoorCount = 225;
inline constexpr int32_t kNoDoorKeyCall = -1;

extern const GameScriptRow GameScriptTable[kGameScriptCount];
extern const char* const IplRequestTable[kIplRequestCount];
extern const char* const RemovedMapSections[kRemovedMapSectionCount];
extern const DoorRow DoorTable[kDoorCount];
