// Delivery guarantees over a link that loses and reorders a tenth of the datagrams.
#include <gtest/gtest.h>

#include <cstring>

#include "loopback_peers.h"
#include "lossy_relay.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// CheckDirection tells its two streams apart by this first byte; a packet with any other
// identifier fails the check.
constexpr uint8_t kReliableId = 139;
constexpr uint8_t kSequencedId = 136;

class LossyLink : public ::testing::Test {
protected:
    // The order is fixed by the ports: the relay needs the server's, and the client connects to
    // the relay's front port. The handshake already runs through the losses, so acceptance gets 10
    // s instead of the default 5 s.
    void SetUp() override {
        server = test::StartServer();
        relay = std::make_unique<test::LossyRelay>(test::PortOf(*server), 10, 10);
        client = test::StartClient();
        ASSERT_EQ(client->Connect("127.0.0.1", relay->FrontPort(), test::kPassword, test::kPasswordLength),
                  CONNECTION_ATTEMPT_STARTED);
        ASSERT_TRUE(test::WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED, 10s));
        auto incoming = test::WaitFor(*server, ID_NEW_INCOMING_CONNECTION, 5s);
        ASSERT_TRUE(incoming);
        clientGuid = incoming->guid;
    }

    // Builds a message of 106 bytes: the identifier, the number in the bytes right after it, then
    // zeros. The number is copied with memcpy because offset 1 is not aligned for an int. A
    // failing ASSERT leaves just this helper, so the caller's loop goes on.
    static void SendNumbered(Peer& from, uint8_t id, int number, PacketReliability reliability, AddressOrGuid to,
                             bool broadcast) {
        uint8_t message[106] = {id};
        std::memcpy(message + 1, &number, sizeof number);
        ASSERT_NE(from.Send(reinterpret_cast<const char*>(message), sizeof message, HIGH_PRIORITY, reliability, 0, to,
                            broadcast),
                  0u);
    }

    // Sends `count` reliable and as many sequenced messages, then checks what arrives.
    void CheckDirection(Peer& from, Peer& to, AddressOrGuid target, bool broadcast) {
        constexpr int kCount = 500;
        for (int i = 0; i < kCount; ++i) {
            // Even numbers go out ordered and odd ones sequenced, yet both count in one series.
            // The receiver expects 0, 1, 2 and so on without a gap, so the two reliable kinds must
            // keep their order relative to each other as well.
            SendNumbered(from, kReliableId, i, i % 2 ? RELIABLE_SEQUENCED : RELIABLE_ORDERED, target, broadcast);
            SendNumbered(from, kSequencedId, i, UNRELIABLE_SEQUENCED, target, broadcast);
        }
        int nextReliable = 0, lastSequenced = -1, sequenced = 0;
        auto end = Clock::now() + 20s;
        // Ends once the 500th reliable message is counted or after 20 s. The inner loop still
        // finishes its batch, so sequenced messages behind the last reliable one are checked too.
        while (nextReliable < kCount && Clock::now() < end) {
            for (const auto& r : test::Collect(to, 20ms)) {
                ASSERT_EQ(r.bytes.size(), 106u);
                int number;
                std::memcpy(&number, r.bytes.data() + 1, sizeof number);
                if (r.id == kReliableId) {
                    ASSERT_EQ(number, nextReliable) << "reliable messages arrive once and in order";
                    ++nextReliable;
                } else {
                    ASSERT_EQ(r.id, kSequencedId);
                    // Gaps are fine here, since unreliable messages may be lost: 3, 5, 6 passes,
                    // while 5 followed by 5 or 4 fails.
                    ASSERT_GT(number, lastSequenced) << "sequenced updates never go backwards";
                    lastSequenced = number;
                    ++sequenced;
                }
            }
        }
        EXPECT_EQ(nextReliable, kCount);
        EXPECT_GT(sequenced, 0);
        for (const auto& r : test::Collect(to, 300ms)) EXPECT_NE(r.id, kReliableId) << "no duplicate arrives late";
    }

    std::unique_ptr<Peer> server, client;
    std::unique_ptr<test::LossyRelay> relay;
    Guid clientGuid;
};

TEST_F(LossyLink, ReliableArriveOnceInOrderAndSequencedNeverGoBack) {
    CheckDirection(*client, *server, UNASSIGNED_SYSTEM_ADDRESS, true);
    CheckDirection(*server, *client, clientGuid, false);
    // Without these two checks the test would also pass on a link that lost and swapped nothing.
    EXPECT_GT(relay->Dropped(), 0u);
    EXPECT_GT(relay->Reordered(), 0u);
    EXPECT_EQ(server->NumberOfConnections(), 1);
}

TEST_F(LossyLink, LinkThatFallsSilentIsLostOnBothSides) {
    // The time-outs are set while the link still works. From 100 percent on, every roll of 0 to 99
    // counts as a drop, so neither side hears the other again.
    server->SetTimeoutTime(1000, UNASSIGNED_SYSTEM_ADDRESS);
    client->SetTimeoutTime(1500, UNASSIGNED_SYSTEM_ADDRESS);
    relay->SetDropPercent(100);
    auto start = Clock::now();
    auto lost = test::WaitFor(*server, ID_CONNECTION_LOST, 5s);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->guid, clientGuid);
    EXPECT_TRUE(test::WaitFor(*client, ID_CONNECTION_LOST, 5s));
    // Both waits together are measured from the moment the link fell silent. The client's time-out
    // runs while the server's is awaited, so the two do not add up.
    EXPECT_LT(Clock::now() - start, 4s);
}

}  // namespace
}  // namespace net
