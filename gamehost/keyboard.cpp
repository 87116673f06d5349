/*
 * Answers questions about keys from constant tables of names, scan codes and plain and shifted
 * characters. The free functions keep no state, take the first table entry that fits, and give 0
 * or nullopt when none does. KeyTranslator builds on characterOf: it reads Shift from a key state
 * array, finds the character and, under US-International, holds one dead key back until a later
 * call. The order of calls therefore matters for a translator, but not for the free functions.
 */
#include "keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace gamehost {

namespace {

struct NamedKey {
    const char* name;
    uint32_t key;
    uint8_t scanCode;
};

// Several names may share a key, as ESCAPE and ESC do with 0x1B. Searches by key stop at the first
// entry, so entries that share a key need the same scan code.
const std::array namedKeys = {
    NamedKey{"BACKSPACE", 0x08, 0x0E}, NamedKey{"TAB", 0x09, 0x0F},      NamedKey{"ENTER", 0x0D, 0x1C},
    NamedKey{"SHIFT", 0x10, 0x2A},     NamedKey{"CONTROL", 0x11, 0x1D},  NamedKey{"ALT", 0x12, 0x38},
    NamedKey{"ESCAPE", 0x1B, 0x01},    NamedKey{"ESC", 0x1B, 0x01},      NamedKey{"SPACE", 0x20, 0x39},
    NamedKey{"PAGEUP", 0x21, 0x49},    NamedKey{"PAGEDOWN", 0x22, 0x51}, NamedKey{"END", 0x23, 0x4F},
    NamedKey{"HOME", 0x24, 0x47},      NamedKey{"LEFT", 0x25, 0x4B},     NamedKey{"UP", 0x26, 0x48},
    NamedKey{"RIGHT", 0x27, 0x4D},     NamedKey{"DOWN", 0x28, 0x50},     NamedKey{"DELETE", 0x2E, 0x53},
    NamedKey{"F1", 0x70, 0x3B},        NamedKey{"F2", 0x71, 0x3C},       NamedKey{"F3", 0x72, 0x3D},
    NamedKey{"F4", 0x73, 0x3E},        NamedKey{"F5", 0x74, 0x3F},       NamedKey{"F6", 0x75, 0x40},
    NamedKey{"F7", 0x76, 0x41},        NamedKey{"F8", 0x77, 0x42},       NamedKey{"F9", 0x78, 0x43},
    NamedKey{"F10", 0x79, 0x44},       NamedKey{"F11", 0x7A, 0x57},      NamedKey{"F12", 0x7B, 0x58},
    NamedKey{"LSHIFT", 0xA0, 0x2A},    NamedKey{"RSHIFT", 0xA1, 0x36},
};

// Scan codes of the letter keys A to Z and the digit keys 0 to 9.
constexpr uint8_t letterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// The index is the digit, so 0 comes first although its scan code 0x0B follows the 0x0A of 9.
constexpr uint8_t digitScanCodes[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
// The index is again the digit: ')' is Shift+0 and '!' is Shift+1. The array has an eleventh
// element, the terminating null, so loops over it must stop at 10.
constexpr char shiftedDigits[] = ")!@#$%^&*(";

struct SymbolKey {
    uint32_t key;
    char plain;
    char shifted;
    uint8_t scanCode;
};

const std::array symbolKeys = {
    SymbolKey{0x20, ' ', ' ', 0x39},  SymbolKey{0xBA, ';', ':', 0x27}, SymbolKey{0xBB, '=', '+', 0x0D},
    SymbolKey{0xBC, ',', '<', 0x33},  SymbolKey{0xBD, '-', '_', 0x0C}, SymbolKey{0xBE, '.', '>', 0x34},
    SymbolKey{0xBF, '/', '?', 0x35},  SymbolKey{0xC0, '`', '~', 0x29}, SymbolKey{0xDB, '[', '{', 0x1A},
    SymbolKey{0xDC, '\\', '|', 0x2B}, SymbolKey{0xDD, ']', '}', 0x1B}, SymbolKey{0xDE, '\'', '"', 0x28},
};

// The cast to unsigned char matters because toupper is undefined for negative values other than
// EOF, which a signed char can hold.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

namespace {
// Shift, Control and Alt: the generic code, then the left and the right one.
constexpr uint32_t modifiers[3][3] = {{0x10, 0xA0, 0xA1}, {0x11, 0xA2, 0xA3}, {0x12, 0xA4, 0xA5}};
}  // namespace

// Goes from generic to left only: 0x10 gives 0xA0, while 0xA0 itself gives 0.
uint32_t sameModifierOf(uint32_t virtualKey) {
    for (const auto& modifier : modifiers)
        if (modifier[0] == virtualKey) return modifier[1];
    return 0;
}

// The way back accepts both sides: 0xA0 and 0xA1 give 0x10, while the generic 0x10 gives 0.
uint32_t genericModifierOf(uint32_t virtualKey) {
    for (const auto& modifier : modifiers)
        if (modifier[1] == virtualKey || modifier[2] == virtualKey) return modifier[0];
    return 0;
}

std::optional<uint32_t> keyFromName(const std::string& name) {
    std::string wanted = upper(name);
    // The codes of letter and digit keys equal their uppercase ASCII characters, so "g" becomes
    // 'G', 0x47, without a table.
    if (wanted.size() == 1 && (std::isalnum(static_cast<unsigned char>(wanted[0])))) return static_cast<uint32_t>(wanted[0]);
    if (wanted.size() > 2 && wanted.compare(0, 2, "0X") == 0) {
        char* end = nullptr;
        unsigned long code = std::strtoul(wanted.c_str() + 2, &end, 16);
        // strtoul must have used up the whole text, so "0x7G" is refused, and the value must lie
        // between 1 and 0xFF. "0x77" passes and gives the same key as "F8".
        if (*end == '\0' && code > 0 && code < 0x100) return static_cast<uint32_t>(code);
        return std::nullopt;
    }
    for (const NamedKey& key : namedKeys)
        if (wanted == key.name) return key.key;
    return std::nullopt;
}

uint8_t scanCodeOf(uint32_t virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return letterScanCodes[virtualKey - 'A'];
    if (virtualKey >= '0' && virtualKey <= '9') return digitScanCodes[virtualKey - '0'];
    // Generic and left Shift both give 0x2A and right Shift gives 0x36. Space is in both tables
    // with the same scan code and is found here.
    for (const NamedKey& key : namedKeys)
        if (key.key == virtualKey) return key.scanCode;
    for (const SymbolKey& key : symbolKeys)
        if (key.key == virtualKey) return key.scanCode;
    return 0;
}

char characterOf(uint32_t virtualKey, bool shift) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
    if (virtualKey >= '0' && virtualKey <= '9') return shift ? shiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey);
    // Enter, Tab and Backspace are only in namedKeys, so they type no character here and end in 0.
    for (const SymbolKey& key : symbolKeys)
        if (key.key == virtualKey) return shift ? key.shifted : key.plain;
    return 0;
}

