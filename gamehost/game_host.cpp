#include "game_host.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "host_callbacks.h"
#include "host_paths.h"
#include "keyboard.h"
#include "thread_key_state.h"

namespace gamehost {

GameHost* GameHost::active_ = nullptr;

namespace {

// The navigation keys beside the main block come with the extended flag.
bool extendedKey(uint32_t key) { return (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E; }

int64_t presentTime() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

GameHost::GameHost(HostOptions options)
    : options_(std::move(options)),
      clock_(options_.realTime, options_.tickStartMs,
             options_.wallClockStart != 0 ? options_.wallClockStart : presentTime()),
      natives_(world_, options_.nativeChecks),
      nextFrameDue_(std::chrono::steady_clock::now()) {
    if (active_) throw std::logic_error("only one game host may exist at a time");
    if (!options_.workingDirectory.empty()) {
        previousDirectory_ = currentFolder();
        if (!enterFolder(options_.workingDirectory))
            throw std::runtime_error("cannot enter the working directory " + options_.workingDirectory);
    }
    active_ = this;
    hookInstallHost(&hostServices());
}

GameHost::~GameHost() {
    if (options_.detachOnDestroy)
        detachPlugin();
    else
        stopScript();
    reportViolations(natives_.takeViolations());
    hookInstallHost(nullptr);
    active_ = nullptr;
    if (!previousDirectory_.empty() && !enterFolder(previousDirectory_))
        std::perror("gamehost: cannot return to the previous folder");
}

template <typename Call>
void GameHost::runGuarded(Call call) {
    try {
        call();
    } catch (const ProcessExitSignal&) {
        // Already recorded by exitProcess; the caller's code has been unwound.
    }
}

void GameHost::recordExit(uint32_t code) {
    // The first exit code stays; a later one is ignored.
    if (!exitCode_) exitCode_ = code;
}

bool GameHost::loadPlugin(const std::string& path) {
    if (library_) {
        loadError_ = "a plug-in is loaded already";
        return false;
    }
    auto library = std::make_unique<PluginLibrary>();
    if (!library->open(path, loadError_)) return false;
    library_ = std::move(library);
    if (!ownModulePathSet_) ownModulePath_ = absolutePath(path);
    attached_ = true;
    runGuarded([&] { attachResult_ = library_->attach(); });
    return true;
}

void GameHost::detachPlugin() {
    stopScript();
    if (!attached_) return;
    attached_ = false;
    if (!ended()) runGuarded([&] { library_->detach(); });
}

void GameHost::setOwnModulePath(std::optional<std::string> path) {
    ownModulePath_ = std::move(path);
    ownModulePathSet_ = true;
}

std::string GameHost::scriptOutcome() const {
    if (script_ && script_->finished()) return script_->outcome();
    return finishedOutcome_;
}

void GameHost::startScriptIfNeeded() {
    // A kept outcome blocks a restart: a script that ended stays ended until scriptRegister clears
    // the text.
    if (script_ || !scriptMain_ || !finishedOutcome_.empty()) return;
    ScriptMainFunction main = scriptMain_;
    // Without this, a wait left over from an earlier script would delay the first pass of the new
    // one.
    scriptWakeMs_ = 0;
    script_ = std::make_unique<ScriptThread>([main] { main(); });
}

void GameHost::stopScript() {
    if (!script_) return;
    script_->stop();
    finishedOutcome_ = script_->outcome();
    script_.reset();
}

void GameHost::runScriptPass() {
    startScriptIfNeeded();
    // A wait ends at the first frame at or past its time. With 16 ms steps, a script that waits
    // 100 ms at 1008 is due at 1108, so it is skipped at 1104 and runs at 1120.
    if (!script_ || clock_.milliseconds() < scriptWakeMs_) return;
    auto start = std::chrono::steady_clock::now();
    ScriptThread::Resumed resumed = script_->resume(options_.passTimeoutMs);
    auto spent = std::chrono::steady_clock::now() - start;
    if (resumed == ScriptThread::Resumed::TimedOut) {
        // The script still runs plug-in code; nothing can safely go on beside it.
        std::fprintf(stderr, "gamehost: the script kept frame %llu for over %u ms without giving it back\n",
                     static_cast<unsigned long long>(frame()), options_.passTimeoutMs);
        std::abort();
    }
    passMicroseconds_.push_back(std::chrono::duration<double, std::micro>(spent).count());
    if (resumed == ScriptThread::Resumed::Ended) stopScript();
}

void GameHost::deliverDueInputs() {
    while (!timedInputs_.empty() && timedInputs_.begin()->first <= clock_.milliseconds() && !ended()) {
        auto input = std::move(timedInputs_.begin()->second);
        // Removed before it runs, so whatever the input sets off cannot deliver it again. Inputs
        // with the same time run in the order they were scheduled.
        timedInputs_.erase(timedInputs_.begin());
        input();
    }
}

void GameHost::scheduleModuleWrite(uint64_t atMs, size_t offset, std::vector<uint8_t> bytes) {
    timedModuleWrites_.emplace(atMs, std::make_pair(offset, std::move(bytes)));
}

void GameHost::applyDueModuleWrites() {
    while (!timedModuleWrites_.empty() && timedModuleWrites_.begin()->first <= clock_.milliseconds()) {
        // These are references into the map entry, so the erase has to come after the write.
        const auto& [offset, bytes] = timedModuleWrites_.begin()->second;
        mainModule_.write(offset, bytes);
        timedModuleWrites_.erase(timedModuleWrites_.begin());
    }
}

bool GameHost::runFrame() {
    if (ended()) return false;
    world_.beginFrame();
    applyDueModuleWrites();
    deliverDueInputs();
    if (!ended()) runScriptPass();
    world_.endFrame();
    if (options_.realTime) {
        // Counted from the last due time, not from now, so small delays do not add up. 60 frames a
        // second give 16666 microseconds, and the lower limit of 1 prevents a division by zero.
        nextFrameDue_ += std::chrono::microseconds(1000000 / std::max<uint32_t>(options_.framesPerSecond, 1));
        auto now = std::chrono::steady_clock::now();
        if (nextFrameDue_ > now)
            std::this_thread::sleep_until(nextFrameDue_);
        else
            nextFrameDue_ = now;  // a slow frame does not make the next ones rush
    } else {
        clock_.advance(options_.frameStepMs);
    }
    return !ended();
}

// The frame in which the process ends is not counted: an exit in the third frame gives 2.
int GameHost::runFrames(int count) {
    int run = 0;
    while (run < count && runFrame()) ++run;
    return run;
}

bool GameHost::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int n = 0; n < maxFrames; ++n) {
        // The last frame may have met the condition just as the process ended, so it is still
        // asked.
        if (!runFrame()) return condition();
        if (condition()) return true;
    }
    return false;
}

void GameHost::sendKeyMessage(const KeyMessage& message) {
    if (ended()) return;
    if (message.isUpNow)
        heldKeys_.erase(message.key);
    else
        heldKeys_.insert(message.key);
    shareThreadKeyState(keyState());
    // A handler may unregister itself or others while we go through them.
    std::vector<KeyboardHandler> handlers = keyboardHandlers_;
    for (KeyboardHandler handler : handlers) {
        runGuarded([&] {
            handler(message.key, message.repeats, message.scanCode, message.isExtended, message.isWithAlt,
                    message.wasDownBefore, message.isUpNow);
        });
        if (ended()) return;
    }
}

bool GameHost::keyHeld(uint32_t key) const {
    if (heldKeys_.count(key)) return true;
    // A generic code stands for just one side, the one sameModifierOf names. The loop below goes
    // the other way: asked for 0x10, it finds a held 0xA1. It leaves out key 0 because 0 is the
    // answer for keys without a generic code.
    if (uint32_t generic = genericModifierOf(key); generic != 0)
        return heldKeys_.count(generic) && sameModifierOf(generic) == key;
    for (uint32_t held : heldKeys_)
        if (key != 0 && genericModifierOf(held) == key) return true;
    return false;
}

std::array<uint8_t, 256> GameHost::keyState() const {
    std::array<uint8_t, 256> state{};
    for (uint32_t key = 0; key < state.size(); ++key) state[key] = keyHeld(key) ? 0x80 : 0;
    return state;
}

void GameHost::keyDown(uint32_t key) {
    // keyHeld(key) is read before the message marks the key as held, so a first press reports
    // wasDownBefore as false and a second one without a release as true.
    KeyMessage message{key, 1, scanCodeOf(key), extendedKey(key), keyHeld(KEY_ALT), keyHeld(key), false};
    sendKeyMessage(message);
}

void GameHost::keyRepeat(uint32_t key, uint16_t repeats) {
    sendKeyMessage({key, repeats, scanCodeOf(key), extendedKey(key), keyHeld(KEY_ALT), true, false});
}

void GameHost::keyUp(uint32_t key) {
    sendKeyMessage({key, 1, scanCodeOf(key), extendedKey(key), keyHeld(KEY_ALT), true, true});
}

// With 0 frames both messages go out with no script pass between them, so a script that polls the
// key state misses the press.
void GameHost::pressKey(uint32_t key, int framesHeld) {
    keyDown(key);
    runFrames(framesHeld);
    keyUp(key);
}

void GameHost::typeCharacter(char character) {
    auto key = keyForCharacter(character);
    if (!key) return;
    if (key->second) keyDown(KEY_SHIFT);
    pressKey(key->first);
    if (key->second) keyUp(KEY_SHIFT);
}

void GameHost::typeText(const std::string& text) {
    for (char character : text) typeCharacter(character);
}

void GameHost::scheduleKeyDown(uint64_t atMs, uint32_t key) {
    timedInputs_.emplace(atMs, [this, key] { keyDown(key); });
}

void GameHost::scheduleKeyUp(uint64_t atMs, uint32_t key) {
    timedInputs_.emplace(atMs, [this, key] { keyUp(key); });
}

void GameHost::scheduleText(uint64_t atMs, const std::string& text) {
    for (char character : text) {
        timedInputs_.emplace(atMs, [this, character] { typeCharacter(character); });
        // "hello" scheduled at 5500 has its last letter due at 5580.
        atMs += TYPING_INTERVAL_MS;
    }
}

std::vector<RecordedCall> GameHost::callsTo(uint64_t hash) const {
    std::vector<RecordedCall> result;
    for (const RecordedCall& call : natives_.calls())
        if (call.hash == hash) result.push_back(call);
    return result;
}

}  // namespace gamehost
