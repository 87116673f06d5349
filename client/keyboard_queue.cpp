/*
 * Keeps pending keyboard messages in arrival order under one mutex, so adding a message and
 * emptying the queue never overlap.
 */
#include "keyboard_queue.h"

void KeyboardQueue::Push(const KeyboardMessage& message) {
    std::lock_guard lock(mutex_);
    if (messages_.size() == kCapacity) messages_.pop_front();
    messages_.push_back(message);
}

std::vector<KeyboardMessage> KeyboardQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<KeyboardMessage> taken(messages_.begin(), messages_.end());
    messages_.clear();
    return taken;
}
