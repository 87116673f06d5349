#pragma once
// The last keyboard message of every key, so the script pass can ask on its own schedule
// whether a key was released just now.

#include <cstdint>

inline constexpr uint32_t kKeyTableSize = 255;
inline constexpr uint32_t kKeyReleaseWindowMs = 100;

inline constexpr uint32_t VK_KEY_G = 0x47;
inline constexpr uint32_t VK_KEY_F8 = 0x77;
inline constexpr uint32_t VK_KEY_F9 = 0x78;

struct KeyState {
    uint32_t tick = 0;
    bool isWithAlt = false;
    bool wasDownBefore = false;
    bool isUpNow = false;
};

// The first keyboard handler; only queues the message for the script pass.
void OnKeyboardMessage(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended, bool isWithAlt,
                       bool wasDownBefore, bool isUpNow);
// Runs on the script fiber: records the queued messages in the table.
void ApplyQueuedKeyMessages();
// True when the key's last message released it less than 100 ms ago; with clear the entry is
// zeroed, so one release is reported once.
bool IsKeyJustReleased(uint32_t key, bool clear);
