#pragma once
// A stand-in for the script hook and the operating system, linked into the unit tests in
// place of the hook library: natives answer from handlers the test sets, every call is
// recorded, and time moves only when the script waits or the test says so. Like the strict
// game host, it checks each call against the table of the plug-in's natives: an unknown hash,
// another number of arguments or a slot of the wrong kind fails the running test at once.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fake_game {

struct NativeCall {
    uint64_t hash = 0;
    std::vector<uint64_t> arguments;
    // Copies of the text arguments, taken at call time, by argument index.
    std::map<size_t, std::string> texts;
};

// Fills the result area (three 8-byte slots, zeroed before the call) from the arguments.
using NativeHandler = std::function<void(const std::vector<uint64_t>& arguments, uint64_t* result)>;

// Thrown by platformExitProcess so a test can watch the plug-in end the process.
struct ProcessExit {
    uint32_t code;
};

void Reset();
// Forgets the recorded calls, keeping everything the test set.
void ClearCalls();
void OnNative(uint64_t hash, NativeHandler handler);
// A native that returns this 32-bit value whatever its arguments.
void ReturnInt(uint64_t hash, int32_t value);
const std::vector<NativeCall>& Calls();
std::vector<NativeCall> CallsOf(uint64_t hash);
size_t CountOf(uint64_t hash);
// Where the first call of this native stands among all calls; the number of calls for none.
size_t FirstIndexOf(uint64_t hash);

// Each scriptWait moves the clocks on by one frame.
inline constexpr uint32_t kFrameMs = 16;
uint32_t WaitCount();
void AdvanceMs(uint64_t ms);
void SetWallClockSeconds(int64_t seconds);

// For tests of the call layer itself, which call natives no game has: until the next Reset,
// calls are not checked. The text arguments of the table's natives are copied either way.
void AllowAnyNative();

std::vector<std::string> MessageBoxes();

// The texts drawn since the last Reset, from the drawing natives in their order: the text of
// each display call with the scale and colour set before it.
struct DrawnText {
    float x = 0;
    float y = 0;
    std::string text;
    float scale = 0;
    uint32_t colour = 0;  // red in the lowest byte
};
std::vector<DrawnText> DrawnTexts();
float FloatArgument(const NativeCall& call, size_t n);

// The keyboard: the key state GetKeyboardState gives (bit 7 of a key down) and ToUnicodeEx,
// answered by the translation a test sets (none: no key gives a character).
inline constexpr uintptr_t kLayout = 0x04090409;
using KeyTranslation = std::function<int(uint32_t key, const uint8_t* keyState, char16_t* buffer, int size)>;
void SetKeyboardStateReadable(bool readable);
void SetKeyDown(uint32_t key, bool down);
void OnTranslate(KeyTranslation translation);

// The game's main module: the test's own bytes; protection changes inside it succeed.
struct Module {
    uint8_t* base = nullptr;
    uint32_t size = 0;
};
void SetMainModule(uint8_t* base, uint32_t size);
// The protection the module has now, and every protection it was given, in order.
uint32_t Protection();
std::vector<uint32_t> Protections();

}  // namespace fake_game
