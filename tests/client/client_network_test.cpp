// The client's network object against a server peer of the test's own on loopback.
#include "client_network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chat_box.h"
#include "client_config.h"
#include "fake_game.h"
#include "local_player.h"
#include "protocol.h"
#include "rpc_catalogue.h"
#include "server_process.h"
#include "state_senders.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64_t kNotificationText = 0x5F68520888E69014;
constexpr uint64_t kSetClock = 0x47C3B5848C3E45D8;
constexpr uint64_t kSetDate = 0xB096419DF0D06CE7;
constexpr uint64_t kSetWeather = 0x29B487C359E19889;

// Global because the RPC handler is a plain function with no fixture to write to; SetUp empties it
// for the next test.
std::vector<int32_t> playerConnects;

void OnPlayerConnectCall(BitStream* payload, net::Packet*) {
    rpc::PlayerConnect call;
    ReadRpcPayload(*payload, call);
    playerConnects.push_back(call.player);
}

// Gives the first text argument of each recorded notification call, in the order of the calls.
std::vector<std::string> Notifications() {
    std::vector<std::string> texts;
    for (const fake_game::NativeCall& call : fake_game::CallsOf(kNotificationText)) {
        texts.push_back(call.texts.at(0));
    }
    return texts;
}

std::vector<std::string> ChatTexts() {
    std::vector<std::string> texts;
    for (const ChatLine& line : ChatBox::Lines()) texts.push_back(line.text);
    return texts;
}

// Owns a copy of the bytes, since the peer's packet is released as soon as it has been noted.
struct ReceivedPacket {
    net::Guid guid;
    std::vector<uint8_t> bytes;
};

// Runs a real server peer and the client's network object in one process. Nothing is handled in
// the background for the test: the helpers send, and PumpUntil then drains both sides until the
// expected effect shows.
class ClientNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        ChatBox::Clear();
        playerConnects.clear();
        // The table is shared by the whole process, so records marked active by an earlier test
        // would otherwise still be there.
        for (ClientPlayer& record : ClientPlayers) record = ClientPlayer{};
        port_ = test_support::FindFreeUdpPort();
        net::SocketDescriptor descriptor;
        descriptor.port = port_;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        ASSERT_EQ(server_.Startup(4, &descriptor, 1), net::RAKNET_STARTED);
        server_.SetMaximumIncomingConnections(4);
        // The length is given explicitly, so ten bytes are compared and a shorter password has to
        // be padded to match.
        server_.SetIncomingPassword(kDefaultPassword, 10);
        server_.AttachPlugin(&serverRpc_);
        serverRpc_.RegisterSlot(rpc::PlayerConnect::info.name, OnPlayerConnectCall);
        network_.AttachRpcPlugin();
    }
    void TearDown() override {
        network_.peer.Shutdown(0);
        server_.Shutdown(0);
    }

    // Drains both sides until done() holds; false on timeout.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // Skipped once the client has gone idle, while the server is still drained. That lets
            // a test see what the client sent just before it left.
            if (network_.active) network_.ReceivePackets(player_);
            while (net::Packet* packet = server_.Receive()) {
                // Remembers the newest client, which is where SendToClient addresses its packets.
                if (packet->data[0] == net::ID_NEW_INCOMING_CONNECTION) clientGuid_ = packet->guid;
                // The bytes are copied here because the packet's memory is given back on the next
                // line.
                serverPackets_.push_back({packet->guid, {packet->data, packet->data + packet->length}});
                server_.DeallocatePacket(packet);
            }
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Looks through everything received since SetUp, so a packet from an earlier step of the test
    // also counts.
    bool ServerGot(uint8_t id) const {
        for (const ReceivedPacket& packet : serverPackets_) {
            if (GetPacketIdentifier(packet.bytes.data(), packet.bytes.size()) == id) return true;
        }
        return false;
    }

    // Local port "0" lets the system choose a free one, so the client does not collide with the
    // server on the same machine.
    void ConnectAndAccept(const std::string& password = kDefaultPassword) {
        const std::string port = std::to_string(port_);
        ASSERT_TRUE(network_.Connect("127.0.0.1", port.c_str(), "0", password));
        // Both ends must have noticed the connection, as SendToClient needs the guid. On a second
        // connect in the same test the guid is still assigned from the first, so the wait then
        // rests on connected alone.
        ASSERT_TRUE(PumpUntil([&] { return network_.connected && clientGuid_.IsAssigned(); }));
    }

    // Reliable and ordered on channel 0, so several messages sent in a row reach the client in
    // that order.
    void SendToClient(const BitStream& stream) {
        server_.Send(&stream, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, clientGuid_, false);
    }

    // The world values are fixed and the tests compare against them; the player id is the part
    // that varies.
    void SendJoinReply(int32_t playerId) {
        JoinReply reply;
        reply.playerId = playerId;
        reply.hour = 13;
        reply.minute = 45;
        reply.clockFrozen = true;
        reply.weather = "RAIN";
        reply.day = 2;
        reply.month = 6;
        reply.year = 2016;
        BitStream out;
        reply.Write(out);
        SendToClient(out);
    }

    uint16_t port_ = 0;
    net::Peer server_;
    net::Rpc serverRpc_;
    net::Guid clientGuid_;
    // Grows through the whole test and is not emptied by PumpUntil, so counts taken from it are
    // totals.
    std::vector<ReceivedPacket> serverPackets_;
    // Must be declared before player_, whose initializer takes this object's bounds; members are
    // built in declaration order.
    ClientNetwork network_;
    LocalPlayer player_{network_.bounds};
};

