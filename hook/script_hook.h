#pragma once
// The script hook's interface as the plug-in uses it: the loader runs the registered script
// on a fiber of its own, one pass per game frame, passes keyboard messages to the registered
// handlers and calls the game's natives by hash. On Linux the hook library (scripthook) is
// the stand-in that gamehost drives; on Windows the stand-in is a ScriptHookV.dll of our own.

#include <cstdint>

#if defined(_WIN32) && defined(DROVAK_HOOK_EXPORTS)
#define HOOK_API __declspec(dllexport)
#elif defined(_WIN32)
// Without dllimport: the import library's stubs serve the plug-in, and a test program can give
// the same functions a stand-in of its own.
#define HOOK_API
#else
#define HOOK_API __attribute__((visibility("default")))
#endif

extern "C" {

using ScriptMainFunction = void (*)();
// key: virtual key code; repeats: repeat count; isUpNow: the message is a release.
using KeyboardHandler = void (*)(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended,
                                 bool isWithAlt, bool wasDownBefore, bool isUpNow);

HOOK_API void scriptRegister(void* module, ScriptMainFunction scriptMain);
HOOK_API void scriptUnregister(void* module);
// Gives control back to the game; returns at the next frame (or after ms of game time).
HOOK_API void scriptWait(uint32_t ms);
HOOK_API void keyboardHandlerRegister(KeyboardHandler handler);
HOOK_API void keyboardHandlerUnregister(KeyboardHandler handler);

HOOK_API void nativeInit(uint64_t hash);
HOOK_API void nativePush64(uint64_t value);
// The result area: at least three 8-byte slots, valid until the next nativeInit.
HOOK_API uint64_t* nativeCall();
}
