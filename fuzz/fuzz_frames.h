#pragma once
// How a fuzz target that takes a series of packets cuts its input, shared with the seed writer:
// each packet is one flags byte (its meaning is the target's), a 16-bit length (most
// significant byte first) and that many bytes; the last packet may be cut short.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_frames {

struct Frame {
    uint8_t flags = 0;
    std::vector<uint8_t> bytes;
};

inline std::vector<Frame> SplitFrames(const uint8_t* data, size_t size) {
    std::vector<Frame> frames;
    size_t at = 0;
    while (at + 3 <= size) {
        Frame frame;
        frame.flags = data[at];
        size_t length = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        frame.bytes.assign(data + at, data + at + length);
        at += length;
        frames.push_back(std::move(frame));
    }
    return frames;
}

inline void AppendFrame(std::vector<uint8_t>& input, uint8_t flags, const uint8_t* bytes, size_t length) {
    input.push_back(flags);
    input.push_back(static_cast<uint8_t>(length >> 8));
    input.push_back(static_cast<uint8_t>(length));
    input.insert(input.end(), bytes, bytes + length);
}

}  // namespace fuzz_frames
