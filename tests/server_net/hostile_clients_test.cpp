// Clients that misbehave against the server's packet loop and join, in process so the slots,
// the connection count and what the gamemode heard can be read directly: rejoins that must
// leave, churn, floods, and texts and states that must not mislead the gamemode.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "in_process_server.h"
#include "join.h"
#include "raw_client.h"
#include "rpc_catalogue.h"
#include "server_network.h"

namespace {

using namespace std::chrono_literals;
using test_support::MakePlayerSync;
using test_support::RawClient;
using test_support::ScriptedClient;
using Clients = std::vector<std::unique_ptr<ScriptedClient>>;

// Moves on by one character after a match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Stays the gamemode heard begin: "connect" also stands in every "disconnect".
size_t Connects(const std::string& log) { return Count(log, "connect ") - Count(log, "disconnect "); }

// Counts slots in use, including those of players who got a join reply but have not yet said
// PlayerConnect.
size_t UsedSlots() {
    return static_cast<size_t>(std::count_if(playerPool.begin(), playerPool.end(), [](const Player& p) { return p.used; }));
}

std::vector<uint8_t> Bytes(const BitStream& stream) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

class HostileClients : public InProcessServer {
protected:
    // Serves the server and polls every client until the condition holds.
    bool ServeUntil(const Clients& clients, const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = 10s) {
        // Server and clients share this thread, so nothing moves unless the loop drives it. The
        // condition is checked before the deadline and therefore runs at least once. Clients
        // missing from the list are not polled.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            ReceiveServerPackets();
            for (const auto& client : clients) client->Poll();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
        }
    }
};

TEST_F(HostileClients, ARejoinWithAWrongVersionLeavesOnceAsAKick) {
    auto ann = Attach();
    auto bob = Attach();
    JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    ASSERT_EQ(connectionCount, 2);
    bob->SendJoinRequest("Bob", "0.1a");
    ASSERT_TRUE(bob->WaitUntil([&] { return !bob->IsConnected(); }));
    const std::optional<PlayerLeft> left = ann->WaitForPlayerLeft();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->playerId, bobId);
    EXPECT_EQ(left->name, "Bob");
    // Keeps serving for a while so that a second report of the same leaving would show up before
    // the count of exactly one.
    ServeFor(300ms);
    EXPECT_EQ(Count(GamemodeLog(), "disconnect 1 2;"), 1u) << GamemodeLog();
    // The slot, the server's own count and the network peer's count are kept separately, so all
    // three are checked for having let Bob go.
    EXPECT_FALSE(playerPool[bobId].used);
    EXPECT_EQ(connectionCount, 1);
    EXPECT_EQ(serverNetwork->peer.NumberOfConnections(), 1);
}

TEST_F(HostileClients, RejoinsWithAWrongVersionLockNobodyOut) {
    // More ghosts than the server has connections.
    for (int i = 0; i < 12; ++i) {
        auto ghost = Attach();
        ASSERT_GE(JoinPlayer(*ghost, "Ghost"), 0) << i;
        ghost->SendJoinRequest("Ghost", "0.0");
        ASSERT_TRUE(ghost->WaitUntil([&] { return !ghost->IsConnected(); })) << i;
    }
    EXPECT_EQ(UsedSlots(), 0u);
    // The id is 0 in all twelve, so each ghost got the slot that the one before had freed.
    EXPECT_EQ(Count(GamemodeLog(), "disconnect 0 2;"), 12u) << GamemodeLog();
    Clients players;
    // Fills the server to maxplayers. Ids that rise from 0 show that no slot is still held and
    // that the lowest free one is given out first.
    for (int i = 0; i < config_.maxplayers; ++i) {
        players.push_back(Attach());
        EXPECT_EQ(JoinPlayer(*players.back(), "Player"), i);
    }
}

