#pragma once
// The small game world the natives act on: entities with handles that are never reused, the
// local player, model and animation loading, what the plug-in set in the world and what it
// drew on the screen. It keeps what natives set and answers what natives ask; it does not
// play the game (nothing moves, falls or collides unless a native says so).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gamehost {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

enum class EntityKind { Ped, Vehicle, Object, Pickup, Blip, Checkpoint };
const char* kindName(EntityKind kind);

// Peds, vehicles and objects are what the game calls entities: the entity natives' existence
// test and deletion know only them; blips, pickups and checkpoints have natives of their own.
inline bool isGameEntity(EntityKind kind) {
    return kind == EntityKind::Ped || kind == EntityKind::Vehicle || kind == EntityKind::Object;
}

// The game's hash of an unarmed ped's weapon.
constexpr uint32_t UNARMED_WEAPON = 0xA2719263u;
constexpr int32_t DRIVER_SEAT = -1;

struct HeadOverlay {
    int32_t index = -1;
    float opacity = 0.0f;
    int32_t colorType = 0;
    int32_t color = 0;
    int32_t secondColor = 0;
};

// A ped's look, part by part, as the look natives last set it.
struct PedLook {
    std::map<int32_t, std::array<int32_t, 3>> components;  // drawable, texture, palette
    std::map<int32_t, std::array<int32_t, 2>> props;       // drawable, texture
    std::map<int32_t, HeadOverlay> overlays;
    std::map<int32_t, float> faceFeatures;
    std::optional<std::array<int32_t, 6>> headBlendShapes;
    std::array<float, 3> headBlendMix{};
    int32_t eyeColour = -1;
    int32_t hairColour = 0;
    int32_t hairHighlight = 0;
};

// What a native that the host does not play left behind: the slots of its last call as pushed
// (those after the entity's handle, for a native that acts on one entity) and the number of calls.
struct KeptSetting {
    std::vector<uint64_t> arguments;
    int32_t calls = 0;
};
// By the native's role in the table of natives; looked up by the table's own text, so that a
// call of a native already kept makes no key.
using KeptSettings = std::map<std::string, KeptSetting, std::less<>>;

struct Entity {
    int32_t handle = 0;
    EntityKind kind = EntityKind::Object;
    uint32_t model = 0;
    Vector3 position;
    // The orientation is held three ways, kept in step by World::setQuaternion, setRotation and
    // setHeading: the heading is the turn about z in degrees from 0 to 360; the rotation is
    // degrees about x, y and z, turned as z first, then the turned y, then the turned x.
    Quaternion quaternion;
    Vector3 rotation;
    float heading = 0.0f;
    Vector3 velocity;
    int32_t health = 200;
    int32_t armour = 0;
    bool frozen = false;
    bool visible = true;
    int32_t alpha = 255;
    bool invincible = false;
    bool invincibleFlag = false;  // the second invincibility native of peds
    float lodDistance = 0.0f;
    // Attached entities are placed at attachOffset from what they are attached to; a blip shows
    // the entity it was made for (and stays, orphaned, when that entity goes).
    int32_t attachedTo = 0;
    Vector3 attachOffset;
    Vector3 attachRotation;

    // Peds.
    int32_t pedType = 4;
    int32_t vehicle = 0;  // handle of the vehicle the ped sits in, 0 on foot
    int32_t seat = 0;
    int32_t enteringVehicle = 0;
    int32_t enteringSeat = 0;
    int32_t enterFramesLeft = 0;
    uint32_t weapon = UNARMED_WEAPON;
    std::map<uint32_t, int32_t> ammo;
    bool stateBit = false;
    int32_t parachuteState = -1;
    bool jumping = false;
    bool shooting = false;
    std::string animationDictionary;
    std::string animationClip;
    std::optional<Vector3> aimTarget;  // the point of the aim task, until tasks are cleared
    float wetness = 0.0f;
    int32_t team = 0;
    PedLook look;
    // The relationship this ped was given towards another ped, by that ped's handle.
    std::map<int32_t, int32_t> relationships;
    // A ped whose health was set to 0 or less stays dead, whatever its health becomes, until the
    // three ped revive natives have reached it in their order.
    bool dead = false;
    int32_t reviveSteps = 0;  // of those natives, how many have come in order so far