TEST_F(ClientNetworkTest, ConnectsToTheServerAndReportsItInTheChat) {
    ConnectAndAccept();
    EXPECT_TRUE(network_.active);
    EXPECT_FALSE(network_.joined);
    // The blank line is a chat entry of its own after the success message.
    EXPECT_EQ(ChatTexts(), (std::vector<std::string>{"~c~Connection: Attempting to connect to server.",
                                                     "~c~Connection: Successfully connected to the server.",
                                                     " "}));
}

TEST_F(ClientNetworkTest, JoinReplyAppliesTheWorldAndAnswersWithPlayerConnect) {
    ConnectAndAccept();
    SendJoinReply(5);
    // The answer is the last step of the exchange, so once it has arrived the client has already
    // handled the reply.
    ASSERT_TRUE(PumpUntil([&] { return !playerConnects.empty(); }));
    EXPECT_EQ(playerConnects, std::vector<int32_t>{5});
    EXPECT_TRUE(network_.joined);
    EXPECT_EQ(network_.localPlayerId, 5);
    EXPECT_EQ(player_.localPlayerId, 5);
    EXPECT_TRUE(ClientPlayers[5].active);
    EXPECT_EQ(network_.weather, "RAIN");
    EXPECT_EQ(network_.year, 2016);
    EXPECT_TRUE(network_.clockFrozen);

    const auto clock = fake_game::CallsOf(kSetClock);
    ASSERT_EQ(clock.size(), 1u);
    // Hour and minute come from the reply; SendJoinReply sets no second, and the native gets 0.
    EXPECT_EQ(clock[0].arguments, (std::vector<uint64_t>{13, 45, 0}));
    // The date goes first.
    const auto date = fake_game::CallsOf(kSetDate);
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(date[0].arguments, (std::vector<uint64_t>{2, 6, 2016}));
    EXPECT_LT(fake_game::FirstIndexOf(kSetDate), fake_game::FirstIndexOf(kSetClock));
    const auto weather = fake_game::CallsOf(kSetWeather);
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_EQ(weather[0].texts.at(0), "RAIN");
}

