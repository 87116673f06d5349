// The real server with a gamemode that uses the player and world functions on chat commands,
// and recording clients: what reaches which client, the kick, a late joiner's world, and the
// values the gamemode reads back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "protocol.h"
#include "rpc_catalogue.h"
#include "scripted_client.h"
#include "server_process.h"

namespace {

using namespace std::chrono_literals;
using test_support::ScriptedClient;
using test_support::ServerProcess;

// The directory comes from the build as a macro. The tests start this binary as a separate process
// and see it only through its printed output and its network traffic.
const std::filesystem::path kServerBinary = std::filesystem::path(DROVAK_BIN_DIR) / "server";

// The tests drive this script by chat and follow it by its prints. A print placed after the calls
// of a command tells the test that those calls have returned. The "%s" in the kick reason must
// reach the client unchanged, and the KickPlayer inside OnPlayerDisconnect checks that a player
// who is already leaving is not kicked again. Id 7 in "/ip" stands for a player who does not
// exist.
constexpr char kGamemode[] = R"(
function OnPlayerConnect(id)
    print("connect " .. id)
    if GetPlayerName(id) == "Unwanted" then
        KickPlayer(id, "not today")
        print("kicked in connect " .. tostring(IsPlayerConnected(id)))
    end
end
function OnPlayerDisconnect(id, reason)
    print("disconnect " .. id .. " " .. reason)
    KickPlayer(id, "already leaving")
end
function OnPlayerCommand(id, text)
    if text == "/one" then SendMessageToPlayer(id, "just you")
    elseif text == "/all" then SendMessageToAll("everybody") ShowMessageToAll("shown to all")
    elseif text == "/kick" then KickPlayer(id, "testing %s") print("kick returned " .. tostring(IsPlayerConnected(id)))
    elseif text == "/look" then
        SetPlayerComponentVariation(id, 4, 10, 2, 1)
        SetPlayerHairColor(id, 3, 5)
        SetPlayerVisible(id, false)
        print("look set")
    elseif text == "/face" then SetPlayerFacingAngle(id, 90) print("angle " .. GetPlayerFacingAngle(id))
    elseif text == "/spawns" then
        local ids = {}
        for i = 1, 51 do ids[i] = SetSpawnPoint(i, 0, 0) end
        print("spawns " .. ids[1] .. " " .. ids[50] .. " " .. ids[51])
    elseif text == "/ip" then
        print("ip " .. GetPlayerIp(id) .. " ping " .. math.type(GetPlayerPing(id)) .. " " .. GetPlayerIp(7) ..
              " " .. GetPlayerPing(7) .. " count " .. GetPlayerCount() .. " max " .. GetMaxPlayers())
    elseif text == "/world" then
        SetTime(25, 75)
        SetWeather("THUNDER", 10)
        local hour, minute = GetTime()
        print("time " .. hour .. " " .. minute)
    else return 0 end
    return 1
end
)";

// Every test gets its own server process on its own port, so ids, spawn points and printed output
// start afresh. Join brings in a client and waits for the gamemode to notice it, Command sends a
// chat line and waits for the answer in the output, and Received decodes a call that reached a
// client.
class PlayerFunctionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = test_support::FindFreeUdpPort();
        // A frozen clock keeps the time the gamemode sets until a newcomer reads it.
        server_.WriteIni(test_support::MakeServerIni(port_, "fixture", "maxplayers=8\nfreeze=True\n"));
        // The name has to match the gamemode given to MakeServerIni, and both files have to be in
        // place before Start.
        server_.WriteGamemode("fixture", kGamemode);
        ASSERT_TRUE(server_.Start(60s));
        ASSERT_TRUE(server_.WaitUntilListening()) << server_.Output();
    }

    // Returns once OnPlayerConnect has printed its line, so the player is known to the gamemode
    // before the test sends a command. The newline in the awaited text keeps "connect 1" from
    // matching "connect 10". The checks are EXPECTs because a gtest ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<ScriptedClient> Join(const std::string& name, int32_t& id) {
        auto client = std::make_unique<ScriptedClient>();
        EXPECT_TRUE(client->Connect(port_)) << server_.Output();
        id = client->JoinAndConnect(name);
        EXPECT_GE(id, 0) << server_.Output();
        EXPECT_TRUE(server_.WaitForOutput("connect " + std::to_string(id) + "\n")) << server_.Output();
        return client;
    }

    // Sends a chat command and waits for the gamemode's line about it.
    void Command(ScriptedClient& client, const std::string& command, const std::string& printed) {
        client.SendChat(command);
        ASSERT_TRUE(server_.WaitForOutput(printed)) << server_.Output();
    }

    // The first call of that name at or after `from`, read as the catalogue's call.
    template <class Call>
    bool Received(ScriptedClient& client, Call& call, size_t from = 0) {
        const int at = client.WaitForCall(Call::info.name, 5s, from);
        // WaitForCall gives a negative index when nothing arrives in time, so the sign is tested
        // before the cast to size_t.
        return at >= 0 && client.Calls()[static_cast<size_t>(at)].As(call);
    }

    uint16_t port_ = 0;
    ServerProcess server_{kServerBinary};
};

