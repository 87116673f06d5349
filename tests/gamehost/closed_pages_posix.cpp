/*
 * Reserves memory that allows no access and opens it page by page with mprotect.
 */
#include <sys/mman.h>

#include "closed_pages.h"

namespace gamehost_test {

void* reserveClosedPages(size_t size) {
    void* pages = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return pages == MAP_FAILED ? nullptr : pages;
}

bool openPageForReadWrite(void* page) { return mprotect(page, 4096, PROT_READ | PROT_WRITE) == 0; }

void releasePages(void* pages, size_t size) { munmap(pages, size); }

}  // namespace gamehost_test