TEST_F(ClientNetworkTest, AJoinReplyWithAnIdOutsideThePlayerTableMarksNoRecord) {
    ConnectAndAccept();
    // One id lies above the table and one below it. Both still count as a join and are still
    // answered.
    for (int32_t id : {150, -1}) {
        SendJoinReply(id);
        // Taken after sending but before pumping: the client reads the reply inside PumpUntil, so
        // the count cannot have moved yet.
        const size_t before = playerConnects.size();
        ASSERT_TRUE(PumpUntil([&] { return playerConnects.size() > before; }));
        EXPECT_TRUE(network_.joined);
    }
    // Checks the whole table, so a write to a wrong but valid record would show up too.
    for (const ClientPlayer& record : ClientPlayers) EXPECT_FALSE(record.active);
}

TEST_F(ClientNetworkTest, AShortJoinReplyKeepsTheFieldsItDoesNotHold) {
    ConnectAndAccept();
    // Set to values unlike those of SendJoinReply, so that keeping them can be told from
    // overwriting them.
    network_.hour = 7;
    network_.weather = "CLEAR";
    BitStream out;
    // The packet ends after the player id, so reading the hour, the weather and the rest finds no
    // data.
    out.WriteUInt8(ID_PLAYER_JOIN);
    out.WriteInt32(3);
    SendToClient(out);
    ASSERT_TRUE(PumpUntil([&] { return network_.joined; }));
    EXPECT_EQ(network_.localPlayerId, 3);
    EXPECT_EQ(network_.hour, 7);
    EXPECT_EQ(network_.weather, "CLEAR");
}

TEST_F(ClientNetworkTest, AnUnknownPacketIsShownAsItsTextCutTo127Characters) {
    ConnectAndAccept();
    // The second text has 201 characters. The cut keeps 127, which is the tilde and 126 of the 200
    // x's.
    for (const std::string& text : {std::string("~b~Server:~w~ hello"), "~" + std::string(200, 'x')}) {
        RawTextPacket raw{text};
        BitStream out;
        raw.Write(out);
        SendToClient(out);
    }
    // Waits for both before indexing, as the two packets may be read in different rounds of the
    // pump.
    ASSERT_TRUE(PumpUntil([&] { return Notifications().size() == 2; }));
    EXPECT_EQ(Notifications()[0], "~b~Server:~w~ hello");
    EXPECT_EQ(Notifications()[1], "~" + std::string(126, 'x'));
}

TEST_F(ClientNetworkTest, TheServerClosingBeforeTheJoinEndsTheAttempt) {
    ConnectAndAccept();
    server_.CloseConnection(clientGuid_, true);
    ASSERT_TRUE(PumpUntil([&] { return !network_.active; }));
    EXPECT_FALSE(network_.connected);
    const auto chat = ChatTexts();
    // Guards the index below: with fewer than two lines, size minus two would wrap around.
    ASSERT_GE(chat.size(), 2u);
    EXPECT_EQ(chat[chat.size() - 2], "~c~Connection: Server has closed the connection.");
    EXPECT_EQ(chat.back(), " ");
}

TEST_F(ClientNetworkTest, TheServerClosingAfterTheJoinLeavesTheServer) {
    ConnectAndAccept();
    SendJoinReply(6);
    ASSERT_TRUE(PumpUntil([&] { return network_.joined; }));
    // Neither value is what a fresh session holds, so the checks below prove that leaving resets
    // them to 0 and 1.
    player_.lastJoinRequestTime = 50;
    network_.bounds.vehicleMark = 30;
    // Drops the lines from connecting, so the chat can be compared as a whole afterwards.
    ChatBox::Clear();
    server_.CloseConnection(clientGuid_, true);
    ASSERT_TRUE(PumpUntil([&] { return !network_.active; }));
    EXPECT_FALSE(network_.connected || network_.joined);
    EXPECT_EQ(player_.lastJoinRequestTime, 0);
    EXPECT_EQ(network_.bounds.vehicleMark, 1);
    // One blank line from leaving, one after the message.
    EXPECT_EQ(ChatTexts(), (std::vector<std::string>{" ", "~c~Connection: Server has closed the connection.", " "}));

    // F8 works again.
    ConnectAndAccept();
}

