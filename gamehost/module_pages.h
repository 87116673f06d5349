#pragma once
// The memory that holds the simulated main module's image, with page protection under the
// system's protection values. On Windows it is a page-aligned block at the very start of the
// host program's own code, so that the plug-in, which searches the main module it finds through
// Windows, meets the image's sequences before anything else of the program.

#include <cstddef>
#include <cstdint>

namespace gamehost {

// Memory for an image of mappedSize bytes (whole pages), readable and writable; throws
// std::bad_alloc when there is none.
uint8_t* acquireModulePages(size_t mappedSize);
void releaseModulePages(uint8_t* pages, size_t mappedSize);
// Gives whole pages a protection (PAGE_EXECUTE_READ, PAGE_READWRITE ...).
void protectModulePages(uint8_t* pages, size_t bytes, uint32_t protection);

}  // namespace gamehost
