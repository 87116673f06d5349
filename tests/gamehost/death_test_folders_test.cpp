// The tests that end their process on purpose run their fixture in a child process that never
// reaches the fixture's clean-up; they must still leave nothing in the temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"
#include "process_environment.h"
#include "temporary_folder.h"

namespace gamehost_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kTestsThatEndTheirProcess[] =
    "--gtest_filter=MainModuleTest.WritingCodeWhoseProtectionWasNotLiftedFaults:"
    "PluginTest.PassThatNeverGivesTheFrameBackAbortsWithAMessage";

TEST(DeathTestFolders, TestsThatEndTheirProcessOnPurposeLeaveNoFolderBehind) {
    // The dying child stands in its folder, the host's working folder.
    if (!test_support::CurrentFolderCanBeRemoved()) GTEST_SKIP() << "A process's current folder cannot be removed here";
    const fs::path temporary = test_support::MakeTemporaryFolder("gamehost-death-tests-");
    test_support::ChildProcess run(test_support::RunningProgram(), temporary, {kTestsThatEndTheirProcess});
    // The run and the children its death tests start take their temporary folder from here.
    const char* variable = test_support::TemporaryFolderVariable();
    const std::optional<std::string> kept = test_support::EnvironmentValue(variable);
    test_support::SetEnvironmentValue(variable, temporary.string());
    const bool started = run.Start(120s, test_support::StandardInput::Empty);
    test_support::SetEnvironmentValue(variable, kept);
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