TEST_F(ClientNetworkTest, AWrongPasswordEndsTheAttemptWithANotification) {
    const std::string port = std::to_string(port_);
    ASSERT_TRUE(network_.Connect("127.0.0.1", port.c_str(), "0", "wrong_pass"));
    // The refusal comes from the server, so Connect itself succeeds and the attempt ends later,
    // while packets are read.
    ASSERT_TRUE(PumpUntil([&] { return !network_.active; }));
    EXPECT_FALSE(network_.connected);
    EXPECT_EQ(Notifications(), std::vector<std::string>{"Connection: ~r~Wrong server password"});

    // The client can try again at once.
    ConnectAndAccept();
}

TEST_F(ClientNetworkTest, AShortPasswordIsSentZeroPadded) {
    // The explicit length keeps the zero bytes: five letters and five zeros make the ten bytes
    // compared. Built from the literal alone, the string would stop at the first zero.
    server_.SetIncomingPassword(std::string("short\0\0\0\0\0", 10).c_str(), 10);
    ConnectAndAccept("short");
}

TEST_F(ClientNetworkTest, AConnectionThatCannotStartLeavesTheClientIdle) {
    // The client's own port is taken by the server.
    const std::string port = std::to_string(port_);
    // Both ports are the server's, so the client cannot bind its own and fails before anything is
    // written to the chat.
    EXPECT_FALSE(network_.Connect("127.0.0.1", port.c_str(), port.c_str(), kDefaultPassword));
    EXPECT_FALSE(network_.active);
    EXPECT_TRUE(ChatTexts().empty());

    // An address that does not resolve.
    EXPECT_FALSE(network_.Connect("", port.c_str(), "0", kDefaultPassword));
    EXPECT_FALSE(network_.active);

    // A null address is refused like an empty one, and the connect after it shows that the failed
    // attempts left nothing behind.
    EXPECT_FALSE(network_.Connect(nullptr, port.c_str(), "0", kDefaultPassword));
    ConnectAndAccept();
}

TEST_F(ClientNetworkTest, DisconnectActsOnlyOnceJoined) {
    ConnectAndAccept();
    // Being connected is not enough: before the join reply the call returns false and the
    // connection stays up.
    EXPECT_FALSE(network_.Disconnect(player_));
    EXPECT_TRUE(network_.active);

    SendJoinReply(2);
    ASSERT_TRUE(PumpUntil([&] { return network_.joined; }));
    // Nonzero values in the player and the bounds make the reset visible below.
    player_.lastJoinRequestTime = 99;
    player_.money = 500;
    network_.bounds.playerBound = 9;
    EXPECT_TRUE(network_.Disconnect(player_));
    EXPECT_FALSE(network_.active || network_.connected || network_.joined);
    EXPECT_EQ(player_.lastJoinRequestTime, 0);
    EXPECT_EQ(player_.money, 0);
    EXPECT_EQ(network_.bounds.playerBound, 1);
    EXPECT_EQ(ChatTexts().back(), " ");
    // The client is idle by now, so this pumps the server alone until the notice of leaving
    // arrives.
    ASSERT_TRUE(PumpUntil([&] { return ServerGot(net::ID_DISCONNECTION_NOTIFICATION); }));
    // A second call finds nothing joined and reports false.
    EXPECT_FALSE(network_.Disconnect(player_));
}

