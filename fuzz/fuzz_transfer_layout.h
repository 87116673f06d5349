#pragma once
// How the file-transfer fuzz target cuts its input into packets, shared with the seed writer:
// each packet is one flags byte (bit 0: to the offering side, bit 1: from a stranger rather
// than the host), a 16-bit length (most significant byte first) and that many bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "net_types.h"

namespace fuzz_transfer {

struct OfferedFile {
    std::string_view name;
    std::string_view content;
};
inline constexpr OfferedFile kOfferedFiles[] = {
    {"clientplugins/first.lua", "-- offered\n"},
    {"clientplugins/sub/second.dat", "two"},
};

inline constexpr net::SystemAddress kHost{0x7F000001, 7777};
inline constexpr net::SystemAddress kStranger{0x0A000001, 5555};
inline constexpr uint16_t kFirstSetId = 0;

struct Frame {
    bool toServer = false;
    bool fromStranger = false;
    std::vector<uint8_t> bytes;
};

inline std::vector<Frame> SplitFrames(const uint8_t* data, size_t size) {
    std::vector<Frame> frames;
    size_t at = 0;
    while (at + 3 <= size) {
        Frame frame;
        frame.toServer = (data[at] & 1) != 0;
        frame.fromStranger = (data[at] & 2) != 0;
        size_t length = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        frame.bytes.assign(data + at, data + at + length);
        at += length;
        frames.push_back(std::move(frame));
    }
    return frames;
}

inline void AppendFrame(std::vector<uint8_t>& input, bool toServer, const uint8_t* bytes, size_t length) {
    input.push_back(toServer ? 1 : 0);
    input.push_back(static_cast<uint8_t>(length >> 8));
    input.push_back(static_cast<uint8_t>(length));
    input.insert(input.end(), bytes, bytes + length);
}

}  // namespace fuzz_transfer
