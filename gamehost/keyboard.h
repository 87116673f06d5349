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

// The layouts the host's keyboard offers, by the handle GetKeyboardLayout gives for them.
enum class KeyboardLayout : uintptr_t {
    Us = 0x04090409,
    // US-International: ' " ` ~ and ^ are dead keys that combine with the next letter.
    UsInternational = 0xF0010409,
};

// ToUnicodeEx under the host's layouts, with the dead key it keeps between calls.
class KeyTranslator {
public:
    // The UTF-16 units of the key under the key state (shift from bit 7 of the Shift entries)
    // into buffer and their number: -1 when the key is dead and kept, 0 for no character.
    int translate(uint32_t virtualKey, const uint8_t* keyState, char16_t* buffer, int size, uintptr_t layout);

private:
    char16_t pendingDeadKey_ = 0;
};

}  // namespace gamehost
