#include "server_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class ServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_support::MakeTemporaryFolder("drovak-config-");
        path_ = (folder_ / "Drovak.ini").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Drops the warnings that ReadServerConfigFrom returns; tests that look at them write the file
    // and call the reader themselves.
    ServerConfig Read(const std::string& contents) {
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before it is read. A named stream could still hold the text in its
        // buffer at that point. Opening truncates, so a second Read in one test replaces the first
        // text.
        std::ofstream(path_) << contents;
        ServerConfig config;
        ReadServerConfigFrom(config, path_.c_str());
        return config;
    }

    fs::path folder_;
    // SetUp only builds this name; no file is there until a test writes one.
    std::string path_;
};

TEST_F(ServerConfigTest, MissingFileGivesEveryDefault) {
    ServerConfig config;
    ReadServerConfigFrom(config, (folder_ / "absent.ini").string().c_str());
    EXPECT_EQ(config.port, "");
    EXPECT_EQ(config.gamemode, "");
    EXPECT_EQ(config.servername, "");
    EXPECT_EQ(config.maxplayers, 32);
    EXPECT_TRUE(config.announce);
    EXPECT_FALSE(config.debug);
    EXPECT_EQ(config.hour, 12);
    EXPECT_EQ(config.minute, 0);
    EXPECT_FLOAT_EQ(config.timescale, 2.0f);
    EXPECT_FALSE(config.freeze);
    EXPECT_EQ(config.day, 1);
    EXPECT_EQ(config.month, 6);
    EXPECT_EQ(config.year, 2016);
    EXPECT_EQ(config.weather, "");
    EXPECT_EQ(config.password, "quilby_rof");
    EXPECT_EQ(config.masterip, "");
    EXPECT_EQ(config.masterport, 7000);
    EXPECT_EQ(config.masterkey, "Qm3TzW8pHb2NxV5c");
    EXPECT_EQ(config.bindip, "");
    EXPECT_EQ(config.mysqltimeout, 5);
}

// Each value here differs from the default checked in MissingFileGivesEveryDefault, so a key that
// was skipped, or looked up under another section, would fail.
TEST_F(ServerConfigTest, ReadsEveryKeyFromItsSection) {
    const ServerConfig config = Read(
        "[Connection]\nport=2322\npassword=abcdefghij\nbindip=127.0.0.1\n"
        "[Scripts]\ngamemode=race\ndebug=true\n"
        "[Details]\nservername=My Server & Co\nannounce=False\nmaxplayers=16\nhour=30\nmin=45\n"
        "timescale=1.5\nfreeze=True\nweather=RAIN\nmasterip=master.example\nmasterport=7100\n"
        "masterkey=ABCDEFGH12345678\n");
    EXPECT_EQ(config.port, "2322");
    EXPECT_EQ(config.password, "abcdefghij");
    EXPECT_EQ(config.bindip, "127.0.0.1");
    EXPECT_EQ(config.gamemode, "race");
    EXPECT_TRUE(config.debug);
    EXPECT_EQ(config.servername, "My Server & Co");
    EXPECT_FALSE(config.announce);
    EXPECT_EQ(config.maxplayers, 16);
    EXPECT_EQ(config.hour, 30);  // kept as read: clients get it unchanged
    EXPECT_EQ(config.minute, 45);
    EXPECT_FLOAT_EQ(config.timescale, 1.5f);
    EXPECT_TRUE(config.freeze);
    EXPECT_EQ(config.weather, "RAIN");
    EXPECT_EQ(config.masterip, "master.example");
    EXPECT_EQ(config.masterport, 7100);
    EXPECT_EQ(config.masterkey, "ABCDEFGH12345678");
}

// The keys stand under the wrong headings on purpose. A lookup by key name alone would give 9999,
// "wrong" and 5 instead of the defaults.
TEST_F(ServerConfigTest, KeysOfAnotherSectionAreNotTaken) {
    const ServerConfig config = Read("[Details]\nport=9999\ngamemode=wrong\n[Connection]\nmaxplayers=5\n");
    EXPECT_EQ(config.port, "");
    EXPECT_EQ(config.gamemode, "");
    EXPECT_EQ(config.maxplayers, 32);
}

struct BoolCase {
    const char* text;
    bool expected;
};

