#include "fatal_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fake_game.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(DebugLogPath, IsTheFolderOfThePluginFollowedByTheLogName) {
    const struct {
        std::string modulePath;
        const char* expected;  // null: refused
    } cases[] = {
        {"/games/gta/Drovak.so", "/games/gta/debug.log"},
        {"C:\\Games\\GTA V\\Drovak.asi", "C:\\Games\\GTA V\\debug.log"},
        {"C:\\Games/mixed\\Drovak.asi", "C:\\Games/mixed\\debug.log"},
        {"/Drovak.so", "/debug.log"},
        {"Drovak.so", nullptr},
        {"", nullptr},
        // A folder of 251 characters leaves no room for the name in 260 bytes.
        {"/" + std::string(249, 'd') + "/Drovak.so", nullptr},
        {"/" + std::string(2000, 'd') + "/Drovak.so", nullptr},
    };
    for (const auto& c : cases) {
        char logPath[kLogPathSize];
        // Fills the buffer with non-zero bytes, so a path built without its closing zero would
        // fail the comparison.
        std::memset(logPath, 'X', sizeof logPath);
        const bool built = BuildDebugLogPath(c.modulePath.c_str(), logPath);
        if (c.expected == nullptr) {
            EXPECT_FALSE(built) << c.modulePath.size() << " characters: " << c.modulePath;
        } else {
            ASSERT_TRUE(built) << c.modulePath;
            EXPECT_STREQ(logPath, c.expected);
        }
    }
}

TEST(DebugLogPath, TheLongestPathThatFitsFillsTheBufferExactly) {
    // 250 characters of folder and separator plus "debug.log" and its zero are 260 bytes.
    const std::string folder = "/" + std::string(248, 'd') + "/";
    ASSERT_EQ(folder.size(), 250u);
    char logPath[kLogPathSize];
    ASSERT_TRUE(BuildDebugLogPath((folder + "Drovak.so").c_str(), logPath));
    EXPECT_EQ(std::string(logPath), folder + "debug.log");
    // Two characters more in the folder make 252 + 9 + 1 = 262 bytes, which must be refused, not
    // cut short.
    EXPECT_FALSE(BuildDebugLogPath(("/d" + folder + "Drovak.so").c_str(), logPath));
}

class FatalLog : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        folder_ = test_support::MakeTemporaryFolder("drovak-fatal-log-");
        const std::string logPath = (folder_ / "debug.log").string();
        // Strictly less, because the copy into the fixed buffer also writes the closing zero.
        ASSERT_LT(logPath.size(), kLogPathSize);
        std::strcpy(DebugLogPath, logPath.c_str());
    }
    void TearDown() override {
        // The global outlives the test and would otherwise still name a file in the removed
        // folder.
        DebugLogPath[0] = '\0';
        fs::remove_all(folder_);
    }

    // A log that was never written reads as an empty text.
    std::string Log() const {
        std::ifstream file(folder_ / "debug.log");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

TEST_F(FatalLog, AppendsTheTimedLineShowsItAndEndsTheProcess) {
    // Caught by hand, not with EXPECT_THROW, so that the exit code can be looked at.
    try {
        LogFatal("Unable to get MODULEINFO from GTA5.exe");
        FAIL() << "LogFatal returned";
    } catch (const fake_game::ProcessExit& exit) {
        EXPECT_EQ(exit.code, 0u);
    }
    EXPECT_EQ(Log(), "[07:05:09]{FATAL} Unable to get MODULEINFO from GTA5.exe\n");
    EXPECT_EQ(fake_game::MessageBoxes(),
              std::vector<std::string>{"FATAL ERROR: [07:05:09]{FATAL} Unable to get MODULEINFO from GTA5.exe\n"});
}

TEST_F(FatalLog, TwoErrorsAppendTwoLines) {
    EXPECT_THROW(LogFatal("first %d", 1), fake_game::ProcessExit);
    EXPECT_THROW(LogFatal("second %s", "error"), fake_game::ProcessExit);
    EXPECT_EQ(Log(), "[07:05:09]{FATAL} first 1\n[07:05:09]{FATAL} second error\n");
}

TEST_F(FatalLog, AMessageIsCutTo3499Characters) {
    const std::string longText(5000, 'm');
    EXPECT_THROW(LogFatal("%s", longText.c_str()), fake_game::ProcessExit);
    // The limit counts the message alone; the time, the tag and the line break come on top.
    EXPECT_EQ(Log(), "[07:05:09]{FATAL} " + std::string(3499, 'm') + "\n");
}

TEST_F(FatalLog, WithoutAWritableLogTheBoxStillShowsAndTheProcessEnds) {
    // The folder "missing" is never created, so the log cannot be opened.
    std::strcpy(DebugLogPath, (folder_ / "missing" / "debug.log").string().c_str());
    EXPECT_THROW(LogFatal("no log"), fake_game::ProcessExit);
    EXPECT_EQ(fake_game::MessageBoxes().size(), 1u);
}

}  // namespace
