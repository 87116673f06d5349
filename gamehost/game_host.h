#pragma once
// The headless game: loads a plug-in as the game's loader would, runs its script one pass per
// frame on a thread of its own, delivers keyboard messages between frames, answers its natives
// from a small world and records every call. One host at a time per process.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game_clock.h"
#include "host_interface.h"
#include "keyboard.h"
#include "main_module.h"
#include "native_dispatcher.h"
#include "plugin_library.h"
#include "script_hook.h"
#include "script_thread.h"
#include "world.h"

namespace gamehost {

struct HostOptions {
    bool realTime = false;          // else the simulated clock, moved by frameStepMs per frame
    uint32_t frameStepMs = 16;
    uint32_t framesPerSecond = 60;  // real time only
    uint64_t tickStartMs = 0;       // tick count at the start
    int64_t wallClockStart = 0;     // seconds since 1970 at the start; 0: the present time
    std::string workingDirectory;   // entered while the host lives; empty: stay where we are
    bool detachOnDestroy = true;    // call the entry with PLUGIN_DETACH at the end
    // A script pass that keeps the frame longer than this (wall time) aborts the process with a
    // message, rather than hanging a test run for good; 0: wait for ever.
    uint32_t passTimeoutMs = 10000;
    // Strict: a native call that breaks its signature is kept, and those still held when the
    // host ends go to the violation reporter (in tests: a failure of the running test).
    // Warn: each kind of such call is printed once on standard error, and the run goes on.
    NativeChecks nativeChecks = NativeChecks::Strict;
};

struct MessageBoxRecord {
    uint64_t frame = 0;
    std::string text;
    std::string caption;
    uint32_t flags = 0;
};

struct KeyMessage {
    uint32_t key = 0;
    uint16_t repeats = 1;
    uint8_t scanCode = 0;
    bool isExtended = false;
    bool isWithAlt = false;
    bool wasDownBefore = false;
    bool isUpNow = false;
};

class GameHost {
public:
    explicit GameHost(HostOptions options = {});
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // --- The plug-in ---
    // Opens the library and calls its entry with PLUGIN_ATTACH; false when the library or its
    // entry cannot be found (loadError says why). The entry may end the "process" (ended()).
    bool loadPlugin(const std::string& path);
    const std::string& loadError() const { return loadError_; }
    bool attachResult() const { return attachResult_; }
    // Stops the script and calls the entry with PLUGIN_DETACH (once).
    void detachPlugin();
    // What platformGetOwnModulePath answers for the plug-in; nullopt: the call fails.
    // Default: the absolute path of the loaded library.
    void setOwnModulePath(std::optional<std::string> path);
    MainModule& mainModule() { return mainModule_; }
    // Writes bytes into the main module once the clock reaches atMs, as the game's own start-up
    // changes its code; applied when the plug-in sleeps and at the start of each frame.
    void scheduleModuleWrite(uint64_t atMs, size_t offset, std::vector<uint8_t> bytes);

    // --- The script ---
    bool scriptRegistered() const { return scriptMain_ != nullptr; }
    // "" while the script has not ended; else how it ended (see ScriptThread::outcome).
    std::string scriptOutcome() const;

    // --- Frames ---
    // One frame: timed inputs that are due, one script pass (when its wait is over), the world's
    // frame step, then the clock. False once the process has ended (nothing is run then).
    bool runFrame();
    // Runs up to count frames; the number run.
    int runFrames(int count);
    // Runs frames until the condition holds after a frame, at most maxFrames; whether it held.
    bool runUntil(const std::function<bool()>& condition, int maxFrames);
    uint64_t frame() const { return world_.frame(); }
    // Wall time of each script pass, in microseconds, for measuring the plug-in.
    const std::vector<double>& passMicroseconds() const { return passMicroseconds_; }

    GameClock& clock() { return clock_; }

    // --- Keyboard: each message goes to every handler at once, in registration order ---
    void keyDown(uint32_t key);
    void keyRepeat(uint32_t key, uint16_t repeats = 1);
    void keyUp(uint32_t key);
    void sendKeyMessage(const KeyMessage& message);
    // A modifier counts under its own code and under its left and right codes, as the system's
    // key state does: Shift (0x10) is held while 0x10, 0xA0 or 0xA1 is down, and 0xA0 while 0x10 is.
    bool keyHeld(uint32_t key) const;
    // Bit 7 of each held key, as the system's GetKeyboardState gives it.
    std::array<uint8_t, 256> keyState() const;
    // Down and up with as many frames between them (0: none).
    void pressKey(uint32_t key, int framesHeld = 0);
    // Types a text at once as the key presses (with shift) of a US keyboard; characters no key
    // types are skipped.
    void typeText(const std::string& text);
    // Timed inputs, applied at the start of the first frame at or after the clock time. A
    // scheduled text is typed as a person types, one character every TYPING_INTERVAL_MS.
    void scheduleKeyDown(uint64_t atMs, uint32_t key);
    void scheduleKeyUp(uint64_t atMs, uint32_t key);
    void scheduleText(uint64_t atMs, const std::string& text);
    static constexpr uint64_t TYPING_INTERVAL_MS = 20;
    size_t keyboardHandlerCount() const { return keyboardHandlers_.size(); }
    // What GetKeyboardLayout answers, and so the layout ToUnicodeEx translates under.
    KeyboardLayout keyboardLayout = KeyboardLayout::Us;
    bool keyboardStateFails = false;  // GetKeyboardState fails while set

    // --- Natives and the world ---
    World& world() { return world_; }
    NativeDispatcher& natives() { return natives_; }
    const std::vector<RecordedCall>& calls() const { return natives_.calls(); }
    std::vector<RecordedCall> callsTo(uint64_t hash) const;

    // --- The process ---
    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    std::optional<uint32_t> exitCode() const { return exitCode_; }
    bool ended() const { return exitCode_.has_value(); }
    std::function<void(const MessageBoxRecord&)> onMessageBox;  // also told of each message box

    bool consoleAvailable = true;  // what platformAllocConsole answers
    bool consoleOpen = false;
    std::string consoleTitle;

private:
    friend struct HostCallbacks;
    static GameHost* active_;

    void startScriptIfNeeded();
    void stopScript();
    void runScriptPass();
    void deliverDueInputs();
    void typeCharacter(char character);
    void applyDueModuleWrites();
    template <typename Call>
    void runGuarded(Call call);
    void recordExit(uint32_t code);

    HostOptions options_;
    std::string previousDirectory_;
    GameClock clock_;
    World world_;
    NativeDispatcher natives_;
    MainModule mainModule_;

    std::unique_ptr<PluginLibrary> library_;
    bool attached_ = false;
    bool attachResult_ = false;
    std::string loadError_;
    std::optional<std::string> ownModulePath_;
    bool ownModulePathSet_ = false;

    ScriptMainFunction scriptMain_ = nullptr;
    std::unique_ptr<ScriptThread> script_;
    std::string finishedOutcome_;
    uint64_t scriptWakeMs_ = 0;

    std::vector<KeyboardHandler> keyboardHandlers_;
    KeyTranslator keyTranslator_;
    std::set<uint32_t> heldKeys_;
    std::multimap<uint64_t, std::function<void()>> timedInputs_;
    std::multimap<uint64_t, std::pair<size_t, std::vector<uint8_t>>> timedModuleWrites_;

    std::vector<double> passMicroseconds_;
    std::chrono::steady_clock::time_point nextFrameDue_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::optional<uint32_t> exitCode_;
};

}  // namespace gamehost
