#pragma once
// The key state of the thread that calls the keyboard handlers, where the system keeps it.

#include <array>
#include <cstdint>

namespace gamehost {

// On Windows the plug-in reads the key state through the system (GetKeyboardState), so the
// host sets it there before each keyboard message; on POSIX the host answers that call itself.
void shareThreadKeyState(const std::array<uint8_t, 256>& keyState);

}  // namespace gamehost
