#pragma once
// The operating-system services the plug-in uses, behind one small interface. On Windows they
// are the system's own calls; on Linux the hook library answers them from the host.

#include <cstddef>
#include <cstdint>

#include "script_hook.h"

extern "C" {

struct ModuleInfo {
    uintptr_t base;
    uint32_t imageSize;
    uintptr_t entryPoint;
};

// Path of the plug-in file itself into buffer (at most size - 1 characters and a zero);
// the number of characters written, 0 on failure.
HOOK_API uint32_t platformGetOwnModulePath(void* module, char* buffer, uint32_t size);
// Information of the game's main module; false on failure.
HOOK_API bool platformGetMainModuleInfo(ModuleInfo* info);
HOOK_API void platformMessageBox(const char* text, const char* caption, uint32_t flags);
[[noreturn]] HOOK_API void platformExitProcess(uint32_t code);
// Opens a console for the plug-in's output; false when none could be opened.
HOOK_API bool platformAllocConsole();
HOOK_API void platformFreeConsole();
HOOK_API void platformSetConsoleTitle(const char* title);
// Milliseconds since the game started (wraps at 32 bits like the system's tick count).
HOOK_API uint32_t platformGetTickCount();
// Monotonic milliseconds, 64 bits.
HOOK_API uint64_t platformGetMilliseconds();
// Wall-clock seconds since 1970, and the local time of day.
HOOK_API int64_t platformGetWallClockSeconds();
HOOK_API void platformGetLocalTime(int* hour, int* minute, int* second);
// Key state as the system gives it: bit 15 set while the key is down.
HOOK_API int16_t platformGetAsyncKeyState(int virtualKey);
// Turns a key press into text under the active keyboard layout; the number of characters.
HOOK_API int platformKeyToText(uint32_t virtualKey, uint8_t scanCode, bool shift, char* buffer, int size);
// Changes the protection of a range of the game's code; false on failure.
HOOK_API bool platformProtect(void* address, size_t size, bool writable, uint32_t* oldProtection);
HOOK_API void platformSleep(uint32_t ms);

// Message box flags.
enum : uint32_t { MESSAGE_BOX_OK = 0x0, MESSAGE_BOX_ICON_ERROR = 0x10 };
}
