// The tests that end their process on purpose run their fixture in a child process that never
// reaches the fixture's clean-up; they must still leave nothing in the temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"
#include "temporary_folder.h"

namespace gamehost_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kTestsThatEndTheirProcess[] =
    "--gtest_filter=MainModuleTest.WritingCodeWhoseProtectionWasNotLiftedFaults:"
    "PluginTest.PassThatNeverGivesTheFrameBackAbortsWithAMessage";

TEST(DeathTestFolders, TestsThatEndTheirProcessOnPurposeLeaveNoFolderBehind) {
    const fs::path temporary = test_support::MakeTemporaryFolder("gamehost-death-tests-");
    const fs::path self = fs::read_symlink("/proc/self/exe");
    test_support::ChildProcess run(self, temporary, {kTestsThatEndTheirProcess});
    // The run and the children its death tests start take their temporary folder from here.
    const char* previous = std::getenv("TMPDIR");
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("TMPDIR", temporary.c_str(), 1);
    const bool started = run.Start(120s, test_support::StandardInput::Empty);
    if (kept) {
        setenv("TMPDIR", kept->c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(run.WaitForExit(120s), std::optional<int>(0)) << run.Output();
    EXPECT_NE(run.Output().find("[  PASSED  ] 2 tests."), std::string::npos) << run.Output();

    std::string left;
    for (const fs::directory_entry& entry : fs::directory_iterator(temporary)) left += entry.path().string() + "\n";
    EXPECT_EQ(left, "");
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
}

}  // namespace
}  // namespace gamehost_test
