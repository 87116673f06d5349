#pragma once
// The server's whole world: one fixed table of records per kind of entity, built before main
// and kept until the process ends. An entity's id is the index of its record in its table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/net_types.h"
#include "rpc_catalogue.h"

inline constexpr int32_t kMaxPlayers = 100;
inline constexpr int32_t kVehiclePoolSize = 150;
inline constexpr int32_t kMaxVehicles = 100;  // ids handed out; the records above stay unused
inline constexpr int32_t kMaxObjects = 400;
inline constexpr int32_t kMaxPickups = 100;
inline constexpr int32_t kMaxBlips = 100;
inline constexpr int32_t kMaxCheckpoints = 100;
inline constexpr int32_t kMaxTimers = 100;
inline constexpr int32_t kMaxSpawnPoints = 50;
inline constexpr int32_t kMaxIniFiles = 100;

inline constexpr int32_t kPedComponentCount = 11;
inline constexpr int32_t kPedPropCount = 3;
inline constexpr int32_t kHeadOverlayCount = 12;
inline constexpr int32_t kFaceFeatureCount = 20;
inline constexpr int32_t kVehicleExtraCount = 9;
inline constexpr int32_t kVehicleDoorCount = 8;

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

struct ColorRgb {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

struct ColorRgba {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t alpha = 0;
};

// What AttachEntityToEntity stored; present while targetId and targetKind are both not -1.
struct Attachment {
    int32_t targetId = -1;
    int32_t targetKind = 0;
    Vector3 offset;
    Vector3 rotation;
    int32_t intParam1 = 0;
    int32_t intParam2 = 0;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;