TEST_F(HostileClients, AGuidOfAPlayerWhoLeftTakesNothingOver) {
    auto ann = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    // Copied while Ann still holds the slot, since the entry is reused after she leaves.
    const net::Guid annGuid = playerPool[annId].guid;
    ann->SendJoinRequest("Ann", "0.0");
    ASSERT_TRUE(ann->WaitUntil([&] { return !ann->IsConnected(); }));
    ServeFor(200ms);

    // Mallory presents Ann's GUID and asks to join.
    RawClient mallory;
    ASSERT_TRUE(mallory.Connect(port_));
    mallory.SendHello(annGuid);
    // The wait runs the server from inside its condition, because both live in this thread. It
    // ends on any answer or on a disconnect, so the hello has been handled before the join request
    // goes out.
    ASSERT_TRUE(mallory.WaitUntil(
        [&] {
            ReceiveServerPackets();
            return mallory.Received().size() > 0 || mallory.WasDisconnected();
        },
        10s));
    BitStream request;
    JoinRequest{"Mallory", kProtocolVersion}.Write(request);
    mallory.SendMessages(0, {Bytes(request)});
    ASSERT_TRUE(mallory.WaitUntil(
        [&] {
            ReceiveServerPackets();
            // Ann's slot was freed above, so it can only turn used again through Mallory's
            // request.
            return IsIdInUse(playerPool, annId);
        },
        5s));
    EXPECT_EQ(playerPool[annId].name, "Mallory");
    EXPECT_FALSE(playerPool[annId].joined);  // no world of Ann's: a newcomer, who must still say PlayerConnect
    // Still just Ann's connect: getting a slot is not yet a stay for the gamemode.
    EXPECT_EQ(Connects(GamemodeLog()), 1u) << GamemodeLog();
}

TEST_F(HostileClients, ARepeatedJoinRequestGetsTheReplyAloneAndNoneOnceJoined) {
    auto ann = Attach();
    JoinPlayer(*ann, "Ann");
    auto bob = Attach();
    // Join alone stops before PlayerConnect, so Bob has a slot but is not joined. In that state a
    // repeated request is answered again.
    ASSERT_TRUE(bob->Join("Bob").has_value());
    const size_t calls = bob->Calls().size();
    ASSERT_TRUE(bob->Join("Bob").has_value());
    EXPECT_EQ(bob->Calls().size(), calls);  // no second world
    // Ann holds id 0, so Bob is 1.
    bob->SendCall(rpc::PlayerConnect{1});
    ASSERT_TRUE(bob->WaitUntil([] { return playerPool[1].joined; }));
    const size_t replies = static_cast<size_t>(std::count_if(bob->Packets().begin(), bob->Packets().end(),
                                                             [](const auto& p) { return p.id == ID_PLAYER_JOIN; }));
    bob->SendJoinRequest("Bob");
    // The search starts at the current number of packets; otherwise the two earlier join replies
    // would be found and the check would fail.
    EXPECT_FALSE(bob->PacketArrivesWithin(ID_PLAYER_JOIN, 300ms, bob->Packets().size()));
    EXPECT_EQ(replies, 2u);
}

TEST_F(HostileClients, ChatWithAZeroIsTheSameTextForTheGamemodeAndTheClients) {
    auto ann = Attach();
    auto bob = Attach();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const size_t from = bob->Calls().size();
    // The length of 15 is needed because a string built from the literal alone would end at the
    // zero, and nothing hidden would be sent.
    ann->SendChat(std::string("hi\0 hidden part", 15));
    const int line = bob->WaitForCall("SendMessageToPlayer", 5s, from);
    ASSERT_GE(line, 0);
    rpc::SendMessageToPlayer message;
    ASSERT_TRUE(bob->Calls()[line].As(message));
    EXPECT_EQ(message.text, "~b~Ann:~w~ hi");
    EXPECT_NE(GamemodeLog().find("message 0 2;"), std::string::npos) << GamemodeLog();
}

