// Which queued sequenced updates a newer one makes worthless: only those of an earlier round of
// the application's sending, of the same stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "peer_service.h"

namespace net::detail {
namespace {

// The id and the entity become the first five bytes of the packet, which name its stream. The
// round travels beside the packet and not in it.
struct Queued {
    uint8_t id;
    int32_t entity;
    uint32_t round;
};

// One connection's staged sends, as the service thread holds them for a run.
std::vector<Outgoing> Stage(const std::vector<Queued>& queued) {
    std::vector<Outgoing> staged;
    for (const Queued& q : queued) {
        uint8_t bytes[106] = {q.id};
        std::memcpy(bytes + 1, &q.entity, sizeof q.entity);
        ENetPacket* packet = enet_packet_create(bytes, sizeof bytes, 0);
        // The staged entry holds a reference of its own, which Survivors gives back through
        // Release for each packet that is left.
        packet->referenceCount = 1;
        staged.push_back({packet, kSequencedChannel, SequencedStream(packet, kSequencedChannel), q.round});
    }
    return staged;
}

// Indices of what is still to be sent.
std::vector<size_t> Survivors(std::vector<Outgoing>& staged) {
    std::unordered_map<uint64_t, uint32_t> scratch;
    DropSuperseded(staged, scratch);
    std::vector<size_t> left;
    for (size_t i = 0; i < staged.size(); ++i) {
        // A dropped entry has its packet set to null but keeps its place, so the indices still
        // match the order of queueing.
        if (staged[i].packet == nullptr) continue;
        left.push_back(i);
        Release(staged[i].packet);
    }
    return left;
}

// The survivors are indices into the queued list. The name becomes part of the test's name, so it
// may hold just letters and digits.
struct Case {
    const char* name;
    std::vector<Queued> queued;
    std::vector<size_t> survivors;
};

class DropSupersededTest : public ::testing::TestWithParam<Case> {};

TEST_P(DropSupersededTest, KeepsTheNewestOfEachStreamAndAllOfItsRound) {
    std::vector<Outgoing> staged = Stage(GetParam().queued);
    EXPECT_EQ(Survivors(staged), GetParam().survivors);
}

// In the last case the updates of 136 for entity 3 sit at 0 and 2 in rounds 1 and 2, so 0 goes.
// Those of 137 for entity 7 sit at 1, 3 and 4 in rounds 1, 1 and 3, so 1 and 3 go, which leaves 2
// and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, DropSupersededTest,
    ::testing::Values(
        Case{"EarlierRoundGoes", {{136, 3, 1}, {136, 3, 2}}, {1}},
        Case{"OneRoundAllStay", {{136, 3, 1}, {136, 3, 1}, {136, 3, 1}}, {0, 1, 2}},
        Case{"NewestRoundStaysWhole", {{136, 3, 1}, {136, 3, 2}, {136, 3, 2}}, {1, 2}},
        Case{"ManyRoundsOnlyTheLast", {{136, 3, 1}, {136, 3, 2}, {136, 3, 3}, {136, 3, 4}}, {3}},
        Case{"OtherPlayersAreOtherStreams", {{136, 3, 1}, {136, 4, 2}, {136, 5, 3}}, {0, 1, 2}},
        Case{"AVehicleIsNotThePlayerOfItsNumber", {{137, 3, 1}, {136, 3, 2}}, {0, 1}},
        Case{"StreamsInterleaved", {{136, 3, 1}, {137, 7, 1}, {136, 3, 2}, {137, 7, 1}, {137, 7, 3}}, {2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SequencedStream, IsTheIdentifierAndTheIdAfterItOfSequencedUpdatesOnly) {
    uint8_t state[106] = {136, 0, 0, 0, 3};
    ENetPacket* sequenced = enet_packet_create(state, sizeof state, 0);
    ENetPacket* unsequenced = enet_packet_create(state, sizeof state, ENET_PACKET_FLAG_UNSEQUENCED);
    // Four bytes end one short of the id and the four-byte number after it, so this packet names
    // no stream.
    ENetPacket* shortOne = enet_packet_create(state, 4, 0);
    // ENet copied the bytes when it made the packets above, so the buffer can be changed for the
    // next ones.
    state[4] = 4;
    ENetPacket* otherPlayer = enet_packet_create(state, sizeof state, 0);
    state[0] = 137;
    ENetPacket* vehicle = enet_packet_create(state, sizeof state, 0);

    const uint64_t stream = SequencedStream(sequenced, kSequencedChannel);
    EXPECT_NE(stream, 0u);
    EXPECT_NE(SequencedStream(otherPlayer, kSequencedChannel), stream);
    // Both carry number 4 and differ in the first byte alone, so the identifier must be part of
    // the stream.
    EXPECT_NE(SequencedStream(vehicle, kSequencedChannel), SequencedStream(otherPlayer, kSequencedChannel));
    // 0 stands for a packet that belongs to no stream: on another channel, unsequenced or too
    // short.
    EXPECT_EQ(SequencedStream(sequenced, kReliableChannel), 0u);
    EXPECT_EQ(SequencedStream(unsequenced, kSequencedChannel), 0u);
    EXPECT_EQ(SequencedStream(shortOne, kSequencedChannel), 0u);
    for (ENetPacket* p : {sequenced, unsequenced, shortOne, otherPlayer, vehicle}) enet_packet_destroy(p);
}

}  // namespace
}  // namespace net::detail
