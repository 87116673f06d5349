// Which addresses the host reads texts through: memory whose access changed since the host
// last read the process's map counts as it is now.

#include <sys/mman.h>

#include <gtest/gtest.h>

#include "mapped_memory.h"

namespace gamehost_test {
namespace {

TEST(MappedMemory, MemoryOpenedAfterTheHostSawItClosedIsReadable) {
    const size_t size = 4 * 4096;
    void* reserved = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    const auto address = reinterpret_cast<uint64_t>(reserved) + 100;
    EXPECT_FALSE(gamehost::readableAddress(address));
    // As a thread's malloc arena grows into the room it reserved.
    ASSERT_EQ(mprotect(reserved, 4096, PROT_READ | PROT_WRITE), 0);
    EXPECT_TRUE(gamehost::readableAddress(address));
    EXPECT_TRUE(gamehost::writableAddress(address));
    EXPECT_FALSE(gamehost::readableAddress(address + 4096)) << "the rest is still closed";
    munmap(reserved, size);
}

}  // namespace
}  // namespace gamehost_test
