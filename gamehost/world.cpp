/*
 * Keeps the simulated game state: entities by handle, their placement and seats, model and
 * animation loading, and the texts being built. Natives change it during a frame, between
 * beginFrame, which drops last frame's drawings, and endFrame, which collects pickups, advances
 * loads and finishes peds entering vehicles. A handle leads to its entity through an index table,
 * while a position is worked out on demand from the vehicle or attachment that carries the entity.
 */
#include "world.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gamehost {

namespace {

// Models the game knows from the start; the local player's own model is loaded already.
const char* const startingModels[] = {"player_zero", "player_one", "player_two", "mp_m_freemode_01",
                                      "mp_f_freemode_01", "dilettante"};
constexpr uint32_t PARACHUTE_OBJECT_MODEL = 1740193300u;

// Needs a unit quaternion. A 90 degree turn about z, with z and w both 0.7071, takes (1, 0, 0) to
// x = 1 - 2 * 0.5 = 0 and y = 2 * 0.5 = 1.
Vector3 rotate(const Quaternion& q, Vector3 v) {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part of q.
    float cx = q.y * v.z - q.z * v.y;
    float cy = q.z * v.x - q.x * v.z;
    float cz = q.x * v.y - q.y * v.x;
    float ccx = q.y * cz - q.z * cy;
    float ccy = q.z * cx - q.x * cz;
    float ccz = q.x * cy - q.y * cx;
    return {v.x + 2.0f * (q.w * cx + ccx), v.y + 2.0f * (q.w * cy + ccy), v.z + 2.0f * (q.w * cz + ccz)};
}

constexpr float DEGREES = 180.0f / 3.14159265358979f;

// The product turns by b first and then by a, so the operand order matters.
Quaternion multiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion aboutAxis(int axis, float degrees) {
    // Dividing by DEGREES gives radians, and a quaternion holds half the angle: 90 degrees becomes
    // about 0.785.
    float half = degrees / DEGREES / 2.0f;
    Quaternion q{0.0f, 0.0f, 0.0f, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

float headingOf(float degrees) {
    // fmod keeps the sign of its input, so -450 gives -90 and then 270.
    float heading = std::fmod(degrees, 360.0f);
    return heading < 0.0f ? heading + 360.0f : heading;
}

// The angles about x, y and z whose turns, z first, give the quaternion.
Vector3 anglesOf(const Quaternion& q) {
    // Rounding can push the value just past 1, where asin would return NaN.
    float sinY = std::clamp(2.0f * (q.w * q.y - q.z * q.x), -1.0f, 1.0f);
    return {std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * DEGREES,
            std::asin(sinY) * DEGREES,
            std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * DEGREES};
}

float distance(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void stepLoad(LoadState& state) {
    // A negative framesToLoad marks something that never finishes loading.
    if (!state.requested || state.loaded || state.framesToLoad < 0) return;
    // With framesToLoad 2, the first endFrame leaves 1 and the second reaches 0 and marks it
    // loaded.
    if (--state.framesLeft <= 0) state.loaded = true;
}

}  // namespace

const char* kindName(EntityKind kind) {
    switch (kind) {
        case EntityKind::Ped: return "ped";
        case EntityKind::Vehicle: return "vehicle";
        case EntityKind::Object: return "object";
        case EntityKind::Pickup: return "pickup";
        case EntityKind::Blip: return "blip";
        case EntityKind::Checkpoint: return "checkpoint";
    }
    return "entity";
}

uint32_t hashText(const std::string& text) {
    uint32_t hash = 0;
    for (unsigned char c : text) {
        // Lower-casing makes names that differ only in case hash alike. The unsigned char matters
        // because tolower is undefined for negative values other than EOF.
        hash += static_cast<uint32_t>(std::tolower(c));
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

World::World() {
    for (const char* name : startingModels) addModel(hashText(name), defaultModelLoadFrames);
    addModel(PARACHUTE_OBJECT_MODEL, defaultModelLoadFrames);
    uint32_t playerModel = hashText("player_zero");
    // Marked loaded directly, so the player's model is usable before any frame has passed.
    models_[playerModel].requested = true;
    models_[playerModel].loaded = true;
    localPed_ = createEntity(EntityKind::Ped, playerModel, {0.0f, 0.0f, 72.0f});
    localPedEntity().pedType = 0;
}

int32_t World::createEntity(EntityKind kind, uint32_t model, Vector3 position) {
    int32_t handle = nextHandle_++;
    Entity& entity = entities_[handle];
    // Each handle gets one slot, in order, and find relies on that. The stored pointer also needs
    // entities_ to keep its elements in place as it grows.
    byHandle_.push_back(&entity);
    entity.handle = handle;
    entity.kind = kind;
    entity.model = model;
    entity.position = position;
    if (kind == EntityKind::Vehicle) entity.health = 1000;
    return handle;
}

Entity* World::find(int32_t handle) {
    // Rejects handles never given out; a removed entity's handle passes this test but finds a null
    // slot.
    if (handle < kFirstHandle || handle >= nextHandle_) return nullptr;
    return byHandle_[static_cast<size_t>(handle - kFirstHandle)];
}

const Entity* World::find(int32_t handle) const { return const_cast<World*>(this)->find(handle); }

Entity* World::find(int32_t handle, EntityKind kind) {
    Entity* entity = find(handle);
    return entity && entity->kind == kind ? entity : nullptr;
}

void World::remove(int32_t handle) {
    Entity* entity = find(handle);
    if (!entity || handle == localPed_) return;  // the game never deletes the player's ped
    // References to the entity are undone before it is erased, so peds are put out of it and
    // nothing but blips stays attached.
    for (auto& [other, entry] : entities_) {
        if (entry.kind == EntityKind::Ped) {
            if (entry.vehicle == handle) unseatPed(entry);
            if (entry.enteringVehicle == handle) entry.enteringVehicle = 0;
        }
        if (entry.attachedTo == handle && entry.kind != EntityKind::Blip) {
            // Fixes the world position while the target can still be found; afterwards the offset
            // could not be resolved. Blips keep their dead target so that orphanBlip can recognise
            // them.
            entry.position = positionOf(entry);
            entry.attachedTo = 0;
        }
    }
    // The slot is emptied, not removed, because later handles are indexed by their distance from
    // the first.
    byHandle_[static_cast<size_t>(handle - kFirstHandle)] = nullptr;
    entities_.erase(handle);
}

std::vector<const Entity*> World::entitiesOfKind(EntityKind kind) const {
    std::vector<const Entity*> result;
    for (const auto& [handle, entity] : entities_)
        if (entity.kind == kind) result.push_back(&entity);
    return result;
}

Entity& World::localPedEntity() {
    Entity* ped = find(localPed_);
    if (ped == nullptr) throw std::out_of_range("the local ped is gone");
    return *ped;
}

// A seated ped takes its vehicle's position, ahead of any attachment. The stored position counts
// only when neither carrier is found.
Vector3 World::positionOf(const Entity& entity) const {
    if (entity.kind == EntityKind::Ped && entity.vehicle != 0) {
        if (const Entity* car = find(entity.vehicle)) return positionOf(*car);
    }
    // The world refuses attachments that would close a loop, so this ends.
    if (entity.attachedTo != 0) {
        if (const Entity* target = find(entity.attachedTo)) return offsetPosition(*target, entity.attachOffset);
    }
    return entity.position;
}

bool World::orphanBlip(const Entity& blip) const {
    return blip.kind == EntityKind::Blip && blip.attachedTo != 0 && !exists(blip.attachedTo);
}

void World::setQuaternion(Entity& entity, Quaternion q) {
    entity.quaternion = q;
    entity.rotation = anglesOf(q);
    entity.heading = headingOf(entity.rotation.z);
}

void World::setRotation(Entity& entity, Vector3 degrees) {
    // The right operand acts first, so a vector is turned about x, then y, then z, matching
    // anglesOf.
    entity.quaternion =
        multiply(multiply(aboutAxis(2, degrees.z), aboutAxis(1, degrees.y)), aboutAxis(0, degrees.x));
    // Keeps the angles as given, while the heading is wrapped: z = 450 stays 450 in rotation but
    // gives heading 90.
    entity.rotation = degrees;
    entity.heading = headingOf(degrees.z);
}

void World::setHeading(Entity& entity, float degrees) {
    // Pitch and roll are reset to zero, not preserved.
    setRotation(entity, {0.0f, 0.0f, headingOf(degrees)});
}

Vector3 World::offsetPosition(const Entity& entity, Vector3 offset) const {
    Vector3 origin = positionOf(entity);
    Vector3 turned = rotate(entity.quaternion, offset);
    return {origin.x + turned.x, origin.y + turned.y, origin.z + turned.z};
}

int32_t World::occupant(int32_t vehicle, int32_t seat) const {
    for (const auto& [handle, entity] : entities_)
        if (entity.kind == EntityKind::Ped && entity.vehicle == vehicle && entity.seat == seat) return handle;
    return 0;
}

bool World::seatExists(const Entity& vehicle, int32_t seat) const {
    // The driver's seat lies below seat 0, so a seatCount of 4 makes 2 the highest seat.
    return seat >= DRIVER_SEAT && seat <= vehicle.seatCount - 2;
}

bool World::seatFree(int32_t vehicle, int32_t seat) const {
    const Entity* car = find(vehicle);
    if (car == nullptr || car->kind != EntityKind::Vehicle) return false;
    return seatExists(*car, seat) && occupant(vehicle, seat) == 0;
}

void World::seatPed(Entity& ped, int32_t vehicle, int32_t seat) {
    Entity* car = find(vehicle, EntityKind::Vehicle);
    if (!car || !seatExists(*car, seat)) return;
    // Someone else in the seat is put out first, which keeps one ped per seat; a ped already
    // sitting there is left alone.
    if (int32_t previous = occupant(vehicle, seat); previous != 0 && previous != ped.handle)
        unseatPed(*find(previous));
    ped.vehicle = vehicle;
    ped.seat = seat;
    ped.enteringVehicle = 0;
}

void World::unseatPed(Entity& ped) {
    if (ped.vehicle == 0) return;
    // The ped lands 2 units away along the world's x axis, whatever the car's heading: a car at x
    // = 10 puts it at 8.
    if (const Entity* car = find(ped.vehicle)) ped.position = {car->position.x - 2.0f, car->position.y, car->position.z};
    ped.vehicle = 0;
    ped.seat = 0;
}

void World::addModel(uint32_t model, int32_t framesToLoad) {
    unknownModels_.erase(model);
    // Only the load time changes, so a countdown already running keeps its remaining frames.
    models_[model].framesToLoad = framesToLoad;
}

void World::forgetModel(uint32_t model) {
    models_.erase(model);
    unknownModels_.insert(model);
}

bool World::modelKnown(uint32_t model) const {
    // A forgotten model stays unknown even when modelsKnownByDefault is on, until addModel brings
    // it back.
    if (unknownModels_.count(model)) return false;
    return models_.count(model) != 0 || modelsKnownByDefault;
}

void World::requestModel(uint32_t model) {
    if (!modelKnown(model)) return;
    // try_emplace leaves an existing entry and its own load time alone; only a model not yet
    // listed gets the default.
    LoadState& state = models_.try_emplace(model, LoadState{defaultModelLoadFrames}).first->second;
    // Scripts may request every frame while waiting, and restarting the countdown here would keep
    // the load from finishing.
    if (state.requested) return;
    state.requested = true;
    state.framesLeft = state.framesToLoad;
    // Zero frames means loaded at once, without waiting for endFrame.
    state.loaded = state.framesToLoad == 0;
}

bool World::modelLoaded(uint32_t model) const {
    auto it = models_.find(model);
    return it != models_.end() && it->second.loaded;
}

std::optional<LoadState> World::modelState(uint32_t model) const {
    auto it = models_.find(model);
    if (it == models_.end()) return std::nullopt;
    return it->second;
}

void World::requestAnimationDictionary(const std::string& name) {
    // Unlike models, any name is accepted and gets an entry on its first request.
    LoadState& state = animationDictionaries_[name];
    if (state.requested) return;
    state.framesToLoad = animationLoadFrames;
    state.requested = true;
    state.framesLeft = animationLoadFrames;
    state.loaded = animationLoadFrames == 0;
}

bool World::animationDictionaryLoaded(const std::string& name) const {
    auto it = animationDictionaries_.find(name);
    return it != animationDictionaries_.end() && it->second.loaded;
}

// The label passed in is ignored; only parts added afterwards make up the text.
void World::beginText(const std::string&) { textComponents_.clear(); }

void World::addTextComponent(const std::string& text) { textComponents_.push_back(text); }

std::string World::endText() {
    std::string text;
    for (const std::string& part : textComponents_) text += part;
    textComponents_.clear();
    return text;
}

void World::beginFrame() {
    ++frame_;
    screenTexts.clear();
    rectangles.clear();
}

void World::collectPickups() {
    Vector3 ped = positionOf(localPedEntity());
    // The reach is inclusive, and a collected pickup stays in the world with its flag set.
    for (auto& [handle, pickup] : entities_)
        if (pickup.kind == EntityKind::Pickup && !pickup.collected && distance(ped, pickup.position) <= pickupReach)
            pickup.collected = true;
}

void World::endFrame() {
    collectPickups();
    for (auto& [model, state] : models_) stepLoad(state);
    for (auto& [name, state] : animationDictionaries_) stepLoad(state);
    for (auto& [handle, ped] : entities_) {
        if (ped.kind != EntityKind::Ped || ped.enteringVehicle == 0) continue;
        // With enterFramesLeft at 3, two frames are skipped and the ped is seated at the end of
        // the third.
        if (--ped.enterFramesLeft > 0) continue;
        int32_t vehicle = ped.enteringVehicle;
        ped.enteringVehicle = 0;
        // The seat is tested again because it may have been taken meanwhile. The ped then gives
        // up, whereas seatPed alone would throw the occupant out.
        if (seatFree(vehicle, ped.enteringSeat)) seatPed(ped, vehicle, ped.enteringSeat);
    }
}

}  // namespace gamehost
