#include "world.h"

#include <cctype>

namespace gamehost {

namespace {

// Models the game knows from the start; the local player's own model is loaded already.
const char* const startingModels[] = {"player_zero", "player_one", "player_two", "mp_m_freemode_01",
                                      "mp_f_freemode_01", "dilettante"};
constexpr uint32_t PARACHUTE_OBJECT_MODEL = 1740193300u;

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

void stepLoad(LoadState& state) {
    if (!state.requested || state.loaded || state.framesToLoad < 0) return;
    if (--state.framesLeft <= 0) state.loaded = true;
}

}  // namespace

uint32_t hashText(const std::string& text) {
    uint32_t hash = 0;
    for (unsigned char c : text) {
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
    models_[playerModel].requested = true;
    models_[playerModel].loaded = true;
    localPed_ = createEntity(EntityKind::Ped, playerModel, {0.0f, 0.0f, 72.0f});
    localPedEntity().pedType = 0;
}

int32_t World::createEntity(EntityKind kind, uint32_t model, Vector3 position) {
    int32_t handle = nextHandle_++;
    Entity& entity = entities_[handle];
    entity.handle = handle;
    entity.kind = kind;
    entity.model = model;
    entity.position = position;
    if (kind == EntityKind::Vehicle) entity.health = 1000;
    return handle;
}

Entity* World::find(int32_t handle) {
    auto it = entities_.find(handle);
    return it == entities_.end() ? nullptr : &it->second;
}

Entity* World::find(int32_t handle, EntityKind kind) {
    Entity* entity = find(handle);
    return entity && entity->kind == kind ? entity : nullptr;
}

void World::remove(int32_t handle) {
    Entity* entity = find(handle);
    if (!entity || handle == localPed_) return;  // the game never deletes the player's ped
    if (entity->kind == EntityKind::Vehicle) {
        for (auto& [other, ped] : entities_)
            if (ped.kind == EntityKind::Ped) {
                if (ped.vehicle == handle) unseatPed(ped);
                if (ped.enteringVehicle == handle) ped.enteringVehicle = 0;
            }
    }
    entities_.erase(handle);
}

std::vector<const Entity*> World::entitiesOfKind(EntityKind kind) const {
    std::vector<const Entity*> result;
    for (const auto& [handle, entity] : entities_)
        if (entity.kind == kind) result.push_back(&entity);
    return result;
}

Entity& World::localPedEntity() { return entities_.at(localPed_); }

Vector3 World::positionOf(const Entity& entity) const {
    if (entity.kind == EntityKind::Ped && entity.vehicle != 0) {
        auto it = entities_.find(entity.vehicle);
        if (it != entities_.end()) return it->second.position;
    }
    return entity.position;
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
    return seat >= DRIVER_SEAT && seat <= vehicle.seatCount - 2;
}

bool World::seatFree(int32_t vehicle, int32_t seat) const {
    auto it = entities_.find(vehicle);
    if (it == entities_.end() || it->second.kind != EntityKind::Vehicle) return false;
    return seatExists(it->second, seat) && occupant(vehicle, seat) == 0;
}

void World::seatPed(Entity& ped, int32_t vehicle, int32_t seat) {
    Entity* car = find(vehicle, EntityKind::Vehicle);
    if (!car || !seatExists(*car, seat)) return;
    if (int32_t previous = occupant(vehicle, seat); previous != 0 && previous != ped.handle)
        unseatPed(*find(previous));
    ped.vehicle = vehicle;
    ped.seat = seat;
    ped.enteringVehicle = 0;
}

void World::unseatPed(Entity& ped) {
    if (ped.vehicle == 0) return;
    if (const Entity* car = find(ped.vehicle)) ped.position = {car->position.x - 2.0f, car->position.y, car->position.z};
    ped.vehicle = 0;
    ped.seat = 0;
}

void World::addModel(uint32_t model, int32_t framesToLoad) {
    unknownModels_.erase(model);
    models_[model].framesToLoad = framesToLoad;
}

void World::forgetModel(uint32_t model) {
    models_.erase(model);
    unknownModels_.insert(model);
}

bool World::modelKnown(uint32_t model) const {
    if (unknownModels_.count(model)) return false;
    return models_.count(model) != 0 || modelsKnownByDefault;
}

void World::requestModel(uint32_t model) {
    if (!modelKnown(model)) return;
    LoadState& state = models_.try_emplace(model, LoadState{defaultModelLoadFrames}).first->second;
    if (state.requested) return;
    state.requested = true;
    state.framesLeft = state.framesToLoad;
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

void World::endFrame() {
    for (auto& [model, state] : models_) stepLoad(state);
    for (auto& [name, state] : animationDictionaries_) stepLoad(state);
    for (auto& [handle, ped] : entities_) {
        if (ped.kind != EntityKind::Ped || ped.enteringVehicle == 0) continue;
        if (--ped.enterFramesLeft > 0) continue;
        int32_t vehicle = ped.enteringVehicle;
        ped.enteringVehicle = 0;
        if (seatFree(vehicle, ped.enteringSeat)) seatPed(ped, vehicle, ped.enteringSeat);
    }
}

}  // namespace gamehost
