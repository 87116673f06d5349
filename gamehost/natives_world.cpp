// Natives of the world at large: models, animations, objects, pickups, checkpoints, the clock,
// the weather, game scripts, map sections and the camera.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

void createObject(NativeContext& c) {
    uint32_t model = c.u32(0);
    if (!c.world.modelLoaded(model)) return;
    c.returnInt(c.world.createEntity(EntityKind::Object, model, c.vector(1)));
}

void createPickup(NativeContext& c) {
    int32_t handle = c.world.createEntity(EntityKind::Pickup, c.u32(11), c.vector(1));
    Entity& pickup = *c.world.find(handle);
    pickup.pickupType = c.i32(0);
    pickup.rotation = c.vector(4);
    c.returnInt(handle);
}

void createCheckpoint(NativeContext& c) {
    int32_t handle = c.world.createEntity(EntityKind::Checkpoint, 0, c.vector(1));
    Entity& checkpoint = *c.world.find(handle);
    checkpoint.checkpointType = c.i32(0);
    checkpoint.target = c.vector(4);
    checkpoint.radius = c.f32(7);
    c.returnInt(handle);
}

void setCheckpointHeights(NativeContext& c) {
    Entity* checkpoint = entityArg(c, 0, EntityKind::Checkpoint);
    if (!checkpoint) return;
    checkpoint->heightA = c.f32(1);
    checkpoint->heightB = c.f32(2);
    checkpoint->radius = c.f32(3);
}

void playAnimation(NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    if (!ped || !c.world.animationDictionaryLoaded(c.text(1))) return;
    ped->animationDictionary = c.text(1);
    ped->animationClip = c.text(2);
}

void stopAnimation(NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    if (!ped || ped->animationDictionary != c.text(1) || ped->animationClip != c.text(2)) return;
    ped->animationDictionary.clear();
    ped->animationClip.clear();
}

// Screen points are not projected; a point counts as on screen at the centre.
void worldToScreen(NativeContext& c) {
    c.writeOutput<float>(3, 0.5f);
    c.writeOutput<float>(4, 0.5f);
    c.returnBool(true);
}

void setClock(NativeContext& c) {
    c.world.clockHour = c.i32(0);
    c.world.clockMinute = c.i32(1);
    c.world.clockSecond = c.i32(2);
}

void setDate(NativeContext& c) {
    c.world.day = c.i32(0);
    c.world.month = c.i32(1);
    c.world.year = c.i32(2);
}

