// Which addresses the host reads texts through: memory whose access changed since the host
// last read the process's map counts as it is now.

#include <gtest/gtest.h>

#include "closed_pages.h"
#include "mapped_memory.h"

namespace gamehost_test {
namespace {

TEST(MappedMemory, MemoryOpenedAfterTheHostSawItClosedIsReadable) {
    const size_t size = 4 * 4096;
    void* reserved = reserveClosedPages(size);
    ASSERT_NE(reserved, nullptr);
    const auto address = reinterpret_cast<uint64_t>(reserved) + 100;
    EXPECT_FALSE(gamehost::readableAddress(address));
    // As a thread's malloc arena grows into the room it reserved.
    ASSERT_TRUE(openPageForReadWrite(reserved));
    EXPECT_TRUE(gamehost::readableAddress(address));
    EXPECT_TRUE(gamehost::writableAddress(address));
    EXPECT_FALSE(gamehost::readableAddress(address + 4096)) << "the rest is still closed";
    releasePages(reserved, size);
}

}  // namespace
}  // namespace gamehost_test
