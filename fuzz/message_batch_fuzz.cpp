// Batches of reliable messages from a connection: the reader visits each message whole, in
// order and inside the packet, and stops at the first fault; what it read frames again into a
// batch that reads back the same. The sending side's queue hands out whole messages, the first
// always and the rest as the limit takes them.

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "fuzz_check.h"
#include "message_batch.h"

namespace {

struct Message {
    size_t offset;
    size_t length;
};

std::vector<Message> Visit(const uint8_t* data, size_t size, bool& whole) {
    std::vector<Message> messages;
    whole = net::ForEachMessage(data, size, [&](size_t offset, size_t length) { messages.push_back({offset, length}); });
    return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool whole = false;
    const std::vector<Message> messages = Visit(data, size, whole);
    size_t end = 0;
    for (const Message& m : messages) {
        FUZZ_CHECK(m.offset > end);  // behind its length, at least a byte
        FUZZ_CHECK(m.offset + m.length <= size);
        end = m.offset + m.length;
    }
    if (whole) FUZZ_CHECK(end == size);

    std::vector<uint8_t> framed;
    net::BatchQueue queue;
    for (const Message& m : messages) {
        net::AppendFramed(framed, data + m.offset, m.length);
        queue.Push(data + m.offset, m.length);
    }
    bool framedWhole = false;
    const std::vector<Message> again = Visit(framed.data(), framed.size(), framedWhole);
    FUZZ_CHECK(framedWhole && again.size() == messages.size());
    for (size_t n = 0; n < again.size(); ++n) FUZZ_CHECK(again[n].length == messages[n].length);

    // Taken in batches of a limit the input chooses, the queue gives the same framed bytes.
    FuzzedDataProvider choice(data, size);
    const size_t limit = choice.ConsumeIntegralInRange<size_t>(1, 2 * net::kBatchBytes);
    std::vector<uint8_t> taken;
    while (!queue.Empty()) {
        const size_t before = taken.size();
        const size_t count = queue.Messages();
        const size_t bytes = queue.TakeBatch(taken, limit);
        FUZZ_CHECK(bytes == taken.size() - before && bytes > 0 && queue.Messages() < count);
        bool batchWhole = false;
        const std::vector<Message> batch = Visit(taken.data() + before, bytes, batchWhole);
        FUZZ_CHECK(batchWhole && (bytes <= limit || batch.size() == 1));
    }
    FUZZ_CHECK(taken == framed);
    return 0;
}
