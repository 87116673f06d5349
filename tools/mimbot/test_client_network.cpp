#include "test_client_network.h"

#include <cstring>
#include <optional>
#include <string>

#include "console_lines.h"
#include "rpc_catalogue.h"
#include "test_cb.h"

// Indexed by player id, so the valid ids are 0 to 127.
RemotePlayerEntry RemotePlayerTable[kRemotePlayerCount];
ClientConfig testClientConfig;
TestClientNetwork* testClientNetwork = nullptr;
net::SystemAddress serverAddress = net::UNASSIGNED_SYSTEM_ADDRESS;
std::time_t lastJoinRequest = 0;

namespace {

// Names no system. Sent with the broadcast flag true, the address means "leave out", so nothing is
// left out and the message reaches the connected server.
const net::AddressOrGuid kServer{net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS};

// The messages that end the connection, and what is printed for each.
struct ConnectionEnd {
    uint8_t id;
    const char* text;
};

constexpr ConnectionEnd kConnectionEnds[] = {
    {net::ID_NO_FREE_INCOMING_CONNECTIONS, "~r~Server is full!"},
    {net::ID_DISCONNECTION_NOTIFICATION, "~r~Connection closed!"},
    {net::ID_CONNECTION_LOST, "~r~Connection Lost!"},
    {net::ID_CONNECTION_BANNED, "~r~You're banned from this server!"},
};

// Null means the id does not end the connection, and the handler goes on to its other cases.
const ConnectionEnd* FindConnectionEnd(uint8_t id) {
    for (const ConnectionEnd& end : kConnectionEnds) {
        if (end.id == id) return &end;
    }
    return nullptr;
}

void OnConnectionAccepted(const net::Packet& packet) {
    TestClientNetwork& network = *testClientNetwork;
    network.connected = true;
    PrintLine("Hi ~b~" + testClientConfig.username + "~w~, you have successfully connected to the server!");
    // For the unassigned address the peer returns its own GUID, not the server's.
    PrintLine("GUID is: ~b~#" + network.peer.GetGuidFromSystemAddress(net::UNASSIGNED_SYSTEM_ADDRESS).ToString());
    // RequestClientFiles sends to this address, so it must be stored before the first file
    // request.
    serverAddress = packet.systemAddress;
}

void OnJoinReply(const net::Packet& packet) {
    TestClientNetwork& network = *testClientNetwork;
    JoinReply reply;
    // Seeded with the current id, so a field that Read leaves untouched does not change
    // localPlayerId.
    reply.playerId = network.localPlayerId;
    BitStream in = PayloadReader(packet.data, packet.length);
    reply.Read(in);
    network.localPlayerId = reply.playerId;
    SignalPlayerConnect(network.localPlayerId);
    // Ends the repeated join and file requests in RunTestClientPass.
    network.joined = true;
}

// Packet data carries no terminator: the text ends at the packet's end or its first zero.
void PrintPacketText(const net::Packet& packet) {
    RawTextPacket text;
    text.Read(packet.data, packet.length, kConsoleLineKeep);
    PrintLine(text.text);
}

void SendJoinRequest() {
    BitStream message;
    JoinRequest{testClientConfig.username, kProtocolVersion}.Write(message);
    testClientNetwork->peer.Send(&message, JoinRequest::kSend.priority, JoinRequest::kSend.reliability,
                                 kOrderingChannel, kServer, true);
}

}  // namespace

void HandleTestClientPacket(const net::Packet& packet) {
    TestClientNetwork& network = *testClientNetwork;
    const uint8_t id = GetPacketIdentifier(&packet);
    if (id == net::ID_CONNECTION_REQUEST_ACCEPTED) {
        OnConnectionAccepted(packet);
    } else if (id == net::ID_CONNECTION_ATTEMPT_FAILED) {
        // Clearing active stops later passes; a ReceivePackets loop already running still empties
        // its queue.
        network.connected = network.active = network.joined = false;
    } else if (const ConnectionEnd* end = FindConnectionEnd(id)) {
        network.connected = network.joined = false;
        PrintLine(end->text);
        network.active = false;
    } else if (id == ID_PLAYER_JOIN) {
        OnJoinReply(packet);
    } else if (id == ID_PLAYER_SYNC) {
        ReadPlayerData(packet);
    } else if (id != ID_PLAYER_LEFT) {
        PrintPacketText(packet);
    }
}

bool ConnectToServer(const char* ip, const char* port, const char* clientport) {
    if (ip == nullptr || port == nullptr || clientport == nullptr) return false;
    TestClientNetwork& network = *testClientNetwork;
    const std::optional<uint16_t> serverPort = ReadPortNumber(port);
    const std::optional<uint16_t> ownPort = ReadPortNumber(clientport);
    if (!serverPort || !ownPort) return false;
    net::SocketDescriptor descriptor;
    descriptor.port = *ownPort;
    descriptor.socketFamily = net::FAMILY_IPV4;
    // Without a socket no message would ever arrive to tell of the failure.
    if (network.peer.Startup(kTestClientMaxConnections, &descriptor, 1) != net::RAKNET_STARTED) return false;
    network.peer.SetOccasionalPing(true);

    const PaddedPassword password = PadPassword(testClientConfig.password);
    // An attempt that never starts (no address, an address that does not resolve) would leave
    // the program waiting for an answer that cannot come.
    if (network.peer.Connect(ip, *serverPort, password.bytes, static_cast<int>(kPasswordLength),
                             kConnectAttempts, kConnectAttemptIntervalMs, 0) != net::CONNECTION_ATTEMPT_STARTED)
        return false;
    network.active = true;
    return true;
}

