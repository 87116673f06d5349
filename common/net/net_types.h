#pragma once
// Addresses, GUIDs, packets and send settings of the network layer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

enum PacketPriority : int {
    IMMEDIATE_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
};

enum PacketReliability : int {
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
    RELIABLE_SEQUENCED = 4,
};

// IPv4 address and port, both in host byte order.
struct SystemAddress {
    uint32_t ip = 0xFFFFFFFFu;
    uint16_t port = 0;

    bool IsAssigned() const { return !(ip == 0xFFFFFFFFu && port == 0); }
    // "a.b.c.d|port", or "a.b.c.d" without the port; "UNASSIGNED_SYSTEM_ADDRESS" when unassigned.
    std::string ToString(bool withPort = true, char portDelimiter = '|') const;
    bool operator==(const SystemAddress&) const = default;
};

inline constexpr SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

struct Guid {
    uint64_t g = UINT64_MAX;

    bool IsAssigned() const { return g != UINT64_MAX; }
    // The value in decimal, or "UNASSIGNED_RAKNET_GUID".
    std::string ToString() const;
    bool operator==(const Guid&) const = default;
};

inline constexpr Guid UNASSIGNED_GUID{};

// A send target: a GUID when one is assigned, else the system address.
struct AddressOrGuid {
    Guid guid = UNASSIGNED_GUID;
    SystemAddress address = UNASSIGNED_SYSTEM_ADDRESS;

    AddressOrGuid() = default;
    AddressOrGuid(Guid g) : guid(g) {}
    AddressOrGuid(SystemAddress a) : address(a) {}
    AddressOrGuid(Guid g, SystemAddress a) : guid(g), address(a) {}
    bool IsUndefined() const { return !guid.IsAssigned() && !address.IsAssigned(); }
};

struct Packet {
    SystemAddress systemAddress;
    Guid guid;
    uint32_t length = 0;   // bytes
    uint8_t* data = nullptr;
};

// Connection messages of the layer, numbered as the game protocol expects them.
enum ConnectionMessage : uint8_t {
    ID_CONNECTED_PING = 0,
    ID_UNCONNECTED_PING = 1,
    ID_CONNECTION_REQUEST_ACCEPTED = 16,
    ID_CONNECTION_ATTEMPT_FAILED = 17,
    ID_ALREADY_CONNECTED = 18,
    ID_NEW_INCOMING_CONNECTION = 19,
    ID_NO_FREE_INCOMING_CONNECTIONS = 20,
    ID_DISCONNECTION_NOTIFICATION = 21,
    ID_CONNECTION_LOST = 22,
    ID_CONNECTION_BANNED = 23,
    ID_INVALID_PASSWORD = 24,
    ID_INCOMPATIBLE_PROTOCOL_VERSION = 25,
    ID_IP_RECENTLY_CONNECTED = 26,
    ID_TIMESTAMP = 27,
    ID_RPC_PLUGIN = 74,
    ID_USER_PACKET_ENUM = 134,
};

inline constexpr int PROTOCOL_VERSION = 6;

enum SocketFamily : int { FAMILY_IPV4 = 2, FAMILY_IPV6 = 23 };

struct SocketDescriptor {
    uint16_t port = 0;
    char hostAddress[32] = {};
    int socketFamily = FAMILY_IPV4;
};

enum StartupResult {
    RAKNET_STARTED,
    RAKNET_ALREADY_STARTED,
    INVALID_SOCKET_DESCRIPTORS,
    INVALID_MAX_CONNECTIONS,
    SOCKET_FAMILY_NOT_SUPPORTED,
    SOCKET_PORT_ALREADY_IN_USE,
    SOCKET_FAILED_TO_BIND,
    STARTUP_OTHER_FAILURE,
};

enum ConnectionAttemptResult {
    CONNECTION_ATTEMPT_STARTED,
    INVALID_PARAMETER,
    CANNOT_RESOLVE_DOMAIN_NAME,
    ALREADY_CONNECTED_TO_ENDPOINT,
    CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS,
    SECURITY_INITIALIZATION_FAILED,
};

// Per-connection counters; StatisticsToString turns them into text.
struct Statistics {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t messagesSent = 0;
    uint64_t messagesReceived = 0;
    uint64_t packetsResent = 0;
    float packetLossPercent = 0.0f;
    uint32_t lastPingMs = 0;
    uint32_t averagePingMs = 0;
    uint64_t connectedMs = 0;
};

// Messages an incoming connection sent over its limits (see Peer::SetIncomingLimits).
struct ConnectionFlood {
    SystemAddress address;
    Guid guid;
    uint64_t dropped = 0;
    // Within the limits, but on the bulk channel without being the file transfer's: dropped,
    // for the application to count as it counts messages it does not know.
    uint64_t unknownOnBulk = 0;
    bool kick = false;  // far above a limit for the set number of seconds; named once
};

struct FloodReport {
    std::vector<ConnectionFlood> connections;
    uint64_t queueFull = 0;  // dropped because the application had not taken what came before
};

// Writes the statistics as text into buffer (at most bufferSize - 1 characters and a zero).
void StatisticsToString(const Statistics* statistics, char* buffer, size_t bufferSize, int verbosityLevel);

}  // namespace net
