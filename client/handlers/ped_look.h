#pragma once
// Ped looks: every player's look is kept in his record, for the local ped and for remote peds,
// and applied whenever the ped exists.

#include <cstdint>

#include "rpc_catalogue.h"

inline constexpr int32_t kPedComponents = 11;
inline constexpr int32_t kPedProps = 3;
inline constexpr int32_t kHeadOverlays = 12;
inline constexpr int32_t kFaceFeatures = 20;

void OnSetPedComponentVariation(const rpc::SetPedComponentVariation& call);
void OnSetPedHeadBlend(const rpc::SetPedHeadBlend& call);
void OnSetPedEyeColor(const rpc::SetPedEyeColor& call);
void OnSetPedHeadOverlay(const rpc::SetPedHeadOverlay& call);
void OnSetPedHeadOverlayColor(const rpc::SetPedHeadOverlayColor& call);
void OnSetPedHairColor(const rpc::SetPedHairColor& call);
void OnSetPedFaceFeature(const rpc::SetPedFaceFeature& call);
void OnSetPedProp(const rpc::SetPedProp& call);

// The whole stored look of a valid player id, on a ped just made for him.
void ApplyPedAppearance(int32_t id);
