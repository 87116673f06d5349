#pragma once
// How a host plugs its implementation into the hook library. The plug-in never includes this;
// it only calls the functions of script_hook.h and platform.h, which the hook library forwards
// to whatever the host installed here.
//
// Loading a plug-in (what the game's loader does on Windows):
//   - the host opens the plug-in's shared library and looks up the exported entry
//     `extern "C" bool DllMain(void* module, uint32_t reason, void* reserved)`;
//   - it calls the entry once with PLUGIN_ATTACH on its own thread; `module` is an opaque
//     handle that the plug-in passes back to scriptRegister and platformGetOwnModulePath;
//   - the registered script runs later on a thread of its own, one pass per frame; scriptWait
//     is the only point where the script gives control back;
//   - at the end the host calls the entry with PLUGIN_DETACH.
// platformExitProcess does not end a host's process: it unwinds the calling code with a C++
// exception up to the host (the entry call, the script's thread or a keyboard handler call).
// The entry and the functions between it and such a call must therefore not be noexcept and
// must not swallow exceptions with catch (...) without rethrowing them.

#include <cstdint>

#include "platform.h"
#include "script_hook.h"

extern "C" {

using PluginEntry = bool (*)(void* module, uint32_t reason, void* reserved);
#define PLUGIN_ENTRY_NAME "DllMain"
enum : uint32_t { PLUGIN_DETACH = 0, PLUGIN_ATTACH = 1 };

// One function per operation of script_hook.h and platform.h, same meaning and arguments.
// Every entry must be set; exitProcess must not return.
struct HostServices {
    void (*scriptRegister)(void* module, ScriptMainFunction scriptMain);
    void (*scriptUnregister)(void* module);
    void (*scriptWait)(uint32_t ms);
    void (*keyboardHandlerRegister)(KeyboardHandler handler);
    void (*keyboardHandlerUnregister)(KeyboardHandler handler);
    void (*nativeInit)(uint64_t hash);
    void (*nativePush64)(uint64_t value);
    uint64_t* (*nativeCall)();

    uint32_t (*getOwnModulePath)(void* module, char* buffer, uint32_t size);
    bool (*getMainModuleInfo)(ModuleInfo* info);
    void (*messageBox)(const char* text, const char* caption, uint32_t flags);
    void (*exitProcess)(uint32_t code);
    bool (*allocConsole)();
    void (*freeConsole)();
    void (*setConsoleTitle)(const char* title);
    uint32_t (*getTickCount)();
    uint64_t (*getMilliseconds)();
    int64_t (*getWallClockSeconds)();
    void (*getLocalTime)(int* hour, int* minute, int* second);
    int16_t (*getAsyncKeyState)(int virtualKey);
    bool (*getKeyboardState)(uint8_t* keyState);
    uintptr_t (*getKeyboardLayout)(uint32_t threadId);
    int (*toUnicodeEx)(uint32_t virtualKey, uint32_t scanCode, const uint8_t* keyState, char16_t* buffer,
                       int bufferSize, uint32_t flags, uintptr_t layout);
    bool (*protect)(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection);
    void (*sleep)(uint32_t ms);
};

// Installs the host's table (kept by pointer, so it must outlive its use); null removes it.
// Without a host the hook answers with zeros, failures and no-ops, and platformExitProcess
// ends the process for real.
HOOK_API void hookInstallHost(const HostServices* services);
HOOK_API const HostServices* hookInstalledHost();
}
