#include "main_module.h"

#include <algorithm>
#include <cstring>

namespace gamehost {

namespace {
// The Windows protection code of code pages, which the plug-in may keep and pass back.
constexpr uint32_t PAGE_EXECUTE_READ = 0x20;
}  // namespace

MainModule::MainModule(size_t imageSize) : image_(std::max<size_t>(imageSize, 0x6000), 0xCC) {
    const char logoPath[] = "platform:/movies/rockstar_logos";
    std::memcpy(image_.data() + LOGO_PATH_OFFSET, logoPath, sizeof logoPath);
    write(STARTUP_JUMP_OFFSET, {0x72, 0x1F, 0xE8, 0x11, 0x22, 0x33, 0x44, 0x8B, 0x0D});
    const char platformPrefix[] = "platform:";
    std::memcpy(image_.data() + PLATFORM_PREFIX_OFFSET, platformPrefix, sizeof platformPrefix);
    write(REVEAL_MAP_OFFSET, {0x40, 0x8A, 0x35, 0x11, 0x22, 0x33, 0x44, 0x84, 0xC0, 0x74, 0x05, 0x45, 0x84, 0xFF});
    write(NOP_PATCH_OFFSET, {0x48, 0x85, 0xC0, 0x0F, 0x84, 0x11, 0x22, 0x33, 0x44, 0x8B, 0x48, 0x50});
}

ModuleInfo MainModule::info() {
    auto base = reinterpret_cast<uintptr_t>(image_.data());
    return {base, static_cast<uint32_t>(image_.size()), base + 0x100};
}

void MainModule::write(size_t offset, const std::vector<uint8_t>& bytes) {
    if (offset > image_.size() || bytes.size() > image_.size() - offset) return;
    std::copy(bytes.begin(), bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<uint8_t> MainModule::read(size_t offset, size_t count) const {
    if (offset > image_.size()) return {};
    count = std::min(count, image_.size() - offset);
    auto first = image_.begin() + static_cast<std::ptrdiff_t>(offset);
    return {first, first + static_cast<std::ptrdiff_t>(count)};
}

size_t MainModule::find(const std::vector<int>& pattern) const {
    if (pattern.empty() || pattern.size() > image_.size()) return std::string::npos;
    for (size_t at = 0; at + pattern.size() <= image_.size(); ++at) {
        size_t n = 0;
        while (n < pattern.size() && (pattern[n] < 0 || image_[at + n] == pattern[n])) ++n;
        if (n == pattern.size()) return at;
    }
    return std::string::npos;
}

size_t MainModule::find(const std::string& text) const {
    std::vector<int> pattern(text.begin(), text.end());
    for (int& byte : pattern) byte &= 0xFF;
    return find(pattern);
}

bool MainModule::protect(void* address, size_t size, bool writable, uint32_t* oldProtection) {
    auto start = reinterpret_cast<uintptr_t>(address);
    auto base = reinterpret_cast<uintptr_t>(image_.data());
    if (start < base || size > image_.size() || start - base > image_.size() - size) return false;
    protectCalls.push_back({start - base, size, writable});
    if (oldProtection) *oldProtection = PAGE_EXECUTE_READ;
    return true;
}

}  // namespace gamehost
