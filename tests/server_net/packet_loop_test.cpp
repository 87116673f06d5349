// The packet loop and the join handshake with real connections: the server's network object
// runs inside the test, so the world can be laid out in the pools first.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "in_process_server.h"
#include "join.h"
#include "rpc_catalogue.h"
#include "server_network.h"

namespace {

using namespace std::chrono_literals;
using test_support::MakePlayerSync;
using test_support::MakeVehicleSync;
using test_support::ScriptedClient;

// Copies just the used part of the stream's buffer, so the result can outlive the stream and be
// compared directly with a received packet.
std::vector<uint8_t> Bytes(const BitStream& stream) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Expected bytes come from the same Write the program has, so a comparison with them tests storing
// and relaying, not the layout itself.
std::vector<uint8_t> Encoded(const PlayerSyncData& sync) {
    BitStream out;
    sync.Write(out);
    return Bytes(out);
}

class PacketLoop : public InProcessServer {
protected:
    // Sets only the id and the used flag; other fields keep what the fixture gave them. The ids
    // index the pool unchecked and must be below kMaxVehicles.
    void PutVehiclesInUse(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            vehiclePool[id].id = id;
            vehiclePool[id].used = true;
        }
    }
    // The player's on-foot state with this vehicle and seat, and time for the server to handle it.
    void SendVehicleOfPlayer(ScriptedClient& client, int32_t playerId, int32_t vehicle, int32_t seat) {
        PlayerSyncData sync = MakePlayerSync(playerId);
        sync.vehicleId = vehicle;
        sync.seat = seat;
        client.SendPlayerSync(sync);
        // Serving before the next send keeps successive states apart, so the callbacks land in the
        // log in the order the test sends them.
        ServeFor(100ms);
    }
};

TEST_F(PacketLoop, AnOnFootStateReachesTheOtherClientByteForByte) {
    auto ann = Attach();
    auto bob = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    ASSERT_EQ(annId, 0);
    ASSERT_EQ(bobId, 1);

    // The send time does not fit in 32 bits, so a relay that shortened it would fail the byte
    // comparison.
    const PlayerSyncData sync = MakePlayerSync(annId, 1234567890123);
    // Taken before the send, so the wait below cannot be satisfied by a packet that was already
    // there.
    const size_t from = bob->Packets().size();
    ann->SendPlayerSync(sync);
    const int index = bob->WaitForPacket(ID_PLAYER_SYNC, 5s, from);
    ASSERT_GE(index, 0);
    // The fixed size pins the wire layout, which comparing with Encoded alone would not do, as
    // both sides would change together.
    EXPECT_EQ(bob->Packets()[index].bytes.size(), 106u);
    EXPECT_EQ(bob->Packets()[index].bytes, Encoded(sync));
    EXPECT_EQ(playerPool[annId].health, sync.health);
    EXPECT_EQ(playerPool[annId].aimPoint.y, sync.aimY);
    EXPECT_NE(GamemodeLog().find("update 0;"), std::string::npos);
    EXPECT_FALSE(ann->PacketArrivesWithin(ID_PLAYER_SYNC, 200ms));  // not back to the sender
}

TEST_F(PacketLoop, StatesNamingSomeoneElseOrComingBeforeTheJoinAreDropped) {
    auto ann = Attach();
    auto bob = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    auto eve = Attach();
    const std::optional<JoinReply> reply = eve->Join("Eve");  // no "PlayerConnect": not joined
    ASSERT_TRUE(reply.has_value());

    PlayerSyncData forged = MakePlayerSync(bobId);
    // A marker value: if the forged state were stored under Bob's id, the health check at the end
    // would find it.
    forged.health = 1;
    ann->SendPlayerSync(forged);
    eve->SendPlayerSync(MakePlayerSync(reply->playerId));
    PlayerSyncData outOfRange = MakePlayerSync(annId);
    // kMaxVehicles is the first index past the pool, so this tests the exact upper edge; the
    // player ids -1 and kMaxPlayers below do the same for both ends of the player pool.
    outOfRange.vehicleId = kMaxVehicles;
    ann->SendPlayerSync(outOfRange);
    PlayerSyncData badSeat = MakePlayerSync(annId);
    badSeat.seat = 1000;
    ann->SendPlayerSync(badSeat);
    ann->SendPlayerSync(MakePlayerSync(-1));
    ann->SendPlayerSync(MakePlayerSync(kMaxPlayers));

    EXPECT_FALSE(bob->PacketArrivesWithin(ID_PLAYER_SYNC, 400ms));
    // Ann is checked as well because a relayed state of Eve's would reach her, while her own
    // states would go only to others.
    EXPECT_FALSE(ann->PacketArrivesWithin(ID_PLAYER_SYNC, 50ms));
    EXPECT_NE(playerPool[bobId].health, 1);
    // None of the six states may get as far as the update callback, even those that name their
    // true sender but hold a bad vehicle or seat.
    EXPECT_EQ(GamemodeLog().find("update"), std::string::npos);
}

