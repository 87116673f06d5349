/*
 * Runs the plug-in from load to unload. Attach sets the log path first, because LogFatal writes to
 * it, then reads the module information the patches need, and registers with the loader last.
 * Detach unregisters the script before it closes the console.
 */
#include "entry.h"

#include <cstdio>

#include "chat_box.h"
#include "fatal_log.h"
#include "key_table.h"
#include "patches.h"
#include "platform.h"
#include "script_main.h"

namespace {

// Filled by Attach before the patches receive it.
ModuleInfo GameModuleInfo;

// Longer than any log path, so a plug-in path that does not fit is seen whole and refused.
constexpr uint32_t kModulePathBufferSize = 4096;

// Serves failures that come before the log path exists, so it shows a box and writes no log.
[[noreturn]] void FailStartup(const char* text) {
    platformMessageBox(text, "ERROR", MESSAGE_BOX_OK);
    platformExitProcess(0);
}

void Attach(void* module) {
    InitLogPaths(module);
    if (!platformGetMainModuleInfo(&GameModuleInfo)) LogFatal("Unable to get MODULEINFO from GTA5.exe");
    OpenConsole();
    PatchGameAtStartup(GameModuleInfo);
    RegisterWithLoader(module);
}

void Detach(void* module) {
    std::puts("reach end");
    scriptUnregister(module);
    std::puts("reach end 2");
    std::fflush(stdout);
    CloseConsole();
}

}  // namespace

void InitLogPaths(void* module) {
    char modulePath[kModulePathBufferSize] = {};
    const uint32_t length = platformGetOwnModulePath(module, modulePath, sizeof modulePath);
    if (length == 0) FailStartup("GetModuleFileNameA failed");
    // A length of 4095 or more may mean a cut path, so it is refused.
    if (length >= sizeof modulePath - 1 || !BuildDebugLogPath(modulePath, DebugLogPath)) {
        FailStartup("Unable to parse target module path");
    }
}

void OpenConsole() {
    if (platformAllocConsole()) platformSetConsoleTitle("Drovak - Client Console");
}

void CloseConsole() { platformFreeConsole(); }

void RegisterWithLoader(void* module) {
    scriptRegister(module, ScriptMain);
    keyboardHandlerRegister(OnKeyboardMessage);
    keyboardHandlerRegister(ChatBox::OnKeyboard);
}

extern "C" bool DllMain(void* module, uint32_t reason, void* /*reserved*/) {
    if (reason == kProcessAttach) Attach(module);
    // Other reasons fall through and still report success.
    if (reason == kProcessDetach) Detach(module);
    return true;
}
