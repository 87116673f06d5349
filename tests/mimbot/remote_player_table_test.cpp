// Relayed on-foot states fill the table of remote players.

#include <gtest/gtest.h>

#include <vector>

#include "protocol.h"
#include "test_client_network.h"

namespace {

// Copies just the bytes written, so the result has the length of a real relay and can be cut short
// by a test.
std::vector<uint8_t> RelayBytes(const PlayerSyncData& sync) {
    BitStream out;
    sync.Write(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

// Takes its own copy because the packet needs a pointer to writable bytes. They live until the
// call returns, which is as long as the packet is used here.
void Deliver(std::vector<uint8_t> bytes) {
    net::Packet packet;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    ReadPlayerData(packet);
}

// The three coordinates differ by one, so a mix-up of axes shows: x = 10 gives 10, 11 and 12.
PlayerSyncData Sync(int32_t playerId, float x) {
    PlayerSyncData sync;
    sync.playerId = playerId;
    sync.health = 150;
    sync.x = x;
    sync.y = x + 1;
    sync.z = x + 2;
    sync.heading = 90.5f;
    sync.quaternionW = 1.0f;
    sync.speed = 3.25f;
    sync.velocityX = -1.5f;
    return sync;
}

class RemotePlayerTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is global, so entries from an earlier test would otherwise remain.
        for (RemotePlayerEntry& entry : RemotePlayerTable) entry = RemotePlayerEntry{};
    }
};

TEST_F(RemotePlayerTableTest, StoresTheStateAndKeepsThePreviousPosition) {
    // Slot 127 is the last one, as 128 is refused in the next test. The second state moves 10 into
    // the previous position and 20 into the current one.
    Deliver(RelayBytes(Sync(127, 10.0f)));
    Deliver(RelayBytes(Sync(127, 20.0f)));
    const RemotePlayerEntry& entry = RemotePlayerTable[127];
    EXPECT_EQ(entry.playerId, 127);
    EXPECT_EQ(entry.health, 150);
    EXPECT_FLOAT_EQ(entry.position[0], 20.0f);
    EXPECT_FLOAT_EQ(entry.position[2], 22.0f);
    EXPECT_FLOAT_EQ(entry.previousPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(entry.previousPosition[1], 11.0f);
    EXPECT_FLOAT_EQ(entry.heading, 90.5f);
    EXPECT_FLOAT_EQ(entry.quaternion[3], 1.0f);
    EXPECT_FLOAT_EQ(entry.speed, 3.25f);
    EXPECT_FLOAT_EQ(entry.velocity[0], -1.5f);
}

TEST_F(RemotePlayerTableTest, IgnoresIdsOutsideTheTable) {
    // One id just below the table, one just past its end and one far outside.
    for (int32_t id : {-1, 128, 100000}) Deliver(RelayBytes(Sync(id, 5.0f)));
    // Goes through the whole table, so a state stored under a wrong index is found too.
    for (const RemotePlayerEntry& entry : RemotePlayerTable) {
        EXPECT_EQ(entry.health, 0);
        EXPECT_FLOAT_EQ(entry.position[0], 0.0f);
    }
}

TEST_F(RemotePlayerTableTest, AShortRelayChangesOnlyWhatItHolds) {
    Deliver(RelayBytes(Sync(4, 10.0f)));
    PlayerSyncData changed = Sync(4, 30.0f);
    changed.health = 80;
    std::vector<uint8_t> bytes = RelayBytes(changed);
    // Up to the health field: identifier and four int32 fields.
    bytes.resize(1 + 4 * 4 + 2);
    Deliver(bytes);
    const RemotePlayerEntry& entry = RemotePlayerTable[4];
    EXPECT_EQ(entry.health, 80);
    // The relay was built with x = 30, but that part never arrives, so the earlier 10 has to stay.
    EXPECT_FLOAT_EQ(entry.position[0], 10.0f);
    EXPECT_FLOAT_EQ(entry.speed, 3.25f);

    // Two bytes follow the identifier where the id needs four. Slot 0 is checked because an unread
    // id left at zero would point there.
    Deliver({ID_PLAYER_SYNC, 0, 0});  // not even an id
    EXPECT_EQ(RemotePlayerTable[0].playerId, 0);
    EXPECT_EQ(RemotePlayerTable[0].health, 0);
}

}  // namespace
