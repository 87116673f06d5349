#pragma once
// Virtual keys as the plug-in knows them: names for the command line, scan codes for the
// keyboard messages and text under a US layout.

#include <cstdint>
#include <optional>
#include <string>

namespace gamehost {

constexpr uint32_t KEY_SHIFT = 0x10;
constexpr uint32_t KEY_LEFT_SHIFT = 0xA0;
constexpr uint32_t KEY_RIGHT_SHIFT = 0xA1;
constexpr uint32_t KEY_ALT = 0x12;

// The key the generic code of a modifier stands for (left Shift for Shift), or the generic code
// of a left or right modifier; 0 for other keys.
uint32_t sameModifierOf(uint32_t virtualKey);
uint32_t genericModifierOf(uint32_t virtualKey);

// "F8", "G", "ENTER", "PAGEUP", "0x77" ...; case does not matter.
std::optional<uint32_t> keyFromName(const std::string& name);
// Set-1 scan code of the key, 0 when there is none in the table.
uint8_t scanCodeOf(uint32_t virtualKey);
// The character a key types, 0 for none.
char characterOf(uint32_t virtualKey, bool shift);
// The key and shift state that type a character; nullopt for characters no key types.
std::optional<std::pair<uint32_t, bool>> keyForCharacter(char character);

}  // namespace gamehost
