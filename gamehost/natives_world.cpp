// Natives of the world at large: models, animations, the clock, the weather, game scripts, map
// sections, doors, statistics, the waypoint and the camera.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

void playAnimation(NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    // A dictionary that is not loaded yet drops the call; it is not queued for later, so the
    // script must wait for the load first. The clip name is stored without being checked.
    if (!ped || !c.world.animationDictionaryLoaded(c.text(1))) return;
    ped->animationDictionary = c.text(1);
    ped->animationClip = c.text(2);
}

void stopAnimation(NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    // Stops only the animation that is recorded now. If clip A was replaced by clip B, a late stop
    // for A leaves B playing.
    if (!ped || ped->animationDictionary != c.text(1) || ped->animationClip != c.text(2)) return;
    // Both names are cleared together, since the pair stands for the one current animation.
    ped->animationDictionary.clear();
    ped->animationClip.clear();
}

// Screen points are not projected; a point counts as on screen at the centre.
void worldToScreen(NativeContext& c) {
    // The point in arguments 0 to 2 is not read; the results go to output arguments 3 and 4.
    c.writeOutput<float>(3, 0.5f);
    c.writeOutput<float>(4, 0.5f);
    c.returnBool(true);
}

// Values are stored as given, with no wrapping: minute 75 stays 75 and does not advance the hour.
void setClock(NativeContext& c) {
    c.world.clockHour = c.i32(0);
    c.world.clockMinute = c.i32(1);
    c.world.clockSecond = c.i32(2);
}

// The order is day, month, year, also stored unchecked.
void setDate(NativeContext& c) {
    c.world.day = c.i32(0);
    c.world.month = c.i32(1);
    c.world.year = c.i32(2);
}

// The text hash is unsigned but returned as a signed integer with the same bits, so 4294967295
// comes back as -1. Requesting a model or dictionary only starts its load; scripts poll the
// matching loaded query, which can turn true as endFrame counts frames down.
const std::array natives = {
    NativeEffect{0xD24D37CC275948CC, [](NativeContext& c) { c.returnInt(static_cast<int32_t>(hashText(c.text(0)))); }},
    NativeEffect{0x35B9E0803292B641, [](NativeContext& c) { c.returnBool(c.world.modelKnown(c.u32(0))); }},
    NativeEffect{0xC0296A2EDF545E92, [](NativeContext& c) { c.returnBool(c.world.modelKnown(c.u32(0))); }},
    NativeEffect{0x963D27A58DF860AC, [](NativeContext& c) { c.world.requestModel(c.u32(0)); }},
    NativeEffect{0x98A4EB5D89A0C952, [](NativeContext& c) { c.returnBool(c.world.modelLoaded(c.u32(0))); }},
    NativeEffect{0xD031A9162D01088C, [](NativeContext& c) { c.returnBool(c.world.animationDictionaryLoaded(c.text(0))); }},
    NativeEffect{0xD3BD40951412FEF6, [](NativeContext& c) { c.world.requestAnimationDictionary(c.text(0)); }},
    NativeEffect{0xEA47FE3719165B94, playAnimation},
    NativeEffect{0x97FF36A1D40EA00A, stopAnimation},
    NativeEffect{0x47C3B5848C3E45D8, setClock},
    NativeEffect{0x4055E40BD2DBEC1D, [](NativeContext& c) { c.world.clockPaused = c.flag(0); }},
    NativeEffect{0xB096419DF0D06CE7, setDate},
    NativeEffect{0x29B487C359E19889, [](NativeContext& c) { c.world.weather = c.text(0); }},
    NativeEffect{0xFB5045B7C42B75BF, [](NativeContext& c) { c.world.weather = c.text(0); }},
    NativeEffect{0x9DC711BC69C548DF, [](NativeContext& c) { c.world.stoppedScripts.push_back(c.text(0)); }},
    NativeEffect{0xEE6C5AD3ECE0A82D, [](NativeContext& c) {
                     // A section is kept in at most one of the two sets. Requesting it and then
                     // removing it leaves it only among the removed.
                     c.world.mapSectionsRemoved.insert(c.text(0));
                     c.world.mapSectionsRequested.erase(c.text(0));
                 }},
    NativeEffect{0x41B4893843BBDB74, [](NativeContext& c) {
                     // The mirror of the removal above: the latest call decides which set holds
                     // the name.
                     c.world.mapSectionsRequested.insert(c.text(0));
                     c.world.mapSectionsRemoved.erase(c.text(0));
                 }},
    NativeEffect{0x14D6F5678D8F1B37, [](NativeContext& c) { c.returnVector(c.world.cameraPosition); }},
    NativeEffect{0x837765A25378F0BB, [](NativeContext& c) { c.returnVector(c.world.cameraRotation); }},
    NativeEffect{0x34E82F05DF2974F5, worldToScreen},
    NativeEffect{0x1268615ACE24D504, [](NativeContext& c) { c.world.blackout = c.flag(0); }},
    NativeEffect{0xF82D8F1926A02C3D, [](NativeContext& c) { c.world.doors[c.u32(0)] = c.vector(1); }},
    NativeEffect{0xB3271D7AB655B441, [](NativeContext& c) { c.world.stats[c.u32(0)] = c.i32(1); }},
    NativeEffect{0xFE43368D2AA4F2FC, [](NativeContext& c) { c.world.waypoint = std::array<float, 2>{c.f32(0), c.f32(1)}; }},
    NativeEffect{0xA7E4E2D361C2627F, [](NativeContext& c) { c.world.waypoint.reset(); }},
};

}  // namespace

std::span<const NativeEffect> worldNatives() { return natives; }

}  // namespace gamehost
