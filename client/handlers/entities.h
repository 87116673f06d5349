#pragma once
// The named calls that work on an entity of any kind, named by its kind number and id.

#include <cstdint>

#include "rpc_catalogue.h"

// Kind numbers as the named calls carry them.
enum EntityKindNumber : int32_t {
    kKindPlayer = 0,
    kKindVehicle = 1,
    kKindObject = 2,
    kKindBlip = 3,
    kKindPickup = 4,
    kKindCheckpoint = 5,
};

void OnSetPosition(const rpc::SetPosition& call);
void OnSetRotation(const rpc::SetRotation& call);
void OnSetHealth(const rpc::SetHealth& call);
void OnSetLodDistance(const rpc::SetLodDistance& call);
void OnAttachToEntity(const rpc::AttachToEntity& call);