void ReceivePackets() {
    TestClientNetwork& network = *testClientNetwork;
    // Receive also drives the attached plug-ins, so downloads advance only while this is being
    // called.
    while ((network.packet = network.peer.Receive()) != nullptr) {
        HandleTestClientPacket(*network.packet);
        // The packet's data is freed here, so a handler must copy whatever it wants to keep.
        network.peer.DeallocatePacket(network.packet);
        network.packet = nullptr;
    }
}

void ReadPlayerData(const net::Packet& packet) {
    int32_t playerId = -1;
    BitStream idReader = PayloadReader(packet.data, packet.length);
    // The id is checked before it indexes the table: 127 is the last one accepted, while 128 or an
    // unreadable id leaves every entry unchanged.
    if (!idReader.ReadInt32(playerId) || playerId < 0 || playerId >= kRemotePlayerCount) return;

    // Fields the relay cannot hold keep the values the entry had.
    RemotePlayerEntry& entry = RemotePlayerTable[playerId];
    PlayerSyncData sync;
    sync.health = entry.health;
    sync.x = entry.position[0];
    sync.y = entry.position[1];
    sync.z = entry.position[2];
    sync.heading = entry.heading;
    sync.quaternionX = entry.quaternion[0];
    sync.quaternionY = entry.quaternion[1];
    sync.quaternionZ = entry.quaternion[2];
    sync.quaternionW = entry.quaternion[3];
    sync.speed = entry.speed;
    sync.velocityX = entry.velocity[0];
    sync.velocityY = entry.velocity[1];
    sync.velocityZ = entry.velocity[2];
    // A second reader starts again at the payload's beginning, since idReader has already moved
    // past the id.
    BitStream in = PayloadReader(packet.data, packet.length);
    sync.Read(in);

    entry.playerId = playerId;
    entry.health = sync.health;
    // Must run before the new position is stored: going from x 10 to x 12 leaves 10 here, while a
    // later copy would give 12 twice.
    std::memcpy(entry.previousPosition, entry.position, sizeof entry.position);
    entry.position[0] = sync.x;
    entry.position[1] = sync.y;
    entry.position[2] = sync.z;
    entry.heading = sync.heading;
    entry.quaternion[0] = sync.quaternionX;
    entry.quaternion[1] = sync.quaternionY;
    entry.quaternion[2] = sync.quaternionZ;
    entry.quaternion[3] = sync.quaternionW;
    entry.speed = sync.speed;
    entry.velocity[0] = sync.velocityX;
    entry.velocity[1] = sync.velocityY;
    entry.velocity[2] = sync.velocityZ;
}

void SetUpFileTransfer() {
    TestClientNetwork& network = *testClientNetwork;
    network.peer.AttachPlugin(&network.directoryDeltaTransfer);
    network.peer.AttachPlugin(&network.fileListTransfer);
    network.directoryDeltaTransfer.SetApplicationDirectory(kApplicationDirectory);
    // The delta plug-in moves files through the list plug-in, so this link must exist before a
    // download is requested.
    network.directoryDeltaTransfer.SetFileListTransferPlugin(&network.fileListTransfer);
    serverAddress = net::UNASSIGNED_SYSTEM_ADDRESS;
}

void RequestClientFiles() {
    // The plug-in lists what the download folder already holds and sends those hashes along.
    const uint16_t setId = testClientNetwork->directoryDeltaTransfer.DownloadFromSubdirectory(
        "", kDownloadFolder, true, serverAddress, &testCallback, net::HIGH_PRIORITY, kOrderingChannel);
    // A valid id means only that the request went out; the files arrive later through
    // testCallback.
    if (setId == net::FileListTransfer::kInvalidSetId) {
        PrintLine("Download failed.  Host unreachable.");
    } else {
        PrintLine("Downloading set " + std::to_string(setId));
    }
}

void SignalPlayerConnect(int32_t id) {
    BitStream payload;
    WriteRpcPayload(payload, rpc::PlayerConnect{id});
    testClientNetwork->rpc.Signal(rpc::PlayerConnect::info.name, &payload, rpc::PlayerConnect::info.priority,
                                  rpc::PlayerConnect::info.reliability, kOrderingChannel, kServer, true);
}


void RunTestClientPass(std::time_t now) {
    TestClientNetwork& network = *testClientNetwork;
    if (!network.active) return;
    // Draining first lets a join reply already queued set joined, which avoids a needless request
    // below.
    ReceivePackets();
    // The comparison is strict: after a request at second 1000, second 1010 is still too early and
    // 1011 sends again.
    if (network.connected && !network.joined && now - lastJoinRequest > kJoinRequestIntervalSeconds) {
        SendJoinRequest();
        lastJoinRequest = now;
        RequestClientFiles();
    }
}
