/*
 * Takes the client through a connection: the attempt, the acceptance, the join reply and the end
 * of the session. Connect sets active, an accepted request sets connected, and the join reply sets
 * joined. After Connect returns, progress depends on ReceivePackets being called again and again,
 * since it hands the waiting packets to HandlePacket. A packet that ends the connection goes
 * through EndAttempt, which relies on Disconnect to clear the world of a joined session. The table
 * bounds live in this object: player sync receives them and ClearSession resets them.
 */
#include "client_network.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "chat_box.h"
#include "clear_session.h"
#include "client_config.h"
#include "handlers/screen_and_world.h"
#include "local_player.h"
#include "natives.h"
#include "protocol.h"
#include "remote_players.h"
#include "remote_vehicles.h"
#include "rpc_catalogue.h"
#include "screen_text.h"

namespace {

// The messages that end a connection or an attempt, and what the player is told. The refusals
// without a line of their own are told in a notification, as other library messages are.
struct ConnectionEnd {
    uint8_t id;
    const char* text;
    // True puts the text in the chat with a blank line after it; false shows it as a notification.
    bool inChat;
};

constexpr ConnectionEnd kConnectionEnds[] = {
    {net::ID_CONNECTION_ATTEMPT_FAILED, "~c~Connection: Server not responding.", true},
    {net::ID_NO_FREE_INCOMING_CONNECTIONS, "~c~Connection: Server has reached it's player limit.", true},
    {net::ID_DISCONNECTION_NOTIFICATION, "~c~Connection: Server has closed the connection.", true},
    {net::ID_CONNECTION_LOST, "~c~Connection: Lost connection to the server.", true},
    {net::ID_CONNECTION_BANNED, "~c~Connection: You're banned from this server.", true},
    {net::ID_INVALID_PASSWORD, "Connection: ~r~Wrong server password", false},
    {net::ID_INCOMPATIBLE_PROTOCOL_VERSION, "Connection: ~r~Incompatible network version", false},
    {net::ID_IP_RECENTLY_CONNECTED, "Connection: ~r~Connected too recently, try again later", false},
};

const ConnectionEnd* FindConnectionEnd(uint8_t id) {
    for (const ConnectionEnd& end : kConnectionEnds) {
        if (end.id == id) return &end;
    }
    // Null lets HandlePacket go on to its join, sync and fallback branches.
    return nullptr;
}

}  // namespace

std::string PacketNotificationText(const net::Packet& packet) {
    // The text starts at the first byte of the data, with no identifier skipped. A 200-byte packet
    // without a zero gives 127 characters, a 10-byte one with a zero at index 4 gives 4, and an
    // empty one gives an empty string.
    const size_t limit = std::min<size_t>(packet.length, kNotificationTextKeep);
    const auto* begin = reinterpret_cast<const char*>(packet.data);
    return std::string(begin, std::find(begin, begin + limit, '\0'));
}

ClientNetwork::ClientNetwork() : versionText(kProtocolVersion) {}

void ClientNetwork::AttachRpcPlugin() { peer.AttachPlugin(&rpc); }

void ClientNetwork::InitFileTransfer() {
    peer.AttachPlugin(&fileListTransfer);
    // DirectoryDeltaTransfer moves its files through FileListTransfer, so both are attached and
    // the first is given a pointer to the second.
    peer.AttachPlugin(&directoryDeltaTransfer);
    directoryDeltaTransfer.SetApplicationDirectory(".//");
    directoryDeltaTransfer.SetFileListTransferPlugin(&fileListTransfer);
}

bool ClientNetwork::Connect(const char* ip, const char* port, const char* clientport, const std::string& password) {
    if (ip == nullptr || port == nullptr || clientport == nullptr) return false;

    CallNative(0xABA17D7CE615ADBF, "STRING");
    CallNative(0x6C188BE134E074AA, "Connecting...");
    CallNative(0xBD12F8228410D9B4, 4);

    const std::optional<uint16_t> serverPort = ReadPortNumber(port);
    const std::optional<uint16_t> ownPort = ReadPortNumber(clientport);
    // Both ports must parse before the peer starts, so a bad one opens no socket.
    if (!serverPort || !ownPort) return false;
    net::SocketDescriptor descriptor;
    descriptor.port = *ownPort;
    descriptor.socketFamily = net::FAMILY_IPV4;
    const net::StartupResult started = peer.Startup(kClientMaxConnections, &descriptor, 1);
    // A peer still running from an earlier attempt is as good as a newly started one.
    if (started != net::RAKNET_STARTED && started != net::RAKNET_ALREADY_STARTED) return false;
    peer.SetOccasionalPing(true);

    const PaddedPassword padded = PadPassword(password);
    // The password goes out at its fixed padded length. Twelve tries 500 ms apart give the server
    // about 6 seconds to answer; a failure after that arrives as a packet, not through this return
    // value.
    if (peer.Connect(ip, *serverPort, padded.bytes, static_cast<int>(kPasswordLength), kConnectAttempts,
                     kConnectAttemptIntervalMs, 0) != net::CONNECTION_ATTEMPT_STARTED) {
        return false;
    }

    // The chat is wiped only once the attempt is under way, so a failed start keeps the old lines.
    ChatBox::Clear();
    ChatBox::AddLine("~c~Connection: Attempting to connect to server.");
    active = true;
    return true;
}