TEST_F(PacketLoop, AShortStateChangesOnlyTheFieldsItHolds) {
    auto ann = Attach();
    auto bob = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    ann->SendPlayerSync(MakePlayerSync(annId));
    // The full state has to be stored before the short one arrives, or there would be nothing to
    // fill the missing fields from.
    ASSERT_GE(bob->WaitForPacket(ID_PLAYER_SYNC), 0);

    // Identifier, player id and pedType 9: the rest stays as stored.
    const size_t from = bob->Packets().size();
    // Integers travel high byte first: 0, 0, 0, 9 is pedType 9. The final 0xFF is a leftover byte
    // that must not alter a further field, as the relayed state is compared whole.
    ann->SendBytes({ID_PLAYER_SYNC, 0, 0, 0, static_cast<uint8_t>(annId), 0, 0, 0, 9, 0xFF});
    const int relayed = bob->WaitForPacket(ID_PLAYER_SYNC, 5s, from);
    ASSERT_GE(relayed, 0);
    PlayerSyncData expected = MakePlayerSync(annId);
    expected.pedType = 9;
    expected.sentAt = 0;  // no record keeps a send time
    EXPECT_EQ(bob->Packets()[relayed].bytes, Encoded(expected));
    EXPECT_EQ(playerPool[annId].pedType, 9);
    EXPECT_EQ(playerPool[annId].health, MakePlayerSync(annId).health);
}

// The entry and exit calls come from comparing the new state with the stored one. The first state
// gives "enter 0 5 -1", the identical second only "update 0", and the change from 5 to 6 gives
// "enter 0 6 2" without an exit from 5.
TEST_F(PacketLoop, AChangeOfVehicleCallsTheEnterAndExitCallbacks) {
    PutVehiclesInUse({5, 6});
    auto ann = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    auto sendIn = [&](int32_t vehicle, int32_t seat) { SendVehicleOfPlayer(*ann, annId, vehicle, seat); };
    sendIn(5, -1);
    sendIn(5, -1);
    sendIn(6, 2);  // straight into another: only an entry
    // The exit reports vehicle 6 and seat 2 from the previous state, not the -1 and 0 just sent,
    // so the old values must be read before they are overwritten.
    sendIn(-1, 0);
    EXPECT_EQ(GamemodeLog(), "connect 0;update 0;enter 0 5 -1;update 0;update 0;enter 0 6 2;update 0;exit 0 6 2;");
}

// A vehicle that is not in use counts as being on foot when states are compared. Going to 7 and
// back to -1 thus logs two plain updates, and going from 5 to 8 logs "exit 0 5 -1" with no entry.
TEST_F(PacketLoop, AVehicleNotInUseIsNeitherEnteredNorLeft) {
    PutVehiclesInUse({5});
    auto ann = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    auto sendIn = [&](int32_t vehicle, int32_t seat) { SendVehicleOfPlayer(*ann, annId, vehicle, seat); };
    sendIn(7, -1);  // free: still on foot for the gamemode
    sendIn(-1, 0);
    sendIn(5, -1);
    sendIn(8, 0);  // from a vehicle into a free one: he left the first
    EXPECT_EQ(GamemodeLog(), "connect 0;update 0;update 0;update 0;enter 0 5 -1;update 0;exit 0 5 -1;");
    EXPECT_EQ(playerPool[annId].vehicleId, 8);  // the state itself is kept as sent
}

