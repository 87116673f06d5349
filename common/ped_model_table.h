#pragma once
// PedModelTable: the game's ped model names whose 0-based indices travel as model ids. The
// client plug-in and pedseek share this one copy, so an id means the same model everywhere.

#include <string_view>

constexpr int kPedModelCount = 690;

// The id of the name (exact, case-sensitive, whole text), or -1 when the table lacks it.
int FindPedModelId(std::string_view name);

// The name with that id, or nullptr for an id outside 0 to kPedModelCount - 1.
const char* PedModelName(int id);