    bool IsPresent() const { return targetId != -1 && targetKind != -1; }
};

// Vehicles start with the kind -1 as well, the other records with kind 0.
inline constexpr Attachment kVehicleAttachmentDefault = [] {
    Attachment attachment;
    attachment.targetKind = -1;
    return attachment;
}();

struct PedComponent {
    int32_t drawable = -1;
    int32_t texture = 0;
    int32_t palette = 0;
};

struct PedProp {
    int32_t drawable = 0;
    int32_t texture = 0;
};

struct HeadOverlay {
    int32_t index = 0;
    float opacity = 0.0f;
    int32_t colorType = 0;
    int32_t color = 0;
    int32_t secondColor = 0;
};

// In the order SetPlayerHeadBlend takes them.
struct HeadBlend {
    int32_t shapeFirst = 0;
    int32_t shapeSecond = 0;
    int32_t shapeThird = 0;
    int32_t skinFirst = 0;
    int32_t skinSecond = 0;
    int32_t skinThird = 0;
    float shapeMix = 0.0f;
    float skinMix = 0.0f;
    float thirdMix = 0.0f;
};

struct Player {
    int32_t id = -1;
    std::string name;
    net::Guid guid = net::UNASSIGNED_GUID;
    bool joined = false;
    int32_t pedType = 0;
    int32_t model = 0;
    std::string modelName;
    int32_t modelId = 0;
    int32_t health = 100;
    int32_t armour = 0;
    int32_t parachuteState = -1;
    int32_t respawnTime = 0;       // ms between death and OnPlayerSpawn
    int32_t respawnCountdown = 0;  // ms of that wait still to run
    int32_t team = -1;
    Attachment attachment;
    int32_t weapon = 0;
    float wetness = 0.0f;
    std::array<PedComponent, kPedComponentCount> components{};
    std::array<PedProp, kPedPropCount> props{};
    std::array<HeadOverlay, kHeadOverlayCount> headOverlays{};
    std::array<float, kFaceFeatureCount> faceFeatures{};
    HeadBlend headBlend;
    int32_t eyeColor = 0;
    int32_t hairColor = 0;
    int32_t hairHighlightColor = 0;
    Vector3 position;
    float heading = 0.0f;
    Quaternion quaternion;
    float speed = 0.0f;
    Vector3 velocity;
    Vector3 aimPoint;
    int32_t vehicleId = -1;
    int32_t seat = 0;
    int32_t money = 0;
    int32_t score = 0;
    float nickDrawDistance = 50.0f;
    float waypointX = 0.0f;
    float waypointY = 0.0f;
    bool waypointSet = false;
    bool aiming = false;
    bool shooting = false;
    bool jumping = false;
    bool pedState = false;
    bool visible = true;
    bool dead = false;          // the respawn task has seen this player die
    bool spawnPending = false;  // respawned, waiting for the client to report health above 0
    bool used = false;
    bool defaultBlipRemoved = false;
};

struct VehicleExtra {
    bool present = false;
    bool on = false;
};

struct Vehicle {
    int32_t id = -1;
    std::string modelName;
    int32_t model = 0;
    int32_t engineHealth = 1000;
    int32_t fuelTankHealth = 1000;
    std::string numberPlate = "Drovak";
    std::map<int32_t, int32_t> mods;  // mod type to mod index
    std::array<VehicleExtra, kVehicleExtraCount> extras{};
    bool syncFlagA = false;
    bool syncFlagB = false;
    bool engineOn = false;
    int32_t engineStateSet = -1;  // -1: never set by script, so joining players get no engine state
    int32_t vehicleStateA = 0;
    int32_t vehicleStateB = 0;
    int32_t vehicleState = 0;
    int32_t doorsLocked = 0;
    Attachment attachment = kVehicleAttachmentDefault;
    int32_t plateType = 0;
    std::array<bool, kVehicleDoorCount> doors{};
    int32_t primaryColor = 0;
    int32_t secondaryColor = 0;
    int32_t primaryPaintType = 0;
    int32_t secondaryPaintType = 0;
    int32_t livery = -1;
    bool customPrimary = false;
    bool customSecondary = false;
    ColorRgb customPrimaryRgb;
    ColorRgb customSecondaryRgb;
    Vector3 position;
    float heading = 0.0f;
    Quaternion quaternion;
    Vector3 velocity;
    int32_t driverId = -1;
    Vector3 spawnPosition;
    float spawnHeading = 0.0f;
    bool respawnEnabled = false;
    int32_t respawnDelay = 0;  // ms
    bool respawnPending = false;
    int32_t respawnCountdownMs = 0;
    bool used = false;
};

struct Object {
    int32_t id = -1;
    int32_t lodDistance = 250;
    Vector3 position;
    Vector3 rotation;
    Quaternion quaternion;  // all 0: not set
    std::string model;
    bool objectFlag = false;
    Attachment attachment;
    bool used = false;
};

// A player a blip or pickup was shown to: his slot and his connection, so that a later player
// in that slot or under that name is never taken for him.
struct Viewer {
    int32_t playerId = -1;
    net::Guid guid = net::UNASSIGNED_GUID;
};

struct Pickup {
    Vector3 position;
    std::string model;
    std::vector<Viewer> viewers;  // in showing order; a player stands once for every showing
    Vector3 rotation;
    Vector3 scale;
    int32_t respawnTime = 500;
    Attachment attachment;
    bool used = false;
};

struct Blip {
    int32_t locationType = 0;
    Vector3 position;
    int32_t entityId = 0;
    int32_t color = 0;
    int32_t image = 1;
    std::string name = "No name";
    std::vector<Viewer> viewers;  // in showing order; a player stands once for every showing
    bool used = false;
};

struct Checkpoint {
    int32_t id = -1;
    int32_t type = 0;
    Vector3 position;
    Vector3 targetPosition;
    float radius = 0.0f;
    ColorRgba color;
    int32_t extra = 0;
    float height = 100.0f;
    float height2 = 100.0f;
    bool used = false;
};

struct SpawnPoint {
    int32_t id = -1;
    Vector3 position;
    bool used = false;
};

enum TimerArgumentKind : int32_t {
    TIMER_ARGUMENT_TEXT = 0,
    TIMER_ARGUMENT_INTEGER = 1,
    TIMER_ARGUMENT_NUMBER = 2,
    TIMER_ARGUMENT_BOOLEAN = 3,
};

// Only the field of its kind is meaningful.
struct TimerArgument {
    int32_t kind = TIMER_ARGUMENT_TEXT;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool boolValue = false;
};

struct Timer {
    int32_t interval = 0;  // ms
    std::vector<TimerArgument> arguments;
    std::string functionName;  // the gamemode's global function to call
    int32_t remaining = 0;     // ms
    bool used = false;
};

struct IniFile {
    std::string path;
    std::string readPath;
    std::string writePath;
    bool open = false;
    bool failureTold = false;  // the log has been told that this handle's file cannot be written
};

extern std::array<Player, kMaxPlayers> playerPool;
extern std::array<Vehicle, kVehiclePoolSize> vehiclePool;
extern std::array<Object, kMaxObjects> objectPool;
extern std::array<Pickup, kMaxPickups> pickupPool;
extern std::array<Blip, kMaxBlips> blipPool;
extern std::array<Checkpoint, kMaxCheckpoints> checkpointPool;
extern std::array<Timer, kMaxTimers> timerPool;
extern std::array<SpawnPoint, kMaxSpawnPoints> spawnPointPool;
extern std::array<IniFile, kMaxIniFiles> iniFilePool;

inline bool IsSlotInUse(const Player& record) { return record.used; }
inline bool IsSlotInUse(const Vehicle& record) { return record.used; }
inline bool IsSlotInUse(const Object& record) { return record.used; }
inline bool IsSlotInUse(const Pickup& record) { return record.used; }
inline bool IsSlotInUse(const Blip& record) { return record.used; }
inline bool IsSlotInUse(const Checkpoint& record) { return record.used; }
inline bool IsSlotInUse(const Timer& record) { return record.used; }
inline bool IsSlotInUse(const SpawnPoint& record) { return record.used; }
inline bool IsSlotInUse(const IniFile& record) { return record.open; }

inline void MarkSlotInUse(Player& record) { record.used = true; }
inline void MarkSlotInUse(Vehicle& record) { record.used = true; }
inline void MarkSlotInUse(Object& record) { record.used = true; }
inline void MarkSlotInUse(Pickup& record) { record.used = true; }
inline void MarkSlotInUse(Blip& record) { record.used = true; }
inline void MarkSlotInUse(Checkpoint& record) { record.used = true; }
inline void MarkSlotInUse(Timer& record) { record.used = true; }
inline void MarkSlotInUse(SpawnPoint& record) { record.used = true; }
inline void MarkSlotInUse(IniFile& record) { record.open = true; }

// Takes the first record (slot order, among the first `limit`) that is not in use, gives it
// back every default, so nothing of a previous occupant carries over, and marks it in use.
// Returns its slot, or -1 when all are taken.
template <typename Record, size_t N>
int32_t TakeFreeSlot(std::array<Record, N>& pool, size_t limit = N) {
    for (size_t slot = 0; slot < limit && slot < N; ++slot) {
        if (!IsSlotInUse(pool[slot])) {
            pool[slot] = Record{};
            MarkSlotInUse(pool[slot]);
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

// True when id lies inside the pool and its record is in use; the test every caller makes.
template <typename Record, size_t N>
bool IsIdInUse(const std::array<Record, N>& pool, int32_t id, size_t limit = N) {
    return id >= 0 && static_cast<size_t>(id) < limit && static_cast<size_t>(id) < N && IsSlotInUse(pool[id]);
}

// Each returns the slot it took, or -1 when the pool is full. A vehicle keeps the plate text and
// plate type that the slot's previous vehicle had, an object the distance and quaternion of its
// slot, a checkpoint its heights; everything else starts from its default.
int32_t AddPlayer(const std::string& name, net::Guid guid);
int32_t AddVehicle(const std::string& modelName, float x, float y, float z, float heading, int32_t primaryColor,
                   int32_t secondaryColor, bool respawnEnabled, int32_t respawnDelay);
int32_t AddObject(const std::string& model, float x, float y, float z);
int32_t AddCheckpoint(int32_t type, float x, float y, float z, float targetX, float targetY, float targetZ,
                      float radius, int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t extra);

// The name of the first record (used or not) that holds the GUID's value; empty when none does.
std::string GetPlayerNameByGuid(net::Guid guid);

// Hides the pickup from each of its viewers and frees its slot; nothing when it is not used.
void DestroyPickup(int32_t pickupId);
// Sends the pickup again, hidden and then shown with its present fields, to each viewer in turn.
void ResendPickupToViewers(int32_t pickupId);
// "ShowPickupForPlayer" with the pickup's present fields.
rpc::ShowPickupForPlayer ShowPickupCall(int32_t pickupId, const Pickup& pickup);

// Takes the player's first entry off the list; the others keep their order.
void RemoveFirstViewerEntry(std::vector<Viewer>& viewers, int32_t playerId);
// Ends every attachment whose target is this entity, which is going away: no newcomer is ever
// sent an attachment to nothing.
void DropAttachmentsTo(int32_t kind, int32_t id);
// A player who leaves: off every blip's and pickup's viewer list, and nothing stays attached
// to him.
void ForgetLeavingPlayer(int32_t playerId);

// Angles in radians: x = asin(2(zw + xy)), y = atan2(2(xw - yz), 1 - 2x² - 2z²),
// z = atan2(2(yw - xz), 1 - 2y² - 2z²).
Vector3 QuaternionToEuler(float x, float y, float z, float w);
