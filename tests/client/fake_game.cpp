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
};

State& Game() {
    static State state;
    return state;
}

}  // namespace

void Reset() { Game() = State{}; }

void OnNative(uint64_t hash, NativeHandler handler) { Game().handlers[hash] = std::move(handler); }

void ReturnInt(uint64_t hash, int32_t value) {
    OnNative(hash, [value](const std::vector<uint64_t>&, uint64_t* result) {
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

uint32_t WaitCount() { return Game().waits; }

void AdvanceMs(uint64_t ms) { Game().milliseconds += ms; }

void SetWallClockSeconds(int64_t seconds) { Game().wallClockSeconds = seconds; }

std::vector<std::string> MessageBoxes() { return Game().messageBoxes; }

void AllowAnyNative() { Game().anyNative = true; }

}  // namespace fake_game

using fake_game::Game;

extern "C" {

void scriptRegister(void*, ScriptMainFunction) {}
void scriptUnregister(void*) {}
void scriptWait(uint32_t) {
    ++Game().waits;
    Game().milliseconds += fake_game::kFrameMs;
}
void keyboardHandlerRegister(KeyboardHandler) {}
void keyboardHandlerUnregister(KeyboardHandler) {}

void nativeInit(uint64_t hash) { Game().calls.push_back({hash, {}, {}}); }
void nativePush64(uint64_t value) { Game().calls.back().arguments.push_back(value); }
uint64_t* nativeCall() {
    std::memset(Game().result, 0, sizeof Game().result);
    fake_game::NativeCall& call = Game().calls.back();
    const gamehost::NativeSignature* signature = gamehost::findNativeSignature(call.hash);
    std::vector<gamehost::NativeViolation> violations;
    gamehost::checkNativeCall(signature, call.hash, call.arguments, Game().waits, violations);
    if (!Game().anyNative) {
        for (const auto& violation : violations)
            ADD_FAILURE() << "the strict fake game saw " << gamehost::describeViolation(violation);
    }
    for (size_t n = 0; signature && violations.empty() && n < call.arguments.size(); ++n) {
        if (signature->argument(n) == gamehost::ArgumentKind::Text)
            call.texts[n] = reinterpret_cast<const char*>(static_cast<uintptr_t>(call.arguments[n]));
    }
    if (auto handler = Game().handlers.find(call.hash); handler != Game().handlers.end()) {
        handler->second(call.arguments, Game().result);
    }
    return Game().result;
}

uint32_t platformGetOwnModulePath(void*, char*, uint32_t) { return 0; }
bool platformGetMainModuleInfo(ModuleInfo*) { return false; }
void platformMessageBox(const char* text, const char* caption, uint32_t) {
    Game().messageBoxes.push_back(std::string(caption) + ": " + text);
}
void platformExitProcess(uint32_t code) { throw fake_game::ProcessExit{code}; }
bool platformAllocConsole() { return false; }
void platformFreeConsole() {}
void platformSetConsoleTitle(const char*) {}
uint32_t platformGetTickCount() { return static_cast<uint32_t>(Game().milliseconds); }
uint64_t platformGetMilliseconds() { return Game().milliseconds; }
int64_t platformGetWallClockSeconds() { return Game().wallClockSeconds; }
void platformGetLocalTime(int* hour, int* minute, int* second) {
    *hour = 7;
    *minute = 5;
    *second = 9;
}
int16_t platformGetAsyncKeyState(int) { return 0; }
int platformKeyToText(uint32_t, uint8_t, bool, char*, int) { return 0; }
bool platformProtect(void*, size_t, bool, uint32_t*) { return false; }
void platformSleep(uint32_t) {}
}
