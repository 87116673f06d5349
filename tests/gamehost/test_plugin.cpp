// A tiny plug-in for the host's tests: it starts like the client does, registers a script and
// two keyboard handlers, and does what the scenario native asks.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "platform.h"
#include "script_hook.h"
#include "test_plugin_protocol.h"

#if defined(_WIN32)
#define TEST_PLUGIN_ENTRY __declspec(dllexport)
#else
// The entry stays visible to the loader even when the library is built with hidden symbols.
#define TEST_PLUGIN_ENTRY __attribute__((visibility("default")))
#endif

namespace {

using namespace test_plugin;

// Set once during attach, before the script and the handlers are registered, and just read
// afterwards.
uint32_t scenario = PASSES;
// Set by the keyboard handler, read by the script; the host never runs both at once.
bool f8Released = false;
int32_t chatLines = 0;
// The atomic addition gives the endless loop an effect, so that the compiler may not assume the
// loop ends.
std::atomic<uint64_t> hangCounter{0};

// Arguments are pushed in the order of the list, after nativeInit has named the native. Callers
// read the answer from the first slot of the returned pointer.
uint64_t* invoke(uint64_t hash, std::initializer_list<uint64_t> args) {
    nativeInit(hash);
    for (uint64_t arg : args) nativePush64(arg);
    return nativeCall();
}

// Going through uint32_t keeps a negative value from spreading into the upper half: -1 becomes
// 0x00000000FFFFFFFF.
uint64_t intSlot(int32_t value) { return static_cast<uint32_t>(value); }

// The bits are copied, not converted, so 1.0f becomes 0x3F800000 rather than 1.
uint64_t floatSlot(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The slot holds the address alone, so the text must stay alive until the call has been made.
uint64_t textSlot(const char* text) { return reinterpret_cast<uintptr_t>(text); }

// The marks come after the inner call returns, so they run from depth 1 upwards, and none appears
// until the wait is over.
void waitDeep(int depth) {
    if (depth == 0) {
        scriptWait(0);
        return;
    }
    waitDeep(depth - 1);
    invoke(RETURNED_FROM_WAIT, {intSlot(depth)});
}

// The client's way of loading a model: give up on an unknown one, else request and wait.
void loadModel(uint32_t model) {
    // The answer is read from the low 32 bits. The second question is not asked when the first one
    // gives 0.
    bool known = (invoke(0x35B9E0803292B641, {model})[0] & 0xFFFFFFFF) != 0 &&
                 (invoke(0xC0296A2EDF545E92, {model})[0] & 0xFFFFFFFF) != 0;
    if (!known) {
        invoke(MODEL_GIVEN_UP, {model});
        return;
    }
    // The poll comes before the wait, so a model that is already there costs no frame.
    invoke(0x963D27A58DF860AC, {model});
    while ((invoke(0x98A4EB5D89A0C952, {model})[0] & 0xFFFFFFFF) == 0) scriptWait(0);
    invoke(MODEL_LOADED, {model});
}

void callWithText() {
    char text[64];
    std::snprintf(text, sizeof text, "%s", PACKING_TEXT);
    invoke(PACKING, {intSlot(-1), floatSlot(1.0f), textSlot(text)});
    std::memset(text, 'x', sizeof text - 1);  // the host must have kept its own copy
}

// The client's notification and chat-line drawing, so that the command has something to print.
void showNotification(const char* text) {
    invoke(0x202709F4C58A0424, {textSlot("STRING")});
    invoke(0x5F68520888E69014, {textSlot(text)});
    invoke(0x2ED7843F8F801023, {0, 0});
}

void drawChatLine(float y, const char* text) {
    invoke(0x25FBB336DF1804CB, {textSlot("STRING")});
    invoke(0x5F68520888E69014, {textSlot(text)});
    invoke(0xCD015E5BB0D96A57, {floatSlot(0.004f), floatSlot(y)});
}

// The loop has no end of its own. A pass must reach a scriptWait to give the frame back, and a
// case that has already waited uses continue to skip the wait at the bottom.
void scriptMain() {
    for (int32_t pass = 1;; ++pass) {
        invoke(PASS, {intSlot(pass)});
        // Several releases between two passes add one line, since the flag is cleared once per
        // pass.
        if (f8Released) {
            f8Released = false;
            showNotification("F8 released");
            ++chatLines;
        }
        // The lines are drawn anew in each pass, 0.02 apart: 0.004, 0.024, 0.044 and so on.
        for (int32_t line = 0; line < chatLines; ++line)
            drawChatLine(0.004f + 0.02f * static_cast<float>(line), line == 0 ? "~c~first line" : "~c~next line");
        switch (scenario) {
            case DEEP_WAIT:
                waitDeep(5);  // the pass ends inside
                continue;
            case LOAD_MODEL:
                // The load happens in the first pass; later passes just mark themselves and wait.
                if (pass == 1) loadModel(static_cast<uint32_t>(invoke(MODEL, {})[0]));
                break;
            case EXIT_IN_SCRIPT:
                if (pass == 3) {
                    platformMessageBox("bye", "ERROR", MESSAGE_BOX_OK);
                    platformExitProcess(7);
                }
                break;
            case TIMED_WAIT:
                scriptWait(100);
                // A second wait at the bottom would delay the next pass by another frame.
                continue;
            case THROW_IN_SCRIPT:
                if (pass == 2) throw std::runtime_error("boom");
                break;
            case HANG_IN_SCRIPT:
                for (;;) hangCounter.fetch_add(1, std::memory_order_relaxed);
            case PACKING_PASS:
                callWithText();
                break;
            case WRONG_NATIVES:
                if (pass == 2) {
                    invoke(UNKNOWN_NATIVE, {7});
                    invoke(0x7239B21A38F536BA, {1001, 0});  // entity_exists takes the entity alone
                    invoke(0xD24D37CC275948CC, {8});        // text_hash takes the address of a text
                }
                break;
            default:
                break;
        }
        scriptWait(0);
    }
}

void markKey(uint32_t handler, uint32_t key, bool wasDownBefore, bool isUpNow) {
    invoke(KEY, {handler, key, wasDownBefore ? 1u : 0u, isUpNow ? 1u : 0u});
}

void firstKeyboardHandler(uint32_t key, uint16_t, uint8_t, bool, bool, bool wasDownBefore, bool isUpNow) {
    // The exit comes before the mark, so a Q leaves no trace from this handler.
    if (scenario == EXIT_ON_KEY_Q && key == 'Q') platformExitProcess(5);
    if (key == 0x77 && isUpNow) f8Released = true;
    markKey(1, key, wasDownBefore, isUpNow);
}

void secondKeyboardHandler(uint32_t key, uint16_t, uint8_t, bool, bool, bool wasDownBefore, bool isUpNow) {
    if (key == 'W') scriptWait(10);  // as a chat command may, outside the script
    markKey(2, key, wasDownBefore, isUpNow);
}

// DllMain goes straight on after calling this, so it relies on the exit not coming back.
void fail(const char* text, const char* caption) {
    platformMessageBox(text, caption, MESSAGE_BOX_OK);
    platformExitProcess(0);
}

}  // namespace

// Reason 1 is attach and 0 is detach; others are accepted without doing anything. C linkage keeps
// the name unmangled for the lookup.
extern "C" TEST_PLUGIN_ENTRY bool DllMain(void* module, uint32_t reason, void*) {
    if (reason == 0) {
        invoke(DETACHED, {});
        scriptUnregister(module);
        return true;
    }
    if (reason != 1) return true;
    // Asked first, because the entry itself and both callbacks depend on the answer.
    scenario = static_cast<uint32_t>(invoke(SCENARIO, {})[0]);
    char path[260];
    if (platformGetOwnModulePath(module, path, sizeof path) == 0) fail("GetModuleFileNameA failed", "ERROR");
    if (!std::strrchr(path, '/') && !std::strrchr(path, '\\')) fail("Unable to parse target module path", "ERROR");
    ModuleInfo info;
    if (!platformGetMainModuleInfo(&info)) fail("no module info", "FATAL ERROR");
    if (scenario == EXIT_IN_ATTACH) {
        platformMessageBox("early", "ERROR", MESSAGE_BOX_OK);
        platformExitProcess(3);
    }
    if (platformAllocConsole()) platformSetConsoleTitle("Test Plugin Console");
    std::printf("test plugin attached\n");
    std::fflush(stdout);
    // Registration follows every check that can end the process, so a failed attach leaves no
    // script behind.
    scriptRegister(module, scriptMain);
    keyboardHandlerRegister(firstKeyboardHandler);
    keyboardHandlerRegister(secondKeyboardHandler);
    return true;
}