TEST_F(PacketLoop, AVehicleStateIsRelayedWithTheDoorLockOnlyFromItsDriver) {
    Vehicle& car = vehiclePool[5];
    car.id = 5;
    car.used = true;
    // Set only in the server's pool; the value should turn up in the relay whatever the driver
    // sends.
    car.doorsLocked = 2;
    auto ann = Attach();
    auto bob = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    // The server has to know Ann as the driver, seat -1 of vehicle 5, before it accepts vehicle
    // states from her.
    PlayerSyncData seated = MakePlayerSync(annId);
    seated.vehicleId = 5;
    seated.seat = -1;
    ann->SendPlayerSync(seated);
    ServeFor(100ms);

    // Bob is on foot and may not drive it, nor pass himself off as Ann.
    bob->SendVehicleSync(MakeVehicleSync(5, bobId));
    // Names the real driver, but comes over Bob's connection, so the sender has to be told by
    // connection and not by the id in the packet.
    bob->SendVehicleSync(MakeVehicleSync(5, annId));
    ann->SendVehicleSync(MakeVehicleSync(6, annId));  // no such vehicle
    ann->SendVehicleSync(MakeVehicleSync(kMaxVehicles, annId));
    ServeFor(200ms);
    // ServeFor runs the server only; without this Poll the search could miss a packet that is
    // still waiting to be read.
    bob->Poll();
    EXPECT_EQ(bob->FindPacket(ID_VEHICLE_SYNC), -1);
    ann->Poll();
    EXPECT_EQ(ann->FindPacket(ID_VEHICLE_SYNC), -1);

    const VehicleSyncData sync = MakeVehicleSync(5, annId, 987654321);
    ann->SendVehicleSync(sync);
    const int index = bob->WaitForPacket(ID_VEHICLE_SYNC);
    ASSERT_GE(index, 0);
    const auto& bytes = bob->Packets()[index].bytes;
    EXPECT_EQ(bytes.size(), 91u);
    VehicleSyncData expected = sync;
    // The relay form carries the door lock from the vehicle's record, here 2, so the expected
    // bytes are the sent state with that one field replaced.
    expected.doorsLocked = 2;
    BitStream relay;
    expected.Write(relay, VehicleSyncForm::kRelay);
    EXPECT_EQ(bytes, Bytes(relay));
    EXPECT_EQ(car.engineHealth, sync.engineHealth);
    // An accepted state also updates the vehicle's record, including who drives it.
    EXPECT_EQ(car.driverId, annId);
}

TEST_F(PacketLoop, ChatGoesToTheGamemodeAndItsAnswerToTheRightClients) {
    auto ann = Attach();
    auto bob = Attach();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    // Joining already sent calls to both clients; the searches start after them.
    const size_t annFrom = ann->Calls().size();
    const size_t bobFrom = bob->Calls().size();

    // The gamemode answers 0, so the server replies itself, and only to the player who typed the
    // command.
    ann->SendChat("/nothing");
    const int unknown = ann->WaitForCall("SendMessageToPlayer", 5s, annFrom);
    ASSERT_GE(unknown, 0);
    rpc::SendMessageToPlayer message;
    ASSERT_TRUE(ann->Calls()[unknown].As(message));
    EXPECT_EQ(message.text, "Unknown command");
    EXPECT_FALSE(bob->CallArrivesWithin("SendMessageToPlayer", 200ms, bobFrom));

    ann->SendChat("hello all");
    for (ScriptedClient* client : {ann.get(), bob.get()}) {
        // Ann's search begins after the "Unknown command" she already has, as both are
        // SendMessageToPlayer calls. Bob received no such reply and starts from his earlier mark.
        const size_t from = client == ann.get() ? static_cast<size_t>(unknown) + 1 : bobFrom;
        const int line = client->WaitForCall("SendMessageToPlayer", 5s, from);
        ASSERT_GE(line, 0);
        ASSERT_TRUE(client->Calls()[line].As(message));
        EXPECT_EQ(message.text, "~b~Ann:~w~ hello all");
    }

    // A gamemode that deals with the line itself silences the server.
    LoadGamemode("commandAnswer = 1 messageAnswer = 1");
    // The new script only sets the two answers; the recording functions and the log stay, which is
    // why the check below still finds the earlier entries.
    const size_t quiet = bob->Calls().size();
    ann->SendChat("/handled");
    ann->SendChat("handled too");
    EXPECT_FALSE(bob->CallArrivesWithin("SendMessageToPlayer", 300ms, quiet));
    // The numbers are text lengths: "/nothing" has 8 characters, "hello all" 9, "/handled" 8 and
    // "handled too" 11. The callbacks still run when the server itself stays silent.
    EXPECT_NE(GamemodeLog().find("command 0 8;message 0 9;command 0 8;message 0 11;"), std::string::npos)
        << GamemodeLog();
}

