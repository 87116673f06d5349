#pragma once
// The small game world the natives act on: entities with handles that are never reused, the
// local player, model and animation loading, and what the plug-in drew on the screen.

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

// The game's hash of an unarmed ped's weapon.
constexpr uint32_t UNARMED_WEAPON = 0xA2719263u;
constexpr int32_t DRIVER_SEAT = -1;

struct Entity {
    int32_t handle = 0;
    EntityKind kind = EntityKind::Object;
    uint32_t model = 0;
    Vector3 position;
    Quaternion quaternion;
    Vector3 rotation;  // degrees, as last set by a rotation native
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
    std::string numberPlate;

    // Blips.
    int32_t attachedTo = 0;
    int32_t sprite = 0;
    int32_t colour = 0;
    float scale = 1.0f;
    std::string name;

    // Pickups.
    int32_t pickupType = 0;
    bool collected = false;

    // Checkpoints.
    int32_t checkpointType = 0;
    Vector3 target;
    float radius = 0.0f;
    float heightA = 0.0f;
    float heightB = 0.0f;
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
    bool exists(int32_t handle) const { return entities_.count(handle) != 0; }
    void remove(int32_t handle);
    const std::map<int32_t, Entity>& entities() const { return entities_; }
    std::vector<const Entity*> entitiesOfKind(EntityKind kind) const;

    // The local player: player index 0 and its ped.
    int32_t localPed() const { return localPed_; }
    Entity& localPedEntity();
    void setLocalPed(int32_t handle) { localPed_ = handle; }
    bool playerControl = true;

    // Where an entity is: a ped in a vehicle is where its vehicle is.
    Vector3 positionOf(const Entity& entity) const;
    Vector3 offsetPosition(const Entity& entity, Vector3 offset) const;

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
    std::set<std::string> mapSectionsRemoved;
    std::set<std::string> mapSectionsRequested;
    std::vector<std::string> stoppedScripts;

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
    int32_t nextHandle_ = 1001;
    int32_t localPed_ = 0;
    std::map<int32_t, Entity> entities_;
    std::map<uint32_t, LoadState> models_;
    std::set<uint32_t> unknownModels_;
    std::map<std::string, LoadState> animationDictionaries_;
    std::vector<std::string> textComponents_;
};

// The game's text hash: Jenkins' one-at-a-time hash of the lower-case text.
uint32_t hashText(const std::string& text);

}  // namespace gamehost
