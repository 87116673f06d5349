/*
 * Reserves address space with VirtualAlloc and commits it one page at a time.
 */
#include <windows.h>

#include "closed_pages.h"

namespace gamehost_test {

void* reserveClosedPages(size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS); }

bool openPageForReadWrite(void* page) { return VirtualAlloc(page, 4096, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

// MEM_RELEASE requires a size of 0 and frees the whole reservation.
void releasePages(void* pages, size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace gamehost_test
