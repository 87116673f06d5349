#pragma once
// The local player's weapons and ammunition, given and taken by weapon name.

#include <cstdint>
#include <optional>
#include <string_view>

#include "rpc_catalogue.h"

inline constexpr size_t kWeaponCount = 68;

// The game's hash of a weapon name of the table (exact, case-sensitive), or nothing.
std::optional<uint32_t> FindWeaponHash(std::string_view name);

void OnGivePlayerWeapon(const rpc::GivePlayerWeapon& call);
void OnRemovePlayerWeapon(const rpc::RemovePlayerWeapon& call);
void OnGivePlayerAmmo(const rpc::GivePlayerAmmo& call);
void OnRemovePlayerAmmo(const rpc::RemovePlayerAmmo& call);
void OnRemovePlayerWeapons(const rpc::RemovePlayerWeapons& call);
