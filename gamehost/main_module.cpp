/*
 * Builds and guards an image of bytes that stands for the game's main module, for a plug-in to
 * search and patch. The constructor fills the pages while they are writable and then applies the
 * protection recorded for each page. From then on the host's writes open the pages briefly and
 * restore that record, while protect() changes the record itself. Both the record and the real
 * page protection must therefore change together.
 */
#include "main_module.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "module_pages.h"

namespace gamehost {

namespace {

// Rounds up to whole pages: 4096 bytes need 1 page, 4097 need 2.
size_t pagesFor(size_t bytes) { return (bytes + MainModule::PAGE_SIZE - 1) / MainModule::PAGE_SIZE; }

constexpr uint32_t PAGE_READ_WRITE = 0x04;

// The sequences are kept inverted, so that the host's program holds them nowhere but in the
// image: on Windows the plug-in searches the whole program, as it searches the whole game.
constexpr uint8_t kSequenceMask = 0xFF;

struct MaskedSequence {
    size_t offset;
    size_t length;
    std::array<uint8_t, 32> bytes;
};

// The length is given apart from the array size because the texts count their closing zero and the
// code sequences do not. "platform:" has 9 characters but length 10, so a search that includes the
// zero passes over the logo path, which begins with the same word.
template <size_t N>
constexpr MaskedSequence masked(size_t offset, const char (&text)[N], size_t length) {
    static_assert(N <= 32);
    MaskedSequence sequence{offset, length, {}};
    for (size_t n = 0; n < length; ++n) sequence.bytes[n] = static_cast<uint8_t>(text[n]) ^ kSequenceMask;
    return sequence;
}

constexpr MaskedSequence kDefaultSequences[] = {
    masked(MainModule::LOGO_PATH_OFFSET, "platform:/movies/rockstar_logos", 32),
    masked(MainModule::STARTUP_JUMP_OFFSET, "\x72\x1F\xE8\x11\x22\x33\x44\x8B\x0D", 9),
    masked(MainModule::PLATFORM_PREFIX_OFFSET, "platform:", 10),
    masked(MainModule::REVEAL_MAP_OFFSET, "\x40\x8A\x35\x11\x22\x33\x44\x84\xC0\x74\x05\x45\x84\xFF", 14),
    masked(MainModule::NOP_PATCH_OFFSET, "\x48\x85\xC0\x0F\x84\x11\x22\x33\x44\x8B\x48\x50", 12),
};

}  // namespace

// At least 0x6000 bytes, so that the last sequence, at 0x5000, fits. The default 0x10000 takes 16
// pages and one more past the end, 0x11000 bytes mapped.
MainModule::MainModule(size_t imageSize) : size_(std::max<size_t>(imageSize, 0x6000)) {
    const size_t pages = pagesFor(size_) + 1;
    mappedSize_ = pages * PAGE_SIZE;
    image_ = acquireModulePages(mappedSize_);
    std::memset(image_, 0xCC, mappedSize_);
    for (const MaskedSequence& sequence : kDefaultSequences)
        for (size_t n = 0; n < sequence.length; ++n) image_[sequence.offset + n] = sequence.bytes[n] ^ kSequenceMask;
    pageProtection_.assign(pages, PAGE_PROTECTION_EXECUTE_READ);
    applyProtection(0, pages);
}

MainModule::~MainModule() { releaseModulePages(image_, mappedSize_); }

ModuleInfo MainModule::info() {
    auto base = reinterpret_cast<uintptr_t>(image_);
    return {base, static_cast<uint32_t>(size_), base + 0x100};
}

// Goes page by page, since neighbouring pages may have different protections.
void MainModule::applyProtection(size_t firstPage, size_t pageCount) {
    for (size_t page = firstPage; page < firstPage + pageCount; ++page) {
        protectModulePages(image_ + page * PAGE_SIZE, PAGE_SIZE, pageProtection_[page]);
    }
}

// Does no range check, so callers must keep within the mapped pages. Two bytes at 0x1FFF touch
// pages 1 and 2, and both are opened and restored.
void MainModule::writeRaw(size_t offset, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    size_t firstPage = offset / PAGE_SIZE;
    size_t pageCount = (offset + count - 1) / PAGE_SIZE - firstPage + 1;
    protectModulePages(image_ + firstPage * PAGE_SIZE, pageCount * PAGE_SIZE, PAGE_READ_WRITE);
    std::memcpy(image_ + offset, bytes, count);
    applyProtection(firstPage, pageCount);
}

void MainModule::write(size_t offset, const std::vector<uint8_t>& bytes) {
    // The first test keeps size_ - offset from wrapping below zero.
    if (offset > size_ || bytes.size() > size_ - offset) return;
    writeRaw(offset, bytes.data(), bytes.size());
}

void MainModule::fill(size_t offset, size_t count, uint8_t byte) { write(offset, std::vector<uint8_t>(count, byte)); }

void MainModule::writePastEnd(const std::vector<uint8_t>& bytes) {
    writeRaw(size_, bytes.data(), std::min(bytes.size(), mappedSize_ - size_));
}

// Unlike write, a range that leaves the image is cut: 8 bytes from 0xFFFE of a 0x10000 image give
// 2.
std::vector<uint8_t> MainModule::read(size_t offset, size_t count) const {
    if (offset > size_) return {};
    count = std::min(count, size_ - offset);
    return {image_ + offset, image_ + offset + count};
}

// Tries each start at which the whole pattern fits, so the page past the end is never read. In the
// default image E8, four times -1, then 8B is found at 0x2002.
size_t MainModule::find(const std::vector<int>& pattern) const {
    if (pattern.empty() || pattern.size() > size_) return std::string::npos;
    for (size_t at = 0; at + pattern.size() <= size_; ++at) {
        size_t n = 0;
        while (n < pattern.size() && (pattern[n] < 0 || image_[at + n] == pattern[n])) ++n;
        if (n == pattern.size()) return at;
    }
    return std::string::npos;
}

size_t MainModule::find(const std::string& text) const {
    std::vector<int> pattern(text.begin(), text.end());
    // Where char is signed, a byte such as 0xE8 would become negative and match anything; the mask
    // makes it 232.
    for (int& byte : pattern) byte &= 0xFF;
    return find(pattern);
}

bool MainModule::protect(void* address, size_t size, uint32_t newProtection, uint32_t* oldProtection) {
    auto start = reinterpret_cast<uintptr_t>(address);
    auto base = reinterpret_cast<uintptr_t>(image_);
    // Testing size against size_ first keeps the last subtraction from wrapping.
    if (size == 0 || start < base || size > size_ || start - base > size_ - size) return false;
    size_t offset = start - base;
    size_t firstPage = offset / PAGE_SIZE;
    size_t pageCount = (offset + size - 1) / PAGE_SIZE - firstPage + 1;
    uint32_t previous = pageProtection_[firstPage];
    std::fill_n(pageProtection_.begin() + static_cast<std::ptrdiff_t>(firstPage), pageCount, newProtection);
    applyProtection(firstPage, pageCount);
    // Only successful calls are recorded, with the exact range asked for rather than the whole
    // pages changed.
    protectCalls.push_back({offset, size, newProtection, previous});
    if (oldProtection) *oldProtection = previous;
    return true;
}

uint32_t MainModule::protectionAt(size_t offset) const {
    return offset < size_ ? pageProtection_[offset / PAGE_SIZE] : 0;
}

}  // namespace gamehost
