#pragma once
// Changes to a few bytes of the game's own code, found by byte patterns in its main module,
// where the game offers no native for what the client needs.

#include <cstddef>
#include <cstdint>

#include "platform.h"

// Where a pattern matched and how many bytes it verified there; a patch writes only inside it.
struct CodeMatch {
    uint8_t* address = nullptr;
    size_t length = 0;
    explicit operator bool() const { return address != nullptr; }
};

// How long the start-up patch waits for each sequence the game's start-up has yet to unpack;
// a game build without it starts without the patch.
inline constexpr uint64_t kStartupSearchLimitMs = 30000;
inline constexpr uint32_t kStartupSearchIntervalMs = 10;
inline constexpr uint32_t kStartupHoldMs = 15000;

// Byte pattern and mask of the same length: mask "x" means the byte must be equal, any other
// character means any byte. ScanPattern asks for the module's size on every call;
// ScanPatternCached keeps the module it found first.
CodeMatch ScanPattern(const char* pattern, const char* mask);
CodeMatch ScanPatternCached(const char* pattern, const char* mask);
// Hex text pattern over [start, start + size): "72 1F E8 ? ? ? ? 8B 0D". A token beginning
// with "?" matches any byte; any token that is not exactly two hex digits matches nothing.
CodeMatch ScanHexPattern(uint8_t* start, size_t size, const char* patternText);
// The lowest byte of the text read as a hex number; 0 when it does not read as one.
uint8_t ParseHexByte(const char* text);

// Writes bytes at offset inside a match, with the page protection lifted for the write and
// restored after; false (and nothing written) when the range leaves the match or the module.
bool WriteCode(const CodeMatch& match, size_t offset, const uint8_t* bytes, size_t count);

// Run by the library entry before the plug-in registers; holds the entry 15 s when it has to
// wait for the game's start-up.
void PatchGameAtStartup(const ModuleInfo& gameModule);
void SetRevealFullMap(bool on, bool announce);
void ApplyNopPatch();