TEST_F(PlayerFunctionsEndToEnd, MessagesReachTheOnePlayerOrEveryClient) {
    int32_t annId = -1, bobId = -1;
    auto ann = Join("Ann", annId);
    auto bob = Join("Bob", bobId);
    // A client that is connected but has not joined hears the broadcasts too.
    ScriptedClient idle;
    // This client never sends a join, so it has no player id; only calls sent to every connection
    // can reach it.
    ASSERT_TRUE(idle.Connect(port_));

    // Marks the end of what the joins sent, so that the searches below see only what the commands
    // caused.
    const size_t annFrom = ann->Calls().size(), bobFrom = bob->Calls().size();
    bob->SendChat("/one");
    rpc::SendMessageToPlayer line;
    ASSERT_TRUE(Received(*bob, line, bobFrom)) << server_.Output();
    EXPECT_EQ(line.text, "just you");
    // Absence can only be shown by waiting for a while; Ann must not receive the line meant for
    // Bob.
    EXPECT_FALSE(ann->CallArrivesWithin("SendMessageToPlayer", 300ms, annFrom));

    // Bob needs a new mark: "just you" is a SendMessageToPlayer too, and a search from bobFrom
    // would find it again instead of the broadcast.
    const size_t bobAfterOne = bob->Calls().size();
    ann->SendChat("/all");
    for (auto [client, from] : {std::pair{ann.get(), annFrom}, std::pair{bob.get(), bobAfterOne}, std::pair{&idle, size_t{0}}}) {
        ASSERT_TRUE(Received(*client, line, from)) << server_.Output();
        EXPECT_EQ(line.text, "everybody");
        rpc::ShowMessageToPlayer shown;
        ASSERT_TRUE(Received(*client, shown, from));
        EXPECT_EQ(shown.text, "shown to all");
    }
}

// Bob is kicked while Ann watches, because the kicked client cannot see whether the others are
// told once or twice.
TEST_F(PlayerFunctionsEndToEnd, AKickSendsItsMessageThenDisconnectsOnce) {
    int32_t annId = -1, bobId = -1;
    auto ann = Join("Ann", annId);
    auto bob = Join("Bob", bobId);
    const size_t annPackets = ann->Packets().size();
    bob->SendChat("/kick");
    rpc::ShowMessageToPlayer message;
    ASSERT_TRUE(Received(*bob, message)) << server_.Output();
    EXPECT_EQ(message.text, "You were kicked out of the server. Reason: ~b~testing %s");
    EXPECT_TRUE(bob->WaitUntil([&] { return !bob->IsConnected(); })) << server_.Output();
    // "false" is IsPlayerConnected read right after KickPlayer: the leaving is finished when the
    // call returns, not at some later tick.
    ASSERT_TRUE(server_.WaitForOutput("kick returned false")) << server_.Output();
    EXPECT_GE(ann->WaitForPacket(ID_PLAYER_LEFT, 5s, annPackets), 0);

    // The leaving ran once: one OnPlayerDisconnect with reason 2, before KickPlayer returned, and
    // one ID_PLAYER_LEFT, also after the closed connection has had time to come back as an event.
    EXPECT_FALSE(ann->PacketArrivesWithin(ID_PLAYER_LEFT, 500ms, ann->FindPacket(ID_PLAYER_LEFT, annPackets) + 1));
    const std::string output = server_.Output();
    const std::string leaving = "disconnect " + std::to_string(bobId) + " 2\n";
    // Counted without an id, so a leaving of Ann would show up here as well.
    EXPECT_EQ(test_support::CountOccurrences(output, "disconnect "), 1u) << output;
    // A missing line fails too: find then gives npos, the largest value, which is not less than
    // any position.
    EXPECT_LT(output.find(leaving), output.find("kick returned")) << output;
    // The gamemode's second kick, from inside OnPlayerDisconnect, sent nothing.
    EXPECT_EQ(bob->FindCall("ShowMessageToPlayer", static_cast<size_t>(bob->FindCall("ShowMessageToPlayer")) + 1), -1);

    // The slot is free again.
    int32_t cyId = -1;
    auto cy = Join("Cy", cyId);
    // Bob's id is handed out again only if the kick really released his slot.
    EXPECT_EQ(cyId, bobId);
}

