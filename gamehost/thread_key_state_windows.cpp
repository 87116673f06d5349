/*
 * Sets the calling thread's key state from a copy, since SetKeyboardState takes a non-const
 * pointer.
 */
#include <windows.h>

#include "thread_key_state.h"

namespace gamehost {

void shareThreadKeyState(const std::array<uint8_t, 256>& keyState) {
    std::array<uint8_t, 256> copy = keyState;
    SetKeyboardState(copy.data());
}

}  // namespace gamehost
