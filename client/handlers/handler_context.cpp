/*
 * Keeps two pointers that the handlers share; SetHandlerTargets must fill them before
 * HandlerPlayer or HandlerBounds dereferences them, and only PedOfPlayer copes with a null player
 * pointer.
 */
#include "handler_context.h"

#include <algorithm>
#include <cstring>

#include "local_player.h"

namespace {

LocalPlayer* targetPlayer = nullptr;
TableBounds* targetBounds = nullptr;

}  // namespace

void SetHandlerTargets(LocalPlayer& player, TableBounds& bounds) {
    targetPlayer = &player;
    targetBounds = &bounds;
}

LocalPlayer& HandlerPlayer() { return *targetPlayer; }

TableBounds& HandlerBounds() { return *targetBounds; }

int32_t PedOfPlayer(int32_t id) {
    // Before the slots are registered there is no local player to tell apart.
    const bool local = targetPlayer != nullptr && id == targetPlayer->localPlayerId;
    return local ? targetPlayer->pedHandle : ClientPlayers[id].pedHandle;
}

// With keep 31, a text of 40 plain characters gives its first 31.
std::string BoundedText(const std::string& text, size_t keep) {
    const size_t length = std::min(std::strlen(text.c_str()), keep);
    return text.substr(0, length);
}