// The player goes away while the server is still in the middle of joining him, so the rest of the
// join must notice that he is gone when the handler returns.
TEST_F(PlayerFunctionsEndToEnd, AKickFromInsideOnPlayerConnectLeavesOnce) {
    int32_t annId = -1;
    auto ann = Join("Ann", annId);
    const size_t annPackets = ann->Packets().size();
    ScriptedClient unwanted;
    ASSERT_TRUE(unwanted.Connect(port_));
    const int32_t id = unwanted.JoinAndConnect("Unwanted");
    ASSERT_GE(id, 0);
    // Printed from inside OnPlayerConnect, so the slot was already given up before the handler
    // ended.
    ASSERT_TRUE(server_.WaitForOutput("kicked in connect false")) << server_.Output();
    rpc::ShowMessageToPlayer message;
    ASSERT_TRUE(Received(unwanted, message));
    EXPECT_EQ(message.text, "You were kicked out of the server. Reason: ~b~not today");
    EXPECT_TRUE(unwanted.WaitUntil([&] { return !unwanted.IsConnected(); }));
    // Nothing of the join's end follows the kick.
    EXPECT_EQ(unwanted.FindCall("SetPlayerWetness"), -1);
    EXPECT_GE(ann->WaitForPacket(ID_PLAYER_LEFT, 5s, annPackets), 0);
    EXPECT_FALSE(ann->PacketArrivesWithin(ID_PLAYER_LEFT, 500ms, ann->FindPacket(ID_PLAYER_LEFT, annPackets) + 1));
    // The id and reason 2 are both part of the text: the closing of the connection must not add a
    // second leaving of the same kind.
    EXPECT_EQ(test_support::CountOccurrences(server_.Output(), "disconnect " + std::to_string(id) + " 2\n"), 1u) << server_.Output();
}

