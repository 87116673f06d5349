#pragma once
// Whether an address pushed as a text or an output lies in this process's memory, so that the
// host never reads or writes through a number that a plug-in pushed by mistake.

#include <cstdint>

namespace gamehost {

bool readableAddress(uint64_t address);
bool writableAddress(uint64_t address);

}  // namespace gamehost
