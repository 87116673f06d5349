/*
 * Keeps one State that both the test's helper functions and the C entry points below read and
 * write. A native call passes through three steps: nativeInit opens a record, nativePush64 adds
 * arguments to it, and nativeCall checks it, copies its texts and lets the test's handler fill the
 * result. The platform functions answer from the same State, with clocks that move only when told
 * to. Tests start with Reset, then set handlers and inputs, run the code and read the recorded
 * calls.
 */
#include "fake_game.h"

#include <gtest/gtest.h>

#include <cstring>

#include "native_checks.h"
#include "platform.h"
#include "script_hook.h"

namespace fake_game {
namespace {

struct State {
    std::map<uint64_t, NativeHandler> handlers;
    std::vector<NativeCall> calls;
    uint64_t result[3] = {};
    uint32_t waits = 0;
    uint64_t milliseconds = 1000;
    int64_t wallClockSeconds = 1'700'000'000;
    std::vector<std::string> messageBoxes;
    bool anyNative = false;
    bool keyboardStateReadable = true;
    uint8_t keyState[256] = {};
    KeyTranslation translate;
    Module module;
    uint32_t protection = 0x20;
    std::vector<uint32_t> protections;
};

// The state is built on first use, so it exists no matter which function asks for it first.
State& Game() {
    static State state;
    return state;
}

}  // namespace

// Assigning a new State clears handlers, calls, keys and the module in one step and puts the
// clocks back to their starting values, so a new field needs only a default value to be covered.
void Reset() { Game() = State{}; }

void ClearCalls() { Game().calls.clear(); }

void OnNative(uint64_t hash, NativeHandler handler) { Game().handlers[hash] = std::move(handler); }

void ReturnInt(uint64_t hash, int32_t value) {
    OnNative(hash, [value](const std::vector<uint64_t>&, uint64_t* result) {
        // Going through uint32_t keeps the upper half of the slot zero: -1 is stored as
        // 0x00000000FFFFFFFF, not as 64 set bits.
        result[0] = static_cast<uint32_t>(value);
    });
}

const std::vector<NativeCall>& Calls() { return Game().calls; }

std::vector<NativeCall> CallsOf(uint64_t hash) {
    std::vector<NativeCall> found;
    for (const NativeCall& call : Game().calls) {
        if (call.hash == hash) found.push_back(call);
    }
    return found;
}

size_t CountOf(uint64_t hash) { return CallsOf(hash).size(); }

size_t FirstIndexOf(uint64_t hash) {
    const std::vector<NativeCall>& calls = Game().calls;
    size_t index = 0;
    while (index < calls.size() && calls[index].hash != hash) ++index;
    return index;
}

uint32_t WaitCount() { return Game().waits; }

void AdvanceMs(uint64_t ms) { Game().milliseconds += ms; }

void SetWallClockSeconds(int64_t seconds) { Game().wallClockSeconds = seconds; }

std::vector<std::string> MessageBoxes() { return Game().messageBoxes; }

void AllowAnyNative() { Game().anyNative = true; }

float FloatArgument(const NativeCall& call, size_t n) {
    // A float travels as its bits in the low half of a slot, so they are copied, not converted. An
    // argument the call does not have reads as 0.0f.
    const auto bits = static_cast<uint32_t>(n < call.arguments.size() ? call.arguments[n] : 0);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Replays the recorded calls and gathers settings in next until a display call completes the text.
// Settings do not carry over: a second text drawn without its own scale and colour reports 0 for
// both.
std::vector<DrawnText> DrawnTexts() {
    std::vector<DrawnText> drawn;
    DrawnText next;
    for (const NativeCall& call : Game().calls) {
        if (call.hash == 0x07C837F9A01C34C9) next.scale = FloatArgument(call, 0);
        if (call.hash == 0xBE6B23FFA53FB442) {
            next.colour = 0;
            // Packs the four arguments from the lowest byte up, so 1, 2, 3, 4 become 0x04030201.
            for (size_t n = 0; n < 4; ++n) next.colour |= static_cast<uint32_t>(call.arguments[n] & 0xFF) << (8 * n);
        }
        // The text comes from the copy made in nativeCall, since the pointer in the argument may
        // be dead by now. A call that failed its check has no copy.
        if (call.hash == 0x5F68520888E69014 && call.texts.count(0)) next.text = call.texts.at(0);
        if (call.hash == 0xCD015E5BB0D96A57) {
            next.x = FloatArgument(call, 0);
            next.y = FloatArgument(call, 1);
            drawn.push_back(next);
            next = DrawnText{};
        }
    }
    return drawn;
}

void SetKeyboardStateReadable(bool readable) { Game().keyboardStateReadable = readable; }
// The mask keeps the index inside the 256 entries, so key 0x141 lands on 0x41.
void SetKeyDown(uint32_t key, bool down) { Game().keyState[key & 0xFF] = down ? 0x80 : 0; }
void OnTranslate(KeyTranslation translation) { Game().translate = std::move(translation); }
void SetMainModule(uint8_t* base, uint32_t size) { Game().module = {base, size}; }
uint32_t Protection() { return Game().protection; }
std::vector<uint32_t> Protections() { return Game().protections; }

}  // namespace fake_game

using fake_game::Game;

extern "C" {

// The script function is dropped and never run from here; a test calls the code it wants directly.
void scriptRegister(void*, ScriptMainFunction) {}
void scriptUnregister(void*) {}
// The requested time is ignored: even scriptWait(0) moves the clock by one frame, so a loop that
// waits for a timeout comes to an end.
void scriptWait(uint32_t) {
    ++Game().waits;
    Game().milliseconds += fake_game::kFrameMs;
}
void keyboardHandlerRegister(KeyboardHandler) {}
void keyboardHandlerUnregister(KeyboardHandler) {}

// Must come before nativePush64 and nativeCall, which both work on the last record.
void nativeInit(uint64_t hash) { Game().calls.push_back({hash, {}, {}}); }
void nativePush64(uint64_t value) { Game().calls.back().arguments.push_back(value); }
uint64_t* nativeCall() {
    // Clearing the slots makes a native without a handler return 0 instead of the previous answer.
    // The returned pointer leads to this same storage, so a caller must read its result before the
    // next native call.
    std::memset(Game().result, 0, sizeof Game().result);
    fake_game::NativeCall& call = Game().calls.back();
    const gamehost::NativeSignature* signature = gamehost::findNativeSignature(call.hash);
    std::vector<gamehost::NativeViolation> violations;
    gamehost::checkNativeCall(signature, call.hash, call.arguments, Game().waits, violations);
    if (!Game().anyNative) {
        for (const auto& violation : violations)
            ADD_FAILURE() << "the strict fake game saw " << gamehost::describeViolation(violation);
    }
    // Texts are copied only when the check found nothing wrong, because otherwise a slot might not
    // hold a pointer that can be read.
    for (size_t n = 0; signature && violations.empty() && n < call.arguments.size(); ++n) {
        if (signature->argument(n) == gamehost::ArgumentKind::Text)
            call.texts[n] = reinterpret_cast<const char*>(static_cast<uintptr_t>(call.arguments[n]));
    }
    // A handler must not call a native itself: the new record could move the vector whose
    // arguments it is still reading, and the shared result would be cleared.
    if (auto handler = Game().handlers.find(call.hash); handler != Game().handlers.end()) {
        handler->second(call.arguments, Game().result);
    }
    return Game().result;
}

uint32_t platformGetOwnModulePath(void*, char*, uint32_t) { return 0; }
bool platformGetMainModuleInfo(ModuleInfo* info) {
    const fake_game::Module& module = Game().module;
    // Until a test calls SetMainModule there is no module, and the lookup fails.
    if (module.base == nullptr) return false;
    *info = {reinterpret_cast<uintptr_t>(module.base), module.size, reinterpret_cast<uintptr_t>(module.base)};
    return true;
}
void platformMessageBox(const char* text, const char* caption, uint32_t) {
    Game().messageBoxes.push_back(std::string(caption) + ": " + text);
}
void platformExitProcess(uint32_t code) { throw fake_game::ProcessExit{code}; }
bool platformAllocConsole() { return false; }
void platformFreeConsole() {}
void platformSetConsoleTitle(const char*) {}
// The same clock as platformGetMilliseconds cut to 32 bits, so it starts again from 0 after
// 4294967295 while the other goes on.
uint32_t platformGetTickCount() { return static_cast<uint32_t>(Game().milliseconds); }
uint64_t platformGetMilliseconds() { return Game().milliseconds; }
int64_t platformGetWallClockSeconds() { return Game().wallClockSeconds; }
// The local time is fixed at 07:05:09 and does not follow the clocks, so expected log lines can be
// written out in full.
void platformGetLocalTime(int* hour, int* minute, int* second) {
    *hour = 7;
    *minute = 5;
    *second = 9;
}
int16_t platformGetAsyncKeyState(int) { return 0; }
bool platformGetKeyboardState(uint8_t* keyState) {
    if (!Game().keyboardStateReadable) return false;
    std::memcpy(keyState, Game().keyState, sizeof Game().keyState);
    return true;
}
uintptr_t platformGetKeyboardLayout(uint32_t) { return fake_game::kLayout; }
int platformToUnicodeEx(uint32_t virtualKey, uint32_t, const uint8_t* keyState, char16_t* buffer, int bufferSize,
                        uint32_t, uintptr_t layout) {
    // Zero means no character. The caller has to pass on the layout that platformGetKeyboardLayout
    // gave; with another one the translation is not asked.
    if (!Game().translate || layout != fake_game::kLayout) return 0;
    return Game().translate(virtualKey, keyState, buffer, bufferSize);
}
bool platformProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    const fake_game::Module& module = Game().module;
    // The whole range must lie in the module, though it may end exactly at its end: in a module of
    // 16 bytes, 8 bytes from offset 8 pass and 9 fail. A refusal leaves oldProtection and the
    // recorded list as they were.
    if (module.base == nullptr || start < reinterpret_cast<uintptr_t>(module.base) ||
        start + size > reinterpret_cast<uintptr_t>(module.base) + module.size) {
        return false;
    }
    *oldProtection = Game().protection;
    // One value stands for the whole module, whichever part was named. Code that sets 0x40 and
    // then restores the old value leaves 0x40, 0x20 in the list.
    Game().protection = newProtection;
    Game().protections.push_back(newProtection);
    return true;
}
// Moves the clock by the full time asked for but does not count as a script wait.
void platformSleep(uint32_t ms) { Game().milliseconds += ms; }
}
