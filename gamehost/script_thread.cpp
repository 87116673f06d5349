/*
 * Runs a script body on its own thread and passes a turn between it and the host under one mutex
 * and condition variable. resume() gives the turn to the script and waits for it back; yield()
 * does the reverse from inside the body. stop() sets a flag that wakes a parked script and unwinds
 * it by an exception, which run() catches and records as the outcome.
 */
#include "script_thread.h"

#include <exception>

namespace gamehost {

ScriptThread::ScriptThread(std::function<void()> body) : body_(std::move(body)), thread_([this] { run(); }) {}

ScriptThread::~ScriptThread() { stop(); }

void ScriptThread::run() {
    {
        std::unique_lock lock(mutex_);
        // The new thread parks here until the first resume(). If stop() comes first, the body
        // never runs.
        changed_.wait(lock, [this] { return turn_ == Turn::Script || stopping_; });
        if (stopping_) {
            finished_ = true;
            outcome_ = "stopped";
            turn_ = Turn::Host;
            changed_.notify_all();
            return;
        }
    }
    std::string outcome = "returned";
    try {
        body_();
    } catch (const ScriptStopSignal&) {
        outcome = "stopped";
    } catch (const ProcessExitSignal&) {
        outcome = "exited";
    } catch (const std::exception& error) {
        outcome = std::string("threw: ") + error.what();
    } catch (...) {
        outcome = "threw: unknown exception";
    }
    // The end and the turn change under one lock, so a resume() that sees the host's turn also
    // sees finished_.
    std::lock_guard lock(mutex_);
    finished_ = true;
    outcome_ = outcome;
    turn_ = Turn::Host;
    changed_.notify_all();
}

namespace {
constexpr auto kLongestSpin = std::chrono::microseconds(2000);
}  // namespace

void ScriptThread::spinUntil(Turn turn) const {
    const auto end = std::chrono::steady_clock::now() + kLongestSpin;
    while (turn_.load(std::memory_order_acquire) != turn && !stopping_.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

ScriptThread::Resumed ScriptThread::resume(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    if (finished_) return Resumed::Ended;
    turn_ = Turn::Script;
    changed_.notify_all();
    // Released for the spin, because the script needs the mutex to take its turn and hand it back.
    lock.unlock();
    spinUntil(Turn::Host);
    lock.lock();
    auto hostsTurn = [this] { return turn_ == Turn::Host; };
    if (timeoutMs == 0)
        changed_.wait(lock, hostsTurn);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), hostsTurn))
        return Resumed::TimedOut;
    return finished_ ? Resumed::Ended : Resumed::Yielded;
}

void ScriptThread::yield() {
    std::unique_lock lock(mutex_);
    turn_ = Turn::Host;
    changed_.notify_all();
    lock.unlock();
    spinUntil(Turn::Script);
    lock.lock();
    changed_.wait(lock, [this] { return turn_ == Turn::Script || stopping_; });
    if (stopping_) throw ScriptStopSignal{};
}

void ScriptThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // A second call finds nothing to join, so the destructor may follow an explicit stop().
    if (thread_.joinable()) thread_.join();
}

bool ScriptThread::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::string ScriptThread::outcome() const {
    std::lock_guard lock(mutex_);
    return outcome_;
}

}  // namespace gamehost
