// Natives of a ped's look: clothing components, props, head blend, head overlays and their
// colours, face features, eye and hair colour.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

// Narrows argument 0 to a ped and hands out a pointer into that ped's own look, so writes through
// it change the entity directly. It is null when entityArg finds no ped, which is why the natives
// here test it first and then do nothing.
PedLook* lookArg(const NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    return ped ? &ped->look : nullptr;
}

void headBlend(NativeContext& c) {
    PedLook* look = lookArg(c);
    if (!look) return;
    look->headBlendShapes = {c.i32(1), c.i32(2), c.i32(3), c.i32(4), c.i32(5), c.i32(6)};
    look->headBlendMix = {c.f32(7), c.f32(8), c.f32(9)};
}

void headOverlay(NativeContext& c) {
    PedLook* look = lookArg(c);
    if (!look) return;
    // The slot is shared with headOverlayColour. The two write different fields, so they can be
    // called in either order and neither undoes the other.
    HeadOverlay& overlay = look->overlays[c.i32(1)];
    overlay.index = c.i32(2);
    overlay.opacity = c.f32(3);
}

void headOverlayColour(NativeContext& c) {
    PedLook* look = lookArg(c);
    if (!look) return;
    HeadOverlay& overlay = look->overlays[c.i32(1)];
    overlay.colorType = c.i32(2);
    overlay.color = c.i32(3);
    overlay.secondColor = c.i32(4);
}

// In the entries below, argument 1 picks the component, feature or prop slot and the values follow
// it. A component takes arguments 2 to 4 and a prop takes 2 and 3, each replacing what the slot
// held.
const std::array natives = {
    NativeEffect{0x262B14F48D29DE80,
                 [](NativeContext& c) { if (PedLook* l = lookArg(c)) l->components[c.i32(1)] = {c.i32(2), c.i32(3), c.i32(4)}; }},
    NativeEffect{0x9414E18B9434C2FE, headBlend},
    NativeEffect{0x50B56988B170AFDF, [](NativeContext& c) { if (PedLook* l = lookArg(c)) l->eyeColour = c.i32(1); }},
    NativeEffect{0x48F44967FA05CC1E, headOverlay},
    NativeEffect{0x497BF74A7B9CB952, headOverlayColour},
    NativeEffect{0x4CFFC65454C93A49, [](NativeContext& c) {
                     if (PedLook* l = lookArg(c)) {
                         l->hairColour = c.i32(1);
                         l->hairHighlight = c.i32(2);
                     }
                 }},
    NativeEffect{0x71A5C1DBA060049E, [](NativeContext& c) { if (PedLook* l = lookArg(c)) l->faceFeatures[c.i32(1)] = c.f32(2); }},
    NativeEffect{0x93376B65A266EB5F, [](NativeContext& c) { if (PedLook* l = lookArg(c)) l->props[c.i32(1)] = {c.i32(2), c.i32(3)}; }},
};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const NativeEffect> pedLookNatives() { return natives; }

}  // namespace gamehost
