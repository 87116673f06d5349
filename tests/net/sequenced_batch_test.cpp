// Sequenced updates leave several to an ENet packet: which staged updates share one, and what
// reaches a client's socket and a server's application.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "loopback_peers.h"
#include "message_batch.h"
#include "peer_service.h"
#include "raw_client.h"

namespace net::detail {
namespace {

using namespace std::chrono_literals;

// Tests batching from both ends. The table-driven test stages packets without a server and walks
// NextSequencedBatch from each batch's end to the next, comparing index ranges, counts and flags.
// The socket tests join a raw client to a server: one splits what the server sends, the other
// sends framed bytes and looks at what the server hands out. The limit here, 1372 bytes, bounds
// the shared batches in the walk and on the socket.
constexpr size_t kDefaultBatchBytes = 1400 - 4 - 24;  // ENet's MTU less its header and a fragment's

struct Update {
    size_t length;
    enet_uint32 flags = 0;
    uint8_t channel = kSequencedChannel;
    bool superseded = false;
};

// A batch as a half-open index range. messages counts what the batch carries and may be below last
// - first: {1, 5, 2, 0} spans four entries, two of them passed over.
struct Expected {
    size_t first, last, messages;
    enet_uint32 flags;
};

struct BatchCase {
    const char* name;
    std::vector<Update> staged;
    std::vector<Expected> batches;
};

// A superseded update becomes an entry with a null packet. The others get a packet of the right
// length whose payload is left unset, as these cases depend on length, channel and flags alone.
// The caller owns the packets and destroys them.
std::vector<Outgoing> Stage(const std::vector<Update>& updates) {
    std::vector<Outgoing> staged;
    for (const Update& u : updates) {
        ENetPacket* packet =
            u.superseded ? nullptr : enet_packet_create(nullptr, u.length, u.flags);
        staged.push_back({packet, u.channel, 0, 0});
    }
    return staged;
}

class SequencedBatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(SequencedBatchTest, FillsADatagramWithUpdatesOfOneKindInOrder) {
    std::vector<Outgoing> staged = Stage(GetParam().staged);
    std::vector<Expected> got;
    // Each search starts where the last batch ended, and a batch of no messages ends the walk;
    // with nothing sequenced staged, got stays empty.
    for (SequencedBatch b = NextSequencedBatch(staged, 0, kDefaultBatchBytes); b.messages > 0;
         b = NextSequencedBatch(staged, b.last, kDefaultBatchBytes)) {
        EXPECT_TRUE(b.bytes <= kDefaultBatchBytes || b.messages == 1) << b.first;
        size_t framed = 0;
        for (size_t i = b.first; i < b.last; ++i)
            if (staged[i].packet != nullptr && staged[i].channel == kSequencedChannel)
                framed += FramedSize(staged[i].packet->dataLength);
        EXPECT_EQ(b.bytes, framed);
        got.push_back({b.first, b.last, b.messages, b.flags});
    }
    ASSERT_EQ(got.size(), GetParam().batches.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].first, GetParam().batches[i].first);
        EXPECT_EQ(got[i].last, GetParam().batches[i].last);
        EXPECT_EQ(got[i].messages, GetParam().batches[i].messages);
        EXPECT_EQ(got[i].flags, GetParam().batches[i].flags);
    }
    for (const Outgoing& o : staged)
        if (o.packet != nullptr) enet_packet_destroy(o.packet);
}

constexpr enet_uint32 kUnsequenced = ENET_PACKET_FLAG_UNSEQUENCED;
// At 106 bytes an update takes 107 framed: twelve make 1284, and a thirteenth would make 1391,
// over 1372.
const std::vector<Update> kThirtyStates(30, Update{106});
// 98 framed updates of 14 bytes fill the 1372 exactly; one byte more and the last goes on.
std::vector<Update> FramedTo(size_t lastLength) {
    // 97 updates of 14 framed bytes make 1358. A last one of 13 brings that to 1372 and fits; one
    // of 14 takes 15, makes 1373 and opens the next batch with the one-byte update.
    std::vector<Update> updates(97, Update{13});
    updates.push_back({lastLength});
    updates.push_back({1});
    return updates;
}

// A change of flags closes a batch, and a later update isn't pulled forward: the fifth one in
// UnsequencedOnesTravelApart gets a batch to itself. Passed-over entries don't close a batch, and
// those after its last update stay outside its range.
INSTANTIATE_TEST_SUITE_P(
    Staged, SequencedBatchTest,
    ::testing::Values(
        BatchCase{"TwelveStatesToADatagram", kThirtyStates, {{0, 12, 12, 0}, {12, 24, 12, 0}, {24, 30, 6, 0}}},
        BatchCase{"ExactlyFullThenTheNext", FramedTo(13), {{0, 98, 98, 0}, {98, 99, 1, 0}}},
        BatchCase{"AByteOverTheLimitGoesOn", FramedTo(14), {{0, 97, 97, 0}, {97, 99, 2, 0}}},
        BatchCase{"UnsequencedOnesTravelApart",
                  {{106}, {106}, {50, kUnsequenced}, {50, kUnsequenced}, {106}},
                  {{0, 2, 2, 0}, {2, 4, 2, kUnsequenced}, {4, 5, 1, 0}}},
        BatchCase{"ALongUpdateGoesAlone", {{106}, {3000}, {106}, {106}}, {{0, 1, 1, 0}, {1, 2, 1, 0}, {2, 4, 2, 0}}},
        BatchCase{"SupersededAndReliableOnesArePassedOver",
                  {{40, 0, kReliableChannel}, {106}, {106, 0, kSequencedChannel, true}, {40, 0, kReliableChannel},
                   {106}, {40, 0, kBulkChannel}},
                  {{1, 5, 2, 0}}},
        BatchCase{"NothingSequenced", {{40, 0, kReliableChannel}, {106, 0, kSequencedChannel, true}}, {}}),
    [](const auto& info) { return info.param.name; });

