/*
 * Forwards script registration, waiting, keyboard handlers and native calls to the installed host.
 * A native call takes three steps in order: nativeInit with the hash, nativePush64 for each
 * argument, then nativeCall for the result area. Nothing is stored here between the steps; that is
 * left to the host.
 */
#include "script_hook.h"

#include "installed_host.h"

namespace {
// Answer of nativeCall when no host is installed: zeros, as an unknown native would give.
uint64_t noHostResult[4];
}

extern "C" {

HOOK_API void scriptRegister(void* module, ScriptMainFunction scriptMain) {
    if (const HostServices* host = installedHost()) host->scriptRegister(module, scriptMain);
}

HOOK_API void scriptUnregister(void* module) {
    if (const HostServices* host = installedHost()) host->scriptUnregister(module);
}

HOOK_API void scriptWait(uint32_t ms) {
    // Without a host there is no wait at all, and the calling script simply runs on.
    if (const HostServices* host = installedHost()) host->scriptWait(ms);
}

HOOK_API void keyboardHandlerRegister(KeyboardHandler handler) {
    if (const HostServices* host = installedHost()) host->keyboardHandlerRegister(handler);
}

HOOK_API void keyboardHandlerUnregister(KeyboardHandler handler) {
    if (const HostServices* host = installedHost()) host->keyboardHandlerUnregister(handler);
}

HOOK_API void nativeInit(uint64_t hash) {
    if (const HostServices* host = installedHost()) host->nativeInit(hash);
}

HOOK_API void nativePush64(uint64_t value) {
    if (const HostServices* host = installedHost()) host->nativePush64(value);
}

HOOK_API uint64_t* nativeCall() {
    if (const HostServices* host = installedHost()) return host->nativeCall();
    // The caller gets a writable pointer to this shared array, so it is cleared on each call in
    // case an earlier caller wrote into it.
    for (uint64_t& slot : noHostResult) slot = 0;
    return noHostResult;
}
}
