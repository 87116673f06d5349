#pragma once
// What the named-call handlers share beside the entity tables: the local player and the table
// bounds they were registered with, and the reading rules every handler follows.

#include <cstddef>
#include <cstdint>
#include <string>

#include "entity_tables.h"

class LocalPlayer;

// Set once, when the slots are registered.
void SetHandlerTargets(LocalPlayer& player, TableBounds& bounds);
LocalPlayer& HandlerPlayer();
TableBounds& HandlerBounds();

// The ped of a valid player id: the local ped for the local player's id, else the record's.
int32_t PedOfPlayer(int32_t id);

// A text as a buffer of keep + 1 bytes holds it: up to its first zero byte, at most keep bytes.
std::string BoundedText(const std::string& text, size_t keep);
