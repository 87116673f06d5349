/*
 * Pins the text forms of addresses, guids and statistics, and the way ban patterns are parsed,
 * matched and expire. Addresses are 32-bit numbers with the first part in the highest byte; Ip
 * makes them from dotted text with the same parser the pattern tests examine. The ban list is
 * handed its time points, so expiry is tested without sleeping.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ban_list.h"
#include "net_types.h"

namespace net {
namespace {

TEST(AddressText, DottedWithPortUnassignedByName) {
    SystemAddress address{0x7F000001u, 7788};
    EXPECT_EQ(address.ToString(), "127.0.0.1|7788");
    EXPECT_EQ(address.ToString(false), "127.0.0.1");
    EXPECT_EQ(address.ToString(true, ':'), "127.0.0.1:7788");
    // All parts at 255 with a real port must still print as an address and not by the unassigned
    // name.
    EXPECT_EQ((SystemAddress{0xFFFFFFFFu, 80}).ToString(), "255.255.255.255|80");
    EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS.ToString(), "UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_FALSE(UNASSIGNED_SYSTEM_ADDRESS.IsAssigned());
}

TEST(GuidText, DecimalOrUnassigned) {
    EXPECT_EQ((Guid{0}).ToString(), "0");
    // A value this close to the top would come out as -2 if it were printed as a signed number.
    EXPECT_EQ((Guid{UINT64_MAX - 1}).ToString(), "18446744073709551614");
    EXPECT_EQ(UNASSIGNED_GUID.ToString(), "UNASSIGNED_RAKNET_GUID");
}

TEST(StatisticsText, NamesEveryCounterAndStaysInsideTheBuffer) {
    Statistics s;
    s.bytesSent = 1234;
    s.messagesReceived = 56;
    s.packetsResent = 7;
    s.packetLossPercent = 12.5f;
    s.averagePingMs = 42;
    char text[1024];
    StatisticsToString(&s, text, sizeof text, 1);
    // The padding belongs to the expected text, so a changed label or column width fails here.
    EXPECT_NE(std::strstr(text, "Bytes sent                 1234\n"), nullptr);
    EXPECT_NE(std::strstr(text, "Messages received          56\n"), nullptr);
    EXPECT_NE(std::strstr(text, "Packets resent             7\n"), nullptr);
    EXPECT_NE(std::strstr(text, "Packet loss                12.5%\n"), nullptr);
    EXPECT_NE(std::strstr(text, "Average ping               42 ms\n"), nullptr);

    char small[16];
    // Filled with 'x', the buffer has no terminator until the function writes one. A length of 15
    // shows that the text was cut to fit and the zero put in the last byte.
    std::memset(small, 'x', sizeof small);
    StatisticsToString(&s, small, sizeof small, 1);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);

    // Null statistics must clear the text left by the earlier call.
    StatisticsToString(nullptr, text, sizeof text, 1);
    EXPECT_STREQ(text, "");
}

struct PatternCase {
    const char* pattern;
    const char* address;
    bool matches;
};

class BanPatternTest : public ::testing::TestWithParam<PatternCase> {};

uint32_t Ip(const char* text) {
    auto pattern = ParseAddressPattern(text);
    EXPECT_TRUE(pattern);
    return static_cast<uint32_t>((*pattern)[0]) << 24 | static_cast<uint32_t>((*pattern)[1]) << 16 |
           static_cast<uint32_t>((*pattern)[2]) << 8 | static_cast<uint32_t>((*pattern)[3]);
}

TEST_P(BanPatternTest, MatchesPerPart) {
    const PatternCase& c = GetParam();
    auto pattern = ParseAddressPattern(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(PatternMatches(*pattern, Ip(c.address)), c.matches) << c.pattern << " / " << c.address;
}

INSTANTIATE_TEST_SUITE_P(Patterns, BanPatternTest,
                         ::testing::Values(PatternCase{"10.0.0.1", "10.0.0.1", true},
                                           PatternCase{"10.0.0.1", "10.0.0.2", false},
                                           PatternCase{"10.0.0.*", "10.0.0.200", true},
                                           PatternCase{"10.*.0.1", "10.99.0.1", true},
                                           PatternCase{"10.*.0.1", "10.99.0.2", false},
                                           PatternCase{"*.*.*.*", "1.2.3.4", true},
                                           PatternCase{"192.168.*", "192.168.7.9", true},
                                           PatternCase{"192.168.*", "192.169.7.9", false},
                                           PatternCase{"*", "8.8.8.8", true}));

TEST(BanPattern, RefusesWhatIsNoPattern) {
    // Three parts are refused here because no star ends them. A trailing space, an empty part, a
    // sign and a doubled star are refused as well, so text is not trimmed or repaired.
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.0.0.1", "1..2.3", "a.b.c.d", "1.2.3.4 ", "-1.2.3.4",
                             "1.2.3.**"})
        EXPECT_FALSE(ParseAddressPattern(text)) << '"' << text << '"';
}

TEST(BanList, EntriesExpireUnlessPermanent) {
    BanList bans;
    auto start = BanList::Clock::now();
    // A ban of 1000 ms holds at 999 and is over at exactly 1000. A duration of 0 means permanent,
    // which is checked 1000 hours later.
    EXPECT_TRUE(bans.Add("10.0.0.*", 1000, start));
    EXPECT_TRUE(bans.Add("172.16.0.1", 0, start));
    EXPECT_FALSE(bans.Add("not an address", 0, start));
    EXPECT_TRUE(bans.IsBanned(Ip("10.0.0.5"), start + std::chrono::milliseconds(999)));
    EXPECT_FALSE(bans.IsBanned(Ip("10.0.0.5"), start + std::chrono::milliseconds(1000)));
    EXPECT_TRUE(bans.IsBanned(Ip("172.16.0.1"), start + std::chrono::hours(1000)));
    EXPECT_FALSE(bans.IsBanned(Ip("172.16.0.2"), start));
}

}  // namespace
}  // namespace net