// The reverse of characterOf: feeding the returned key and shift state back into it gives the same
// character. '!' for example is not a letter, a digit or a plain symbol, and the digit loop
// returns key '1' with Shift.
std::optional<std::pair<uint32_t, bool>> keyForCharacter(char character) {
    if (character >= 'a' && character <= 'z') return std::pair<uint32_t, bool>(character - 'a' + 'A', false);
    if (character >= 'A' && character <= 'Z') return std::pair<uint32_t, bool>(character, true);
    if (character >= '0' && character <= '9') return std::pair<uint32_t, bool>(character, false);
    for (uint32_t digit = 0; digit < 10; ++digit)
        if (shiftedDigits[digit] == character) return std::pair<uint32_t, bool>('0' + digit, true);
    for (const SymbolKey& key : symbolKeys) {
        // The plain character is tested first, so a space, which is the same in both columns,
        // comes back without Shift.
        if (key.plain == character) return std::pair<uint32_t, bool>(key.key, false);
        if (key.shifted == character) return std::pair<uint32_t, bool>(key.key, true);
    }
    return std::nullopt;
}

namespace {

struct Combination {
    char16_t deadKey;
    char16_t letter;
    char16_t combined;
};

// What the US-International dead keys make of the letters they combine with.
constexpr Combination combinations[] = {
    {u'\'', u'a', u'\u00E1'}, {u'\'', u'e', u'\u00E9'}, {u'\'', u'i', u'\u00ED'}, {u'\'', u'o', u'\u00F3'},
    {u'\'', u'u', u'\u00FA'}, {u'\'', u'c', u'\u00E7'}, {u'\'', u'E', u'\u00C9'}, {u'"', u'a', u'\u00E4'},
    {u'"', u'o', u'\u00F6'},  {u'"', u'u', u'\u00FC'},  {u'"', u'U', u'\u00DC'},  {u'`', u'a', u'\u00E0'},
    {u'`', u'e', u'\u00E8'},  {u'~', u'n', u'\u00F1'},  {u'~', u'a', u'\u00E3'},  {u'^', u'e', u'\u00EA'},
    {u'^', u'o', u'\u00F4'},
};

constexpr char16_t deadKeys[] = {u'\'', u'"', u'`', u'~', u'^'};

bool isDeadKey(char16_t character) {
    return std::find(std::begin(deadKeys), std::end(deadKeys), character) != std::end(deadKeys);
}

// Bit 7 marks a key as down. The array is indexed without a check, so it must reach at least to
// the right Shift entry, 0xA1.
bool held(const uint8_t* keyState, uint32_t key) { return (keyState[key] & 0x80) != 0; }

// Units that do not fit are dropped and the result counts only those written: two units into a
// buffer of size 1 give 1.
int put(char16_t* buffer, int size, std::initializer_list<char16_t> units) {
    int count = 0;
    for (char16_t unit : units)
        if (count < size) buffer[count++] = unit;
    return count;
}

}  // namespace

