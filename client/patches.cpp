/*
 * Finds byte sequences in the game's main module and overwrites a few of their bytes. Masked
 * patterns and hex texts both become a list of PatternByte, which Search compares offset by
 * offset; the CodeMatch it returns goes to WriteCode, which demands that a write fit both the
 * match and the module. PatchGameAtStartup polls for sequences that are not there yet and blocks
 * its caller meanwhile. SetRevealFullMap and ApplyNopPatch scan on their first call and keep the
 * result in a static, found or not. A pattern that is not found leads to no write.
 */
#include "patches.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PatternByte {
    bool wildcard = false;
    uint8_t value = 0;
};

// Returns the first hit from the start of the range, so a pattern has to be specific enough for
// its first occurrence to be the wanted one. An empty pattern is refused because it would match at
// offset 0 with length 0.
CodeMatch Search(uint8_t* start, size_t size, const std::vector<PatternByte>& pattern) {
    if (start == nullptr || pattern.empty() || pattern.size() > size) return {};
    for (size_t at = 0; at + pattern.size() <= size; ++at) {
        size_t n = 0;
        while (n < pattern.size() && (pattern[n].wildcard || start[at + n] == pattern[n].value)) ++n;
        if (n == pattern.size()) return {start + at, pattern.size()};
    }
    return {};
}

std::vector<PatternByte> MaskedPattern(const char* pattern, const char* mask) {
    // The length comes from the mask because a pattern may contain zero bytes: strlen of
    // kRevealMapPattern would stop at 3, while its mask gives the full 14.
    std::vector<PatternByte> bytes(std::strlen(mask));
    for (size_t n = 0; n < bytes.size(); ++n) {
        bytes[n].wildcard = mask[n] != 'x';
        bytes[n].value = static_cast<uint8_t>(pattern[n]);
    }
    return bytes;
}

bool IsHexByteToken(const std::string& token) {
    // isxdigit is undefined for negative values, which a plain char above 0x7F can be, hence the
    // casts.
    return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
           std::isxdigit(static_cast<unsigned char>(token[1]));
}

std::optional<std::vector<PatternByte>> HexPattern(const char* patternText) {
    std::vector<PatternByte> bytes;
    std::istringstream tokens(patternText);
    std::string token;
    while (tokens >> token) {
        if (token[0] == '?') {
            bytes.push_back({true, 0});
        } else if (IsHexByteToken(token)) {
            bytes.push_back({false, ParseHexByte(token.c_str())});
        } else {
            // One bad token drops the whole pattern; skipping it would shift every byte after it.
            // An empty text is no error here, but its empty list is refused by Search.
            return std::nullopt;
        }
    }
    return bytes;
}

uint8_t* ModuleStart(const ModuleInfo& module) { return reinterpret_cast<uint8_t*>(module.base); }

// The module ScanPatternCached searches: found once, its size asked again while the game
// still reports none.
ModuleInfo CachedModule() {
    static std::mutex mutex;
    static ModuleInfo module{};
    std::lock_guard lock(mutex);
    if (module.imageSize == 0 && !platformGetMainModuleInfo(&module)) module = {};
    // The copy is made while the lock is held, so callers scan their own ModuleInfo without
    // blocking each other.
    return module;
}

CodeMatch FindSequence(const ModuleInfo& module, const char* patternText) {
    return ScanHexPattern(ModuleStart(module), module.imageSize, patternText);
}

// Searches again every 10 ms until the sequence appears; nothing once the limit has passed.
CodeMatch WaitForSequence(const ModuleInfo& module, const char* patternText) {
    const uint64_t deadline = platformGetMilliseconds() + kStartupSearchLimitMs;
    // Sleeps before it searches, since the caller has just searched in vain. The limit is checked
    // only between rounds, so the wait can overrun it by one sleep and one search.
    while (platformGetMilliseconds() < deadline) {
        platformSleep(kStartupSearchIntervalMs);
        if (const CodeMatch match = FindSequence(module, patternText)) return match;
    }
    return {};
}

void Announce(const char* message) {
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

constexpr char kLogoMoviePath[] = "platform:/movies/rockstar_logos";
constexpr char kLogoMovieMask[] = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
// Written over the path's own characters only: its terminator lies outside what was verified.
constexpr char kMissingMoviePath[] = "./nonexistingfilenonexistingfil";
// Equal sizes let the 31-character replacement cover the 31 matched characters exactly; a longer
// one would be refused by WriteCode and a shorter one would leave a tail of the old path.
static_assert(sizeof kLogoMoviePath == sizeof kLogoMovieMask && sizeof kMissingMoviePath == sizeof kLogoMoviePath);

constexpr char kStartupJump[] = "72 1F E8 ? ? ? ? 8B 0D";
// The first two bytes of kStartupJump, kept so that the code can be put back after the hold.
constexpr uint8_t kStartupJumpBytes[] = {0x72, 0x1F};
constexpr uint8_t kTwoNops[] = {0x90, 0x90};
constexpr char kPlatformPrefix[] = "70 6C 61 74 66 6F 72 6D 3A";
constexpr uint8_t kPrefixLetter = 0x70;
constexpr uint8_t kHeldPrefixLetter = 0x71;

constexpr char kRevealMapPattern[] = "\x40\x8A\x35\x00\x00\x00\x00\x84\xC0\x74\x05\x45\x84\xFF";
constexpr char kRevealMapMask[] = "xxx????xxxxxxx";
// Covers the 3 fixed and 4 wildcard bytes at the front of the 14 matched. The wildcard bytes are
// unknown until run time, so switching off needs the saved original and not a constant.
constexpr size_t kRevealMapPatchLength = 7;
constexpr uint8_t kRevealMapOn[kRevealMapPatchLength] = {0x40, 0xB6, 0x01, 0x90, 0x90, 0x90, 0x90};

constexpr char kNopPattern[] = "\x48\x85\xC0\x0F\x84\x00\x00\x00\x00\x8B\x48\x50";
constexpr char kNopMask[] = "xxxxx????xxx";
// The whole sequence: the dereference behind the verified null test must go with it.
constexpr size_t kNopPatchLength = 24;

}  // namespace