TEST_F(PacketLoop, ChatIsKeptToItsLimitAndTakenOnlyFromJoinedPlayers) {
    auto ann = Attach();
    JoinPlayer(*ann, "Ann");
    auto eve = Attach();
    // Join alone gives Eve a slot, but without "PlayerConnect" she does not count as joined, so
    // her line must not reach the gamemode.
    ASSERT_TRUE(eve->Join("Eve").has_value());
    eve->SendChat("not joined yet");
    ann->SendChat(std::string(5000, 'x'));
    ann->WaitForCall("SendMessageToPlayer");
    // The log is compared whole: 5000 characters arrive as kChatTextKeep, and Eve's line leaves no
    // entry.
    EXPECT_EQ(GamemodeLog(), "connect 0;message 0 " + std::to_string(kChatTextKeep) + ";");
}

TEST_F(PacketLoop, AnUnknownPacketIsDroppedNotPassedOn) {
    auto ann = Attach();
    auto bob = Attach();
    JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    const size_t from = bob->Packets().size();
    // Plain text without an identifier: its first byte, '~', is taken as one. Relayed as it
    // stands, it would look like a chat line from the server.
    const std::string fake = "~b~Server:~w~ give me your password";
    ann->SendBytes(std::vector<uint8_t>(fake.begin(), fake.end()));
    std::vector<uint8_t> unknown(300, 'a');
    unknown[0] = 200;
    ann->SendBytes(unknown);
    ServeFor(300ms);
    bob->Poll();
    EXPECT_EQ(bob->Packets().size(), from);
    // The echo buffer holds the last unknown packet as text, cut to 127 characters: the byte 200
    // (\xC8) and 126 of the 299 letters. The text sent before it has been overwritten.
    EXPECT_EQ(std::string(serverNetwork->echoText), std::string(1, '\xC8') + std::string(126, 'a'));
}

// The network never hands the loop an empty packet, but the loop copes with one, which ENet
// would give without any data.
TEST_F(PacketLoop, AnEmptyPacketWithoutDataIsDroppedAsUnknown) {
    // Old text is put in first, so the empty string at the end proves that the handler cleared it.
    std::snprintf(serverNetwork->echoText, sizeof serverNetwork->echoText, "earlier");
    net::Packet empty;
    empty.length = 0;
    empty.data = nullptr;
    // The handler is called directly, with a null data pointer, so it must check the length before
    // reading an identifier.
    HandleServerPacket(empty);
    EXPECT_EQ(serverNetwork->packetId, kNoPacketIdentifier);
    EXPECT_STREQ(serverNetwork->echoText, "");
}

TEST_F(PacketLoop, AGracefulLeaveTellsTheOthersAndFreesTheSlotClean) {
    auto ann = Attach();
    auto bob = Attach();
    JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    // A value other than the default, so that the reset of the slot can be seen below.
    playerPool[bobId].money = 500;
    EXPECT_EQ(connectionCount, 2);

    bob->Disconnect();
    const std::optional<PlayerLeft> left = ann->WaitForPlayerLeft();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->playerId, bobId);
    // The notice still carries the name, so it has to be put together before the slot is reset.
    EXPECT_EQ(left->name, "Bob");
    // Reason 0 is what the gamemode gets when the client leaves by itself; a kick gives 2.
    EXPECT_NE(GamemodeLog().find("disconnect 1 0;"), std::string::npos);
    EXPECT_EQ(connectionCount, 1);

    const Player& slot = playerPool[bobId];
    EXPECT_FALSE(slot.used);
    EXPECT_FALSE(slot.joined);
    EXPECT_FALSE(slot.visible);
    // A freed slot goes back to its defaults, health 200 and id -1, so the next player inherits
    // nothing.
    EXPECT_EQ(slot.health, 200);
    EXPECT_EQ(slot.money, 0);
    EXPECT_EQ(slot.id, -1);

    // The next player takes the slot.
    auto cy = Attach();
    EXPECT_EQ(JoinPlayer(*cy, "Cy"), bobId);
    EXPECT_EQ(playerPool[bobId].name, "Cy");
}