const std::array natives = {
    NativeEntry{0xD24D37CC275948CC, "text_hash", textArg(0),
                [](NativeContext& c) { c.returnInt(static_cast<int32_t>(hashText(c.text(0)))); }},
    NativeEntry{0x35B9E0803292B641, "model_in_image", 0, [](NativeContext& c) { c.returnBool(c.world.modelKnown(c.u32(0))); }},
    NativeEntry{0xC0296A2EDF545E92, "model_valid", 0, [](NativeContext& c) { c.returnBool(c.world.modelKnown(c.u32(0))); }},
    NativeEntry{0x963D27A58DF860AC, "model_request", 0, [](NativeContext& c) { c.world.requestModel(c.u32(0)); }},
    NativeEntry{0x98A4EB5D89A0C952, "model_loaded", 0, [](NativeContext& c) { c.returnBool(c.world.modelLoaded(c.u32(0))); }},
    NativeEntry{0xE532F5D78798DAAB, "model_release", 0, [](NativeContext&) {}},
    NativeEntry{0xD031A9162D01088C, "animation_dictionary_loaded", textArg(0),
                [](NativeContext& c) { c.returnBool(c.world.animationDictionaryLoaded(c.text(0))); }},
    NativeEntry{0xD3BD40951412FEF6, "animation_dictionary_request", textArg(0),
                [](NativeContext& c) { c.world.requestAnimationDictionary(c.text(0)); }},
    NativeEntry{0xEA47FE3719165B94, "ped_play_animation", textArg(1) | textArg(2), playAnimation},
    NativeEntry{0x97FF36A1D40EA00A, "ped_stop_animation", textArg(1) | textArg(2), stopAnimation},
    NativeEntry{0x509D5878EB39E842, "object_create", 0, createObject},
    NativeEntry{0x9A294B2138ABB884, "object_create_with_flag", 0, createObject},
    NativeEntry{0x891804727E0A98B7, "pickup_create", 0, createPickup},
    NativeEntry{0xAFC1CA75AD4074D1, "pickup_exists", 0,
                [](NativeContext& c) { c.returnBool(entityArg(c, 0, EntityKind::Pickup) != nullptr); }},
    NativeEntry{0xD9EFB6DBF7DAAEA3, "pickup_object_exists", 0, [](NativeContext& c) {
                    Entity* pickup = entityArg(c, 0, EntityKind::Pickup);
                    c.returnBool(pickup && !pickup->collected);
                }},
    NativeEntry{0x3288D8ACAECD2AB2, "pickup_remove", 0, [](NativeContext& c) {
                    if (entityArg(c, 0, EntityKind::Pickup)) c.world.remove(c.i32(0));
                }},
    NativeEntry{0x0134F0835AB6BFCB, "checkpoint_create", 0, createCheckpoint},
    NativeEntry{0x2707AAE9D9297D89, "checkpoint_set_heights", 0, setCheckpointHeights},
    NativeEntry{0xF5ED37F54CD4D52E, "checkpoint_delete", 0, [](NativeContext& c) {
                    if (entityArg(c, 0, EntityKind::Checkpoint)) c.world.remove(c.i32(0));
                }},
    NativeEntry{0x47C3B5848C3E45D8, "clock_set", 0, setClock},
    NativeEntry{0x4055E40BD2DBEC1D, "clock_pause", 0, [](NativeContext& c) { c.world.clockPaused = c.flag(0); }},
    NativeEntry{0xB096419DF0D06CE7, "date_set", 0, setDate},
    NativeEntry{0x29B487C359E19889, "weather_set", textArg(0), [](NativeContext& c) { c.world.weather = c.text(0); }},
    NativeEntry{0xFB5045B7C42B75BF, "weather_set_over_time", textArg(0), [](NativeContext& c) { c.world.weather = c.text(0); }},
    NativeEntry{0x4C68DDDDF0097317, "game_script_release", textArg(0), [](NativeContext&) {}},
    NativeEntry{0x9DC711BC69C548DF, "game_script_stop", textArg(0),
                [](NativeContext& c) { c.world.stoppedScripts.push_back(c.text(0)); }},
    NativeEntry{0xEE6C5AD3ECE0A82D, "map_section_remove", textArg(0), [](NativeContext& c) {
                    c.world.mapSectionsRemoved.insert(c.text(0));
                    c.world.mapSectionsRequested.erase(c.text(0));
                }},
    NativeEntry{0x41B4893843BBDB74, "map_section_request", textArg(0), [](NativeContext& c) {
                    c.world.mapSectionsRequested.insert(c.text(0));
                    c.world.mapSectionsRemoved.erase(c.text(0));
                }},
    NativeEntry{0x14D6F5678D8F1B37, "camera_position", 0, [](NativeContext& c) { c.returnVector(c.world.cameraPosition); }},
    NativeEntry{0x837765A25378F0BB, "camera_rotation", 0, [](NativeContext& c) { c.returnVector(c.world.cameraRotation); }},
    NativeEntry{0x34E82F05DF2974F5, "world_to_screen", 0, worldToScreen},
    NativeEntry{0x2206BF9A37B7F724, "screen_effect_start", textArg(0), [](NativeContext&) {}},
    NativeEntry{0x068E835A1D0DC0E3, "screen_effect_stop", textArg(0), [](NativeContext&) {}},
};

}  // namespace

std::span<const NativeEntry> worldNatives() { return natives; }

}  // namespace gamehost
