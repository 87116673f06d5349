/*
 * Asks NewLogFileName for names at one fixed time and creates each file before asking again, which
 * shows that a name already taken on disk gets a number.
 */
#include "logging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(NewLogFileName, StartsInTheSameMillisecondGetFilesOfTheirOwn) {
    const fs::path folder = test_support::MakeTemporaryFolder("drovak-logs-");
    const auto now = std::chrono::system_clock::now();
    const std::string first = NewLogFileName(folder, now);
    EXPECT_TRUE(std::regex_match(fs::path(first).filename().string(),
                                 std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}_Drovak\.log)")))
        << first;
    EXPECT_EQ(fs::path(first).parent_path(), folder);
    std::ofstream(first) << "first start\n";
    const std::string second = NewLogFileName(folder, now);
    EXPECT_NE(second, first);
    // sizeof counts the terminating zero, so adding 1 cuts exactly the 11 characters of the ending
    // before "-2" goes in.
    EXPECT_EQ(second, first.substr(0, first.size() - sizeof("_Drovak.log") + 1) + "-2_Drovak.log");
    std::ofstream(second) << "second start\n";
    EXPECT_NE(NewLogFileName(folder, now), second);
    fs::remove_all(folder);
}

}  // namespace
