#pragma once

#include <cstddef>

namespace test_support {

// The resident memory (the working set, on Windows) of the running process with this id, in
// bytes; 0 when it cannot be read.
size_t ResidentBytes(int pid);

}  // namespace test_support
