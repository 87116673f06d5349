/*
 * Holds the latest state of each key for the script pass. OnKeyboardMessage only queues;
 * ApplyQueuedKeyMessages must run before IsKeyJustReleased can see a message.
 */
#include "key_table.h"

#include "keyboard_queue.h"
#include "platform.h"

namespace {
KeyState keyStates[kKeyTableSize];
KeyboardQueue<> pendingMessages;
}  // namespace

void OnKeyboardMessage(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended, bool isWithAlt,
                       bool wasDownBefore, bool isUpNow) {
    if (key >= kKeyTableSize) return;
    pendingMessages.Push(
        {key, repeats, scanCode, isExtended, isWithAlt, wasDownBefore, isUpNow, platformGetTickCount()});
}

void ApplyQueuedKeyMessages() {
    for (const KeyboardMessage& message : pendingMessages.TakeAll()) {
        // Messages are applied in arrival order, so a press queued after a release hides it.
        keyStates[message.key] = {message.tick, message.isWithAlt, message.wasDownBefore, message.isUpNow};
    }
}

bool IsKeyJustReleased(uint32_t key, bool clear) {
    if (key >= kKeyTableSize) return false;
    KeyState& state = keyStates[key];
    // Unsigned subtraction survives counter wrap: 0x10 minus 0xFFFFFFF0 is 32 ms.
    if (platformGetTickCount() - state.tick >= kKeyReleaseWindowMs) return false;
    if (!state.isUpNow) return false;
    if (clear) state = {};
    return true;
}