int KeyTranslator::translate(uint32_t virtualKey, const uint8_t* keyState, char16_t* buffer, int size,
                             uintptr_t layout) {
    // These returns come before the pending dead key is touched, so a refused call does not lose
    // it.
    if (!keyState || !buffer || size < 1 || virtualKey > 0xFF) return 0;
    bool shift = held(keyState, KEY_SHIFT) || held(keyState, KEY_LEFT_SHIFT) || held(keyState, KEY_RIGHT_SHIFT);
    auto character = static_cast<char16_t>(static_cast<unsigned char>(characterOf(virtualKey, shift)));
    if (character == 0) return 0;  // keys without a character leave a dead key waiting
    // Other layouts neither read nor clear the pending dead key; it stays for the next call under
    // US-International.
    if (layout != static_cast<uintptr_t>(KeyboardLayout::UsInternational)) return put(buffer, size, {character});

    // The dead key is taken and cleared first, so whichever way the call ends below, it is used
    // once. Only the branch that finds a new dead key sets it again.
    char16_t dead = pendingDeadKey_;
    pendingDeadKey_ = 0;
    if (dead == 0) {
        if (!isDeadKey(character)) return put(buffer, size, {character});
        pendingDeadKey_ = character;
        // Nothing is written to the buffer here; the character appears with a later key.
        return -1;
    }
    if (character == u' ') return put(buffer, size, {dead});
    // The match is exact, including case: ' then e gives the single unit U+00E9, while ' then x
    // gives two units, ' and x. A second dead key also takes this road, so ' twice types two of
    // them and leaves none waiting.
    for (const Combination& combination : combinations)
        if (combination.deadKey == dead && combination.letter == character) return put(buffer, size, {combination.combined});
    // A letter the dead key does not combine with comes after the dead key's own character.
    return put(buffer, size, {dead, character});
}

}  // namespace gamehost
