/*
 * Plays the server for one client on a free loopback port: it answers a join with a fixed reply
 * and sends sync and leave messages on request. Named calls are caught by a plugin and stored,
 * while other packets reach Serve, which must be called for the join to be answered. The GUID
 * remembered from the join is where all later messages go.
 */
#include "relay_server.h"

#include <cstring>

#include "rpc_catalogue.h"
#include "server_process.h"

namespace test_support {

// Sees named calls before any slot would and keeps them, whatever their name.
class RelayServer::Recorder : public net::Plugin {
public:
    explicit Recorder(std::vector<ServerCall>& calls) : calls_(calls) {}

    bool OnReceive(net::Packet& packet) override {
        std::string name;
        size_t payloadOffset = 0;
        // The identifier is tested first, so only packets marked as named calls are parsed as a
        // frame. A frame that cannot be read is not recorded.
        if (GetPacketIdentifier(&packet) != net::ID_RPC_PLUGIN ||
            !ReadRpcFrame(packet.data, packet.length, name, payloadOffset)) {
            return false;
        }
        calls_.push_back(
            {std::move(name), std::vector<uint8_t>(packet.data + payloadOffset, packet.data + packet.length)});
        return true;
    }

private:
    std::vector<ServerCall>& calls_;
};

RelayServer::RelayServer(int32_t playerId)
    : playerId_(playerId), port_(test_support::FindFreeUdpPort()), recorder_(std::make_unique<Recorder>(calls_)) {
    net::SocketDescriptor descriptor;
    descriptor.port = port_;
    std::strcpy(descriptor.hostAddress, "127.0.0.1");
    // Attached before the start, so that no call can arrive ahead of the recorder.
    peer_.AttachPlugin(recorder_.get());
    peer_.Startup(4, &descriptor, 1);
    peer_.SetMaximumIncomingConnections(4);
    peer_.SetIncomingPassword(kDefaultPassword, static_cast<int>(kPasswordLength));
}

RelayServer::~RelayServer() { peer_.Shutdown(0); }

void RelayServer::Serve() {
    while (net::Packet* packet = peer_.Receive()) {
        if (GetPacketIdentifier(packet) == ID_PLAYER_JOIN) {
            // A later join replaces the earlier client, so messages go to the latest one.
            client_ = packet->guid;
            JoinReply reply;
            reply.playerId = playerId_;
            reply.hour = 12;
            reply.weather = "CLEAR";
            reply.day = 1;
            reply.month = 6;
            reply.year = 2016;
            BitStream out;
            reply.Write(out);
            SendToClient(out, JoinReply::kSend);
        }
        peer_.DeallocatePacket(packet);
    }
}

void RelayServer::SendToClient(const BitStream& message, SendInfo delivery) {
    peer_.Send(&message, delivery.priority, delivery.reliability, kOrderingChannel, client_, false);
}

void RelayServer::SendPlayerSync(const PlayerSyncData& sync) {
    BitStream out;
    sync.Write(out);
    SendToClient(out, PlayerSyncData::kSend);
}

void RelayServer::SendVehicleSync(const VehicleSyncData& sync) {
    BitStream out;
    // The vehicle data is written in its relay form, as a client expects it from a server.
    sync.Write(out, VehicleSyncForm::kRelay);
    SendToClient(out, VehicleSyncData::kSend);
}

void RelayServer::SendPlayerLeft(int32_t playerId) {
    BitStream out;
    PlayerLeft{playerId, "Leaver"}.Write(out);
    SendToClient(out, PlayerLeft::kSend);
}

void RelayServer::SendReliable(const BitStream& message) {
    SendToClient(message, {net::HIGH_PRIORITY, net::RELIABLE_ORDERED});
}

}  // namespace test_support
