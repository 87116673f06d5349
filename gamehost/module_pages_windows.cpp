#include <windows.h>

#include <cstring>
#include <new>

#include "module_pages.h"

namespace gamehost {

namespace {

// The linker puts .init first in the program's code section, right after the headers. Its
// bytes in the file are zeros; the host writes the image there at start.
constexpr size_t kReservedPages = 0x11;
__attribute__((section(".init"), used, aligned(4096))) uint8_t reservedImage[kReservedPages * 4096] = {};

}  // namespace

uint8_t* acquireModulePages(size_t mappedSize) {
    if (mappedSize > sizeof reservedImage) throw std::bad_alloc();
    protectModulePages(reservedImage, mappedSize, PAGE_READWRITE);
    return reservedImage;
}

void releaseModulePages(uint8_t* pages, size_t mappedSize) {
    protectModulePages(pages, mappedSize, PAGE_READWRITE);
    std::memset(pages, 0, mappedSize);
    protectModulePages(pages, mappedSize, PAGE_EXECUTE_READ);
}

void protectModulePages(uint8_t* pages, size_t bytes, uint32_t protection) {
    DWORD previous = 0;
    VirtualProtect(pages, bytes, protection, &previous);
}

}  // namespace gamehost