// Eve holds slot 1 but never sent "PlayerConnect". The others are still told and the gamemode
// still gets "disconnect 1 0;", although it never saw "connect 1".
TEST_F(PacketLoop, LeavingBeforePlayerConnectStillFreesTheSlot) {
    auto ann = Attach();
    auto eve = Attach();
    JoinPlayer(*ann, "Ann");
    ASSERT_TRUE(eve->Join("Eve").has_value());
    eve->Disconnect();
    ASSERT_GE(ann->WaitForPacket(ID_PLAYER_LEFT), 0);
    EXPECT_NE(GamemodeLog().find("disconnect 1 0;"), std::string::npos) << GamemodeLog();
    EXPECT_FALSE(playerPool[1].used);

    // A connection that never asked to join leaves no trace in the gamemode.
    auto idle = Attach();
    idle->Disconnect();
    ServeFor(300ms);
    // Equal first and last positions mean a single entry, Eve's; the idle connection added none.
    EXPECT_EQ(GamemodeLog().find("disconnect"), GamemodeLog().rfind("disconnect"));
    EXPECT_EQ(connectionCount, 1);
}

TEST_F(PacketLoop, AKickRunsTheLeavingOnce) {
    auto ann = Attach();
    auto bob = Attach();
    JoinPlayer(*ann, "Ann");
    const int32_t bobId = JoinPlayer(*bob, "Bob");
    // The leaving runs inside DropPlayer, so both the second call and the later end of Bob's
    // connection must find the slot already free and do nothing.
    DropPlayer(bobId);
    DropPlayer(bobId);  // already gone: nothing
    ASSERT_GE(ann->WaitForPacket(ID_PLAYER_LEFT), 0);
    EXPECT_TRUE(bob->WaitUntil([&] { return !bob->IsConnected(); }));
    // Gives the end of the closed connection time to reach the server, where a second leaving
    // would show.
    ServeFor(300ms);
    ann->Poll();
    // The second search starts one past the first notice found; -1 means that Ann was told just
    // once.
    EXPECT_EQ(ann->FindPacket(ID_PLAYER_LEFT, static_cast<size_t>(ann->FindPacket(ID_PLAYER_LEFT)) + 1), -1);
    const std::string log = GamemodeLog();
    EXPECT_NE(log.find("disconnect 1 2;"), std::string::npos) << log;
    EXPECT_EQ(log.find("disconnect"), log.rfind("disconnect")) << log;
    EXPECT_FALSE(playerPool[bobId].used);
    EXPECT_EQ(connectionCount, 1);
}

// A second request on the same connection gets the slot it already has, 0, and leaves slot 1 free.
// Likewise the repeated "PlayerConnect" does not run the connect callback again.
TEST_F(PacketLoop, ARepeatedJoinRequestKeepsItsSlotAndConnectCountsOnce) {
    auto ann = Attach();
    const std::optional<JoinReply> first = ann->Join("Ann");
    const std::optional<JoinReply> again = ann->Join("Ann");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->playerId, 0);
    EXPECT_EQ(again->playerId, 0);
    EXPECT_FALSE(playerPool[1].used);
    ann->SendCall(rpc::PlayerConnect{0});
    ann->SendCall(rpc::PlayerConnect{0});
    ServeFor(300ms);
    EXPECT_EQ(GamemodeLog(), "connect 0;");
}