uint8_t ParseHexByte(const char* text) {
    std::istringstream in(text);
    unsigned long value = 0;
    // Text that is no hex number, or one too large for unsigned long, gives 0. A larger number
    // that still fits keeps its low byte: "1FF" gives 0xFF.
    if (!(in >> std::hex >> value)) return 0;
    return static_cast<uint8_t>(value & 0xFF);
}

CodeMatch ScanPattern(const char* pattern, const char* mask) {
    ModuleInfo module{};
    if (!platformGetMainModuleInfo(&module)) return {};
    return Search(ModuleStart(module), module.imageSize, MaskedPattern(pattern, mask));
}

CodeMatch ScanPatternCached(const char* pattern, const char* mask) {
    const ModuleInfo module = CachedModule();
    return Search(ModuleStart(module), module.imageSize, MaskedPattern(pattern, mask));
}

CodeMatch ScanHexPattern(uint8_t* start, size_t size, const char* patternText) {
    const std::optional<std::vector<PatternByte>> pattern = HexPattern(patternText);
    if (!pattern) return {};
    return Search(start, size, *pattern);
}

bool WriteCode(const CodeMatch& match, size_t offset, const uint8_t* bytes, size_t count) {
    // Compares with length - offset instead of adding offset and count, because the sum could
    // wrap. With length 9 and offset 7, a count of 2 passes and 3 is refused. An empty match also
    // ends here, so callers may pass a failed search straight in.
    if (!match || offset > match.length || count > match.length - offset) return false;
    ModuleInfo module{};
    if (!platformGetMainModuleInfo(&module)) return false;
    uint8_t* target = match.address + offset;
    const auto address = reinterpret_cast<uintptr_t>(target);
    // The same subtraction order as above: the offset into the module is proved to be within its
    // size before it is subtracted from it.
    if (address < module.base || address - module.base > module.imageSize ||
        count > module.imageSize - (address - module.base)) {
        return false;
    }
    uint32_t previous = 0;
    if (!platformProtect(target, count, PAGE_PROTECTION_EXECUTE_READ_WRITE, &previous)) return false;
    std::memcpy(target, bytes, count);
    uint32_t ignored = 0;
    // Puts back the protection that the first call reported. The result is not checked: true means
    // that the bytes were written.
    platformProtect(target, count, previous, &ignored);
    return true;
}

void PatchGameAtStartup(const ModuleInfo& gameModule) {
    const CodeMatch logo = ScanPattern(kLogoMoviePath, kLogoMovieMask);
    if (!logo) return;
    WriteCode(logo, 0, reinterpret_cast<const uint8_t*>(kMissingMoviePath), sizeof kMissingMoviePath - 1);

    // Found at once, the game has started already and needs no holding back.
    if (FindSequence(gameModule, kStartupJump)) return;
    const CodeMatch jump = WaitForSequence(gameModule, kStartupJump);
    // An empty match from a timed-out wait makes WriteCode return false, so nothing needs undoing
    // at this return.
    if (!WriteCode(jump, 0, kTwoNops, sizeof kTwoNops)) return;

    CodeMatch prefix = FindSequence(gameModule, kPlatformPrefix);
    if (!prefix) prefix = WaitForSequence(gameModule, kPlatformPrefix);
    // Changes the first byte of the sequence from 0x70 to 0x71 for 15 s and then writes it back.
    // With both waits near their 30 s limit, the function takes about 75 s.
    if (prefix && WriteCode(prefix, 0, &kHeldPrefixLetter, 1)) {
        platformSleep(kStartupHoldMs);
        WriteCode(prefix, 0, &kPrefixLetter, 1);
    }
    // Runs whether or not the prefix was found, so the jump does not stay overwritten once this
    // function ends.
    WriteCode(jump, 0, kStartupJumpBytes, sizeof kStartupJumpBytes);
}

void SetRevealFullMap(bool on, bool announce) {
    // The match has to be kept: with the patch in place the second byte is 0xB6 and no longer
    // 0x8A, so a new scan would miss the sequence and it could not be switched off.
    static const CodeMatch match = ScanPatternCached(kRevealMapPattern, kRevealMapMask);
    static bool originalSaved = false;
    static uint8_t original[kRevealMapPatchLength] = {};

    const char* message = "Reveal Full Map is ~r~not compatible ~s~with this GTA Version!";
    if (match) {
        // The original is saved once, before the first write. Saving it on a later call could
        // store the patch's own bytes as the original.
        if (!originalSaved) {
            std::memcpy(original, match.address, kRevealMapPatchLength);
            originalSaved = true;
        }
        WriteCode(match, 0, on ? kRevealMapOn : original, kRevealMapPatchLength);
        message = on ? "Reveal Full Map ~g~ON" : "Reveal Full Map ~r~OFF";
    }
    if (announce) Announce(message);
}

void ApplyNopPatch() {
    static const CodeMatch match = ScanPatternCached(kNopPattern, kNopMask);
    const std::vector<uint8_t> nops(kNopPatchLength, 0x90);
    // WriteCode refuses a sequence whose 24 bytes would leave the image, and writes nothing.
    if (!match || !WriteCode({match.address, kNopPatchLength}, 0, nops.data(), nops.size())) {
        Announce("Drovak KVX: This version does not work with your current game version.");
    }
}
