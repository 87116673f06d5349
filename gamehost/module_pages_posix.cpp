/*
 * Keeps the image in an anonymous private mapping and reduces Windows protection values to read or
 * read and write.
 */
#include <sys/mman.h>

#include <new>

#include "module_pages.h"

namespace gamehost {

namespace {

bool writable(uint32_t protection) {
    // PAGE_READWRITE, PAGE_WRITECOPY, PAGE_EXECUTE_READWRITE and PAGE_EXECUTE_WRITECOPY.
    return protection == 0x04 || protection == 0x08 || protection == 0x40 || protection == 0x80;
}

}  // namespace

uint8_t* acquireModulePages(size_t mappedSize) {
    void* mapping = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(mapping);
}

void releaseModulePages(uint8_t* pages, size_t mappedSize) { munmap(pages, mappedSize); }

// Execution is never granted, so PAGE_EXECUTE_READ (0x20) becomes plain PROT_READ. The address
// must lie on a page boundary, as mprotect requires.
void protectModulePages(uint8_t* pages, size_t bytes, uint32_t protection) {
    mprotect(pages, bytes, writable(protection) ? PROT_READ | PROT_WRITE : PROT_READ);
}

}  // namespace gamehost
