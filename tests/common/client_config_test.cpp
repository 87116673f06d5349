/*
 * Checks how an ini file becomes a ClientConfig and how port text becomes a number. The fixture
 * tests write a file, read it through ReadClientConfig and compare the fields; a read also resets
 * keys the file lacks, so nothing carries over from an earlier one. Ports stay text in the config,
 * and ReadPortNumber converts them separately.
 */
#include "client_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// SetUp only names the ini file and does not create it, which is what the test without a file
// relies on.
class ClientConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_support::MakeTemporaryFolder("drovak-client-config-");
        path_ = (folder_ / "Drovak.ini").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read. Opening it truncates, so a second call replaces the file.
    void Write(const std::string& contents) { std::ofstream(path_) << contents; }

    fs::path folder_;
    std::string path_;
};

TEST_F(ClientConfigFile, ReadsEveryKeyFromItsSection) {
    Write("[Connection]\nip=127.0.0.1\nport=2322\nclientport=5000\npassword=secret1234\n"
          "[Details]\nusername=Bob\nsteam=false\n");
    ClientConfig config;
    ReadClientConfig(config, path_.c_str());
    EXPECT_EQ(config.ip, "127.0.0.1");
    EXPECT_EQ(config.port, "2322");
    EXPECT_EQ(config.clientport, "5000");
    EXPECT_EQ(config.username, "Bob");
    EXPECT_FALSE(config.steam);
    EXPECT_EQ(config.password, "secret1234");
}

TEST_F(ClientConfigFile, WithoutAFileEveryKeyTakesItsDefault) {
    ClientConfig config;
    // Set to values unlike the defaults, to show that the read overwrites them.
    config.ip = "left over";
    config.steam = false;
    ReadClientConfig(config, path_.c_str());
    EXPECT_EQ(config.ip, "");
    EXPECT_EQ(config.port, "");
    EXPECT_EQ(config.clientport, "");
    EXPECT_EQ(config.username, "");
    EXPECT_TRUE(config.steam);
    EXPECT_EQ(config.password, "quilby_rof");
}

TEST_F(ClientConfigFile, SteamIsTrueOnlyForTrueAndTrueCapitalised) {
    // An empty value is false but a missing key is true, so the two must not be treated alike.
    const struct {
        const char* line;
        bool expected;
    } cases[] = {
        {"steam=true\n", true},  {"steam=True\n", true}, {"steam=TRUE\n", false},
        {"steam=1\n", false},    {"steam=yes\n", false}, {"steam=\n", false},
        {"steam=trueish\n", false}, {"", true},  // a missing key keeps the default
    };
    for (const auto& c : cases) {
        Write(std::string("[Details]\nusername=x\n") + c.line);
        ClientConfig config;
        ReadClientConfig(config, path_.c_str());
        EXPECT_EQ(config.steam, c.expected) << "line: " << c.line;
    }
}

TEST_F(ClientConfigFile, AValueKeepsAtMost254Characters) {
    Write("[Details]\nusername=" + std::string(300, 'n') + "\n");
    ClientConfig config;
    ReadClientConfig(config, path_.c_str());
    EXPECT_EQ(config.username, std::string(254, 'n'));
}

TEST_F(ClientConfigFile, KeysInTheWrongSectionAreNotRead) {
    // Each key sits in the other section, so all three fall back to their defaults.
    Write("[Details]\nip=1.2.3.4\npassword=elsewhere\n[Connection]\nusername=nobody\n");
    ClientConfig config;
    ReadClientConfig(config, path_.c_str());
    EXPECT_EQ(config.ip, "");
    EXPECT_EQ(config.username, "");
    EXPECT_EQ(config.password, "quilby_rof");
}

TEST_F(ClientConfigFile, AnEditTakesEffectAtTheNextRead) {
    Write("[Connection]\nip=10.0.0.1\n");
    ClientConfig config;
    ReadClientConfig(config, path_.c_str());
    Write("[Connection]\nip=127.0.0.2\n");
    ReadClientConfig(config, path_.c_str());
    EXPECT_EQ(config.ip, "127.0.0.2");
}

// Text without a leading number gives 0, as "0" does, so a caller cannot tell them apart. Numbers
// outside 0 to 65535 give no port: cut to 16 bits, 65536 would become 0, 70000 would become 4464
// and -1 would become 65535.
TEST(ReadPortNumberTest, ReadsAsAtoiDoesButRefusesWhatWouldWrap) {
    struct Case {
        const char* text;
        std::optional<uint16_t> port;
    };
    const Case cases[] = {
        {"7792", 7792},  {"0", 0},           {"65535", 65535},    {"  7792", 7792},
        {"7792x", 7792}, {"+80", 80},        {"", 0},             {"abc", 0},
        {"65536", {}},   {"70000", {}},      {"-1", {}},          {"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadPortNumber(c.text), c.port);
    }
    // Null gives no port, unlike empty text, which gives 0.
    EXPECT_EQ(ReadPortNumber(nullptr), std::nullopt);
}

}  // namespace