    // Vehicles.
    int32_t seatCount = 4;  // the driver's seat and the passenger seats 0 to seatCount - 2
    float engineHealth = 1000.0f;
    float fuelTankHealth = 1000.0f;
    bool engineOn = false;
    bool stateFlag = false;
    int32_t pairA = 0;
    int32_t pairB = 0;
    int32_t stateValue = 0;
    int32_t doorLock = 0;
    std::set<int32_t> openDoors;
    int32_t colour1 = 0;
    int32_t colour2 = 0;
    int32_t paintType1 = 0;
    int32_t paintType2 = 0;
    std::optional<std::array<int32_t, 3>> customColour1;  // red, green, blue
    std::optional<std::array<int32_t, 3>> customColour2;
    std::string numberPlate;
    int32_t plateStyle = 0;
    std::map<int32_t, int32_t> mods;  // mod index by mod type
    int32_t livery = 0;
    std::map<int32_t, bool> extras;   // on or off by extra number
    int32_t hornSounds = 0;           // times the horn was sounded

    // Blips.
    int32_t sprite = 0;
    int32_t colour = 0;
    float scale = 1.0f;
    std::string name;

    // Pickups.
    int32_t pickupType = 0;
    bool collected = false;

    // Settings of the natives without a game model here (a remote ped's set-up, the jump, the
    // revive steps, a vehicle's preparation, the parachute object's set-up, ...).
    KeptSettings settings;

    // Checkpoints.
    int32_t checkpointType = 0;
    Vector3 target;
    float radius = 0.0f;
    uint32_t checkpointColour = 0;  // red in the lowest byte
    float heightA = 0.0f;
    float heightB = 0.0f;
};

// A shot from one point to another, as the shot native fires it.
struct Shot {
    uint64_t frame = 0;
    Vector3 from;
    Vector3 to;
    uint32_t weapon = 0;
    int32_t owner = 0;
};

struct ScreenText {
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
    float scale = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;  // red in the lowest byte
    int32_t font = 0;
};

struct Notification {
    uint64_t frame = 0;
    std::string text;
};

struct ScreenRectangle {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    uint32_t colour = 0;
};

// Loading of one model or animation dictionary.
struct LoadState {
    int32_t framesToLoad = 0;  // negative: never loads
    bool requested = false;
    int32_t framesLeft = 0;
    bool loaded = false;
};

class World {
public:
    World();

    uint64_t frame() const { return frame_; }

    // Entities.
    int32_t createEntity(EntityKind kind, uint32_t model, Vector3 position);
    Entity* find(int32_t handle);
    Entity* find(int32_t handle, EntityKind kind);
    const Entity* find(int32_t handle) const;
    bool exists(int32_t handle) const { return find(handle) != nullptr; }
    // Peds in a removed vehicle are put on foot and what was attached to a removed entity comes
    // loose, except blips: they stay where they were, as orphans.
    void remove(int32_t handle);
    const std::map<int32_t, Entity>& entities() const { return entities_; }
    std::vector<const Entity*> entitiesOfKind(EntityKind kind) const;

    // The local player: player index 0 and its ped.
    int32_t localPed() const { return localPed_; }
    Entity& localPedEntity();
    void setLocalPed(int32_t handle) { localPed_ = handle; }
    bool playerControl = true;

    // Where an entity is: a ped in a vehicle is where its vehicle is, an attached entity or a
    // blip is where it is attached.
    Vector3 positionOf(const Entity& entity) const;
    Vector3 offsetPosition(const Entity& entity, Vector3 offset) const;
    // A blip that shows an entity which is gone.
    bool orphanBlip(const Entity& blip) const;

    // Orientation, kept in step three ways (see Entity).
    static void setQuaternion(Entity& entity, Quaternion quaternion);
    static void setRotation(Entity& entity, Vector3 degrees);
    static void setHeading(Entity& entity, float degrees);

