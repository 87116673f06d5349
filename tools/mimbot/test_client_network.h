#pragma once
// The test client's one network object and the handling of everything the server sends it.

#include <cstdint>
#include <ctime>

#include "net/file_transfer.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "protocol.h"
#include "client_config.h"

inline constexpr unsigned kTestClientMaxConnections = 8;
inline constexpr unsigned kConnectAttempts = 12;
inline constexpr unsigned kConnectAttemptIntervalMs = 500;
inline constexpr std::time_t kJoinRequestIntervalSeconds = 10;
inline constexpr char kApplicationDirectory[] = ".//";
// Below the application directory: the folder beside the working folder.
inline constexpr char kDownloadFolder[] = "..//pls";

struct TestClientNetwork {
    // The plug-ins come before the peer so that the peer goes first when the object is destroyed.
    net::Rpc rpc;  // no handlers: the test client only signals "PlayerConnect"
    net::DirectoryDeltaTransfer directoryDeltaTransfer;
    net::FileListTransfer fileListTransfer;
    net::Peer peer;
    net::Packet* packet = nullptr;
    bool connected = false;
    bool active = false;  // packets are drained only while a connection is under way
    bool joined = false;
    int32_t localPlayerId = 0;
};

struct RemotePlayerEntry {
    int32_t playerId = 0;
    int32_t health = 0;
    float position[3] = {};
    float previousPosition[3] = {};
    float heading = 0;
    float quaternion[4] = {};
    float speed = 0;
    float velocity[3] = {};
};

inline constexpr int32_t kRemotePlayerCount = 128;
extern RemotePlayerEntry RemotePlayerTable[kRemotePlayerCount];

extern ClientConfig testClientConfig;
extern TestClientNetwork* testClientNetwork;
// The server, once it has accepted the connection; file requests go to it.
extern net::SystemAddress serverAddress;
// Wall-clock seconds of the last join request; 0 lets the first one leave at once.
extern std::time_t lastJoinRequest;

// False when a text is missing or the client socket cannot be opened.
bool ConnectToServer(const char* ip, const char* port, const char* clientport);
void ReceivePackets();
// What the loop does with one packet that no plug-in took.
void HandleTestClientPacket(const net::Packet& packet);
// Stores one relayed on-foot state; a player id outside the table is ignored.
void ReadPlayerData(const net::Packet& packet);
void SignalPlayerConnect(int32_t id);
// One pass of the main loop.
void RunTestClientPass(std::time_t now);
// Attaches the download plug-ins and sets the application directory; serverAddress is
// unassigned afterwards.
void SetUpFileTransfer();
// Asks the server for every file it offers that the download folder lacks or holds otherwise.
void RequestClientFiles();
