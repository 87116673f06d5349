#pragma once
// The named calls that work on an entity of any kind, named by its kind number and id.

#include <cstdint>

#include "rpc_catalogue.h"

void OnSetPosition(const rpc::SetPosition& call);
void OnSetRotation(const rpc::SetRotation& call);
void OnSetHealth(const rpc::SetHealth& call);
void OnSetLodDistance(const rpc::SetLodDistance& call);
void OnAttachToEntity(const rpc::AttachToEntity& call);
