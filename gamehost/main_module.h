#pragma once
// The game's main module as the plug-in sees it: an image of bytes that its patches search and
// write. The default image holds each code sequence the plug-in looks for once, so that every
// search succeeds at once; tests change the bytes to try the other roads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

namespace gamehost {

struct ProtectCall {
    size_t offset = 0;  // from the image's start
    size_t size = 0;
    bool writable = false;
};

class MainModule {
public:
    explicit MainModule(size_t imageSize = 0x10000);

    uint8_t* data() { return image_.data(); }
    size_t size() const { return image_.size(); }
    std::vector<uint8_t>& bytes() { return image_; }
    ModuleInfo info();

    void write(size_t offset, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> read(size_t offset, size_t count) const;
    // Offset of the first match; a pattern byte of -1 matches any byte. npos when none.
    size_t find(const std::vector<int>& pattern) const;
    size_t find(const std::string& text) const;

    // Page protection: ranges inside the image succeed and are recorded.
    bool protect(void* address, size_t size, bool writable, uint32_t* oldProtection);
    std::vector<ProtectCall> protectCalls;

    bool infoFails = false;

    // Where the default image keeps its sequences.
    static constexpr size_t LOGO_PATH_OFFSET = 0x1000;
    static constexpr size_t STARTUP_JUMP_OFFSET = 0x2000;
    static constexpr size_t PLATFORM_PREFIX_OFFSET = 0x3000;
    static constexpr size_t REVEAL_MAP_OFFSET = 0x4000;
    static constexpr size_t NOP_PATCH_OFFSET = 0x5000;

private:
    std::vector<uint8_t> image_;
};

}  // namespace gamehost
