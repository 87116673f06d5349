#pragma once
// The server's one network object and its packet loop: connection messages become gamemode
// events, every player's and driver's state is stored and relayed, chat goes to the gamemode
// and join requests to the join handshake.

#include <cstdint>
#include <string>

#include "bit_stream.h"
#include "net/file_transfer.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "protocol.h"
#include "script/script_host.h"

struct ServerNetwork {
    ServerNetwork();

    // The plug-ins come before the peer so that the peer goes first when the object is destroyed.
    net::Rpc rpc;
    net::DirectoryDeltaTransfer directoryTransfer;  // offers the client files
    net::FileListTransfer fileTransfer;            // carries them
    net::Peer peer;
    net::Statistics statistics;  // last fetched by the console command "stat"
    net::Packet* packet = nullptr;  // the packet being handled; null between packets
    net::SystemAddress lastIncoming = net::UNASSIGNED_SYSTEM_ADDRESS;
    net::SocketDescriptor sockets[2];
    std::string version = kProtocolVersion;
    bool started = false;
    char echoText[128] = {};  // the last packet the loop did not handle, cut to 127 bytes
    uint8_t packetId = 0;
};

// Created by main; the scripts send their named calls through it.
extern ServerNetwork* serverNetwork;

// Connections the network reported as opened and not yet closed.
extern int32_t connectionCount;

// Reasons OnPlayerDisconnect receives.
enum DisconnectReason : int32_t {
    DISCONNECT_CLOSED = 0,
    DISCONNECT_LOST = 1,
    DISCONNECT_KICKED = 2,
};

// The longest chat line kept; no typed line comes near it.
inline constexpr size_t kChatTextKeep = 512;

// Seats as the game numbers them: -1 the driver, 0 and up the passengers, -2 any free seat.
inline constexpr int32_t kLowestSeat = -2;
inline constexpr int32_t kHighestSeat = 15;
bool IsSeatInRange(int32_t seat);

// Starts the peer from serverConfig: false, doing nothing, when maxplayers is 0 or the port is
// absent; ends the process when neither IPv4 with IPv6 nor IPv4 alone can start.
bool StartServerNetwork();
// Waits 15 ms, then handles the waiting packets, at most a pass's budget of them (the rest wait
// for the next pass); kicks connections that flooded too long and tells the console, at most
// once a period, what the network dropped.
void ReceiveServerPackets();
// What the loop does with one packet that no plug-in took.
void HandleServerPacket(net::Packet& packet);
// The one leaving path: every way a player's connection ends (his own close, its loss, a kick,
// a refused join, a flood) comes here, and it runs once per stay in the slot: OnPlayerDisconnect
// with the reason, every client told, the slot freed. With reason 2 the server ends the
// connection itself, after what it queued for him. A free slot, or one already leaving, is left
// alone.
void LeavePlayer(int32_t playerId, int32_t reason);
// Kicks a player: his leaving with reason 2.
void DropPlayer(int32_t playerId);
// True while the player's leaving runs (OnPlayerDisconnect included).
bool IsPlayerLeaving(int32_t playerId);

// The slot held by a connection, or -1.
int32_t FindPlayerSlotOfConnection(net::Guid guid);
// The slot of a player who has joined on this connection, or -1 for anyone else.
int32_t FindJoinedPlayerOfConnection(int32_t playerId, net::Guid guid);

// Closes a connection the server will not serve (wrong version, no free slot); a player it
// holds leaves as kicked.
void RefuseConnection(net::Guid guid);

// Targets of the packet being handled.
SendTarget ToSender(const net::Packet& packet);
SendTarget ToAllButSender(const net::Packet& packet);

// Sends one named call from the catalogue, with its own delivery unless the caller names one.
template <class Call>
void SendCall(const Call& call, const SendTarget& target, net::PacketPriority priority = Call::info.priority,
              net::PacketReliability reliability = Call::info.reliability) {
    BitStream payload;
    WriteRpcPayload(payload, call);
    SendRpc(Call::info.name, payload, priority, reliability, target);
}

// Sends one written own message (identifier included) with its message's delivery.
void SendOwnMessage(const BitStream& message, SendInfo delivery, const SendTarget& target);
