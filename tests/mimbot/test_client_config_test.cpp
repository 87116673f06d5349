// The test client reads the client plug-in's keys from its Drovak.ini.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_client_config.h"

namespace {

namespace fs = std::filesystem;

// Each test writes its own Drovak.ini into a fresh temporary folder, has ReadTestClientConfig or
// ReadSteamFlag read it and compares the outcome with the expected values. SetUp makes the folder
// before the test body runs and TearDown deletes it with its contents, so no test sees another's
// file. Write has to come before the read, except where the absent file is itself the case.
class TestClientConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and folder_ can only
        // be taken from the text afterwards.
        std::string pattern = (fs::temp_directory_path() / "drovak-mimbot-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& contents) {
        const fs::path path = folder_ / "Drovak.ini";
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the path is returned. Opening truncates, so a second Write in one test replaces
        // the first.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    fs::path folder_;
};

TEST_F(TestClientConfigTest, ReadsEveryKeyFromItsSection) {
    const std::string file = Write(
        "[Connection]\nip=10.0.0.7\nport=2322\nclientport=4000\npassword=secret_pwd\n"
        "[Details]\nusername=Bot 100%\nsteam=false\n");
    ClientConfig config;
    ReadTestClientConfig(config, file.c_str());
    EXPECT_EQ(config.ip, "10.0.0.7");
    EXPECT_EQ(config.port, "2322");
    EXPECT_EQ(config.clientport, "4000");
    EXPECT_EQ(config.username, "Bot 100%");
    EXPECT_FALSE(config.steam);
    EXPECT_EQ(config.password, "secret_pwd");
}

TEST_F(TestClientConfigTest, AMissingFileGivesEmptyTextsSteamAndTheDefaultPassword) {
    ClientConfig config;
    // A value set beforehand shows that a missing key overwrites the field instead of leaving it
    // alone.
    config.ip = "left over";
    ReadTestClientConfig(config, (folder_ / "absent.ini").string().c_str());
    EXPECT_EQ(config.ip, "");
    EXPECT_EQ(config.port, "");
    EXPECT_EQ(config.clientport, "");
    EXPECT_EQ(config.username, "");
    EXPECT_TRUE(config.steam);
    EXPECT_EQ(config.password, "quilby_rof");
}

TEST_F(TestClientConfigTest, KeysInTheWrongSectionAreNotRead) {
    const std::string file = Write("[Details]\nip=1.2.3.4\npassword=elsewhere\n[Connection]\nusername=nobody\n");
    ClientConfig config;
    ReadTestClientConfig(config, file.c_str());
    EXPECT_EQ(config.ip, "");
    EXPECT_EQ(config.username, "");
    EXPECT_EQ(config.password, "quilby_rof");
}

TEST_F(TestClientConfigTest, AValueKeepsAtMost254Characters) {
    const std::string longName(300, 'n');
    const std::string file = Write("[Details]\nusername=" + longName + "\n");
    ClientConfig config;
    ReadTestClientConfig(config, file.c_str());
    EXPECT_EQ(config.username, std::string(254, 'n'));
}

TEST_F(TestClientConfigTest, SteamIsTrueOnlyForTrueAndTrueCapitalised) {
    // An empty value and a missing key differ: "steam=" gives false, while the last case, a
    // section without the key, gives true.
    const struct {
        const char* line;
        bool steam;
    } cases[] = {
        {"steam=true\n", true}, {"steam=True\n", true},  {"steam=TRUE\n", false}, {"steam=1\n", false},
        {"steam=yes\n", false}, {"steam=\n", false},     {"steam=false\n", false}, {"", true},
    };
    for (const auto& c : cases) {
        const std::string file = Write(std::string("[Details]\n") + c.line);
        EXPECT_EQ(ReadSteamFlag(file.c_str()), c.steam) << c.line;
    }
}

}  // namespace
