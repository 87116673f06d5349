#pragma once
// The server's objects, pickups, checkpoints and map blips, and the removal of the blip every
// remote player carries.

#include <cstdint>

#include "entity_tables.h"
#include "rpc_catalogue.h"

// The type of every pickup the client makes.
inline constexpr int32_t kPickupType = 738282662;

void OnCreateObject(const rpc::CreateObject& call);
void OnRemoveObject(const rpc::RemoveObject& call);
void OnSetObjectQuaternion(const rpc::SetObjectQuaternion& call);
void OnShowPickupForPlayer(const rpc::ShowPickupForPlayer& call);
void OnHidePickupForPlayer(const rpc::HidePickupForPlayer& call);
void OnShowCheckpointForPlayer(const rpc::ShowCheckpointForPlayer& call);
void OnHideCheckpointForPlayer(const rpc::HideCheckpointForPlayer& call);
void OnSetCheckpointHeight(const rpc::SetCheckpointHeight& call);
void OnShowBlipForPlayer(const rpc::ShowBlipForPlayer& call);
void OnHideBlipForPlayer(const rpc::HideBlipForPlayer& call);
void OnRemoveDefaultBlipForPlayer(const rpc::RemoveDefaultBlipForPlayer& call);

// The first blip or pickup record in use that holds the server's id, or nullptr.
ClientBlip* FindClientBlip(int32_t id);
ClientPickup* FindClientPickup(int32_t id);

// Deletes an object that exists; the record is free afterwards either way.
void RemoveClientObject(int32_t id);
// Deletes a shown checkpoint; the record is free afterwards either way.
void RemoveClientCheckpoint(int32_t id);
// Removes a blip that exists and zeroes the handle.
void RemoveBlipHandle(int32_t& blip);
