/*
 * Forwards each platform call to the table that hookInstalledHost returns, looked up anew on each
 * call rather than kept. Without a table the queries answer 0 or false, the actions do nothing and
 * the exit call ends the process. Just the table pointer is tested: its entries are called as they
 * are, and arguments pass through unchecked.
 */
#include "platform.h"

#include <cstdlib>

#include "host_interface.h"

extern "C" {

PLATFORM_API uint32_t platformGetOwnModulePath(void* module, char* buffer, uint32_t size) {
    const HostServices* host = hookInstalledHost();
    return host ? host->getOwnModulePath(module, buffer, size) : 0;
}

PLATFORM_API bool platformGetMainModuleInfo(ModuleInfo* info) {
    const HostServices* host = hookInstalledHost();
    // Without a host this counts as failure and info keeps whatever the caller had in it.
    return host && host->getMainModuleInfo(info);
}

PLATFORM_API void platformMessageBox(const char* text, const char* caption, uint32_t flags) {
    if (const HostServices* host = hookInstalledHost()) host->messageBox(text, caption, flags);
}

// Both ways out must leave for good, since the declaration is [[noreturn]] and running off the end
// would be undefined. _Exit skips static destructors and atexit handlers.
PLATFORM_API void platformExitProcess(uint32_t code) {
    if (const HostServices* host = hookInstalledHost()) host->exitProcess(code);
    // A host's exitProcess unwinds instead of returning; reaching this means there is none.
    std::_Exit(static_cast<int>(code));
}

PLATFORM_API bool platformAllocConsole() {
    const HostServices* host = hookInstalledHost();
    return host && host->allocConsole();
}

PLATFORM_API void platformFreeConsole() {
    if (const HostServices* host = hookInstalledHost()) host->freeConsole();
}

PLATFORM_API void platformSetConsoleTitle(const char* title) {
    if (const HostServices* host = hookInstalledHost()) host->setConsoleTitle(title);
}

PLATFORM_API uint32_t platformGetTickCount() {
    const HostServices* host = hookInstalledHost();
    // The count stands still at 0 without a host, so a loop that waits for it to advance would not
    // end.
    return host ? host->getTickCount() : 0;
}

PLATFORM_API uint64_t platformGetMilliseconds() {
    const HostServices* host = hookInstalledHost();
    return host ? host->getMilliseconds() : 0;
}

PLATFORM_API int64_t platformGetWallClockSeconds() {
    const HostServices* host = hookInstalledHost();
    return host ? host->getWallClockSeconds() : 0;
}

PLATFORM_API void platformGetLocalTime(int* hour, int* minute, int* second) {
    if (const HostServices* host = hookInstalledHost()) {
        host->getLocalTime(hour, minute, second);
        // Without this return the zeros below would overwrite the host's answer.
        return;
    }
    // Without a host the time reads 00:00:00, so the caller's variables are not left unset; a null
    // pointer skips that part.
    if (hour) *hour = 0;
    if (minute) *minute = 0;
    if (second) *second = 0;
}

PLATFORM_API int16_t platformGetAsyncKeyState(int virtualKey) {
    const HostServices* host = hookInstalledHost();
    return host ? host->getAsyncKeyState(virtualKey) : 0;
}

PLATFORM_API bool platformGetKeyboardState(uint8_t* keyState) {
    const HostServices* host = hookInstalledHost();
    return host && host->getKeyboardState(keyState);
}

PLATFORM_API uintptr_t platformGetKeyboardLayout(uint32_t threadId) {
    const HostServices* host = hookInstalledHost();
    return host ? host->getKeyboardLayout(threadId) : 0;
}

PLATFORM_API int platformToUnicodeEx(uint32_t virtualKey, uint32_t scanCode, const uint8_t* keyState, char16_t* buffer,
                                 int bufferSize, uint32_t flags, uintptr_t layout) {
    const HostServices* host = hookInstalledHost();
    return host ? host->toUnicodeEx(virtualKey, scanCode, keyState, buffer, bufferSize, flags, layout) : 0;
}

PLATFORM_API bool platformProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
    const HostServices* host = hookInstalledHost();
    // Without a host oldProtection is not written, so after false there is no previous value to
    // restore.
    return host && host->protect(address, size, newProtection, oldProtection);
}

PLATFORM_API void platformSleep(uint32_t ms) {
    if (const HostServices* host = hookInstalledHost()) host->sleep(ms);
}
}
