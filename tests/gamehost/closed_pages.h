#pragma once
// Pages a test reserves without access and then opens, as a thread's allocator does.

#include <cstddef>

namespace gamehost_test {

void* reserveClosedPages(size_t size);  // null on failure
bool openPageForReadWrite(void* page);
void releasePages(void* pages, size_t size);

}  // namespace gamehost_test
