/*
 * Builds and parses the hello and the welcome, and holds the checks around them: which hello is
 * admitted, whether a password matches and whether application data imitates a connection event.
 * The functions keep no state; the caller gathers the facts for the decision. Both readers return
 * nothing on a wrong identifier or a cut message.
 */
#include "handshake.h"

#include "bit_stream.h"

namespace net {

namespace {
constexpr size_t kTimestampBytes = 9;
constexpr size_t kMaxPasswordBytes = 256;
}  // namespace

std::vector<uint8_t> WriteHello(const Hello& hello) {
    BitStream out;
    out.WriteUInt8(kHelloId);
    out.WriteUInt8(static_cast<uint8_t>(hello.version));
    out.WriteInt64(static_cast<int64_t>(hello.guid.g));
    out.WriteUInt16(static_cast<uint16_t>(hello.password.size()));
    out.WriteBytes(hello.password.data(), hello.password.size());
    return {out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()};
}

std::optional<Hello> ReadHello(const uint8_t* data, size_t length) {
    BitStream in(data, length);
    uint8_t id = 0, version = 0;
    int64_t guid = 0;
    uint16_t passwordLength = 0;
    if (!in.ReadUInt8(id) || id != kHelloId || !in.ReadUInt8(version) || !in.ReadInt64(guid) ||
        !in.ReadUInt16(passwordLength) || passwordLength > kMaxPasswordBytes)
        return std::nullopt;
    Hello hello;
    hello.version = version;
    hello.guid.g = static_cast<uint64_t>(guid);
    // The length was capped at 256 above, so a short packet claiming 65535 bytes cannot cause a
    // large allocation.
    hello.password.resize(passwordLength);
    if (!in.ReadBytes(hello.password.data(), passwordLength)) return std::nullopt;
    return hello;
}

std::vector<uint8_t> WriteWelcome(Guid serverGuid) {
    BitStream out;
    out.WriteUInt8(kWelcomeId);
    out.WriteInt64(static_cast<int64_t>(serverGuid.g));
    return {out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()};
}

std::optional<Guid> ReadWelcome(const uint8_t* data, size_t length) {
    BitStream in(data, length);
    uint8_t id = 0;
    int64_t guid = 0;
    if (!in.ReadUInt8(id) || id != kWelcomeId || !in.ReadInt64(guid)) return std::nullopt;
    return Guid{static_cast<uint64_t>(guid)};
}

// The first failing check picks the reason, so the order matters: a banned client with a wrong
// password is told of the ban, and the password result shows only to a client that passed
// everything else.
uint8_t DecideAdmission(const AdmissionFacts& facts) {
    if (facts.version != PROTOCOL_VERSION || !facts.guidAssigned) return ID_INCOMPATIBLE_PROTOCOL_VERSION;
    if (facts.banned) return ID_CONNECTION_BANNED;
    if (facts.guidAlreadyConnected) return ID_ALREADY_CONNECTED;
    if (facts.incomingConnections >= facts.maximumIncoming || facts.allConnections >= facts.maximumConnections)
        return ID_NO_FREE_INCOMING_CONNECTIONS;
    if (!facts.passwordMatches) return ID_INVALID_PASSWORD;
    return 0;
}

// The loop has no early exit and runs over the given text. The length difference is recorded first
// because the index wraps: "abcabc" against "abc" matches in every byte and fails only on size. An
// empty expected text is replaced by 0, which avoids a modulo by zero.
bool PasswordsMatch(std::string_view expected, std::string_view given) {
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i]) ^
                      static_cast<unsigned char>(expected.empty() ? 0 : expected[i % expected.size()]);
    return difference == 0;
}

bool LooksLikeConnectionMessage(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) return false;
    uint8_t id = data[0];
    if (id == ID_TIMESTAMP) {
        // With 9 bytes or fewer there is no identifier behind the timestamp; with 10, the one at
        // index 9 is judged instead.
        if (length <= kTimestampBytes) return false;
        id = data[kTimestampBytes];
    }
    return id >= ID_CONNECTION_REQUEST_ACCEPTED && id <= ID_IP_RECENTLY_CONNECTED;
}

}  // namespace net
