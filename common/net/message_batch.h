#pragma once
// Messages travel several to an ENet packet once a connection is open, reliable ones and
// sequenced updates alike: each as its length (seven bits a byte, least significant first, the
// top bit set on all but the last) followed by its bytes. A burst of small messages then costs
// ENet a few commands, each acknowledged once if it must arrive, instead of one per message.
// The hello and the welcome travel alone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace net {

// A batch of small messages fits one datagram with ENet's headers; a larger message goes alone.
inline constexpr size_t kBatchBytes = 1200;

size_t FramedSize(size_t length);
void AppendFramed(std::vector<uint8_t>& out, const uint8_t* data, size_t length);
// Writes the framed message at out, which has FramedSize(length) bytes; the end of what it wrote.
uint8_t* WriteFramed(uint8_t* out, const uint8_t* data, size_t length);

// Calls visit(offset, length) for each message of a batch, in order; false when the batch is
// malformed, after visiting what came before the fault.
template <class Visit>
bool ForEachMessage(const uint8_t* data, size_t length, Visit&& visit) {
    size_t at = 0;
    while (at < length) {
        uint64_t size = 0;
        for (unsigned shift = 0;; shift += 7) {
            if (at == length || shift > 28) return false;
            const uint8_t byte = data[at++];
            size |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        if (size > length - at) return false;
        visit(at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
    }
    return true;
}

// Framed messages waiting to be sent, oldest first.
class BatchQueue {
public:
    void Push(const uint8_t* data, size_t length);
    bool Empty() const { return sizes_.empty(); }
    size_t Messages() const { return sizes_.size(); }
    // Moves whole messages from the front into out, as many as fit in limit bytes, and at
    // least one; the bytes moved.
    size_t TakeBatch(std::vector<uint8_t>& out, size_t limit);

private:
    std::deque<uint8_t> bytes_;
    std::deque<uint32_t> sizes_;  // framed size of each message
};

}  // namespace net
