/*
 * Takes one client through the join: it connects, sends a join request once accepted, and answers
 * the reply with a PlayerConnect call. Start only begins the attempt. Poll must then be called
 * repeatedly, since it alone handles the server's messages and moves stage_ forward. Join wraps
 * both in a blocking loop with a timeout.
 */
#include "bench_client.h"

#include <cstdio>
#include <thread>

#include "rpc_catalogue.h"

namespace bench {

namespace {

const net::AddressOrGuid kServer(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS);

// A connection message that ends the attempt: a refusal with its reason, a failed attempt, or
// the server closing the connection.
bool EndsTheAttempt(uint8_t id) {
    // A range check that relies on the order of the message ids. ID_NEW_INCOMING_CONNECTION lies
    // inside the range but ends nothing, so it is left out.
    return id >= net::ID_CONNECTION_ATTEMPT_FAILED && id <= net::ID_IP_RECENTLY_CONNECTED &&
           id != net::ID_NEW_INCOMING_CONNECTION;
}

}  // namespace

// True means only that the attempt is under way; its result comes later through Poll. The clock
// starts after the peer's own startup, which is thus not part of the measured time.
bool BenchClient::Start(uint16_t port, const std::string& name, const std::string& localAddress) {
    name_ = name;
    net::SocketDescriptor local;
    std::snprintf(local.hostAddress, sizeof local.hostAddress, "%s", localAddress.c_str());
    if (peer_.Startup(8, &local, 1) != net::RAKNET_STARTED) return false;
    startedAt_ = Clock::now();
    stage_ = Stage::kConnecting;
    return peer_.Connect("127.0.0.1", port, kPassword, 10) == net::CONNECTION_ATTEMPT_STARTED;
}

void BenchClient::Answer(Stage stage) {
    stage_ = stage;
    answeredAt_ = Clock::now();
}

void BenchClient::Poll() {
    while (net::Packet* packet = peer_.Receive()) {
        const uint8_t id = GetPacketIdentifier(packet);
        // Checking the stage as well as the id makes a repeated or late message have no effect.
        if (id == net::ID_CONNECTION_REQUEST_ACCEPTED && stage_ == Stage::kConnecting) {
            server_ = packet->systemAddress;
            acceptedAt_ = Clock::now();
            BitStream request;
            JoinRequest{name_, kProtocolVersion}.Write(request);
            SendMessage(request, JoinRequest::kSend);
            stage_ = Stage::kJoining;
        } else if (id == ID_PLAYER_JOIN && stage_ == Stage::kJoining) {
            JoinReply reply;
            BitStream in = PayloadReader(packet->data, packet->length);
            // An unreadable reply leaves the stage at kJoining, so Join goes on waiting until its
            // timeout.
            if (reply.Read(in)) {
                playerId_ = reply.playerId;
                BitStream payload;
                WriteRpcPayload(payload, rpc::PlayerConnect{playerId_});
                BitStream frame;
                WriteRpcFrame(frame, rpc::PlayerConnect::info.name, payload);
                SendMessage(frame, {net::HIGH_PRIORITY, net::RELIABLE_ORDERED});
                Answer(Stage::kJoined);
            }
        } else if (EndsTheAttempt(id) && !Answered()) {
            refusal_ = id;
            // A close after acceptance counts as kClosed, one before it as kRefused. Once the
            // attempt is answered, later closes do not change the result.
            Answer(stage_ == Stage::kJoining ? Stage::kClosed : Stage::kRefused);
        }
        peer_.DeallocatePacket(packet);
    }
}

bool BenchClient::Join(uint16_t port, const std::string& name, const std::string& localAddress,
                       std::chrono::milliseconds timeout) {
    if (!Start(port, name, localAddress)) return false;
    const auto end = Clock::now() + timeout;
    // A refusal ends the wait early. A timeout leaves the stage short of kJoined, so both return
    // false.
    while (!Answered() && Clock::now() < end) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return stage_ == Stage::kJoined;
}

void BenchClient::SendState(const PlayerSyncData& sync) {
    BitStream message;
    sync.Write(message);
    SendMessage(message, PlayerSyncData::kSend);
}

void BenchClient::SendMessage(const BitStream& message, SendInfo delivery) {
    // The final true asks for a broadcast. With an unassigned address it leaves nobody out, and
    // the server is the only system this client connects to.
    peer_.Send(&message, delivery.priority, delivery.reliability, kOrderingChannel, kServer, true);
}

// Tells the server about the disconnection, whereas Vanish closes without a notice and leaves the
// server to find out by itself.
void BenchClient::Leave() { peer_.CloseConnection(server_, true); }

void BenchClient::Vanish() { peer_.CloseConnection(server_, false); }

}  // namespace bench