TEST_F(PlayerFunctionsEndToEnd, AJoinNameIsCappedAt63BytesWithoutSplittingACharacter) {
    struct Case {
        std::string name;
        std::string kept;
    };
    // The first two names are 64 bytes long, 62 + 2 and 60 + 4, so a cut at 63 would fall inside
    // the last character; it is dropped whole, leaving 62 and 60. The third has no valid UTF-8
    // character to protect and keeps exactly 63 of its 70 bytes.
    const Case cases[] = {
        {std::string(62, 'a') + "\xC3\xA9", std::string(62, 'a')},
        {std::string(60, 'b') + "\xF0\x9F\x98\x80", std::string(60, 'b')},
        // Not UTF-8: cut at 63 bytes as they are.
        {std::string(70, '\xA9'), std::string(63, '\xA9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept.substr(0, 1));
        // Cases can be given the same id, so the wait at the end of the loop must skip the output
        // of the case before; otherwise its old "disconnect" line would end the wait at once.
        const size_t outputFrom = server_.OutputSize();
        ScriptedClient client;
        ASSERT_TRUE(client.Connect(port_));
        const int32_t id = client.JoinAndConnect(c.name);
        ASSERT_GE(id, 0) << server_.Output();
        rpc::SetPlayerName told;
        // The server tells the client its own name, which shows the capped form without asking the
        // gamemode.
        ASSERT_TRUE(Received(client, told)) << server_.Output();
        EXPECT_EQ(told.player, id);
        EXPECT_EQ(told.name, c.kept);
        client.Disconnect();
        // Reason 0 is the client's own goodbye. Waiting for it lets the server finish with this
        // player before the next one connects.
        ASSERT_TRUE(server_.WaitForOutput("disconnect " + std::to_string(id) + " 0\n", 10s, outputFrom))
            << server_.Output();
    }
}

TEST_F(PlayerFunctionsEndToEnd, ALookSetByTheGamemodeReachesALateJoiner) {
    int32_t annId = -1;
    auto ann = Join("Ann", annId);
    Command(*ann, "/look", "look set");
    rpc::SetPedComponentVariation toAnn;
    ASSERT_TRUE(Received(*ann, toAnn));
    EXPECT_EQ(toAnn.drawable, 10);

    auto bob = std::make_unique<ScriptedClient>();
    // Join is used here without the later connect step, because the test is about what arrives up
    // to the join reply.
    ASSERT_TRUE(bob->Connect(port_));
    ASSERT_TRUE(bob->Join("Bob").has_value());
    // Calls and packets are numbered in one sequence, so the number of the reply can be compared
    // with that of each call.
    const size_t replyAt = bob->Packets()[static_cast<size_t>(bob->FindPacket(ID_PLAYER_JOIN))].sequence;
    std::vector<const test_support::ReceivedCall*> looks;
    for (const auto& call : bob->Calls()) {
        // Whatever comes after the reply does not count: the look must be complete by the time the
        // newcomer is told that he has joined.
        if (call.sequence > replyAt) break;
        int32_t player = -1;
        BitStream in = call.Reader();
        if (call.name.rfind("SetPed", 0) == 0 || call.name == "SetPlayerVisible") {
            // These calls begin with the player's id as a 32-bit integer; the filter keeps Ann's
            // and drops those about other players.
            if (in.ReadInt32(player) && player == annId) looks.push_back(&call);
        }
    }
    // This must be an ASSERT, as the fixed positions below go up to 61. Position 4 holds component
    // 4, position 37 the hair colour and position 61, the last, the visibility, so the test also
    // fixes the order of the calls.
    ASSERT_EQ(looks.size(), 62u);
    rpc::SetPedComponentVariation component;
    ASSERT_TRUE(looks[4]->As(component));
    EXPECT_EQ(component.component, 4);
    EXPECT_EQ(component.drawable, 10);
    EXPECT_EQ(component.texture, 2);
    EXPECT_EQ(component.palette, 1);
    rpc::SetPedHairColor hair;
    ASSERT_EQ(looks[37]->name, "SetPedHairColor");
    ASSERT_TRUE(looks[37]->As(hair));
    EXPECT_EQ(hair.color, 3);
    EXPECT_EQ(hair.highlightColor, 5);
    rpc::SetPlayerVisible visible;
    ASSERT_TRUE(looks[61]->As(visible));
    EXPECT_FALSE(visible.visible);
}

TEST_F(PlayerFunctionsEndToEnd, AFacingAngleOf90IsKeptAs270AndReadBackAs90) {
    int32_t annId = -1;
    auto ann = Join("Ann", annId);
    // Lua prints a float with its fraction, hence "90.0"; the newline makes sure that nothing
    // follows it.
    Command(*ann, "/face", "angle 90.0\n");
    rpc::SetPlayerFacingAngle angle;
    ASSERT_TRUE(Received(*ann, angle));
    EXPECT_EQ(angle.player, annId);
    // The client gets the stored heading, 360 - 90 = 270, and not the script's angle.
    EXPECT_EQ(angle.angle, 270.0f);
}

TEST_F(PlayerFunctionsEndToEnd, SpawnPointsFillToFifty) {
    int32_t annId = -1;
    auto ann = Join("Ann", annId);
    // Ids count from 0, so the first call gives 0 and the fiftieth 49; the fifty-first finds no
    // room and gives -1.
    Command(*ann, "/spawns", "spawns 0 49 -1\n");
}

TEST_F(PlayerFunctionsEndToEnd, AConnectedPlayersAddressHasNoPort) {
    int32_t annId = -1;
    auto ann = Join("Ann", annId);
    // The ping is checked by type only, since its value varies. Id 7 shows what an absent player
    // yields: a placeholder address and -1. The 8 is the maxplayers written in SetUp.
    Command(*ann, "/ip", "ip 127.0.0.1 ping integer UNASSIGNED_SYSTEM_ADDRESS -1 count 1 max 8\n");
}

TEST_F(PlayerFunctionsEndToEnd, TimeAndWeatherAreSentKeptAndGivenToNewcomers) {
    int32_t annId = -1;
    auto ann = Join("Ann", annId);
    // Neither 25 nor 75 is a valid clock value; they are expected back as given, with no clamping
    // or carry into the hour.
    Command(*ann, "/world", "time 25 75\n");
    rpc::SetTime time;
    ASSERT_TRUE(Received(*ann, time));
    EXPECT_EQ(time.hour, 25);
    EXPECT_EQ(time.minute, 75);
    EXPECT_EQ(time.second, 0);
    rpc::SetWeather weather;
    ASSERT_TRUE(Received(*ann, weather));
    EXPECT_EQ(weather.weatherName, "THUNDER");
    EXPECT_EQ(weather.value, 10);

    ScriptedClient bob;
    ASSERT_TRUE(bob.Connect(port_));
    // A newcomer gets time and weather in the join reply itself. The minute is still 75 only
    // because the ini freezes the clock.
    const std::optional<JoinReply> reply = bob.Join("Bob");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->hour, 25);
    EXPECT_EQ(reply->minute, 75);
    EXPECT_EQ(reply->weather, "THUNDER");
}

// Runs the example gamemode from the defaults directory as it stands, with its own server instead
// of the fixture's, since the script and the ini differ.
TEST(ShippedExampleGamemode, GreetsNewcomersSetsASpawnPointAndPaysOnCommand) {
    std::ifstream file(std::filesystem::path(DROVAK_DEFAULTS_DIR) / "gamemodes" / "example.lua");
    std::stringstream example;
    example << file.rdbuf();
    // A file that could not be opened leaves the text empty, so the test stops here instead of
    // running a server with an empty script.
    ASSERT_FALSE(example.str().empty());
    ServerProcess server(kServerBinary);
    const uint16_t port = test_support::FindFreeUdpPort();
    server.WriteIni(test_support::MakeServerIni(port, "example", "maxplayers=4\n"));
    server.WriteGamemode("example", example.str());
    ASSERT_TRUE(server.Start(60s));
    ASSERT_TRUE(server.WaitUntilListening()) << server.Output();

    ScriptedClient ann;
    ASSERT_TRUE(ann.Connect(port));
    // The first player on a fresh server has id 0, which the greeting awaited below contains.
    ASSERT_EQ(ann.JoinAndConnect("Ann"), 0);
    ASSERT_TRUE(server.WaitForOutput("Greeted Ann (player 0); respawns go to spawn point 0.")) << server.Output();
    const int greeting = ann.WaitForCall("SendMessageToPlayer");
    ASSERT_GE(greeting, 0);
    rpc::SendMessageToPlayer line;
    ASSERT_TRUE(ann.Calls()[static_cast<size_t>(greeting)].As(line));
    EXPECT_EQ(line.text, "~g~Welcome, Ann!~w~ Type /money for some cash.");

    const size_t from = ann.Calls().size();
    ann.SendChat("/money");
    const int money = ann.WaitForCall("SetPlayerMoney", 5s, from);
    ASSERT_GE(money, 0) << server.Output();
    rpc::SetPlayerMoney total;
    ASSERT_TRUE(ann.Calls()[static_cast<size_t>(money)].As(total));
    EXPECT_EQ(total.money, 1000);
    // The search starts at the money call, which skips the greeting, also a SendMessageToPlayer,
    // and requires the notice to come after the money.
    const int told = ann.WaitForCall("SendMessageToPlayer", 5s, static_cast<size_t>(money));
    ASSERT_GE(told, 0);
    ASSERT_TRUE(ann.Calls()[static_cast<size_t>(told)].As(line));
    EXPECT_EQ(line.text, "You now have ~g~$1000~w~.");
}

}  // namespace
