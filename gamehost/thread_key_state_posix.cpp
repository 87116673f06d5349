/*
 * Ignores the key state; it lets callers make the same call on POSIX.
 */
#include "thread_key_state.h"

namespace gamehost {

void shareThreadKeyState(const std::array<uint8_t, 256>&) {}

}  // namespace gamehost
