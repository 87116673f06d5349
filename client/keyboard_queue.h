#pragma once
// Keyboard messages arrive on the script hook's thread; the script pass takes them, so the
// game and the client's state are touched from the script fiber alone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct KeyboardMessage {
    uint32_t key = 0;
    uint16_t repeats = 0;
    uint8_t scanCode = 0;
    bool isExtended = false;
    bool isWithAlt = false;
    bool wasDownBefore = false;
    bool isUpNow = false;
    uint32_t tick = 0;  // tick count when the message arrived
};

template <class Message = KeyboardMessage>
class KeyboardQueue {
public:
    // A pass that falls far behind loses the oldest messages, never the newest.
    static constexpr size_t kCapacity = 256;

    void Push(const Message& message) {
        std::lock_guard lock(mutex_);
        if (messages_.size() == kCapacity) messages_.pop_front();
        messages_.push_back(message);
    }

    std::vector<Message> TakeAll() {
        std::lock_guard lock(mutex_);
        std::vector<Message> taken(messages_.begin(), messages_.end());
        messages_.clear();
        return taken;
    }

private:
    std::mutex mutex_;
    std::deque<Message> messages_;
};