TEST_F(PacketLoop, AWrongVersionGetsTheMessageAndTheCloseAndNoSlot) {
    auto old = Attach();
    old->SendJoinRequest("Old", "0.1a");
    // The message must be delivered before the connection closes, or the player would not learn
    // why he was turned away.
    const int shown = old->WaitForCall("ShowMessageToPlayer");
    ASSERT_GE(shown, 0);
    rpc::ShowMessageToPlayer message;
    ASSERT_TRUE(old->Calls()[shown].As(message));
    EXPECT_EQ(message.text, "~r~Require version ~g~0.1b RC3-1");
    EXPECT_TRUE(old->WaitUntil([&] { return !old->IsConnected(); }));
    EXPECT_EQ(old->FindPacket(ID_PLAYER_JOIN), -1);
    for (const Player& player : playerPool) EXPECT_FALSE(player.used);
    // The version is checked before a slot or the connection count is touched.
    EXPECT_EQ(connectionCount, 0);
}

TEST_F(PacketLoop, AJoinWithNoFreeSlotIsRefusedAndClosed) {
    // The slots are filled directly in the pool without connections, so connectionCount stays 0
    // and shows that the refused client was not counted.
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) AddJoinedPlayer(slot, "Held");
    auto late = Attach();
    late->SendJoinRequest("Late");
    EXPECT_TRUE(late->WaitUntil([&] { return !late->IsConnected(); }));
    EXPECT_EQ(late->FindPacket(ID_PLAYER_JOIN), -1);
    // Not even the first call of the world may be sent: the search for a free slot comes before
    // it.
    EXPECT_EQ(late->FindCall("SetPlayerName"), -1);
    EXPECT_EQ(connectionCount, 0);
}

TEST_F(PacketLoop, TheJoinRoadSendsTheWorldBeforeTheReply) {
    config_.hour = 30;  // sent as it stands
    config_.minute = 15;
    config_.freeze = true;
    config_.weather = "RAIN";
    vehiclePool[0].used = true;
    vehiclePool[0].modelName = "adder";
    objectPool[1].used = true;
    objectPool[1].model = "prop_tree";
    // Ties the object to vehicle 0, so the world to be sent holds an object that depends on
    // another entity.
    objectPool[1].attachment.targetId = 0;
    objectPool[1].attachment.targetKind = ENTITY_VEHICLE;
    auto ann = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    // Set after Ann has joined and before Bob does, so these values reach Bob as part of her
    // current state.
    playerPool[annId].defaultBlipRemoved = true;
    playerPool[annId].wetness = 0.5f;

    auto bob = Attach();
    const std::optional<JoinReply> reply = bob->Join("Bob");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->playerId, 1);
    EXPECT_EQ(reply->hour, 30);
    EXPECT_EQ(reply->minute, 15);
    EXPECT_TRUE(reply->clockFrozen);
    EXPECT_EQ(reply->weather, "RAIN");
    EXPECT_EQ(reply->day, 1);
    EXPECT_EQ(reply->month, 6);
    EXPECT_EQ(reply->year, 2016);

    const std::vector<std::string> names = bob->CallNames();
    // Makes 72 calls: two single ones at 0 and 1, 62 at 2 to 63 ending with SetPlayerVisible, two
    // for the object at 64 and 65, five for the vehicle at 66 to 70, and the attachment at 71. The
    // attachment comes last because both the object and its vehicle must exist first.
    ASSERT_EQ(names.size(), 1u + 1 + 62 + 2 + 5 + 1);
    EXPECT_EQ(names[0], "SetPlayerName");
    EXPECT_EQ(names[1], "SetPlayerMaxNickDrawDistance");
    EXPECT_EQ(names[2], "SetPedComponentVariation");
    EXPECT_EQ(names[63], "SetPlayerVisible");
    EXPECT_EQ(names[64], "CreateObject");
    EXPECT_EQ(names[65], "SetLodDistance");
    EXPECT_EQ(names[66], "CreateVehicle");
    EXPECT_EQ(names[71], "AttachToEntity");
    // Packets and calls share one sequence, so their numbers can be compared to show that the
    // whole world arrived before the reply.
    const size_t replyAt = bob->Packets()[bob->FindPacket(ID_PLAYER_JOIN)].sequence;
    for (const auto& call : bob->Calls()) EXPECT_LT(call.sequence, replyAt) << call.name;
    // Everybody, Ann included, hears the new name.
    EXPECT_TRUE(ann->WaitUntil([&] {
        // Looks for the one call naming player 1 "Bob", since Ann may hold other SetPlayerName
        // calls from her own join.
        for (const auto& call : ann->Calls()) {
            rpc::SetPlayerName name;
            if (call.name == "SetPlayerName" && call.As(name) && name.player == 1 && name.name == "Bob") return true;
        }
        return false;
    }));

    // After "PlayerConnect": every player's blip state, wetness and name, Bob's own included.
    const size_t from = bob->Calls().size();
    bob->SendCall(rpc::PlayerConnect{1});
    ASSERT_TRUE(bob->WaitUntil([&] { return bob->Calls().size() >= from + 5; }));
    // The first three calls are Ann's and the last two Bob's. Only Ann has defaultBlipRemoved set,
    // so the blip call comes once; her wetness is therefore at from + 1 and Bob's name at from +
    // 4.
    EXPECT_EQ(bob->CallNames(from), (std::vector<std::string>{"RemoveDefaultBlipForPlayer", "SetPlayerWetness",
                                                              "SetPlayerName", "SetPlayerWetness", "SetPlayerName"}));
    rpc::SetPlayerWetness wetness;
    ASSERT_TRUE(bob->Calls()[from + 1].As(wetness));
    EXPECT_EQ(wetness.wetness, 0.5f);
    rpc::SetPlayerName own;
    ASSERT_TRUE(bob->Calls()[from + 4].As(own));
    EXPECT_EQ(own.player, 1);
    EXPECT_EQ(own.name, "Bob");
    EXPECT_NE(GamemodeLog().find("connect 1;"), std::string::npos);
}

