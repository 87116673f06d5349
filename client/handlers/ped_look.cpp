/*
 * Each handler checks its ids, writes the new values into the player's record and calls the
 * matching Apply function, which reads the record back and sends it to the ped. If the ped does
 * not exist, the Apply function does nothing and the values wait in the record. ApplyPedAppearance
 * later sends the whole record to a new ped through the same functions. The Apply functions index
 * without checking, relying on the handlers' checks and on the loop limits.
 */
#include "ped_look.h"

#include <optional>
#include <type_traits>

#include "entity_tables.h"
#include "handler_context.h"
#include "natives.h"

// The handlers check indices against these counts and then index the arrays, so both must agree.
// Raising kHeadOverlays from 12 to 13 alone would stop the build here instead of letting index 12
// run past the array.
static_assert(std::extent_v<decltype(ClientPlayer::components)> == kPedComponents);
static_assert(std::extent_v<decltype(ClientPlayer::props)> == kPedProps);
static_assert(std::extent_v<decltype(ClientPlayer::headOverlays)> == kHeadOverlays);
static_assert(std::extent_v<decltype(ClientPlayer::faceFeatures)> == kFaceFeatures);

namespace {

// The count itself is excluded: with kPedProps at 3, the indices 0 to 2 pass while -1 and 3 fail.
bool InRange(int32_t index, int32_t count) { return index >= 0 && index < count; }

// The ped of the player when it exists in the game.
std::optional<int32_t> ExistingPed(int32_t id) {
    // PedOfPlayer already picks the local ped for the local player's id, so no Apply function
    // needs a case of its own for him.
    const int32_t ped = PedOfPlayer(id);
    if (!EntityExists(ped)) return std::nullopt;
    return ped;
}

void ApplyPedComponent(int32_t id, int32_t component) {
    const std::optional<int32_t> ped = ExistingPed(id);
    if (!ped) return;
    const PedComponent& look = ClientPlayers[id].components[component];
    CallNative(0x262B14F48D29DE80, *ped, component, look.drawable, look.texture, look.palette);
}

// The blend is sent as a whole, three shapes, three skins and three mixes, so a change to one mix
// still sends all nine values.
void ApplyPedHeadBlend(int32_t id) {
    const std::optional<int32_t> ped = ExistingPed(id);
    if (!ped) return;
    const HeadBlend& blend = ClientPlayers[id].headBlend;
    CallNative(0x9414E18B9434C2FE, *ped, blend.shapeFirst, blend.shapeSecond, blend.shapeThird, blend.skinFirst,
               blend.skinSecond, blend.skinThird, blend.shapeMix, blend.skinMix, blend.thirdMix, 0);
}

void ApplyPedEyeColor(int32_t id) {
    if (const std::optional<int32_t> ped = ExistingPed(id)) {
        CallNative(0x50B56988B170AFDF, *ped, ClientPlayers[id].eyeColour);
    }
}

// Sends only the index and opacity of the overlay; its colours go through
// ApplyPedHeadOverlayColor, which reads the same record.
void ApplyPedHeadOverlay(int32_t id, int32_t overlay) {
    const std::optional<int32_t> ped = ExistingPed(id);
    if (!ped) return;
    const HeadOverlay& look = ClientPlayers[id].headOverlays[overlay];
    CallNative(0x48F44967FA05CC1E, *ped, overlay, look.index, look.opacity);
}

void ApplyPedHeadOverlayColor(int32_t id, int32_t overlay) {
    const std::optional<int32_t> ped = ExistingPed(id);
    if (!ped) return;
    const HeadOverlay& look = ClientPlayers[id].headOverlays[overlay];
    CallNative(0x497BF74A7B9CB952, *ped, overlay, look.colorType, look.color, look.secondColor);
}

void ApplyPedHairColor(int32_t id) {
    if (const std::optional<int32_t> ped = ExistingPed(id)) {
        const ClientPlayer& player = ClientPlayers[id];
        CallNative(0x4CFFC65454C93A49, *ped, player.hairColour, player.hairHighlight);
    }
}

void ApplyPedFaceFeature(int32_t id, int32_t feature) {
    if (const std::optional<int32_t> ped = ExistingPed(id)) {
        CallNative(0x71A5C1DBA060049E, *ped, feature, ClientPlayers[id].faceFeatures[feature]);
    }
}

void ApplyPedProp(int32_t id, int32_t prop) {
    const std::optional<int32_t> ped = ExistingPed(id);
    if (!ped) return;
    const PedProp& look = ClientPlayers[id].props[prop];
    CallNative(0x93376B65A266EB5F, *ped, prop, look.drawable, look.texture, 1);
}

}  // namespace

