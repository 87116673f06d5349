#pragma once
// The system's own messages (identifiers 135 to 139), the bare text packet and the rules for
// finding a packet's identifier and payload. Every side writes and reads through these, so the
// layouts exist once.
//
// Each message struct writes its identifier and fields in wire order; Read takes a stream that
// starts at the byte after the identifier (see PayloadReader). A field the stream cannot hold
// is not read: it keeps the value it had, and Read returns false.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bit_stream.h"
#include "net/net_types.h"

inline constexpr uint8_t ID_PLAYER_JOIN = net::ID_USER_PACKET_ENUM + 1;  // 135
inline constexpr uint8_t ID_PLAYER_SYNC = net::ID_USER_PACKET_ENUM + 2;
inline constexpr uint8_t ID_VEHICLE_SYNC = net::ID_USER_PACKET_ENUM + 3;
inline constexpr uint8_t ID_PLAYER_LEFT = net::ID_USER_PACKET_ENUM + 4;
inline constexpr uint8_t ID_CHAT_MESSAGE = net::ID_USER_PACKET_ENUM + 5;  // 139

// A server refuses a join whose version text differs from this one.
inline constexpr char kProtocolVersion[] = "0.1b RC3-1";

// The identifier reported for an empty packet, or for a timestamped one too short to hold one.
inline constexpr uint8_t kNoPacketIdentifier = 255;

// Every send of the system uses this ordering channel.
inline constexpr uint8_t kOrderingChannel = 0;

// The connection password always travels as this many bytes; server and clients must agree.
inline constexpr size_t kPasswordLength = 10;
// The password setting's value when a configuration names none, the same on every side.
inline constexpr char kDefaultPassword[] = "quilby_rof";

// The password as the peer takes it: its first ten bytes, zero-padded.
struct PaddedPassword {
    char bytes[kPasswordLength] = {};
};
PaddedPassword PadPassword(std::string_view password);
// The start-up warning for a password setting longer than the peer takes, of which only the
// first ten characters count (the value itself is never shown); empty for any other.
std::string PasswordLengthWarning(std::string_view password);

struct SendInfo {
    net::PacketPriority priority;
    net::PacketReliability reliability;
};

// First byte, or byte 9 behind an ID_TIMESTAMP prefix; never reads past length.
uint8_t GetPacketIdentifier(const uint8_t* data, size_t length);
inline uint8_t GetPacketIdentifier(const net::Packet* packet) {
    return packet ? GetPacketIdentifier(packet->data, packet->length) : kNoPacketIdentifier;
}

// Offset of the first byte behind the identifier, at most length.
size_t PayloadOffset(const uint8_t* data, size_t length);
// A reader over the payload, bounded by the packet; the packet must outlive it.
BitStream PayloadReader(const uint8_t* data, size_t length);

// ID_PLAYER_JOIN, client to server.
struct JoinRequest {
    static constexpr uint8_t kId = ID_PLAYER_JOIN;
    static constexpr SendInfo kSend{net::HIGH_PRIORITY, net::RELIABLE_ORDERED};
    // What the server keeps of a name.
    static constexpr size_t kServerNameKeep = 63;

    std::string name;
    std::string version;

    void Write(BitStream& out) const;
    // Keeps at most maxNameKeep bytes of the name; the version is kept whole.
    bool Read(BitStream& in, size_t maxNameKeep = BitStream::kMaxStringLength);
};

// ID_PLAYER_JOIN, server to the joining client.
struct JoinReply {
    static constexpr uint8_t kId = ID_PLAYER_JOIN;
    static constexpr SendInfo kSend{net::HIGH_PRIORITY, net::RELIABLE_ORDERED};

    int32_t playerId = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    bool clockFrozen = false;
    std::string weather;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;

    void Write(BitStream& out) const;
    // The weather text is kept whole unless the caller asks for less.
    bool Read(BitStream& in, size_t maxWeatherKeep = BitStream::kMaxStringLength);
};

