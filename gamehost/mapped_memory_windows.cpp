/*
 * Asks Windows about the region around an address and tells whether its pages allow the access;
 * only the address itself is tested, not the length of what lies there.
 */
#include <windows.h>

#include "mapped_memory.h"

namespace gamehost {

namespace {

// Windows never maps the first 64 KiB: small integers pushed as addresses are caught at once.
constexpr uint64_t LOWEST_MAPPED_ADDRESS = 0x10000;

constexpr DWORD READABLE = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
// Write-copy pages count as writable, because a write to them succeeds on a private copy.
constexpr DWORD WRITABLE = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

bool mapped(uint64_t address, DWORD access) {
    if (address < LOWEST_MAPPED_ADDRESS) return false;
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) == 0) return false;
    // Reserved memory has no storage yet, and touching a guard page raises an exception, so both
    // are refused.
    return region.State == MEM_COMMIT && (region.Protect & PAGE_GUARD) == 0 && (region.Protect & access) != 0;
}

}  // namespace

bool readableAddress(uint64_t address) { return mapped(address, READABLE); }

bool writableAddress(uint64_t address) { return mapped(address, WRITABLE); }

}  // namespace gamehost
