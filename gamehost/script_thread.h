#pragma once
// The script's fiber, built as a thread with strict hand-off: at any moment either the host
// or the script runs, never both. resume() runs the script until it yields (scriptWait) or
// ends; yield() parks the script until the next resume().

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gamehost {

// Thrown out of yield() when the host tears the script down, to unwind the script's stack.
struct ScriptStopSignal {};

// Thrown by the host's platformExitProcess to unwind whatever called it.
struct ProcessExitSignal {
    uint32_t code;
};

class ScriptThread {
public:
    explicit ScriptThread(std::function<void()> body);
    ~ScriptThread();
    ScriptThread(const ScriptThread&) = delete;
    ScriptThread& operator=(const ScriptThread&) = delete;

    enum class Resumed { Yielded, Ended, TimedOut };
    // Runs the script until it yields or ends, waiting at most timeoutMs (0: no limit). After a
    // time-out the script is still running and nothing else may be done with it.
    Resumed resume(uint32_t timeoutMs = 0);
    // On the script thread only: back to the host until the next resume().
    void yield();
    // Unwinds the parked script (ScriptStopSignal) and waits for its thread to end.
    void stop();

    bool onScriptThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    bool finished() const;
    // How the script ended: "returned", "exited", "stopped" or "threw: <what>".
    std::string outcome() const;

private:
    enum class Turn { Host, Script };
    void run();
    // Waits a moment for the turn without sleeping: waking a thread that went to sleep takes
    // tens of microseconds, longer on an idle virtual machine, and a pass hands over twice. The
    // lock-free read is only a hint; the turn is taken under the lock as before.
    void spinUntil(Turn turn) const;

    std::function<void()> body_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<Turn> turn_{Turn::Host};
    std::atomic<bool> stopping_{false};
    bool finished_ = false;
    std::string outcome_;
    std::thread thread_;
};

}  // namespace gamehost
