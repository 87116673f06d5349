#pragma once
// The layer's own messages that open a connection, before any application data flows, and the
// rules that decide whether a connection may carry application data at all.
//
// Client: "hello" {identifier 9, protocol version, GUID, password}; the server answers
// "welcome" {identifier 16, its GUID} or refuses by closing with the refusal's message number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net_types.h"

namespace net {

inline constexpr uint8_t kHelloId = 9;  // the library's number of a connection request
inline constexpr uint8_t kWelcomeId = ID_CONNECTION_REQUEST_ACCEPTED;

struct Hello {
    int version = PROTOCOL_VERSION;
    Guid guid;
    std::string password;
};

std::vector<uint8_t> WriteHello(const Hello& hello);
std::optional<Hello> ReadHello(const uint8_t* data, size_t length);
std::vector<uint8_t> WriteWelcome(Guid serverGuid);
std::optional<Guid> ReadWelcome(const uint8_t* data, size_t length);

struct AdmissionFacts {
    int version = PROTOCOL_VERSION;
    bool guidAssigned = true;  // the unassigned GUID names no one, so nothing could be sent to it
    bool banned = false;
    bool guidAlreadyConnected = false;
    unsigned incomingConnections = 0;  // already accepted
    unsigned maximumIncoming = 0;
    unsigned allConnections = 0;
    unsigned maximumConnections = 0;
    bool passwordMatches = true;
};

// 0 to accept, else the message number the client is refused with.
uint8_t DecideAdmission(const AdmissionFacts& facts);

// Compares in time independent of where the texts differ.
bool PasswordsMatch(std::string_view expected, std::string_view given);

// Application data that would read as a connection event (also behind a timestamp) is dropped.
bool LooksLikeConnectionMessage(const uint8_t* data, size_t length);

}  // namespace net