// A parameter table belongs to one fixture class, hence a class of its own for this table.
// ServerConfigTest brings the folder and Read, and WithParamInterface brings GetParam.
class ServerConfigBoolTest : public ServerConfigTest, public ::testing::WithParamInterface<BoolCase> {};

// The same text goes to three keys with different defaults: announce starts as true, debug and
// freeze as false. An unrecognised text such as "yes" must therefore turn announce off, not leave
// it at its default.
TEST_P(ServerConfigBoolTest, OnlyTrueAndTrueWithCapitalAreTrue) {
    const std::string text = GetParam().text;
    const ServerConfig config =
        Read("[Scripts]\ndebug=" + text + "\n[Details]\nannounce=" + text + "\nfreeze=" + text + "\n");
    EXPECT_EQ(config.debug, GetParam().expected);
    EXPECT_EQ(config.announce, GetParam().expected);
    EXPECT_EQ(config.freeze, GetParam().expected);
}

// Case matters, so "TRUE" is false, while the trailing space in "true " is ignored. An empty value
// counts as false, even for announce. The tests are named by index because googletest allows only
// letters, digits and underscores in these names, which "true " would break.
INSTANTIATE_TEST_SUITE_P(Texts, ServerConfigBoolTest,
                         ::testing::Values(BoolCase{"True", true}, BoolCase{"true", true}, BoolCase{"TRUE", false},
                                           BoolCase{"yes", false}, BoolCase{"1", false}, BoolCase{"", false},
                                           BoolCase{"true ", true}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

struct TimescaleCase {
    const char* text;
    float expected;
};

class ServerConfigTimescaleTest : public ServerConfigTest, public ::testing::WithParamInterface<TimescaleCase> {};

// Text without a number gives 0, not the default of 2, and the value is not clamped, so negative
// and infinite scales come through.
TEST_P(ServerConfigTimescaleTest, ReadsLikeAtof) {
    const ServerConfig config = Read(std::string("[Details]\ntimescale=") + GetParam().text + "\n");
    EXPECT_FLOAT_EQ(config.timescale, GetParam().expected);
}

// "3x" stops at the x and gives 3. The largest float is about 3.4e38, so 1e39 becomes infinity,
// which EXPECT_FLOAT_EQ accepts as equal to HUGE_VALF.
INSTANTIATE_TEST_SUITE_P(Texts, ServerConfigTimescaleTest,
                         ::testing::Values(TimescaleCase{"abc", 0.0f}, TimescaleCase{"0.5", 0.5f},
                                           TimescaleCase{"3x", 3.0f}, TimescaleCase{"-1", -1.0f},
                                           TimescaleCase{"1e39", HUGE_VALF}, TimescaleCase{"-1e39", -HUGE_VALF}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

struct MaxPlayersCase {
    const char* text;
    int32_t expected;
};

class ServerConfigMaxPlayersTest : public ServerConfigTest, public ::testing::WithParamInterface<MaxPlayersCase> {};

// Each connection needs a player slot, so the connection limit never passes the 100 slots.
TEST_P(ServerConfigMaxPlayersTest, StaysWithinThePlayerSlots) {
    const ServerConfig config = Read(std::string("[Details]\nmaxplayers=") + GetParam().text + "\n");
    EXPECT_EQ(config.maxplayers, GetParam().expected);
}

// 100 is the last value kept and 101 the first one cut. A negative number goes to 0 rather than
// back to the default of 32.
INSTANTIATE_TEST_SUITE_P(Texts, ServerConfigMaxPlayersTest,
                         ::testing::Values(MaxPlayersCase{"0", 0}, MaxPlayersCase{"64", 64},
                                           MaxPlayersCase{"100", 100}, MaxPlayersCase{"101", 100},
                                           MaxPlayersCase{"5000", 100}, MaxPlayersCase{"-3", 0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

struct MysqlTimeoutCase {
    const char* text;
    int32_t expected;
};

class ServerConfigMysqlTimeoutTest : public ServerConfigTest, public ::testing::WithParamInterface<MysqlTimeoutCase> {};

// A time-out of 0 would let a database that stops answering hold the server for ever.
TEST_P(ServerConfigMysqlTimeoutTest, IsAtLeastOneSecond) {
    const ServerConfig config = Read(std::string("[Scripts]\nmysqltimeout=") + GetParam().text + "\n");
    EXPECT_EQ(config.mysqltimeout, GetParam().expected);
}

// An empty value falls back to the default of 5, whereas a typed 0 or -5 is raised to 1, so the
// reader has to tell "nothing typed" from zero.
INSTANTIATE_TEST_SUITE_P(Texts, ServerConfigMysqlTimeoutTest,
                         ::testing::Values(MysqlTimeoutCase{"2", 2}, MysqlTimeoutCase{"30", 30},
                                           MysqlTimeoutCase{"1", 1}, MysqlTimeoutCase{"0", 1},
                                           MysqlTimeoutCase{"-5", 1}, MysqlTimeoutCase{"", 5}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST_F(ServerConfigTest, FloodLimitsComeFromTheirOwnSection) {
    const ServerConfig defaults = Read("");
    EXPECT_EQ(defaults.messagespersecond, 1000);
    EXPECT_EQ(defaults.reliablepersecond, 100);
    EXPECT_EQ(defaults.floodkickseconds, 5);
    EXPECT_EQ(defaults.pendingperaddress, 16);

    // The 7 under [Details] is a decoy: getting 200 shows that the key is taken from [Limits].
    const ServerConfig set = Read(
        "[Details]\nmessagespersecond=7\n"
        "[Limits]\nmessagespersecond=200\nreliablepersecond=0\nfloodkickseconds=3\npendingperaddress=-4\n");
    EXPECT_EQ(set.messagespersecond, 200);
    EXPECT_EQ(set.reliablepersecond, 0);  // off
    EXPECT_EQ(set.floodkickseconds, 3);
    EXPECT_EQ(set.pendingperaddress, 0);  // a negative limit is none
}

// "gamemodes//" takes 11 characters and ".lua" 4, so a name of 48 makes 63, and the terminating
// zero fills the 64th byte. An empty name is not refused.
TEST(BuildGamemodePath, FitsNamesUpToFortyEightCharacters) {
    char path[64];
    ASSERT_TRUE(BuildGamemodePath("example", path, sizeof path));
    EXPECT_STREQ(path, "gamemodes//example.lua");
    ASSERT_TRUE(BuildGamemodePath("", path, sizeof path));
    EXPECT_STREQ(path, "gamemodes//.lua");

    const std::string longest(48, 'a');
    ASSERT_TRUE(BuildGamemodePath(longest, path, sizeof path));
    EXPECT_EQ(std::string(path), "gamemodes//" + longest + ".lua");
}

TEST(BuildGamemodePath, RefusesLongerNamesWithoutWritingPastTheBuffer) {
    // Both members are char arrays, so no padding separates them and the first byte written past
    // path lands in guard.
    struct Guarded {
        char path[64];
        char guard[16];
    } buffer;
    // Filling the buffer with 'x' first means the empty path seen after a refusal was written by
    // the function and was not there before.
    std::memset(&buffer, 'x', sizeof buffer);
    // A name of 49 needs 65 bytes, one more than path has.
    EXPECT_FALSE(BuildGamemodePath(std::string(49, 'a'), buffer.path, sizeof buffer.path));
    EXPECT_STREQ(buffer.path, "");
    EXPECT_EQ(std::string(buffer.guard, sizeof buffer.guard), std::string(16, 'x'));
    EXPECT_FALSE(BuildGamemodePath(std::string(300, 'b'), buffer.path, sizeof buffer.path));
}

}  // namespace

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. An empty warnings list means that the settings are accepted silently.
struct WarningCase {
    const char* name;
    const char* ini;
    std::vector<std::string> warnings;
};

class ServerConfigWarningTest : public ServerConfigTest, public ::testing::WithParamInterface<WarningCase> {};

// Whole vectors are compared, so an extra warning, a missing one or a different order fails as
// well as changed wording.
TEST_P(ServerConfigWarningTest, NamesEachSettingTheServerCannotUseAsTyped) {
    std::ofstream(path_) << GetParam().ini;
    ServerConfig config;
    EXPECT_EQ(ReadServerConfigFrom(config, path_.c_str()), GetParam().warnings);
}

const char* const kNoNetwork = ": the server opens no network and nobody can join.";
const char* const kSystemPicks = " is not a port number from 0 to 65535: the system picks a free port instead.";

// Cases about other settings include a usable port, since leaving it out adds the "port is not
// set" warning. A typed port=0 is silent, although "abc" ends up as a system-picked port too: the
// warning depends on the text and not just on the number read. "Both" fixes the order, with
// [Connection] ahead of [Details].
INSTANTIATE_TEST_SUITE_P(
    Settings, ServerConfigWarningTest,
    ::testing::Values(
        WarningCase{"Usable", "[Connection]\nport=7777\n[Details]\nmaxplayers=100\n", {}},
        WarningCase{"PortZeroAsTyped", "[Connection]\nport=0\n", {}},
        WarningCase{"NoPort", "[Details]\nmaxplayers=4\n", {std::string("[Connection] port is not set") + kNoNetwork}},
        WarningCase{"PortText", "[Connection]\nport=abc\n", {std::string("[Connection] port=abc") + kSystemPicks}},
        WarningCase{"PortTooLarge", "[Connection]\nport=65536\n", {std::string("[Connection] port=65536") + kSystemPicks}},
        WarningCase{"PortFarTooLarge", "[Connection]\nport=99999999999999999999\n",
                    {std::string("[Connection] port=99999999999999999999") + kSystemPicks}},
        WarningCase{"PortNegative", "[Connection]\nport=-1\n", {std::string("[Connection] port=-1") + kSystemPicks}},
        WarningCase{"PortWithText",
                    "[Connection]\nport=7792x\n",
                    {"[Connection] port=7792x has more than a number: the server listens on port 7792."}},
        WarningCase{"MysqlTimeoutBelowASecond", "[Connection]\nport=7777\n[Scripts]\nmysqltimeout=0\n",
                    {"[Scripts] mysqltimeout=0 is less than a second: the server waits 1 second for the database."}},
        WarningCase{"NoPlayers", "[Connection]\nport=7777\n[Details]\nmaxplayers=0\n",
                    {std::string("[Details] maxplayers=0 allows no player") + kNoNetwork}},
        WarningCase{"NegativePlayers", "[Connection]\nport=7777\n[Details]\nmaxplayers=-3\n",
                    {std::string("[Details] maxplayers=-3 allows no player") + kNoNetwork}},
        WarningCase{"TooManyPlayers",
                    "[Connection]\nport=7777\n[Details]\nmaxplayers=5000\n",
                    {"[Details] maxplayers=5000 is more than 100: the server takes 100 players."}},
        WarningCase{"NegativeFloodLimit", "[Connection]\nport=7777\n[Limits]\nfloodkickseconds=-1\n",
                    {"[Limits] floodkickseconds=-1 is negative: the limit is off."}},
        WarningCase{"Both", "[Connection]\nport=abc\n[Details]\nmaxplayers=0\n",
                    {std::string("[Connection] port=abc") + kSystemPicks,
                     std::string("[Details] maxplayers=0 allows no player") + kNoNetwork}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerConfigTest, AMissingFileIsNamedBesideWhatItsDefaultsMean) {
    ServerConfig config;
    const std::string absent = (folder_ / "absent.ini").string();
    const std::vector<std::string> warnings = ReadServerConfigFrom(config, absent.c_str());
    // ASSERT and not EXPECT, because the lines below index the vector and would read past its end
    // if it were shorter.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "The settings file " + absent + " was not found: the server runs on its default settings.");
    EXPECT_EQ(warnings[1], std::string("[Connection] port is not set") + kNoNetwork);
}

struct PortNumberCase {
    const char* text;
    uint16_t port;
};

class PortNumberTest : public ::testing::TestWithParam<PortNumberCase> {};

TEST_P(PortNumberTest, ReadsTheLeadingNumberWhenItFitsAPort) { EXPECT_EQ(PortNumber(GetParam().text), GetParam().port); }

// 65535 is the highest port that fits. 65536 gives 0 instead of wrapping round, and so does the
// twenty-digit number, which is too large even for 64 bits.
INSTANTIATE_TEST_SUITE_P(Texts, PortNumberTest,
                         ::testing::Values(PortNumberCase{"7777", 7777}, PortNumberCase{"7792x", 7792},
                                           PortNumberCase{"abc", 0}, PortNumberCase{"", 0}, PortNumberCase{"-1", 0},
                                           PortNumberCase{"65535", 65535}, PortNumberCase{"65536", 0},
                                           PortNumberCase{"99999999999999999999", 0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

}  // namespace