TEST_F(ClientNetworkTest, JoinRequestGoesOutAtOnceThenOnlyAfterMoreThanTenSeconds) {
    ConnectAndAccept();
    ClientConfig config;
    // The name is 34 characters long. The tildes become spaces and the result is cut to 24: " g "
    // and 21 n's, with the question mark falling past the cut.
    config.username = "~g~" + std::string(30, 'n') + "?";
    // Decodes again from the start of the packet list at each call, so its size is the number of
    // requests so far.
    auto requests = [&] {
        std::vector<JoinRequest> found;
        for (const ReceivedPacket& packet : serverPackets_) {
            if (packet.bytes[0] != ID_PLAYER_JOIN) continue;
            BitStream in = PayloadReader(packet.bytes.data(), packet.bytes.size());
            JoinRequest request;
            request.Read(in);
            found.push_back(request);
        }
        return found;
    };

    // No request has been made yet, so this one goes out without a wait.
    fake_game::SetWallClockSeconds(1000);
    SendJoinRequest(network_, config, player_);
    ASSERT_TRUE(PumpUntil([&] { return requests().size() == 1; }));
    EXPECT_EQ(requests()[0].name, " g " + std::string(21, 'n'));
    EXPECT_EQ(requests()[0].version, "0.1b RC3-1");
    EXPECT_EQ(Notifications(), std::vector<std::string>{"Synchronizing with the server..."});

    // Ten seconds after the first request is not yet enough and nothing is sent; eleven seconds,
    // at 1011, is.
    fake_game::SetWallClockSeconds(1010);
    SendJoinRequest(network_, config, player_);
    fake_game::SetWallClockSeconds(1011);
    SendJoinRequest(network_, config, player_);
    ASSERT_TRUE(PumpUntil([&] { return requests().size() == 2; }));
    // Absence can only be shown by waiting a while, so this keeps pumping for 100 ms in case a
    // third request was sent.
    EXPECT_FALSE(PumpUntil([&] { return requests().size() > 2; }, 100ms));
    // The stored time is that of the request that went out; had the one at 1010 been sent, the one
    // at 1011 would have been held back.
    EXPECT_EQ(player_.lastJoinRequestTime, 1011);
}

// Arbitrary handles, distinct from each other and from the table ids, so mixing up a handle and an
// id would fail a check.
constexpr int32_t kPed = 10;
constexpr int32_t kCar = 77;

void ReturnFloat(uint64_t hash, float value) {
    fake_game::OnNative(hash, [value](const std::vector<uint64_t>&, uint64_t* result) {
        // Copies the float's bits into the result slot; assigning it would convert the value to an
        // integer instead.
        std::memcpy(result, &value, sizeof value);
    });
}

// Each component takes a 64-bit slot of its own, so y starts 8 bytes after x although it fills
// just 4 of them.
void ReturnVector(uint64_t hash, float x, float y, float z) {
    fake_game::OnNative(hash, [x, y, z](const std::vector<uint64_t>&, uint64_t* result) {
        std::memcpy(result + 0, &x, 4);
        std::memcpy(result + 1, &y, 4);
        std::memcpy(result + 2, &z, 4);
    });
}

// Writes the values through the output addresses from argument `first` on.
template <typename T>
void WriteOutputs(uint64_t hash, size_t first, std::vector<T> values) {
    // Captured by value, because the handler is called long after this function has returned.
    fake_game::OnNative(hash, [first, values](const std::vector<uint64_t>& arguments, uint64_t*) {
        for (size_t i = 0; i < values.size(); ++i) {
            *reinterpret_cast<T*>(static_cast<uintptr_t>(arguments.at(first + i))) = values[i];
        }
    });
}

// A joined client whose ped drives table vehicle 3.
class ClientStateSenders : public ClientNetworkTest {
protected:
    void SetUp() override {
        // Goes first because it resets the fake game, which would otherwise drop the answers set
        // up below.
        ClientNetworkTest::SetUp();
        fake_game::ReturnInt(0xD80958FC74E988A6, kPed);
        player_.pedHandle = kPed;
        ConnectAndAccept();
        SendJoinReply(4);
        ASSERT_TRUE(PumpUntil([&] { return network_.joined; }));
        // The record links handle 77 to id 3, and that is how the senders can name the car to the
        // server.
        ClientVehicles[3].id = 3;
        ClientVehicles[3].handle = kCar;
        // One past id 3, so that the record lies within the range in use.
        network_.bounds.vehicleMark = 4;
        fake_game::ReturnInt(0x9A9112A0FE9A4713, kCar);  // the ped's vehicle
        // The driver's seat, -1, holds the ped and other seats are empty, so a search of the seats
        // has one possible result.
        fake_game::OnNative(0xBB40DD2270B65366, [](const std::vector<uint64_t>& arguments, uint64_t* result) {
            result[0] = static_cast<int32_t>(arguments[1]) == -1 ? kPed : 0;
        });
        fake_game::ReturnInt(0x4F8644AF03D0E0D6, 0);  // the player
        ReturnFloat(0xE83D4F9BA2A38914, 270.5f);
        ReturnVector(0x4805D2B1D8CF94A9, 1.5f, 2.5f, -3.5f);
        // The four quaternion parts go to the addresses in arguments 1 to 4, in the order x, y, z,
        // w.
        WriteOutputs<float>(0x7B3703D2D32DFA18, 1, {0.1f, 0.2f, 0.3f, 0.9f});
    }
    void TearDown() override {
        // The base SetUp clears the player table but not this one, so the car would leak into
        // later tests.
        ClientVehicles[3] = ClientVehicle{};
        ClientNetworkTest::TearDown();
    }

