/*
 * Checks the opening of a connection without a network: the bytes of the hello and the welcome,
 * the decision on whom to let in, the password comparison and the recognition of connection
 * messages. The message tests write bytes and read them back, then cut or alter them and expect
 * nothing to be read. The admission test works on plain facts, where 0 means accepted and other
 * values are the message id of the refusal.
 */
#include "handshake.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(Hello, CarriesVersionGuidAndPasswordBytesExactly) {
    // The explicit length keeps the zero byte inside the password; a plain literal would end at
    // "ab".
    Hello hello{PROTOCOL_VERSION, Guid{0x0123456789ABCDEFull}, std::string("ab\0cd", 5)};
    auto bytes = WriteHello(hello);
    ASSERT_EQ(bytes.size(), 1u + 1 + 8 + 2 + 5);
    EXPECT_EQ(bytes[0], kHelloId);
    EXPECT_EQ(bytes[1], PROTOCOL_VERSION);
    // The GUID goes out with its highest byte first; the other byte order would put 0xEF here.
    EXPECT_EQ(bytes[2], 0x01);
    auto read = ReadHello(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, PROTOCOL_VERSION);
    EXPECT_EQ(read->guid, hello.guid);
    EXPECT_EQ(read->password, hello.password);
}

TEST(Hello, TruncatedOrForeignIsNoHello) {
    auto bytes = WriteHello({PROTOCOL_VERSION, Guid{7}, "quilby_rof"});
    // Each shorter length must fail, from nothing at all to one byte short, so the reader may not
    // accept a partial password.
    for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(ReadHello(bytes.data(), cut)) << cut;
    bytes[0] = kWelcomeId;
    EXPECT_FALSE(ReadHello(bytes.data(), bytes.size()));
}

TEST(Welcome, RoundTripsTheServerGuid) {
    auto bytes = WriteWelcome(Guid{42});
    auto guid = ReadWelcome(bytes.data(), bytes.size());
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->g, 42u);
    EXPECT_FALSE(ReadWelcome(bytes.data(), bytes.size() - 1));
}

struct AdmissionCase {
    const char* what;
    AdmissionFacts facts;
    uint8_t expected;
};

// The starting point that is let in: four places, none taken. Each refusal case below changes what
// it needs, so the result can be traced to that change.
AdmissionFacts Room() {
    AdmissionFacts f;
    f.maximumIncoming = 4;
    f.maximumConnections = 4;
    return f;
}

// Takes the facts by value, so the change stays in this copy. The lambdas passed in capture
// nothing, which lets them convert to a plain function pointer.
AdmissionFacts With(AdmissionFacts f, void (*change)(AdmissionFacts&)) {
    change(f);
    return f;
}

TEST(Admission, RefusalsInOrder) {
    // A count equal to its maximum is already full: 4 of 4 is refused. The last case breaks two
    // rules and pins their order: a banned client hears of the ban, not of the wrong password.
    const AdmissionCase cases[] = {
        {"accepted", Room(), 0},
        {"old version", With(Room(), [](AdmissionFacts& f) { f.version = 5; }), ID_INCOMPATIBLE_PROTOCOL_VERSION},
        {"the unassigned GUID", With(Room(), [](AdmissionFacts& f) { f.guidAssigned = false; }),
         ID_INCOMPATIBLE_PROTOCOL_VERSION},
        {"banned", With(Room(), [](AdmissionFacts& f) { f.banned = true; }), ID_CONNECTION_BANNED},
        {"duplicate", With(Room(), [](AdmissionFacts& f) { f.guidAlreadyConnected = true; }), ID_ALREADY_CONNECTED},
        {"incoming full", With(Room(), [](AdmissionFacts& f) { f.incomingConnections = 4; }),
         ID_NO_FREE_INCOMING_CONNECTIONS},
        {"no incoming allowed", With(Room(), [](AdmissionFacts& f) { f.maximumIncoming = 0; }),
         ID_NO_FREE_INCOMING_CONNECTIONS},
        {"all slots taken", With(Room(), [](AdmissionFacts& f) { f.allConnections = 4; }),
         ID_NO_FREE_INCOMING_CONNECTIONS},
        {"password", With(Room(), [](AdmissionFacts& f) { f.passwordMatches = false; }), ID_INVALID_PASSWORD},
        {"banned and wrong password",
         With(Room(), [](AdmissionFacts& f) { f.banned = true, f.passwordMatches = false; }), ID_CONNECTION_BANNED},
    };
    for (const auto& c : cases) EXPECT_EQ(DecideAdmission(c.facts), c.expected) << c.what;
}

TEST(Password, EqualOnlyWithSameLengthAndBytes) {
    EXPECT_TRUE(PasswordsMatch("quilby_rof", "quilby_rof"));
    EXPECT_TRUE(PasswordsMatch("", ""));
    EXPECT_FALSE(PasswordsMatch("quilby_rof", "quilby_roF"));
    // A common beginning is not enough, whichever side is shorter. The last check adds a zero
    // byte: three bytes against two, although both would look alike as C strings.
    EXPECT_FALSE(PasswordsMatch("quilby_rof", "quilby_ro"));
    EXPECT_FALSE(PasswordsMatch("quilby_ro", "quilby_rof"));
    EXPECT_FALSE(PasswordsMatch("", "x"));
    EXPECT_FALSE(PasswordsMatch("x", ""));
    EXPECT_FALSE(PasswordsMatch(std::string_view("ab\0", 3), "ab"));
}

TEST(ConnectionMessage, RecognisedAlsoBehindATimestamp) {
    auto looks = [](std::vector<uint8_t> bytes) { return LooksLikeConnectionMessage(bytes.data(), bytes.size()); };
    // Each id from 16 to 26 counts, both as the first byte and at index 9, behind the 27 and eight
    // more bytes.
    for (uint8_t id = 16; id <= 26; ++id) {
        EXPECT_TRUE(looks({id})) << int(id);
        EXPECT_TRUE(looks({27, 0, 0, 0, 0, 0, 0, 0, 0, id, 5})) << int(id);
    }
    EXPECT_FALSE(looks({}));
    EXPECT_FALSE(looks({15}));
    EXPECT_FALSE(looks({27}));
    // Nine bytes are the prefix alone: without a byte at index 9 there is no id to judge, and the
    // reader must not look past the end.
    EXPECT_FALSE(looks({27, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(looks({27, 0, 0, 0, 0, 0, 0, 0, 0, 136}));
    EXPECT_FALSE(looks({74, 2}));
    EXPECT_FALSE(looks({'~', 'b', '~'}));
}

}  // namespace
}  // namespace net