void OnSetPedComponentVariation(const rpc::SetPedComponentVariation& call) {
    if (!IsValidPlayerId(call.player) || !InRange(call.component, kPedComponents)) return;
    // Replaces all three values of the component at once. The last index that gets here is 10, as
    // kPedComponents is 11.
    ClientPlayers[call.player].components[call.component] = {call.drawable, call.texture, call.palette};
    ApplyPedComponent(call.player, call.component);
}

void OnSetPedHeadBlend(const rpc::SetPedHeadBlend& call) {
    if (!IsValidPlayerId(call.player)) return;
    // The values are matched to the fields of HeadBlend by position, so this order must follow the
    // struct; two swapped values of one type would still compile.
    ClientPlayers[call.player].headBlend = {call.shapeFirst, call.shapeSecond, call.shapeThird, call.skinFirst,
                                            call.skinSecond, call.skinThird,  call.shapeMix,   call.skinMix,
                                            call.thirdMix};
    ApplyPedHeadBlend(call.player);
}

void OnSetPedEyeColor(const rpc::SetPedEyeColor& call) {
    if (!IsValidPlayerId(call.player)) return;
    ClientPlayers[call.player].eyeColour = call.color;
    ApplyPedEyeColor(call.player);
}

void OnSetPedHeadOverlay(const rpc::SetPedHeadOverlay& call) {
    if (!IsValidPlayerId(call.player) || !InRange(call.overlay, kHeadOverlays)) return;
    HeadOverlay& look = ClientPlayers[call.player].headOverlays[call.overlay];
    // Only these two fields change, so colours set by an earlier call stay in the record.
    look.index = call.index;
    look.opacity = call.opacity;
    ApplyPedHeadOverlay(call.player, call.overlay);
}

void OnSetPedHeadOverlayColor(const rpc::SetPedHeadOverlayColor& call) {
    if (!IsValidPlayerId(call.player) || !InRange(call.overlay, kHeadOverlays)) return;
    HeadOverlay& look = ClientPlayers[call.player].headOverlays[call.overlay];
    // The counterpart of OnSetPedHeadOverlay: index and opacity are left alone, so the record ends
    // up the same whichever of the two calls comes first.
    look.colorType = call.colorType;
    look.color = call.color;
    look.secondColor = call.secondColor;
    ApplyPedHeadOverlayColor(call.player, call.overlay);
}

void OnSetPedHairColor(const rpc::SetPedHairColor& call) {
    if (!IsValidPlayerId(call.player)) return;
    // Colour and highlight share one native, so both are stored before it is called.
    ClientPlayers[call.player].hairColour = call.color;
    ClientPlayers[call.player].hairHighlight = call.highlightColor;
    ApplyPedHairColor(call.player);
}

void OnSetPedFaceFeature(const rpc::SetPedFaceFeature& call) {
    if (!IsValidPlayerId(call.player) || !InRange(call.feature, kFaceFeatures)) return;
    ClientPlayers[call.player].faceFeatures[call.feature] = call.value;
    ApplyPedFaceFeature(call.player, call.feature);
}

void OnSetPedProp(const rpc::SetPedProp& call) {
    if (!IsValidPlayerId(call.player) || !InRange(call.prop, kPedProps)) return;
    ClientPlayers[call.player].props[call.prop] = {call.drawable, call.texture};
    ApplyPedProp(call.player, call.prop);
}

// For a ped that exists this makes 61 native calls: 11 components, the head blend, the eye colour,
// two for each of 12 overlays, the hair, 20 face features and 3 props. Values the server never
// sent go out too, as the record holds them. Each step looks the ped up again, so if it vanishes
// midway the remaining steps do nothing.
void ApplyPedAppearance(int32_t id) {
    for (int32_t component = 0; component < kPedComponents; ++component) ApplyPedComponent(id, component);
    ApplyPedHeadBlend(id);
    ApplyPedEyeColor(id);
    for (int32_t overlay = 0; overlay < kHeadOverlays; ++overlay) {
        // An overlay takes two calls because its index and opacity travel apart from its colours.
        ApplyPedHeadOverlay(id, overlay);
        ApplyPedHeadOverlayColor(id, overlay);
    }
    ApplyPedHairColor(id);
    for (int32_t feature = 0; feature < kFaceFeatures; ++feature) ApplyPedFaceFeature(id, feature);
    for (int32_t prop = 0; prop < kPedProps; ++prop) ApplyPedProp(id, prop);
}
