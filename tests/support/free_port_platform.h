#pragma once
// What choosing a free port needs of the platform.

#include <cstdint>

namespace test_support {

// True when a socket of the kind can bind the port on 127.0.0.1 now.
bool LoopbackPortIsFree(uint16_t port, bool tcp);
uint32_t OwnProcessId();

}  // namespace test_support
