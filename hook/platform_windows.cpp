#include "platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

// The plug-in's services inside the game on Windows: the system's own calls.
extern "C" {

uint32_t platformGetOwnModulePath(void* module, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size);
    // A path cut short comes back as the whole buffer; the terminator is ours to set then.
    buffer[std::min<DWORD>(length, size - 1)] = '\0';
    return std::min<DWORD>(length, size - 1);
}

bool platformGetMainModuleInfo(ModuleInfo* info) {
    const auto base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
    if (!info || !base) return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (headers->Signature != IMAGE_NT_SIGNATURE) return false;
    info->base = reinterpret_cast<uintptr_t>(base);
    info->imageSize = headers->OptionalHeader.SizeOfImage;
    info->entryPoint = info->base + headers->OptionalHeader.AddressOfEntryPoint;
    return true;
}

void platformMessageBox(const char* text, const char* caption, uint32_t flags) {
    MessageBoxA(nullptr, text, caption, flags);
}

void platformExitProcess(uint32_t code) { ExitProcess(code); }

}

namespace {
// Only a console the plug-in opened is its to close: a process that has one already (a console
// program that loads the plug-in) keeps it, and its output with it.
bool consoleOpened = false;
}  // namespace

extern "C" {

bool platformAllocConsole() {
    if (!AllocConsole()) return false;
    consoleOpened = true;
    // The game has no console of its own: the plug-in's output goes to the new one.
    std::freopen("CONOUT$", "w", stdout);
    return true;
}

void platformFreeConsole() {
    if (consoleOpened) FreeConsole();
    consoleOpened = false;
}

void platformSetConsoleTitle(const char* title) { SetConsoleTitleA(title); }

uint32_t platformGetTickCount() { return GetTickCount(); }

uint64_t platformGetMilliseconds() { return GetTickCount64(); }

int64_t platformGetWallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void platformGetLocalTime(int* hour, int* minute, int* second) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (hour) *hour = now.wHour;
    if (minute) *minute = now.wMinute;
    if (second) *second = now.wSecond;
}

int16_t platformGetAsyncKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

bool platformGetKeyboardState(uint8_t* keyState) { return keyState && GetKeyboardState(keyState); }

uintptr_t platformGetKeyboardLayout(uint32_t threadId) { return reinterpret_cast<uintptr_t>(GetKeyboardLayout(threadId)); }

int platformToUnicodeEx(uint32_t virtualKey, uint32_t scanCode, const uint8_t* keyState, char16_t* buffer, int bufferSize,
                        uint32_t flags, uintptr_t layout) {
    static_assert(sizeof(char16_t) == sizeof(WCHAR));
    return ToUnicodeEx(virtualKey, scanCode, keyState, reinterpret_cast<LPWSTR>(buffer), bufferSize, flags,
                       reinterpret_cast<HKL>(layout));
}

bool platformProtect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
    DWORD previous = 0;
    if (!VirtualProtect(address, size, newProtection, &previous)) return false;
    if (oldProtection) *oldProtection = previous;
    return true;
}

void platformSleep(uint32_t ms) { Sleep(ms); }
}
