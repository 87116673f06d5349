#pragma once
// The operating-system services the plug-in uses, behind one small interface. On Windows they
// are the system's own calls (platform_windows.cpp, inside the plug-in); on Linux the hook
// library answers them from the host (platform_forwarded.cpp), as it does for test programs
// that run the plug-in's code inside the host on Windows.

#include <cstddef>
#include <cstdint>

#include "script_hook.h"

#if defined(_WIN32)
#define PLATFORM_API
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif

extern "C" {

struct ModuleInfo {
    uintptr_t base;
    uint32_t imageSize;
    uintptr_t entryPoint;
};

// Path of the plug-in file itself into buffer (at most size - 1 characters and a zero);
// the number of characters written, 0 on failure.
PLATFORM_API uint32_t platformGetOwnModulePath(void* module, char* buffer, uint32_t size);
// Information of the game's main module; false on failure.
PLATFORM_API bool platformGetMainModuleInfo(ModuleInfo* info);
PLATFORM_API void platformMessageBox(const char* text, const char* caption, uint32_t flags);
[[noreturn]] PLATFORM_API void platformExitProcess(uint32_t code);
// Opens a console for the plug-in's output; false when none could be opened.
PLATFORM_API bool platformAllocConsole();
PLATFORM_API void platformFreeConsole();
PLATFORM_API void platformSetConsoleTitle(const char* title);
// Milliseconds since the game started (wraps at 32 bits like the system's tick count).
PLATFORM_API uint32_t platformGetTickCount();
// Monotonic milliseconds, 64 bits.
PLATFORM_API uint64_t platformGetMilliseconds();
// Wall-clock seconds since 1970, and the local time of day.
PLATFORM_API int64_t platformGetWallClockSeconds();
PLATFORM_API void platformGetLocalTime(int* hour, int* minute, int* second);
// Key state as the system gives it: bit 15 set while the key is down.
PLATFORM_API int16_t platformGetAsyncKeyState(int virtualKey);
// The state of all 256 virtual keys at the keyboard message being handled (the system's
// GetKeyboardState): bit 7 set while a key is down. False when it cannot be read.
PLATFORM_API bool platformGetKeyboardState(uint8_t* keyState);
// The keyboard layout of a thread (0: the calling one), as the system's GetKeyboardLayout.
PLATFORM_API uintptr_t platformGetKeyboardLayout(uint32_t threadId);
// The system's ToUnicodeEx: the UTF-16 units a key gives under the key state and layout, and
// their number; -1 for a dead key, which is kept and combined with the next key; 0 for none.
PLATFORM_API int platformToUnicodeEx(uint32_t virtualKey, uint32_t scanCode, const uint8_t* keyState, char16_t* buffer,
                                 int bufferSize, uint32_t flags, uintptr_t layout);
// Changes the protection of the pages of a range of the game's code (the system's
// VirtualProtect, with its protection values); the previous protection into oldProtection.
// False on failure.
PLATFORM_API bool platformProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection);
PLATFORM_API void platformSleep(uint32_t ms);

// Message box flags.
enum : uint32_t { MESSAGE_BOX_OK = 0x0, MESSAGE_BOX_ICON_ERROR = 0x10 };
// Page protections.
enum : uint32_t { PAGE_PROTECTION_EXECUTE_READ = 0x20, PAGE_PROTECTION_EXECUTE_READ_WRITE = 0x40 };
}
