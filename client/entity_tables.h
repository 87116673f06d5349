#pragma once
// What the client knows of the server's entities: fixed tables kept for the life of the
// process. Players, vehicles, objects and checkpoints are indexed by the server's id; pickups
// and blips take the first free record and keep the server's id in it.

#include <cstdint>
#include <string>

inline constexpr int kMaxClientPlayers = 150;
inline constexpr int kMaxClientVehicles = 125;
inline constexpr int kMaxClientObjects = 400;
inline constexpr int kMaxClientPickups = 100;
inline constexpr int kMaxClientCheckpoints = 100;
inline constexpr int kMaxClientBlips = 100;

inline constexpr char kNoPlayerName[] = "~r~Error ~w~NoName";

// The game's door indices of the eight door states a vehicle sync carries, in their order.
inline constexpr int kVehicleDoorCount = 8;
inline constexpr int32_t kVehicleDoorIndices[kVehicleDoorCount] = {0, 1, 2, 3, 4, 5, 45, 47};

struct PedComponent {
    int32_t drawable = -1;
    int32_t texture = 0;
    int32_t palette = 0;
};

struct PedProp {
    int32_t drawable = -1;
    int32_t texture = 0;
};

struct HeadOverlay {
    int32_t index = -1;
    float opacity = 0;
    int32_t colorType = 0;
    int32_t color = 0;
    int32_t secondColor = 0;
};

struct HeadBlend {
    int32_t shapeFirst = -1;
    int32_t shapeSecond = 0;
    int32_t shapeThird = 0;
    int32_t skinFirst = 0;
    int32_t skinSecond = 0;
    int32_t skinThird = 0;
    float shapeMix = 0;
    float skinMix = 0;
    float thirdMix = 0;
};

struct ClientPlayer {
    int32_t id = 0;
    std::string name = kNoPlayerName;
    int32_t pedHandle = 0;
    int32_t blipHandle = 0;
    int32_t chuteObject = 0;
    int32_t model = 0;
    int32_t health = 0;
    int32_t armour = 0;
    int32_t pedType = 0;
    int32_t chuteState = -1;
    int32_t moveAnim = 0;
    int32_t weapon = 0;
    PedComponent components[11];
    PedProp props[3];
    HeadOverlay headOverlays[12];
    float faceFeatures[20] = {};
    HeadBlend headBlend;
    int32_t eyeColour = -1;
    int32_t hairColour = 0;
    int32_t hairHighlight = 0;
    float position[3] = {};
    float quaternion[4] = {};
    float speed = 0;
    float velocity[3] = {};
    float aimPoint[3] = {};
    float screenX = 0;
    float screenY = 0;
    int32_t vehicleId = -1;
    int32_t seat = 0;
    int32_t lastSyncClock = 0;
    bool defaultBlipRemoved = false;
    bool aiming = false;
    bool shooting = false;
    bool jumping = false;
    bool wasShooting = false;
    bool wasJumping = false;
    bool pedStateBit = false;
    bool visible = true;
    bool active = false;
};

struct ClientVehicle {
    int32_t id = -1;
    int32_t handle = 0;
    int32_t blipHandle = 0;
    int32_t model = 0;
    int32_t healthA = 1000;
    int32_t healthB = 1000;
    bool horn = false;
    bool stateFlag = false;
    bool engineOn = false;
    int32_t pairA = 0;
    int32_t pairB = 0;
    int32_t stateValue = 0;
    int32_t doorLock = 0;
    bool doors[kVehicleDoorCount] = {};
    int32_t colour1 = 0;
    int32_t colour2 = 0;
    int32_t livery = 0;
    float position[3] = {};
    float heading = 0;
    float quaternion[4] = {};
    float velocity[3] = {};
    int32_t driverId = -1;
    int32_t lastSyncClock = 0;
    bool created = false;
    bool applied = false;
};

struct ClientObject {
    int32_t id = 0;
    int32_t handle = 0;
    int32_t model = 0;
    float position[3] = {};
    float rotation[3] = {};
    float quaternion[4] = {};
    bool active = false;
};

struct ClientPickup {
    int32_t id = 0;
    int32_t handle = 0;
    int32_t model = 0;
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {};
    int32_t respawnTime = 0;
    int32_t respawnCountdown = 0;
    bool active = false;
    bool collected = false;
};

struct ClientCheckpoint {
    int32_t id = -1;
    int32_t handle = 0;
    int32_t type = 0;
    float position[3] = {};
    float target[3] = {};
    float radius = 0;
    int32_t extra[5] = {};  // red, green, blue, alpha, extra
    float heightA = 5.0f;
    float heightB = 5.0f;
    bool inside = false;
    bool exists = false;
};

struct ClientBlip {
    int32_t id = 0;
    int32_t handle = 0;
    bool used = false;
};

extern ClientPlayer ClientPlayers[kMaxClientPlayers];
extern ClientVehicle ClientVehicles[kMaxClientVehicles];
extern ClientObject ClientObjects[kMaxClientObjects];
extern ClientPickup ClientPickups[kMaxClientPickups];
extern ClientCheckpoint ClientCheckpoints[kMaxClientCheckpoints];
extern ClientBlip ClientBlips[kMaxClientBlips];

inline bool IsValidPlayerId(int32_t id) { return id >= 0 && id < kMaxClientPlayers; }
inline bool IsValidVehicleId(int32_t id) { return id >= 0 && id < kMaxClientVehicles; }
inline bool IsValidObjectId(int32_t id) { return id >= 0 && id < kMaxClientObjects; }
inline bool IsValidCheckpointId(int32_t id) { return id >= 0 && id < kMaxClientCheckpoints; }

// One more than the highest index that has held an entity since the last clearing: at least 1,
// never more than its table's size.
struct TableBounds {
    int32_t playerBound = 1;
    int32_t vehicleMark = 1;
    int32_t objectMark = 1;
};

// The bound once the entity with this id exists in the game; an id outside the table leaves it.
int32_t RaiseBound(int32_t bound, int32_t id, int32_t tableSize);
// End of a loop over the indices below the bound.
int32_t BoundEnd(int32_t bound, int32_t tableSize);
// End of a loop that visits the bound's own index as well (the vehicle update and the clearing).
int32_t BoundEndInclusive(int32_t bound, int32_t tableSize);