    // Extra arguments are handed on to Read, for messages with more than one form. Gives the first
    // packet with the id that can be decoded, or nothing after the timeout.
    template <class Message, typename... Form>
    std::optional<Message> ServerReceived(uint8_t id, Form... form) {
        if (!PumpUntil([&] { return ServerGot(id); })) return std::nullopt;
        for (const ReceivedPacket& packet : serverPackets_) {
            if (packet.bytes[0] != id) continue;
            BitStream in = PayloadReader(packet.bytes.data(), packet.bytes.size());
            Message message;
            if (message.Read(in, form...)) return message;
        }
        return std::nullopt;
    }
};

TEST_F(ClientStateSenders, PlayerSyncCarriesTheLocalPedsStateFromTheGame) {
    fake_game::ReturnInt(0xEEF059FAD016D209, 150);
    fake_game::ReturnInt(0x9483AF821605B1D8, 40);
    fake_game::ReturnInt(0x9F47B058362C84B5, 0x705E61F2);
    fake_game::ReturnInt(0x0A6DB4965674D243, 0x1B06D571);
    fake_game::ReturnInt(0x79CFD9827CC979B6, 2);
    // Aiming and jumping are answered with 1 while shooting gets no such answer, so a swapped flag
    // would be noticed.
    fake_game::ReturnInt(0xF3A21BCD95725A4A, 1);  // aiming
    fake_game::ReturnInt(0x24B100C68C645951, 1);  // jumping
    // The three values differ in size and one is negative, which exposes exchanged axes or a lost
    // sign.
    ReturnVector(0x1899F328B0E12848, 11.0f, -22.0f, 33.0f);
    ReturnFloat(0xD5037BA82E12416F, 6.25f);
    fake_game::SetWallClockSeconds(1'800'000'000);

    SendPlayerSync(network_, player_);
    const auto sync = ServerReceived<PlayerSyncData>(ID_PLAYER_SYNC);
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(sync->playerId, 4);
    EXPECT_EQ(sync->health, 150);
    EXPECT_EQ(sync->armour, 40);
    EXPECT_EQ(sync->model, 0x705E61F2);
    EXPECT_EQ(sync->weapon, 0x1B06D571);
    EXPECT_EQ(sync->parachuteState, 2);
    EXPECT_TRUE(sync->aiming);
    EXPECT_FALSE(sync->shooting);
    EXPECT_TRUE(sync->jumping);
    EXPECT_FLOAT_EQ(sync->x, 11.0f);
    EXPECT_FLOAT_EQ(sync->y, -22.0f);
    EXPECT_FLOAT_EQ(sync->z, 33.0f);
    EXPECT_FLOAT_EQ(sync->heading, 270.5f);
    EXPECT_FLOAT_EQ(sync->quaternionX, 0.1f);
    EXPECT_FLOAT_EQ(sync->quaternionW, 0.9f);
    EXPECT_FLOAT_EQ(sync->speed, 6.25f);
    EXPECT_FLOAT_EQ(sync->velocityZ, -3.5f);
    // The game answers with handle 77, and what is sent is the table id, 3.
    EXPECT_EQ(sync->vehicleId, 3);
    EXPECT_EQ(sync->seat, -1);
    EXPECT_EQ(sync->sentAt, 1'800'000'000);
    // Sending also updates the client's own record and, below, the last position at which the
    // player was alive.
    EXPECT_EQ(ClientPlayers[4].vehicleId, 3);
    EXPECT_FLOAT_EQ(player_.lastAlivePosition.x, 11.0f);
    // The camera's position is asked before its rotation.
    EXPECT_LT(fake_game::FirstIndexOf(0x14D6F5678D8F1B37), fake_game::FirstIndexOf(0x837765A25378F0BB));
}

TEST_F(ClientStateSenders, VehicleSyncCarriesTheDrivenVehiclesStateAndRefreshesItsRecord) {
    // Both healths have a fraction, which is cut off rather than rounded: 876.9 is sent as 876 and
    // 650.2 as 650.
    ReturnFloat(0xC45D23BAF168AAB8, 876.9f);
    ReturnFloat(0x7D5DABE888D2D074, 650.2f);
    fake_game::ReturnInt(0xAE31E7DF9B5B132E, 1);  // engine on
    // The native returns its two integers through arguments 1 and 2; they become stateA and
    // stateB.
    WriteOutputs<int32_t>(0xB91B4C20085BD12F, 1, {5, 6});
    fake_game::ReturnInt(0x9B0F3DCA3DB0F4CD, 9);
    // Answers yes for a single index, which must set doors[6] and leave the other seven clear.
    fake_game::OnNative(0xBA291848A0815CA9, [](const std::vector<uint64_t>& arguments, uint64_t* result) {
        result[0] = arguments[1] == 45 ? 1 : 0;
    });
    ReturnVector(0x1899F328B0E12848, 100.0f, 200.0f, 10.0f);

    SendVehicleSync(network_, player_, kCar);
    // The client's form has to be named so that Read follows the layout the client wrote.
    const auto sync = ServerReceived<VehicleSyncData>(ID_VEHICLE_SYNC, VehicleSyncForm::kClient);
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(sync->vehicleId, 3);
    EXPECT_EQ(sync->engineHealth, 876);
    EXPECT_EQ(sync->fuelTankHealth, 650);
    EXPECT_TRUE(sync->engineOn);
    EXPECT_EQ(sync->stateA, 5);
    EXPECT_EQ(sync->stateB, 6);
    EXPECT_EQ(sync->state, 9);
    const bool expectedDoors[8] = {false, false, false, false, false, false, true, false};
    for (int door = 0; door < 8; ++door) EXPECT_EQ(sync->doors[door], expectedDoors[door]) << door;
    EXPECT_FLOAT_EQ(sync->x, 100.0f);
    EXPECT_FLOAT_EQ(sync->heading, 270.5f);
    EXPECT_FLOAT_EQ(sync->quaternionZ, 0.3f);
    EXPECT_EQ(sync->driverId, 4);
    // The record takes the same truncated health that was sent, not the game's 876.9.
    EXPECT_EQ(ClientVehicles[3].healthA, 876);
    EXPECT_EQ(ClientVehicles[3].pairB, 6);
}

TEST_F(ClientStateSenders, AVehicleOutsideTheTableIsDrivenOnFoot) {
    // Replaces the answer from SetUp with a handle that the test gave to no table record.
    fake_game::ReturnInt(0x9A9112A0FE9A4713, 500);
    SendPlayerSync(network_, player_);
    SendVehicleSync(network_, player_, 500);
    const auto sync = ServerReceived<PlayerSyncData>(ID_PLAYER_SYNC);
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(sync->vehicleId, -1);
    // The player sync still goes out, with -1 for the vehicle, but no vehicle sync follows. The
    // vehicle call was made before the wait above, so a packet from it would have had time to
    // arrive.
    EXPECT_FALSE(PumpUntil([&] { return ServerGot(ID_VEHICLE_SYNC); }, 100ms));
}

}  // namespace