// ID_PLAYER_SYNC: a player's on-foot state, 844 bits; the relay has the same layout.
struct PlayerSyncData {
    static constexpr uint8_t kId = ID_PLAYER_SYNC;
    static constexpr SendInfo kSend{net::MEDIUM_PRIORITY, net::UNRELIABLE_SEQUENCED};

    int32_t playerId = 0;
    int32_t pedType = 0;
    int32_t model = 0;
    int32_t health = 0;
    int32_t armour = 0;
    int32_t weapon = 0;
    bool pedState = false;
    int32_t parachuteState = 0;
    bool aiming = false;
    bool shooting = false;
    bool jumping = false;
    float x = 0, y = 0, z = 0;
    float heading = 0;
    float quaternionX = 0, quaternionY = 0, quaternionZ = 0, quaternionW = 0;
    float speed = 0;
    float velocityX = 0, velocityY = 0, velocityZ = 0;
    float aimX = 0, aimY = 0, aimZ = 0;
    int32_t vehicleId = -1;
    int32_t seat = 0;
    int64_t sentAt = 0;  // sender's seconds since 1970; relays pass it on unchanged

    void Write(BitStream& out) const;
    bool Read(BitStream& in);
};

// ID_VEHICLE_SYNC: the driven vehicle's state. The server's relay carries doorsLocked as well,
// which the client's own form leaves out.
enum class VehicleSyncForm { kClient, kRelay };

struct VehicleSyncData {
    static constexpr uint8_t kId = ID_VEHICLE_SYNC;
    static constexpr SendInfo kSend{net::MEDIUM_PRIORITY, net::UNRELIABLE_SEQUENCED};
    static constexpr int kDoorCount = 8;

    int32_t vehicleId = 0;
    int32_t model = 0;
    int32_t engineHealth = 0;
    int32_t fuelTankHealth = 0;
    float x = 0, y = 0, z = 0;
    float heading = 0;
    float quaternionX = 0, quaternionY = 0, quaternionZ = 0, quaternionW = 0;
    float velocityX = 0, velocityY = 0, velocityZ = 0;
    bool flagA = false;
    bool flagB = false;
    bool engineOn = false;
    int32_t stateA = 0;
    int32_t stateB = 0;
    int32_t state = 0;
    int32_t doorsLocked = 0;  // on the wire in the relay form only
    bool doors[kDoorCount] = {};
    int32_t driverId = 0;
    int64_t sentAt = 0;

    void Write(BitStream& out, VehicleSyncForm form) const;
    bool Read(BitStream& in, VehicleSyncForm form);
};

// ID_PLAYER_LEFT, server to every client.
struct PlayerLeft {
    static constexpr uint8_t kId = ID_PLAYER_LEFT;
    static constexpr SendInfo kSend{net::HIGH_PRIORITY, net::RELIABLE_ORDERED};

    int32_t playerId = 0;
    std::string name;

    void Write(BitStream& out) const;
    bool Read(BitStream& in, size_t maxNameKeep = BitStream::kMaxStringLength);
};

// ID_CHAT_MESSAGE, client to server: a line the player typed; "/" starts a command.
struct ChatMessage {
    static constexpr uint8_t kId = ID_CHAT_MESSAGE;
    static constexpr SendInfo kSend{net::LOW_PRIORITY, net::RELIABLE_ORDERED};

    std::string text;

    void Write(BitStream& out) const;
    bool Read(BitStream& in, size_t maxTextKeep = BitStream::kMaxStringLength);
};

// A packet that is only a text and its terminating zero, without identifier or length.
struct RawTextPacket {
    static constexpr SendInfo kSend{net::HIGH_PRIORITY, net::RELIABLE_ORDERED};

    std::string text;

    // A zero byte inside the text ends it for every reader.
    void Write(BitStream& out) const;
    // The bytes up to the first zero or the end of the packet, at most maxKeep of them.
    void Read(const uint8_t* data, size_t length, size_t maxKeep = BitStream::kMaxStringLength);
};
