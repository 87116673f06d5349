#pragma once
// A master list of the test's own on loopback: it accepts one connection at a time, takes
// everything the server sends until the sender goes quiet, answers and closes. In silent mode
// it never accepts, so a client's reply wait runs out.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tcp_listener.h"

class FakeMasterList {
public:
    enum class Mode { kAnswer, kSilent };

    explicit FakeMasterList(Mode mode = Mode::kAnswer);
    ~FakeMasterList();
    FakeMasterList(const FakeMasterList&) = delete;
    FakeMasterList& operator=(const FakeMasterList&) = delete;

    uint16_t Port() const { return listener_.Port(); }
    // Waits until `count` requests have arrived; false after the timeout.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout);
    std::vector<std::string> Requests() const;

private:
    void Serve();

    Mode mode_;
    test_support::TcpListener listener_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
};