TEST_F(PacketLoop, EventCallsCountOnlyFromTheirPlayerWithIdsInRange) {
    auto ann = Attach();
    auto bob = Attach();
    const int32_t annId = JoinPlayer(*ann, "Ann");
    JoinPlayer(*bob, "Bob");
    PlayerSyncData seated = MakePlayerSync(annId);
    // Seat 1 is stored now and differs from the 0 that the exit call sends later, so the test can
    // tell which of them the server used.
    seated.vehicleId = 3;
    seated.seat = 1;
    ann->SendPlayerSync(seated);
    ServeFor(100ms);
    // Empties the log but keeps the recording functions, so the comparison below covers only the
    // event calls.
    LoadGamemode("log = ''");

    bob->SendCall(rpc::OnPlayerPickUpPickup{annId, 4});  // not his player
    ann->SendCall(rpc::OnPlayerPickUpPickup{annId, kMaxPickups});
    ann->SendCall(rpc::OnPlayerEnterCheckpoint{annId, -1});
    ann->SendCall(rpc::OnPlayerEnteringVehicle{annId, kMaxVehicles, -1});
    // Vehicle -1 is refused for an exit, while the same number is accepted for an entry further
    // down, so the two calls have different lower limits.
    ann->SendCall(rpc::OnPlayerExitingVehicle{annId, -1, 0});
    ann->SendCall(rpc::OnPlayerPickUpPickup{annId, 4});
    ann->SendCall(rpc::OnPlayerEnterCheckpoint{annId, 9});
    ann->SendCall(rpc::OnPlayerExitCheckpoint{annId, 9});
    const size_t from = ann->Calls().size();
    // The gamemode answers 0 to this call and the next. The refused exit is undone by sending
    // PutPlayerInVehicle.
    ann->SendCall(rpc::OnPlayerEnteringVehicle{annId, -1, 0});
    ann->SendCall(rpc::OnPlayerExitingVehicle{annId, 3, 0});
    const int putBack = ann->WaitForCall("PutPlayerInVehicle", 5s, from);
    ASSERT_GE(putBack, 0);
    EXPECT_EQ(GamemodeLog(), "pickup 0 4;checkpointin 0 9;checkpointout 0 9;entering 0 -1 0;exiting 0 3 0;");
    const int stopped = ann->FindCall("ClearTasks", from);
    EXPECT_GE(stopped, 0);
    // ClearTasks has to come before the player is put back, or it could interrupt that.
    EXPECT_LT(stopped, putBack);
    rpc::PutPlayerInVehicle back;
    ASSERT_TRUE(ann->Calls()[putBack].As(back));
    EXPECT_EQ(back.vehicle, 3);
    EXPECT_EQ(back.seat, 1);  // the seat of his own last state
}

}  // namespace
