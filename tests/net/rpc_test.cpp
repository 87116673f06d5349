// Named calls between real peers: framing, dispatch inside Receive, unknown names dropped.
#include "rpc.h"

#include <gtest/gtest.h>

#include "loopback_peers.h"
#include "rpc_catalogue.h"

namespace net {
namespace {

using namespace std::chrono_literals;

// What one run of the handler read, kept so that a test can look at it after Receive has returned.
struct Call {
    int32_t value = 0;
    std::string text;
    Guid sender;
    size_t unreadBits = 0;
};
// The handler has no argument for a test's own data, so it leaves its results here. Client and
// server slots both append to it, and the sender's GUID tells them apart.
std::vector<Call> calls;

// Reads in the order the payload was written, the integer first. A payload that ends early is
// still recorded as a call, which the test with the integer alone relies on.
void OnSetHealth(BitStream* payload, Packet* packet) {
    Call call;
    payload->ReadInt32(call.value);
    payload->ReadString(call.text);
    call.sender = packet->guid;
    call.unreadBits = payload->GetNumberOfUnreadBits();
    calls.push_back(call);
}

class NamedCalls : public ::testing::Test {
protected:
    // The plugins are attached once the connection stands, and just the client gets a slot, so a
    // test that wants the server to answer has to register one.
    void SetUp() override {
        calls.clear();
        server = test::StartServer();
        client = test::AcceptedClient(*server, &incoming);
        server->AttachPlugin(&serverRpc);
        client->AttachPlugin(&clientRpc);
        clientRpc.RegisterSlot("SetPlayerHealth", OnSetHealth);
    }

    std::unique_ptr<Peer> server, client;
    Rpc serverRpc, clientRpc;
    test::Received incoming;
};

TEST_F(NamedCalls, RoundTripInArrivalOrderWithOtherPackets) {
    BitStream payload;
    payload.WriteInt32(-7);
    payload.WriteString("hp");
    ASSERT_NE(serverRpc.Signal("SetPlayerHealth", &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, incoming.guid, false),
              0u);
    // Follows the call on the same ordered channel, so when it arrives the call has already been
    // run.
    const char after[] = "~after";
    server->Send(after, sizeof after, HIGH_PRIORITY, RELIABLE_ORDERED, 0, incoming.guid, false);

    auto packets = test::Collect(*client, 3s, '~');
    ASSERT_EQ(packets.size(), 1u) << "the call is consumed inside Receive";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, -7);
    EXPECT_EQ(calls[0].text, "hp");
    EXPECT_EQ(calls[0].sender, server->GetMyGuid());
    EXPECT_EQ(calls[0].unreadBits, 0u) << "the payload ends with the packet";
}

TEST_F(NamedCalls, FrameIsTheWireLayout) {
    BitStream payload;
    payload.WriteBool(true);
    BitStream frame;
    WriteRpcFrame(frame, "Ab", payload);
    // The byte before the name is its length, 2 for "Ab". The payload's single true bit fills the
    // top of the last byte, giving 0x80 with the rest zero.
    const std::vector<uint8_t> expected = {74, 2, 0, 2, 'A', 'b', 0x80};
    EXPECT_EQ(std::vector<uint8_t>(frame.GetData(), frame.GetData() + frame.GetNumberOfBytesUsed()), expected);
}

TEST_F(NamedCalls, UnknownNameIsDroppedAndNeverInvokedLocally) {
    BitStream payload;
    payload.WriteInt32(1);
    serverRpc.Signal("NoSuchCall", &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, incoming.guid, false);
    // A handler on the sending side is not run by its own signal.
    serverRpc.RegisterSlot("SetPlayerHealth", OnSetHealth);
    clientRpc.Signal("SetPlayerHealth", &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS,
                     true);
    // A cut frame is dropped too.
    const uint8_t cut[] = {74, 2, 0, 9, 'S'};
    server->Send(reinterpret_cast<const char*>(cut), sizeof cut, HIGH_PRIORITY, RELIABLE_ORDERED, 0, incoming.guid,
                 false);
    const char after[] = "~after";
    server->Send(after, sizeof after, HIGH_PRIORITY, RELIABLE_ORDERED, 0, incoming.guid, false);

    auto packets = test::Collect(*client, 3s, '~');
    ASSERT_EQ(packets.size(), 1u);
    // The client has run nothing, and the server's slot waits until the server receives, which
    // happens in the next step.
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(test::Collect(*server, 1s).empty());
    ASSERT_EQ(calls.size(), 1u) << "the server ran the client's call";
    EXPECT_EQ(calls[0].sender, client->GetMyGuid());
}

// An Rpc that was attached to no peer must answer 0 instead of using a missing one.
TEST(NamedCallsDetached, SignalWithoutPeerSendsNothing) {
    Rpc rpc;
    BitStream payload;
    EXPECT_EQ(rpc.Signal("X", &payload, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true), 0u);
}

}  // namespace
}  // namespace net
