// Runs the real pedseek program with a line on its input.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts the program afresh for each input and hands back what it printed. The input is closed
// before the wait for the exit, since a program still reading would otherwise not see its end,
// which the runs without a newline rely on.
std::string RunPedseek(const std::string& input) {
    test_support::ChildProcess pedseek(fs::path(DROVAK_BIN_DIR) / "pedseek", fs::temp_directory_path());
    EXPECT_TRUE(pedseek.Start(30s, test_support::StandardInput::Pipe));
    EXPECT_TRUE(pedseek.SendText(input));
    pedseek.CloseInput();
    EXPECT_EQ(pedseek.WaitForExit(20s), 0) << pedseek.Output();
    EXPECT_TRUE(pedseek.WaitForOutputEnd(10s));
    return pedseek.Output();
}

const std::string kPrompt = "Please enter a valid skin name\n>";

struct LookupRun {
    const char* input;
    const char* answer;
};

TEST(Pedseek, PrintsTheIdOfOneName) {
    // Names match exactly, case and leading space included; a CR before the newline is dropped,
    // and of two lines the first alone is answered.
    const LookupRun runs[] = {
        {"player_zero\n", "skin id is 0\n"},
        {"u_m_y_prisoner_01\n", "skin id is 689\n"},
        {"a_c_chop\r\n", "skin id is 23\n"},
        {"ig_wade", "skin id is 504\n"},
        {"player_two\nplayer_one\n", "skin id is 2\n"},
        {"Player_Zero\n", "could not find skin"},
        {" player_zero\n", "could not find skin"},
        {"\n", "could not find skin"},
        {"", "could not find skin"},
    };
    for (const LookupRun& run : runs) {
        SCOPED_TRACE(run.input);
        EXPECT_EQ(RunPedseek(run.input), kPrompt + run.answer);
    }
}

}  // namespace