    // The local ped collects a pickup that it comes this close to: the pickup's object goes
    // while the pickup itself stays until it is removed.
    float pickupReach = 1.5f;

    // Vehicle seats.
    int32_t occupant(int32_t vehicle, int32_t seat) const;
    bool seatExists(const Entity& vehicle, int32_t seat) const;
    bool seatFree(int32_t vehicle, int32_t seat) const;
    void seatPed(Entity& ped, int32_t vehicle, int32_t seat);
    void unseatPed(Entity& ped);
    // Frames that an enter-vehicle task takes before the ped sits.
    int32_t enterVehicleFrames = 30;

    // Models: known ones load after their number of frames; unknown ones fail the validity tests.
    bool modelsKnownByDefault = false;
    int32_t defaultModelLoadFrames = 2;
    // framesToLoad: frames from the request until it has loaded; negative: never.
    void addModel(uint32_t model, int32_t framesToLoad);
    // The model becomes unknown to the game, whatever the default.
    void forgetModel(uint32_t model);
    bool modelKnown(uint32_t model) const;
    void requestModel(uint32_t model);
    bool modelLoaded(uint32_t model) const;
    std::optional<LoadState> modelState(uint32_t model) const;

    int32_t animationLoadFrames = 1;
    void requestAnimationDictionary(const std::string& name);
    bool animationDictionaryLoaded(const std::string& name) const;

    // Controls held down, by group and control number.
    std::set<std::pair<int32_t, int32_t>> pressedControls;
    bool hornPressed = false;

    // The game camera.
    Vector3 cameraPosition;
    Vector3 cameraRotation;

    // World state the plug-in sets.
    int32_t clockHour = 12;
    int32_t clockMinute = 0;
    int32_t clockSecond = 0;
    bool clockPaused = false;
    int32_t day = 1;
    int32_t month = 1;
    int32_t year = 2016;
    std::string weather;
    bool blackout = false;
    std::set<std::string> mapSectionsRemoved;
    std::set<std::string> mapSectionsRequested;
    std::vector<std::string> stoppedScripts;
    std::map<uint32_t, Vector3> doors;  // registered doors by their key
    std::map<uint32_t, int32_t> stats;  // game statistics by the hash of their name
    std::optional<std::array<float, 2>> waypoint;
    // Settings of the natives without a game model here that act on no one entity: the per-frame
    // settings, the waypoint's reset and setting, the local revive's steps, the session settings.
    KeptSettings settings;
    bool screenFadedOut = false;
    std::set<std::string> screenEffects;  // running screen effects
    std::vector<Shot> shots;

    // Text commands: components gathered between a begin and an end native.
    void beginText(const std::string& format);
    void addTextComponent(const std::string& text);
    std::string endText();
    ScreenText textStyle;  // font, scale and colour for the next text drawn

    std::vector<Notification> notifications;
    std::vector<std::string> spinnerTexts;
    // What the plug-in drew during the current (or, between frames, the last) frame.
    std::vector<ScreenText> screenTexts;
    std::vector<ScreenRectangle> rectangles;

    // Frame steps, called by the host around each script pass.
    void beginFrame();
    void endFrame();

private:
    uint64_t frame_ = 0;
    static constexpr int32_t kFirstHandle = 1001;
    int32_t nextHandle_ = kFirstHandle;
    int32_t localPed_ = 0;
    void collectPickups();

    std::map<int32_t, Entity> entities_;
    // Handles are never reused: entity by handle - kFirstHandle, null once removed. A pass asks
    // for thousands of entities, too many for the map's walk.
    std::vector<Entity*> byHandle_;
    std::map<uint32_t, LoadState> models_;
    std::set<uint32_t> unknownModels_;
    std::map<std::string, LoadState> animationDictionaries_;
    std::vector<std::string> textComponents_;
};

// The game's text hash: Jenkins' one-at-a-time hash of the lower-case text.
uint32_t hashText(const std::string& text);

}  // namespace gamehost