TEST_F(HostileClients, ChurnLeavesTheSlotsAndTheCountClean) {
    // Vanished clients are lost within a second here, not fifteen.
    serverNetwork->peer.SetTimeoutTime(1000, net::UNASSIGNED_SYSTEM_ADDRESS);
    // A round starts without waiting for the last one's vanished clients to time out, so their
    // connections may still be occupied. That is why a refusal is an accepted outcome below.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Clients clients;
        for (int i = 0; i < 12; ++i) {
            clients.push_back(std::make_unique<ScriptedClient>());
            ASSERT_TRUE(clients.back()->StartConnect(port_));
        }
        // Every attempt is answered: accepted, or refused with the reason that the server is full.
        ASSERT_TRUE(ServeUntil(clients, [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& c) { return c->IsConnected() || c->IsRefused(); });
        }));
        Clients accepted;
        for (auto& client : clients) {
            if (client->IsConnected()) {
                // Moving leaves a null pointer in clients, so from here on only accepted may be
                // polled.
                accepted.push_back(std::move(client));
            } else {
                EXPECT_GE(client->FindPacket(net::ID_NO_FREE_INCOMING_CONNECTIONS), 0);
            }
        }
        // If all were refused, the loops below would pass without testing anything.
        EXPECT_FALSE(accepted.empty());
        for (auto& client : accepted) client->SendJoinRequest("Churner");
        ASSERT_TRUE(ServeUntil(accepted, [&] {
            return std::all_of(accepted.begin(), accepted.end(),
                               [](const auto& c) { return c->FindPacket(ID_PLAYER_JOIN) >= 0; });
        }));
        for (auto& client : accepted) {
            JoinReply reply;
            BitStream in = client->Packets()[client->FindPacket(ID_PLAYER_JOIN)].Payload();
            ASSERT_TRUE(reply.Read(in));
            // The id is taken from the reply, because leftovers from earlier rounds make it
            // unpredictable.
            client->SendCall(rpc::PlayerConnect{reply.playerId});
            for (int state = 0; state < 3; ++state) client->SendPlayerSync(MakePlayerSync(reply.playerId));
        }
        // Serves for 200 ms with a condition that never holds, so the connects and states are
        // handled before the clients go.
        ServeUntil(accepted, [] { return false; }, 200ms);
        for (size_t i = 0; i < accepted.size(); ++i) {
            // Even entries say goodbye and odd ones just stop, so cleaning up has to work both on
            // a disconnect and on a time-out.
            if (i % 2 == 0) {
                accepted[i]->Disconnect();
            } else {
                accepted[i]->Vanish();
            }
        }
    }
    const Clients none;
    // No clients remain to be polled; serving alone lets the time-outs run until all three counts
    // reach zero.
    EXPECT_TRUE(ServeUntil(none, [] {
        return UsedSlots() == 0 && connectionCount == 0 && serverNetwork->peer.NumberOfConnections() == 0;
    }));
    // Checked again one by one, so a failure shows which count is stuck.
    EXPECT_EQ(UsedSlots(), 0u);
    EXPECT_EQ(connectionCount, 0);
    const std::string log = GamemodeLog();
    EXPECT_GT(Connects(log), 0u);
    // As many leavings as stays: no player who connected was forgotten or reported as gone twice.
    EXPECT_EQ(Count(log, "disconnect "), Connects(log)) << log;
}

TEST_F(HostileClients, AStateFloodIsCutToTheLimitAndAFlooderWhoKeepsOnIsKicked) {
    net::IncomingLimits limits;
    limits.messagesPerSecond = 50;
    limits.kickAfterSeconds = 2;
    serverNetwork->peer.SetIncomingLimits(limits);
    auto ann = Attach();
    auto bob = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    // Clears the log after the joins, so the counts below cover the flood alone.
    LoadGamemode("log = ''");

    // A second's worth of states at once, far above the limit.
    for (int i = 0; i < 2000; ++i) ann->SendPlayerSync(MakePlayerSync(annId));
    ServeFor(500ms);
    const size_t updates = Count(GamemodeLog(), "update 0;");
    // Half a second allows 50 at once plus about 25 more, so around 75. The lower bound leaves
    // room for what joining used up, the upper one for a slow run of up to a second.
    EXPECT_GE(updates, 40u);
    EXPECT_LE(updates, 100u);

    // Kept up, the flood earns a kick: the leaving of any kick.
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Keeps sending past the 2 seconds of kickAfterSeconds, serving the server on each pass
    // because it runs in this thread. The deadline ends the loop if the slot is never freed.
    while (IsIdInUse(playerPool, annId) && std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 20; ++i) ann->SendPlayerSync(MakePlayerSync(annId));
        ReceiveServerPackets();
    }
    EXPECT_FALSE(IsIdInUse(playerPool, annId));
    EXPECT_NE(GamemodeLog().find("disconnect 0 2;"), std::string::npos) << GamemodeLog();
    EXPECT_GE(bob->WaitForPacket(ID_PLAYER_LEFT), 0);
    EXPECT_TRUE(ann->WaitUntil([&] { return !ann->IsConnected(); }));
    EXPECT_EQ(connectionCount, 1);
}

}  // namespace
