// The real server binary on a free loopback port with a fixture gamemode, driven by scripted
// clients: the join road, relays, chat, leaving, limits, world tasks and the master list.

#include <gtest/gtest.h>

#include <string>

#include "fake_master_list.h"
#include "protocol.h"
#include "rpc_catalogue.h"
#include "server_binary_fixture.h"

namespace {

using namespace server_binary;
using test_support::MakePlayerSync;

// Ann is in slot 0 before Bob connects, so what Bob receives can be checked in three stages: the
// calls ahead of the join reply, the reply itself, and the calls that follow his PlayerConnect.
TEST_F(ServerBinaryNet, TheJoinRoadGivesTheNewcomerTheWorldThenTheReplyThenTheNames) {
    StartServer("maxplayers=8\nhour=9\nmin=41\nweather=CLEAR\n");
    auto ann = Connect();
    ASSERT_EQ(JoinPlayer(*ann, "Ann"), 0);

    auto bob = Connect();
    // Join stops at the reply, unlike JoinPlayer, which also announces the player as connected.
    // PlayerConnect is sent by hand further down, so the calls it sets off can be looked at apart.
    const std::optional<JoinReply> reply = bob->Join("Bob");
    ASSERT_TRUE(reply.has_value()) << server_->Output();
    EXPECT_EQ(reply->playerId, 1);
    EXPECT_EQ(reply->hour, 9);
    EXPECT_EQ(reply->minute, 41);
    EXPECT_FALSE(reply->clockFrozen);
    EXPECT_EQ(reply->weather, "CLEAR");
    EXPECT_EQ(reply->day, 1);
    EXPECT_EQ(reply->month, 6);
    EXPECT_EQ(reply->year, 2016);

    // Before the reply: his name to all, his name-tag distance, Ann's 62 ped looks.
    const size_t replyAt = bob->Packets()[bob->FindPacket(ID_PLAYER_JOIN)].sequence;
    std::vector<std::string> beforeReply;
    for (const auto& call : bob->Calls()) {
        // Calls and packets are numbered from one shared sequence, so comparing the numbers tells
        // which calls came in ahead of the reply.
        if (call.sequence < replyAt) beforeReply.push_back(call.name);
    }
    // 1 name + 1 name-tag distance + 62 looks of Ann = 64. The looks fill indices 2 to 63, so the
    // last of them, SetPlayerVisible, is at 63.
    ASSERT_EQ(beforeReply.size(), 64u);
    EXPECT_EQ(beforeReply[0], "SetPlayerName");
    EXPECT_EQ(beforeReply[1], "SetPlayerMaxNickDrawDistance");
    EXPECT_EQ(beforeReply[2], "SetPedComponentVariation");
    EXPECT_EQ(beforeReply[63], "SetPlayerVisible");
    rpc::SetPlayerMaxNickDrawDistance distance;
    ASSERT_TRUE(bob->Calls()[1].As(distance));
    EXPECT_EQ(distance.player, 1);
    EXPECT_EQ(distance.distance, 50.0f);
    rpc::SetPedComponentVariation look;
    ASSERT_TRUE(bob->Calls()[2].As(look));
    // The looks describe Ann in slot 0, not the newcomer; -1 is the drawable of a component nobody
    // has set.
    EXPECT_EQ(look.player, 0);
    EXPECT_EQ(look.drawable, -1);

    // Ann hears the new name too.
    EXPECT_TRUE(ann->WaitUntil([&] {
        for (const auto& call : ann->Calls()) {
            rpc::SetPlayerName name;
            if (call.name == "SetPlayerName" && call.As(name) && name.player == 1 && name.name == "Bob") return true;
        }
        return false;
    }));

    // Marks where the third stage begins; only calls from this index on are compared.
    const size_t from = bob->Calls().size();
    bob->SendCall(rpc::PlayerConnect{1});
    ASSERT_TRUE(server_->WaitForOutput("connect 1\n")) << server_->Output();
    // The server's printed line only shows that the gamemode was told. The four calls travel
    // separately, so the client has to keep receiving until they are in.
    ASSERT_TRUE(bob->WaitUntil([&] { return bob->Calls().size() >= from + 4; }));
    EXPECT_EQ(bob->CallNames(from),
              (std::vector<std::string>{"SetPlayerWetness", "SetPlayerName", "SetPlayerWetness", "SetPlayerName"}));
    rpc::SetPlayerName first;
    ASSERT_TRUE(bob->Calls()[from + 1].As(first));
    EXPECT_EQ(first.player, 0);
    EXPECT_EQ(first.name, "Ann");
}

// The wrong password begins with the right one: "shorter" starts with "short". A comparison that
// stopped at the end of the configured text would let it in; over ten padded bytes the two differ
// from the sixth byte on.
TEST_F(ServerBinaryNet, APasswordShorterThanTenCharactersIsComparedAsTenPaddedBytes) {
    port_ = test_support::FindFreeUdpPort();
    std::string ini = test_support::MakeServerIni(port_, "fixture", "maxplayers=8\n");
    // The 13 characters replaced are the section header with its line break, written back with the
    // password line behind it, so the setting lands inside [Connection].
    ini.replace(ini.find("[Connection]\n"), 13, "[Connection]\npassword=short\n");
    StartServerWithIni(ini, kGamemode);
    ScriptedClient wrong;
    EXPECT_FALSE(wrong.Connect(port_, "shorter"));
    ScriptedClient right;
    EXPECT_TRUE(right.Connect(port_, "short")) << server_->Output();
}

// A client with another version gets a message naming the required one, then loses its connection
// without ever seeing a join reply.
TEST_F(ServerBinaryNet, AWrongVersionIsToldAndClosedAndTakesNoSlot) {
    StartServer();
    auto old = Connect();
    old->SendJoinRequest("Old", "0.1b RC2");
    const int shown = old->WaitForCall("ShowMessageToPlayer");
    ASSERT_GE(shown, 0) << server_->Output();
    rpc::ShowMessageToPlayer message;
    ASSERT_TRUE(old->Calls()[shown].As(message));
    EXPECT_EQ(message.text, "~r~Require version ~g~0.1b RC3-1");
    // The message comes first and the closing after it, so the client must go on receiving until
    // it notices that it was cut off.
    EXPECT_TRUE(old->WaitUntil([&] { return !old->IsConnected(); }));
    EXPECT_EQ(old->FindPacket(ID_PLAYER_JOIN), -1);

    auto ann = Connect();
    EXPECT_EQ(JoinPlayer(*ann, "Ann"), 0);  // the slot was never taken
}

// Three states are sent: one that must reach Bob byte for byte, one that names a free vehicle's
// seat change and must raise no event, and one under a foreign id that must be dropped.
TEST_F(ServerBinaryNet, AnOnFootStateIsRelayedAsSentAndAFreeVehicleIsNoEntry) {
    StartServer();
    auto ann = Connect();
    auto bob = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");

    PlayerSyncData sync = MakePlayerSync(annId, 1766300000);
    sync.vehicleId = 5;
    sync.seat = -1;
    // The same state is written locally to get the exact bytes to expect. Comparing raw bytes
    // instead of decoded fields also catches a relay that reads the state and writes it anew with
    // a difference.
    BitStream sent;
    sync.Write(sent);
    // Taken before sending, so that an earlier sync packet cannot be mistaken for the relayed one.
    const size_t from = bob->Packets().size();
    ann->SendPlayerSync(sync);
    const int relayed = bob->WaitForPacket(ID_PLAYER_SYNC, 5s, from);
    ASSERT_GE(relayed, 0);
    EXPECT_EQ(bob->Packets()[relayed].bytes,
              std::vector<uint8_t>(sent.GetData(), sent.GetData() + sent.GetNumberOfBytesUsed()));
    EXPECT_EQ(bob->Packets()[relayed].bytes.size(), 106u);

    // No gamemode of this test makes vehicles, so vehicle 5 is free: nobody enters or leaves it.
    sync.vehicleId = -1;
    sync.seat = 0;
    ann->SendPlayerSync(sync);
    // The command line serves as a marker: it is sent after the states, and once the gamemode has
    // printed it the output is searched for an enter or exit event.
    ann->SendChat("/after the states");
    ASSERT_TRUE(server_->WaitForOutput("command 0 /after the states\n")) << server_->Output();
    EXPECT_EQ(server_->Output().find("enter 0"), std::string::npos) << server_->Output();
    EXPECT_EQ(server_->Output().find("exit 0"), std::string::npos) << server_->Output();

    // A state under Bob's id from Ann's connection goes nowhere.
    const size_t quiet = ann->Packets().size();
    ann->SendPlayerSync(MakePlayerSync(bobId));
    EXPECT_FALSE(ann->PacketArrivesWithin(ID_PLAYER_SYNC, 300ms, quiet));
    // The search starts two past the first relayed packet, because the one right after it can be
    // the relay of Ann's second, valid state. For example, with the first at index 40, it begins
    // at 42.
    EXPECT_FALSE(bob->PacketArrivesWithin(ID_PLAYER_SYNC, 100ms, static_cast<size_t>(relayed) + 2));
}

// The fixture gamemode returns 0 from both callbacks. For a command this brings "Unknown command"
// to the sender alone; for a plain message it brings the line, with the sender's name in front, to
// everybody including the sender.
TEST_F(ServerBinaryNet, ChatAnswersGoToTheSenderOrToEverybody) {
    StartServer();
    auto ann = Connect();
    auto bob = Connect();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const size_t annFrom = ann->Calls().size();
    const size_t bobFrom = bob->Calls().size();

    ann->SendChat("/teleport");
    ASSERT_TRUE(server_->WaitForOutput("command 0 /teleport\n")) << server_->Output();
    ann->SendChat("good evening");
    ASSERT_TRUE(server_->WaitForOutput("message 0 good evening\n")) << server_->Output();

    // Picks the text of each chat line a client got from the given index on and passes over other
    // calls, so unrelated traffic does not disturb the comparison.
    auto texts = [](ScriptedClient& client, size_t from) {
        std::vector<std::string> lines;
        for (size_t i = from; i < client.Calls().size(); ++i) {
            rpc::SendMessageToPlayer message;
            if (client.Calls()[i].name == "SendMessageToPlayer" && client.Calls()[i].As(message)) {
                lines.push_back(message.text);
            }
        }
        return lines;
    };
    ASSERT_TRUE(ann->WaitUntil([&] { return texts(*ann, annFrom).size() >= 2; }));
    ASSERT_TRUE(bob->WaitUntil([&] { return !texts(*bob, bobFrom).empty(); }));
    // No call has this name, so the wait runs its full 200 ms and its result is of no interest. It
    // gives a surplus line, such as Ann's "Unknown command", time to reach Bob before the exact
    // lists are compared.
    bob->CallArrivesWithin("nothing more", 200ms);
    EXPECT_EQ(texts(*ann, annFrom), (std::vector<std::string>{"Unknown command", "~b~Ann:~w~ good evening"}));
    EXPECT_EQ(texts(*bob, bobFrom), std::vector<std::string>{"~b~Ann:~w~ good evening"});
}

// The line typed at the console goes out as a packet of its own and not as a named call: the
// prefixed text followed by one zero byte.
TEST_F(ServerBinaryNet, AConsoleLineReachesEveryClientAsBareText) {
    StartServer();
    auto ann = Connect();
    auto eve = Connect();  // connected, not joined: it hears it too
    JoinPlayer(*ann, "Ann");
    ASSERT_TRUE(server_->SendLine("restart in five minutes"));
    const std::string expected = "~b~Server:~w~ restart in five minutes";
    std::vector<uint8_t> bytes(expected.begin(), expected.end());
    bytes.push_back(0);
    for (ScriptedClient* client : {ann.get(), eve.get()}) {
        // The packet has no separate id byte. Its text begins with "~b~", so the first byte, by
        // which packets are found, is the tilde itself.
        const int index = client->WaitForPacket('~');
        ASSERT_GE(index, 0) << server_->Output();
        EXPECT_EQ(client->Packets()[index].bytes, bytes);
    }
}

// Leaving by choice is reported with reason 0, and the freed slot goes to the next player. Cy
// therefore gets Bob's old id, and nothing of Bob's looks may be left for him to receive.
TEST_F(ServerBinaryNet, AGracefulLeaveIsReportedAndTheSlotIsReusedClean) {
    StartServer();
    auto ann = Connect();
    auto bob = Connect();
    JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    bob->Disconnect();
    const std::optional<PlayerLeft> left = ann->WaitForPlayerLeft();
    ASSERT_TRUE(left.has_value()) << server_->Output();
    EXPECT_EQ(left->playerId, bobId);
    EXPECT_EQ(left->name, "Bob");
    EXPECT_TRUE(server_->WaitForOutput("disconnect 1 0\n")) << server_->Output();

    auto cy = Connect();
    EXPECT_EQ(JoinPlayer(*cy, "Cy"), bobId);
    // Cy's world holds Ann's looks only.
    size_t looks = 0;
    // Counts the component calls alone: one player's looks hold 11 of them, so 11 means Ann only,
    // where a second player's looks would make it 22.
    for (const auto& call : cy->Calls()) {
        rpc::SetPedComponentVariation look;
        if (call.name == "SetPedComponentVariation" && call.As(look)) {
            ++looks;
            EXPECT_EQ(look.player, 0);
        }
    }
    EXPECT_EQ(looks, 11u);
}

// Bob stops without saying goodbye, so only the server's own silence limit can end his connection.
// The gamemode then hears reason 1, where a graceful leave gives 0.
TEST_F(ServerBinaryNet, ALostConnectionIsReportedAfterTheTimeout) {
    StartServer();
    auto ann = Connect();
    auto bob = Connect();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const auto start = Clock::now();
    bob->Vanish();
    // The server gives a silent connection 15 s; the loss must not wait for a later resend.
    const int left = ann->WaitForPacket(ID_PLAYER_LEFT, 19s);
    ASSERT_GE(left, 0) << server_->Output();
    // Together with the 19 s wait this holds the report between 14 and 19 seconds around the 15 s
    // limit: an earlier one would mean the silence was cut short, a later one that it waited for
    // something else.
    EXPECT_GE(Clock::now() - start, 14s);
    EXPECT_TRUE(server_->WaitForOutput("ID_CONNECTION_LOST from 127.0.0.1|")) << server_->Output();
    EXPECT_TRUE(server_->WaitForOutput("disconnect 1 1\n")) << server_->Output();
}

// The limit counts connections, not joined players: Ann and Bob have only connected, yet both
// places are taken. The third client must be told the reason, and the two already there must stay.
TEST_F(ServerBinaryNet, AFullServerRefusesTheNextConnection) {
    StartServer("maxplayers=2\n");
    auto ann = Connect();
    auto bob = Connect();
    ScriptedClient late;
    EXPECT_FALSE(late.Connect(port_, test_support::kDefaultPassword, 5s));
    ASSERT_GE(late.FindPacket(net::ID_NO_FREE_INCOMING_CONNECTIONS), 0);
    EXPECT_TRUE(ann->IsConnected());
    EXPECT_TRUE(bob->IsConnected());
}

TEST_F(ServerBinaryNet, ABanWithAWildcardKeepsMatchingAddressesOut) {
    StartServer();
    ASSERT_TRUE(server_->SendLine("ban"));
    // The console asks for the address in a second step. Waiting for the question makes sure that
    // the next line is typed as its answer.
    ASSERT_TRUE(server_->WaitForOutput("Enter IP to ban.  You can use * as a wildcard\n"));
    ASSERT_TRUE(server_->SendLine("127.0.*.*"));
    ASSERT_TRUE(server_->WaitForOutput("IP 127.0.*.* added to ban list.\n"));
    ScriptedClient banned;
    EXPECT_FALSE(banned.Connect(port_, test_support::kDefaultPassword, 5s));
    EXPECT_GE(banned.FindPacket(net::ID_CONNECTION_BANNED), 0);
}

// A death is the change to zero health, not each state that shows it. Five dead states in a row
// must give one death event, and five living ones after the revival one spawn event.
TEST_F(ServerBinaryNet, ADeathIsReportedOnceAndThePlayerRevived) {
    StartServer();
    auto ann = Connect();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    PlayerSyncData dead = MakePlayerSync(annId);
    dead.health = 0;
    for (int i = 0; i < 5; ++i) ann->SendPlayerSync(dead);
    const int revived = ann->WaitForCall("RevivePlayer");
    ASSERT_GE(revived, 0) << server_->Output();
    // Searched from the revival's index on, so a ClearTasks received before it does not count.
    EXPECT_GE(ann->WaitForCall("ClearTasks", 5s, static_cast<size_t>(revived)), 0);
    rpc::RevivePlayer revive;
    ASSERT_TRUE(ann->Calls()[revived].As(revive));
    EXPECT_FALSE(revive.atSpawnPoint);  // no spawn point: where he is

    PlayerSyncData alive = MakePlayerSync(annId);
    alive.health = 200;
    for (int i = 0; i < 5; ++i) ann->SendPlayerSync(alive);
    // Waits out 300 ms for a name that never comes, so that the living states can be handled
    // before the output is counted.
    ann->CallArrivesWithin("nothing", 300ms);
    const std::string output = server_->Output();
    EXPECT_EQ(test_support::CountOccurrences(output, "death 0\n"), 1u) << output;
    EXPECT_EQ(test_support::CountOccurrences(output, "spawn 0\n"), 1u) << output;
}

TEST_F(ServerBinaryNet, TheWorldClockAndATimerRunFromTheMainLoop) {
    // Starting at 23:59 makes the clock's next step cross midnight, the case where both hour and
    // minute wrap.
    StartServer("maxplayers=8\nhour=23\nmin=59\ntimescale=0.2\n",
                std::string(kGamemode) + R"(
function OnGameModeInit() CreateTimer("Tick", 100, "tinb", "hello", 5, 2.5, true) end
function Tick(id, text, integer, number, flag)
    print("tick " .. id .. " " .. text .. " " .. integer .. " " .. number .. " " .. tostring(flag))
end
)");
    EXPECT_TRUE(server_->WaitForOutput("tick 0 hello 5 2.5 true\n")) << server_->Output();
    auto ann = Connect();
    JoinPlayer(*ann, "Ann");
    const int first = ann->WaitForCall("SetTime");
    ASSERT_GE(first, 0);
    // The search begins one past the first SetTime; from the same index it would find that call
    // again.
    const int second = ann->WaitForCall("SetTime", 5s, static_cast<size_t>(first) + 1);
    ASSERT_GE(second, 0);
    rpc::SetTime a, b;
    ASSERT_TRUE(ann->Calls()[first].As(a));
    ASSERT_TRUE(ann->Calls()[second].As(b));
    // Times are compared as minutes of the day, modulo 1440. From 23:59 it is 1439 + 1 = 1440,
    // which wraps to 0, so 00:00 is expected next.
    EXPECT_EQ(b.hour * 60 + b.minute, (a.hour * 60 + a.minute + 1) % (24 * 60));
    EXPECT_EQ(b.second, 0);
}

// Counts files under clientplugins at whatever depth, empty ones included: first.asi,
// sub/second.dll and sub/deeper/third.txt make 3, while a file beside the folder is left out.
TEST_F(ServerBinaryNet, TheNumberOfClientFilesOfferedIsPrinted) {
    StartServer();
    EXPECT_TRUE(server_->WaitForOutput("0 files for upload.\n")) << server_->Output();

    // Replaces the first server with one that has not started. StartServer makes a new folder only
    // if there is none or its server is running, so the files laid here are still in place at the
    // start.
    ServerProcess& next = NewServerFolder();
    next.WriteFile("clientplugins/first.asi", "one");
    next.WriteFile("clientplugins/sub/second.dll", "two");
    next.WriteFile("clientplugins/sub/deeper/third.txt", "");
    next.WriteFile("elsewhere.txt", "not offered");
    StartServer();
    EXPECT_TRUE(server_->WaitForOutput("3 files for upload.\n")) << server_->Output();
}

// The whole request expected for a given player count, compared as exact text. The form appears
// twice, in the Content header and as the body; its port is the game server's, while Host carries
// the master list's.
std::string Announcement(uint16_t serverPort, uint16_t masterPort, int players) {
    const std::string form = "key=Qm3TzW8pHb2NxV5c&port=" + std::to_string(serverPort) +
                             "&name=Test%20server&maxclients=8&players=" + std::to_string(players);
    return "POST /servers HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(masterPort) +
           "\r\nCache-Control: no-cache\r\nContent-Type: application/x-www-form-urlencoded\r\nContent: " + form +
           "\r\n\r\n" + form;
}

// Four events give four requests with player counts 0, 1, 0 and 0. Ann only connects and never
// joins, so the count follows connections. Waiting for each request before the next step keeps
// their order certain.
TEST_F(ServerBinaryNet, TheMasterListHearsOfTheStartConnectionsLeavingsAndPingmaster) {
    FakeMasterList master;
    StartAnnouncingServer(master.Port());
    ASSERT_TRUE(master.WaitForRequests(1, 5s)) << server_->Output();
    auto ann = Connect();
    ASSERT_TRUE(master.WaitForRequests(2, 5s));
    ann->Disconnect();
    ASSERT_TRUE(master.WaitForRequests(3, 5s));
    ASSERT_TRUE(server_->SendLine("pingmaster"));
    ASSERT_TRUE(master.WaitForRequests(4, 5s));
    const std::vector<std::string> requests = master.Requests();
    EXPECT_EQ(requests[0], Announcement(port_, master.Port(), 0));
    EXPECT_EQ(requests[1], Announcement(port_, master.Port(), 1));
    EXPECT_EQ(requests[2], Announcement(port_, master.Port(), 0));
    EXPECT_EQ(requests[3], Announcement(port_, master.Port(), 0));
}

// The master list takes the connection but sends no answer. The join must still succeed, and the
// time from the server's start-up line to Ann's id must stay under 8 s; the 10 s given to the join
// let a slow run fail on that limit.
TEST_F(ServerBinaryNet, AMasterListThatNeverAnswersOnlyDelaysTheServer) {
    FakeMasterList silent(FakeMasterList::Mode::kSilent);
    StartAnnouncingServer(silent.Port());
    const auto start = Clock::now();
    auto ann = Connect();
    // The first pass and the connection each wait for the master at most the time-out.
    const int32_t id = ann->JoinAndConnect("Ann", 10s);
    EXPECT_EQ(id, 0) << server_->Output();
    EXPECT_LT(Clock::now() - start, 8s);
    EXPECT_TRUE(server_->IsRunning());
}

}  // namespace
