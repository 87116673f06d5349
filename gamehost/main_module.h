#pragma once
// The game's main module as the plug-in sees it: an image of bytes that its patches search and
// write. The default image holds each code sequence the plug-in looks for once, so that every
// search succeeds at once; tests change the bytes to try the other roads.
//
// The image is real memory with page protection, as the game's code is: its pages are readable
// and not writable until the plug-in lifts the protection, so a patch that writes without doing
// so, or writes past the image's end, faults. One page past the end is mapped and readable, so
// that a search running past the end reads bytes there instead of faulting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

namespace gamehost {

struct ProtectCall {
    size_t offset = 0;  // from the image's start
    size_t size = 0;
    uint32_t newProtection = 0;
    uint32_t oldProtection = 0;
};

class MainModule {
public:
    static constexpr size_t PAGE_SIZE = 4096;

    explicit MainModule(size_t imageSize = 0x10000);
    ~MainModule();
    MainModule(const MainModule&) = delete;
    MainModule& operator=(const MainModule&) = delete;

    uint8_t* data() { return image_; }
    size_t size() const { return size_; }
    std::vector<uint8_t> snapshot() const { return read(0, size_); }
    ModuleInfo info();

    // The host's own writes, whatever the pages' protection; ranges leaving the image are ignored.
    void write(size_t offset, const std::vector<uint8_t>& bytes);
    void fill(size_t offset, size_t count, uint8_t byte);
    // Bytes in the mapped page right after the image's end (at most one page).
    void writePastEnd(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> read(size_t offset, size_t count) const;
    // Offset of the first match; a pattern byte of -1 matches any byte. npos when none.
    size_t find(const std::vector<int>& pattern) const;
    size_t find(const std::string& text) const;

    // VirtualProtect on the image: the pages the range touches take the new protection and the
    // previous protection of its first page is given back. Ranges leaving the image fail.
    bool protect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection);
    uint32_t protectionAt(size_t offset) const;
    std::vector<ProtectCall> protectCalls;

    bool infoFails = false;

    // Where the default image keeps its sequences.
    static constexpr size_t LOGO_PATH_OFFSET = 0x1000;
    static constexpr size_t STARTUP_JUMP_OFFSET = 0x2000;
    static constexpr size_t PLATFORM_PREFIX_OFFSET = 0x3000;
    static constexpr size_t REVEAL_MAP_OFFSET = 0x4000;
    static constexpr size_t NOP_PATCH_OFFSET = 0x5000;

private:
    void applyProtection(size_t firstPage, size_t pageCount);
    void writeRaw(size_t offset, const uint8_t* bytes, size_t count);

    uint8_t* image_ = nullptr;
    size_t size_ = 0;
    size_t mappedSize_ = 0;
    std::vector<uint32_t> pageProtection_;  // one per image page, then the page past the end
};

}  // namespace gamehost