std::vector<std::vector<uint8_t>> Messages(const std::vector<uint8_t>& batch) {
    std::vector<std::vector<uint8_t>> messages;
    EXPECT_TRUE(ForEachMessage(batch.data(), batch.size(), [&](size_t offset, size_t length) {
        messages.emplace_back(batch.begin() + static_cast<std::ptrdiff_t>(offset),
                              batch.begin() + static_cast<std::ptrdiff_t>(offset + length));
    }));
    return messages;
}

// The id comes first, the number in the next four bytes, and the rest repeats the number's low
// byte, so a lost, swapped or cut update compares unequal. length must be at least 5.
std::vector<uint8_t> State(uint8_t id, uint32_t number, size_t length) {
    std::vector<uint8_t> state(length, static_cast<uint8_t>(number));
    state[0] = id;
    std::memcpy(state.data() + 1, &number, sizeof number);
    return state;
}

void Send(Peer& server, const std::vector<uint8_t>& bytes, PacketReliability reliability) {
    server.Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), HIGH_PRIORITY,
                reliability, 0, UNASSIGNED_SYSTEM_ADDRESS, true);
}

// What leaves the server's socket: framed batches on the sequenced channel, none longer than a
// datagram takes unfragmented (twelve of these would be 1380 bytes), carrying every update in
// order; a long one whole and alone.
TEST(SequencedBatches, UpdatesReachTheClientsSocketFramedSeveralToADatagram) {
    auto server = test::StartServer();
    test_support::RawClient raw;
    ASSERT_TRUE(raw.Join(test::PortOf(*server)));
    ASSERT_TRUE(test::WaitFor(*server, ID_NEW_INCOMING_CONNECTION));
    std::vector<std::vector<uint8_t>> sent;
    for (uint32_t i = 0; i < 30; ++i) sent.push_back(State(136, i, 114));
    sent.push_back(State(136, 30, 3000));
    sent.push_back(State(136, 31, 114));
    for (const auto& state : sent) Send(*server, state, UNRELIABLE_SEQUENCED);
    std::vector<std::vector<uint8_t>> got;
    size_t packets = 0, largest = 0;
    // Each check counts afresh over what has been received so far, hence the clearing first;
    // without it an update would be counted again on each check.
    ASSERT_TRUE(raw.WaitUntil([&] {
        got.clear();
        packets = largest = 0;
        for (const auto& arrival : raw.Received()) {
            if (arrival.channel != kSequencedChannel) continue;
            ++packets;
            // The 3000-byte update travels alone and is over the limit, so only shared packets are
            // measured.
            if (Messages(arrival.bytes).size() > 1) largest = std::max(largest, arrival.bytes.size());
            for (auto& message : Messages(arrival.bytes)) got.push_back(std::move(message));
        }
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
    // 32 updates must take fewer than 16 packets. Framed at 115 bytes, eleven fit in one, so five
    // packets would do at best; the slack allows for smaller batches.
    EXPECT_LT(packets, sent.size() / 2);
    EXPECT_GT(largest, 115u * 2);
    EXPECT_LE(largest, kDefaultBatchBytes);
}

// A server takes every update of a client's batch, and nothing of a broken one.
TEST(SequencedBatches, AServerDeliversEachUpdateOfABatchAndDropsABrokenOne) {
    auto server = test::StartServer();
    test_support::RawClient raw;
    ASSERT_TRUE(raw.Join(test::PortOf(*server)));
    ASSERT_TRUE(test::WaitFor(*server, ID_NEW_INCOMING_CONNECTION));
    std::vector<uint8_t> batch;
    const std::vector<uint8_t> first = State(200, 1, 106), second = State(201, 2, 60);
    AppendFramed(batch, first.data(), first.size());
    AppendFramed(batch, second.data(), second.size());
    // The broken batches go first, so an update taken from either would come before the good pair
    // and upset the count of two.
    raw.Send(kSequencedChannel, {0x85}, false);             // cut inside a length
    raw.Send(kSequencedChannel, {0x05, 'a', 'b'}, false);   // a message longer than its batch
    raw.Send(kSequencedChannel, batch, false);
    const auto packets = test::Collect(*server, 5s, 201);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].bytes, first);
    EXPECT_EQ(packets[1].bytes, second);
}

}  // namespace
}  // namespace net::detail
