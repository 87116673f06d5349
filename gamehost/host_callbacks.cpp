/*
 * Fills a table of plain functions through which a plug-in reaches its host: script control,
 * native calls, keyboard, clock, console and module queries. None of the functions keeps state of
 * its own; each works on the fields of the GameHost that active_ points to, so a host must be
 * active before the first call. Script registration only stores the entry function, and waiting
 * hands control back from the script's thread. hostServices() gives out the one constant table.
 */
#include "host_callbacks.h"

#include <algorithm>
#include <cstring>

#include "game_host.h"
#include "host_paths.h"
#include "keyboard.h"

namespace gamehost {

namespace {

// Cuts the text to fit and always ends it with a zero. The result counts the characters without
// that zero: "plugin" into a buffer of 4 gives "plu" and 3.
uint32_t copyText(const std::string& text, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint32_t>(count);
}

}  // namespace

// The functions the hook library forwards to; each finds the one active host.
struct HostCallbacks {
    static GameHost& host() { return *GameHost::active_; }

    // Clears the outcome kept from an earlier script, so that it is not taken for the new one's.
    static void scriptRegister(void*, ScriptMainFunction scriptMain) {
        host().scriptMain_ = scriptMain;
        host().finishedOutcome_.clear();
    }

    // A call from the script's own thread changes nothing, so scriptMain_ stays set as well.
    static void scriptUnregister(void*) {
        if (host().script_ && host().script_->onScriptThread()) return;  // cannot stop itself
        host().stopScript();
        host().scriptMain_ = nullptr;
    }

    // The wake time must be set before yield(), which hands control away. With the clock at 1000,
    // a wait of 50 stores 1050.
    static void scriptWait(uint32_t ms) {
        GameHost& h = host();
        if (!h.script_ || !h.script_->onScriptThread()) return;  // only the script's own thread waits
        h.scriptWakeMs_ = h.clock_.milliseconds() + ms;
        h.script_->yield();
    }

    static void keyboardHandlerRegister(KeyboardHandler handler) { host().keyboardHandlers_.push_back(handler); }

    // Removes every equal entry, so one call undoes repeated registrations of the same handler.
    static void keyboardHandlerUnregister(KeyboardHandler handler) {
        auto& handlers = host().keyboardHandlers_;
        std::erase(handlers, handler);
    }

    // A native call takes three steps in this order: init with the hash, one push for each 64-bit
    // argument, then call, which returns a pointer to the result.
    static void nativeInit(uint64_t hash) { host().natives_.init(hash); }
    static void nativePush64(uint64_t value) { host().natives_.push(value); }
    static uint64_t* nativeCall() { return host().natives_.call(); }

    // A null module means the program itself, as with GetModuleFileName. Any other handle must be
    // that of the loaded library; otherwise the result is 0 and the buffer stays untouched.
    static uint32_t getOwnModulePath(void* module, char* buffer, uint32_t size) {
        GameHost& h = host();
        if (module == nullptr) return copyText(executablePath(), buffer, size);
        if (!h.library_ || module != h.library_->module() || !h.ownModulePath_) return 0;
        return copyText(*h.ownModulePath_, buffer, size);
    }

    static bool getMainModuleInfo(ModuleInfo* info) {
        if (host().mainModule_.infoFails || !info) return false;
        *info = host().mainModule_.info();
        return true;
    }

    static void messageBox(const char* text, const char* caption, uint32_t flags) {
        GameHost& h = host();
        MessageBoxRecord record{h.frame(), text ? text : "", caption ? caption : "", flags};
        // The list gets its own copy, so the reference passed to onMessageBox stays valid even if
        // the handler causes another box and the list grows.
        h.messageBoxes_.push_back(record);
        if (h.onMessageBox) h.onMessageBox(record);
    }

    // The exit is recorded before the throw, since nothing after it runs. The exception keeps the
    // promise that ExitProcess does not return to its caller.
    static void exitProcess(uint32_t code) {
        host().recordExit(code);
        throw ProcessExitSignal{code};
    }

    static bool allocConsole() {
        host().consoleOpen = host().consoleAvailable;
        return host().consoleOpen;
    }

    static void freeConsole() { host().consoleOpen = false; }
    static void setConsoleTitle(const char* title) { host().consoleTitle = title ? title : ""; }
    static uint32_t getTickCount() { return host().clock_.tickCount(); }
    static uint64_t getMilliseconds() { return host().clock_.milliseconds(); }
    static int64_t getWallClockSeconds() { return host().clock_.wallClockSeconds(); }

    static void getLocalTime(int* hour, int* minute, int* second) {
        LocalTime now = host().clock_.localTime();
        if (hour) *hour = now.hour;
        if (minute) *minute = now.minute;
        if (second) *second = now.second;
    }

    // Only the top bit, "down now", is ever reported; the low bit that Windows may set for a
    // recent press stays 0.
    static int16_t getAsyncKeyState(int virtualKey) {
        return host().keyHeld(static_cast<uint32_t>(virtualKey)) ? static_cast<int16_t>(0x8000) : 0;
    }

    // The caller's buffer must hold 256 bytes, one for each virtual key.
    static bool getKeyboardState(uint8_t* keyState) {
        if (host().keyboardStateFails || !keyState) return false;
        const std::array<uint8_t, 256> state = host().keyState();
        std::copy(state.begin(), state.end(), keyState);
        return true;
    }

    static uintptr_t getKeyboardLayout(uint32_t) { return static_cast<uintptr_t>(host().keyboardLayout); }

    static int toUnicodeEx(uint32_t virtualKey, uint32_t, const uint8_t* keyState, char16_t* buffer, int size,
                           uint32_t, uintptr_t layout) {
        return host().keyTranslator_.translate(virtualKey, keyState, buffer, size, layout);
    }

    static bool protect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
        return host().mainModule_.protect(address, size, newProtection, oldProtection);
    }

    // Time moves first, so that module writes falling due during the sleep are in place when the
    // plug-in continues.
    static void sleep(uint32_t ms) {
        host().clock_.sleep(ms);
        host().applyDueModuleWrites();
    }
};

namespace {

// The entries are matched to the fields of HostServices by position alone. Functions of the same
// type, such as nativeInit and nativePush64, could change places without a compile error, so keep
// the order of the declaration.
const HostServices services = {
    HostCallbacks::scriptRegister,    HostCallbacks::scriptUnregister,
    HostCallbacks::scriptWait,        HostCallbacks::keyboardHandlerRegister,
    HostCallbacks::keyboardHandlerUnregister,
    HostCallbacks::nativeInit,        HostCallbacks::nativePush64,
    HostCallbacks::nativeCall,        HostCallbacks::getOwnModulePath,
    HostCallbacks::getMainModuleInfo, HostCallbacks::messageBox,
    HostCallbacks::exitProcess,       HostCallbacks::allocConsole,
    HostCallbacks::freeConsole,       HostCallbacks::setConsoleTitle,
    HostCallbacks::getTickCount,      HostCallbacks::getMilliseconds,
    HostCallbacks::getWallClockSeconds, HostCallbacks::getLocalTime,
    HostCallbacks::getAsyncKeyState,  HostCallbacks::getKeyboardState,
    HostCallbacks::getKeyboardLayout, HostCallbacks::toUnicodeEx,
    HostCallbacks::protect,           HostCallbacks::sleep,
};

}  // namespace

const HostServices& hostServices() { return services; }

}  // namespace gamehost
