/*
 * Frames messages with a length prefix and queues them back to back for sending in batches.
 * FramedSize must agree with what AppendLength writes: callers of WriteFramed size their room by
 * it, and TakeBatch cuts the queued bytes at sums of it.
 */
#include "message_batch.h"

#include <cstring>

namespace net {

namespace {

size_t LengthBytes(size_t length) {
    size_t bytes = 1;
    for (; length >= 0x80; length >>= 7) ++bytes;
    return bytes;
}

template <class Out>
void AppendLength(Out& out, size_t length) {
    // A length of 300 goes out as 0xAC 0x02, one of 127 as a single byte.
    for (; length >= 0x80; length >>= 7) out.push_back(static_cast<uint8_t>((length & 0x7F) | 0x80));
    out.push_back(static_cast<uint8_t>(length));
}

}  // namespace

size_t FramedSize(size_t length) { return LengthBytes(length) + length; }

void AppendFramed(std::vector<uint8_t>& out, const uint8_t* data, size_t length) {
    AppendLength(out, length);
    out.insert(out.end(), data, data + length);
}

namespace {
// Lets AppendLength write into room the caller has made.
struct ByteWriter {
    uint8_t* at;
    void push_back(uint8_t byte) { *at++ = byte; }
};
}  // namespace

uint8_t* WriteFramed(uint8_t* out, const uint8_t* data, size_t length) {
    ByteWriter writer{out};
    AppendLength(writer, length);
    std::memcpy(writer.at, data, length);
    return writer.at + length;
}

void BatchQueue::Push(const uint8_t* data, size_t length) {
    AppendLength(bytes_, length);
    bytes_.insert(bytes_.end(), data, data + length);
    sizes_.push_back(static_cast<uint32_t>(FramedSize(length)));
}

size_t BatchQueue::TakeBatch(std::vector<uint8_t>& out, size_t limit) {
    // The first message is taken even when it exceeds the limit, or it would block the queue for
    // good. With a limit of 1200, framed sizes 700, 400 and 200 give a batch of 1100 and leave the
    // last.
    size_t take = 0;
    size_t messages = 0;
    while (messages < sizes_.size() && (messages == 0 || take + sizes_[messages] <= limit)) take += sizes_[messages++];
    const auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(take);
    out.insert(out.end(), bytes_.begin(), end);
    bytes_.erase(bytes_.begin(), end);
    sizes_.erase(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(messages));
    return take;
}

}  // namespace net
