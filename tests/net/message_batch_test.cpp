/*
 * Checks the framing that packs several messages into one buffer, each behind its length, and the
 * queue that cuts such batches from waiting messages. Split turns a batch back into a list of
 * messages, so the tests compare what went in with what comes out. Messages differ in fill byte or
 * length, which makes a swapped or shifted one show up.
 */
#include "message_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace net {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Message(size_t length, uint8_t fill) { return Bytes(length, fill); }

// The messages a batch holds, or nothing at all when it is malformed.
std::vector<Bytes> Split(const Bytes& batch, bool* wellFormed = nullptr) {
    std::vector<Bytes> messages;
    // The callback gets positions within the batch, not pointers. Messages delivered before a
    // fault stay in the result, so the returned flag is what tells a broken batch from a whole
    // one.
    const bool ok = ForEachMessage(batch.data(), batch.size(), [&](size_t offset, size_t length) {
        messages.emplace_back(batch.begin() + static_cast<std::ptrdiff_t>(offset),
                              batch.begin() + static_cast<std::ptrdiff_t>(offset + length));
    });
    if (wellFormed != nullptr) *wellFormed = ok;
    return messages;
}

TEST(MessageBatch, LengthsTakeSevenBitsABytePlusTheirMessage) {
    struct Case {
        size_t length;
        Bytes lengthBytes;
    };
    // The low seven bits come first, and a set high bit means another byte follows. 300 is 2 * 128
    // + 44: 44 with the high bit gives 0xAC, then 0x02. The cases sit on both sides of the step
    // from one byte to two, at 127 and 128.
    const Case cases[] = {
        {0, {0x00}}, {1, {0x01}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}}, {16384, {0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) {
        Bytes batch;
        AppendFramed(batch, Message(c.length, 7).data(), c.length);
        EXPECT_EQ(FramedSize(c.length), batch.size()) << c.length;
        EXPECT_EQ(Bytes(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(c.lengthBytes.size())),
                  c.lengthBytes)
            << c.length;
        EXPECT_EQ(Split(batch), std::vector<Bytes>{Message(c.length, 7)}) << c.length;
    }
}

TEST(MessageBatch, MessagesComeOutInOrderAndAFaultStopsTheRest) {
    Bytes batch;
    for (uint8_t i = 1; i <= 3; ++i) AppendFramed(batch, Message(i, i).data(), i);
    bool ok = false;
    EXPECT_EQ(Split(batch, &ok), (std::vector<Bytes>{{1}, {2, 2}, {3, 3, 3}}));
    EXPECT_TRUE(ok);

    // Each tail follows three good messages. 0x81 announces a byte that is not there, 0x05
    // promises five bytes where two are left, and the last one still has its high bit set in the
    // fifth length byte.
    const struct {
        const char* what;
        Bytes tail;
    } faults[] = {
        {"a length cut short", {0x81}},
        {"a message longer than what is left", {0x05, 9, 9}},
        {"a length of more than five bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const auto& fault : faults) {
        Bytes broken = batch;
        broken.insert(broken.end(), fault.tail.begin(), fault.tail.end());
        EXPECT_EQ(Split(broken, &ok).size(), 3u) << fault.what;
        EXPECT_FALSE(ok) << fault.what;
    }
    // An empty batch is well formed and holds no messages.
    EXPECT_TRUE(Split({}, &ok).empty());
    EXPECT_TRUE(ok);
}

TEST(BatchQueue, TakesWholeMessagesThatFitAndAtLeastOne) {
    BatchQueue queue;
    for (uint8_t i = 0; i < 4; ++i) queue.Push(Message(99, i).data(), 99);  // 100 bytes framed
    queue.Push(Message(1150, 9).data(), 1150);
    Bytes out;
    // Two framed messages make 200 bytes; a third would make 300, and messages are not split to
    // fill the limit.
    EXPECT_EQ(queue.TakeBatch(out, 250), 200u);
    EXPECT_EQ(Split(out), (std::vector<Bytes>{Message(99, 0), Message(99, 1)}));
    out.clear();
    EXPECT_EQ(queue.TakeBatch(out, 50), 100u);  // one, though it is more than the limit
    EXPECT_EQ(Split(out), std::vector<Bytes>{Message(99, 2)});
    out.clear();
    EXPECT_EQ(queue.TakeBatch(out, kBatchBytes), 100u);  // the next would not fit with it
    EXPECT_EQ(queue.Messages(), 1u);
    out.clear();
    // 1150 needs two length bytes, so 1152 come out despite the limit of 10. Without the rule of
    // at least one, such a message would block the queue for good.
    EXPECT_EQ(queue.TakeBatch(out, 10), FramedSize(1150));
    EXPECT_EQ(Split(out), std::vector<Bytes>{Message(1150, 9)});
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace net
