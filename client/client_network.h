#pragma once
// The client's one network object: the peer and its named-call plug-in, the connection state
// that steers the script pass, the values of the join reply and the bounds of the entity tables.

#include <cstdint>
#include <string>

#include "entity_tables.h"
#include "net/file_transfer.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "protocol.h"
#include "rpc_call.h"

class LocalPlayer;

inline constexpr unsigned kClientMaxConnections = 8;
inline constexpr unsigned kConnectAttempts = 12;
inline constexpr unsigned kConnectAttemptIntervalMs = 500;
inline constexpr size_t kNotificationTextKeep = 127;

class ClientNetwork {
public:
    ClientNetwork();
    ClientNetwork(const ClientNetwork&) = delete;
    ClientNetwork& operator=(const ClientNetwork&) = delete;

    void AttachRpcPlugin();
    // Attaches the folder-download plug-ins; the plug-in itself asks for no download.
    void InitFileTransfer();
    // Starts the peer and the connection attempt; false, with nothing changed, when an input is
    // missing or the attempt cannot start (the socket is taken, the address does not resolve).
    bool Connect(const char* ip, const char* port, const char* clientport, const std::string& password);
    // Leaves the server; true only when it acted (a connection was active and joined).
    bool Disconnect(LocalPlayer& player);
    // Drains every waiting packet; named-call handlers run inside.
    void ReceivePackets(LocalPlayer& player);
    // What the drain does with one packet that no plug-in took.
    void HandlePacket(const net::Packet& packet, LocalPlayer& player);

    net::Rpc rpc;
    net::DirectoryDeltaTransfer directoryDeltaTransfer;
    net::FileListTransfer fileListTransfer;
    net::Peer peer;
    std::string versionText;
    bool connected = false;
    bool active = false;
    bool joined = false;
    bool pedParked = false;
    int32_t localPlayerId = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    TableBounds bounds;
    bool clockFrozen = false;
    std::string weather;

private:
    void EndAttempt(LocalPlayer& player);
    void ReadJoinReply(const net::Packet& packet, LocalPlayer& player);
};

// Where every message and signal of the client goes: the server, its one connection.
inline const net::AddressOrGuid kServerTarget{net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS};

// Sends one of the system's own messages to the server, with the message's own priority and
// reliability.
template <class Message>
void SendToServer(ClientNetwork& network, const Message& message) {
    BitStream out;
    message.Write(out);
    network.peer.Send(&out, Message::kSend.priority, Message::kSend.reliability, kOrderingChannel, kServerTarget, true);
}

// Sends a named call of the catalogue to the server with its own delivery.
template <class Call>
void SignalServer(ClientNetwork& network, const Call& call) {
    BitStream payload;
    WriteRpcPayload(payload, call);
    network.rpc.Signal(Call::info.name, &payload, Call::info.priority, Call::info.reliability, kOrderingChannel,
                       kServerTarget, true);
}

// The text of a packet whose identifier the client does not know: its bytes up to the first
// zero, at most 127 of them, never past the packet's end.
std::string PacketNotificationText(const net::Packet& packet);