bool ClientNetwork::Disconnect(LocalPlayer& player) {
    if (!active || !joined) return false;
    // RakNet may block here for up to 300 ms while it sends the disconnect notice.
    peer.Shutdown(300, kOrderingChannel, net::LOW_PRIORITY);
    connected = active = joined = false;
    player.lastJoinRequestTime = 0;
    player.money = 0;
    player.invincible = false;
    ChatBox::AddLine(" ");
    ClearSession(bounds);
    return true;
}

void ClientNetwork::EndAttempt(LocalPlayer& player) {
    // Acts only on a joined session. An attempt refused earlier fails its test, so the flags and
    // the money are reset below in either case.
    Disconnect(player);
    connected = false;
    joined = false;
    player.money = 0;
}

void ClientNetwork::ReadJoinReply(const net::Packet& packet, LocalPlayer& player) {
    // A field the reply does not hold keeps the value of the previous reply.
    JoinReply reply{localPlayerId, hour, minute, clockFrozen, weather, day, month, year};
    BitStream in = PayloadReader(packet.data, packet.length);
    reply.Read(in);
    localPlayerId = reply.playerId;
    hour = reply.hour;
    minute = reply.minute;
    clockFrozen = reply.clockFrozen;
    weather = reply.weather;
    day = reply.day;
    month = reply.month;
    year = reply.year;

    ApplyDate(day, month, year);
    ApplyTime(hour, minute, 0);
    CallNative(0x4055E40BD2DBEC1D, clockFrozen);
    CallNative(0x29B487C359E19889, weather.c_str());

    // The signal carries the id stored above, so it must follow the copy from the reply.
    SignalServer(*this, rpc::PlayerConnect{localPlayerId});

    joined = true;
    player.localPlayerId = localPlayerId;
    // The id comes from the server, so its range is checked before it indexes the table. An active
    // record lets calls that name the local player pass their lookup.
    if (IsValidPlayerId(localPlayerId)) ClientPlayers[localPlayerId].active = true;

    CallNative(0x10D373323E5B9C0D);
    SetEntityFrozen(player.pedHandle, false);
    CallNative(0xEA1C610A04DB6BBB, player.pedHandle, 1, 0);
    CallNative(0x44A0870B7E92D7C0, player.pedHandle, 0, 0);
    CallNative(0xA5FFE9B05F199DE7, 1);
    CallNative(0xA0EBB943C300E693, 1);
    CallNative(0xA6294919E56FF02A, 1);
}

void ClientNetwork::ReceivePackets(LocalPlayer& player) {
    while (net::Packet* packet = peer.Receive()) {
        HandlePacket(*packet, player);
        // The packet's memory goes back to the peer here, so handlers must not keep pointers into
        // it.
        peer.DeallocatePacket(packet);
    }
}

void ClientNetwork::HandlePacket(const net::Packet& packet, LocalPlayer& player) {
    const uint8_t id = GetPacketIdentifier(&packet);
    if (id == net::ID_CONNECTION_REQUEST_ACCEPTED) {
        pedParked = false;
        connected = true;
        ChatBox::AddLine("~c~Connection: Successfully connected to the server.");
        ChatBox::AddLine(" ");
    } else if (const ConnectionEnd* end = FindConnectionEnd(id)) {
        EndAttempt(player);
        if (end->inChat) {
            ChatBox::AddLine(end->text);
            ChatBox::AddLine(" ");
        } else {
            ShowNotification(end->text);
        }
        // Cleared after EndAttempt: with active already false, Disconnect would return early and
        // leave the world in place.
        active = false;
    } else if (id == ID_PLAYER_JOIN) {
        ReadJoinReply(packet, player);
    } else if (id == ID_PLAYER_SYNC) {
        ReadPlayerSync(packet, bounds, player);
    } else if (id == ID_VEHICLE_SYNC) {
        ReadVehicleSync(packet);
    } else if (id == ID_PLAYER_LEFT) {
        ReadPlayerLeft(packet);
    } else {
        ShowNotification(PacketNotificationText(packet).c_str());
    }
}
