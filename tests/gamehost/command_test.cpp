// The gamehost command: its options, and short runs of the test plug-in.

#include <cstdio>

#include "chat_lines.h"
#include "child_process.h"
#include "command_line.h"
#include "host_fixture.h"

namespace gamehost_test {
namespace {

using gamehost::InputKind;
using gamehost::parseCommandLine;
using namespace std::chrono_literals;

// Tests the command from two sides: the option parser and the chat line watcher are called
// directly, while the Command tests start the built program as a child process in a fresh
// temporary folder. Those see the program only through its exit code and its output text, which
// runCommand gathers here. The watcher keeps state between calls, so the order of the calls in its
// tests is part of what they check.
struct RunResult {
    // Stays at -1 when the child does not start or gives no exit code in time. The tests expect 0,
    // 1 or 2, so such a run cannot pass for a good one.
    int exitCode = -1;
    std::string output;
};

RunResult runCommand(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    test_support::ChildProcess command(DROVAK_BIN_DIR "/gamehost", folder, arguments);
    RunResult result;
    if (!command.Start(120s, test_support::StandardInput::Empty)) return result;
    result.exitCode = command.WaitForExit(120s).value_or(-1);
    // The last text of a child can arrive after its exit, so the end of the output is awaited
    // before it is copied.
    command.WaitForOutputEnd(10s);
    result.output = command.Output();
    return result;
}

TEST(CommandLine, ReadsTimesKeysAndTexts) {
    // "hi@me@2" holds two @ signs: the time follows the last one, which leaves "hi@me" as the
    // text. Keys are given by name in either case or as a hexadecimal code.
    auto parsed = parseCommandLine({"--seconds", "20", "--press", "F8@1", "--press", "f9@15.5", "--type", "hi@me@2",
                                    "--down", "0x47@0", "--simulated", "--step", "10", "--plugin", "x.so"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& options = *parsed.options;
    // Times are given in seconds and kept in milliseconds: 20 becomes 20000, and 15.5 below
    // becomes 15500.
    EXPECT_EQ(options.runMs, 20000u);
    EXPECT_TRUE(options.simulated);
    EXPECT_EQ(options.stepMs, 10u);
    EXPECT_EQ(options.pluginPath, "x.so");
    // Presses, texts and held keys share one list in the order of the command line; the size is
    // asserted first because the checks below index into it.
    ASSERT_EQ(options.inputs.size(), 4u);
    EXPECT_EQ(options.inputs[0].kind, InputKind::Press);
    EXPECT_EQ(options.inputs[0].key, 0x77u);
    EXPECT_EQ(options.inputs[0].atMs, 1000u);
    EXPECT_EQ(options.inputs[1].atMs, 15500u);
    EXPECT_EQ(options.inputs[2].kind, InputKind::Type);
    EXPECT_EQ(options.inputs[2].text, "hi@me");
    EXPECT_EQ(options.inputs[2].atMs, 2000u);
    EXPECT_EQ(options.inputs[3].kind, InputKind::Down);
    EXPECT_EQ(options.inputs[3].key, 0x47u);
}

TEST(CommandLine, RefusesWhatItCannotRead) {
    // Only the first entry names its type: the braced list takes its element type from it, and the
    // bare lists after it convert to that type.
    for (std::vector<std::string> args : {std::vector<std::string>{"--seconds"}, {"--seconds", "soon"}, {"--seconds", "-1"},
                                          {"--press", "F8"}, {"--press", "NOKEY@1"}, {"--press", "F8@x"}, {"--step", "0"},
                                          {"--fps", "2.5"}, {"--frobnicate"}}) {
        auto parsed = parseCommandLine(args);
        EXPECT_FALSE(parsed.options) << args[0];
        // A refusal has two signs, both needed: no options, and a message saying why.
        EXPECT_FALSE(parsed.error.empty());
    }
}

// Lines are matched by their place in the window, not by their text alone: a blank line added
// under other blank lines is still new.
TEST(ChatLines, OnlyLinesThatScrolledInAreNew) {
    gamehost::ChatLineWatcher watcher;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(watcher.newLines({" ", " ", "welcome"}), (Lines{" ", " ", "welcome"}));
    EXPECT_EQ(watcher.newLines({" ", " ", "welcome"}), Lines{});
    EXPECT_EQ(watcher.newLines({" ", " ", "welcome", " "}), (Lines{" "}));
    // The window before was blank, blank, "welcome", blank. Without its first line, the other
    // three match the start of this one, so only "a" is left over.
    EXPECT_EQ(watcher.newLines({" ", "welcome", " ", "a"}), (Lines{"a"})) << "the oldest line scrolled out";
    EXPECT_EQ(watcher.newLines({"cleared"}), (Lines{"cleared"}));
    EXPECT_EQ(watcher.newLines({}), Lines{});
}

TEST(ChatLines, PagingBackAndShowingTheBoxAgainPrintNothingAgainButAClearedBoxDoes) {
    gamehost::ChatLineWatcher watcher;
    using Lines = std::vector<std::string>;
    Lines all;
    // Each line has its own text, so a window can match the earlier ones in one place only.
    for (int n = 0; n < 30; ++n) all.push_back("line " + std::to_string(n));
    // Copies count lines from first on; first + count must not pass the end of all. The capture is
    // by reference, so window(13, 18) below reaches the 31st line once that is added.
    auto window = [&](size_t first, size_t count) {
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(first + count));
    };
    EXPECT_EQ(watcher.newLines(window(0, 18)), window(0, 18));
    EXPECT_EQ(watcher.newLines(window(2, 18)), window(18, 2));
    EXPECT_EQ(watcher.newLines(window(12, 18)), window(20, 10));
    // This window differs from the one before it, yet its lines were all reported earlier:
    // comparing with the latest window alone would print them again.
    EXPECT_EQ(watcher.newLines(window(0, 18)), Lines{}) << "paged back";
    EXPECT_EQ(watcher.newLines(window(12, 18)), Lines{}) << "and forth";
    EXPECT_EQ(watcher.newLines({}), Lines{}) << "hidden";
    all.push_back("while hidden");
    EXPECT_EQ(watcher.newLines(window(13, 18)), Lines{"while hidden"}) << "shown again";
    EXPECT_EQ(watcher.newLines({"line 29"}), Lines{"line 29"}) << "cleared, then a line drawn before";
}

// The place on the screen decides, not the text: two entries start with "> ", and only the lower
// one is left out. The banner goes because it stands away from the left edge. Colour codes stay in
// the text.
TEST(ChatLines, TheChatBoxDrawsAtTheLeftEdgeAndItsInputLineBelowIsLeftOut) {
    std::vector<gamehost::ScreenText> drawn(4);
    drawn[0] = {0.004f, 0.004f, "~c~hello"};
    drawn[1] = {0.402f, 0.002f, "banner"};
    drawn[2] = {0.004f, 0.024f, "> a line that looks like input"};
    drawn[3] = {0.004f, 0.459f, "> typing_"};
    EXPECT_EQ(gamehost::ChatLineWatcher::chatLinesOf(drawn),
              (std::vector<std::string>{"~c~hello", "> a line that looks like input"}));
}

TEST(Command, HelpListsTheOptions) {
    TempFolder folder;
    RunResult result = runCommand(folder.path(), {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* option :
         {"--plugin", "--seconds", "--press", "--type", "--simulated", "--pass-times", "--world", "--help"})
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
}

TEST(Command, BadOptionsExitWithTwoAndTheUsage) {
    TempFolder folder;
    // F8 lacks its @time, so the parser refuses it before a plug-in matters.
    RunResult result = runCommand(folder.path(), {"--press", "F8"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("Usage:"), std::string::npos);
}

TEST(Command, MissingPluginExitsWithOne) {
    TempFolder folder;
    RunResult result = runCommand(folder.path(), {"--plugin", "./none.so", "--seconds", "1"});
    // A plug-in that cannot be loaded has its own code, apart from the 2 for unreadable options.
    EXPECT_EQ(result.exitCode, 1);
}

TEST(Command, ShortRealTimeRunPrintsConsoleNotificationsAndChat) {
    TempFolder folder;
    // The press comes at 100 ms of a 400 ms run, which leaves time for the release and its
    // notification.
    RunResult result =
        runCommand(folder.path(), {"--plugin", TEST_PLUGIN_PATH, "--seconds", "0.4", "--press", "F8@0.1", "--pass-times"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("test plugin attached"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[notification] F8 released\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[chat] ~c~first line\n"), std::string::npos) << result.output;
    // The second search starts one character after the first hit, so finding nothing means the
    // line stands there once.
    EXPECT_EQ(result.output.find("[chat] ~c~first line", result.output.find("[chat] ~c~first line") + 1),
              std::string::npos)
        << "a line drawn every frame is printed once";
    EXPECT_NE(result.output.find("[pass times]"), std::string::npos) << result.output;
}

TEST(Command, SimulatedRunIsFastAndDeliversEveryPress) {
    TempFolder folder;
    RunResult result = runCommand(folder.path(), {"--plugin", TEST_PLUGIN_PATH, "--simulated", "--seconds", "30", "--press",
                                                    "F8@1", "--press", "F8@20"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("[chat] ~c~next line\n"), std::string::npos) << result.output;
    size_t first = result.output.find("[notification] F8 released");
    // Must stop the test here: npos + 1 would wrap to 0, and the next search would start at the
    // beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(result.output.find("[notification] F8 released", first + 1), std::string::npos);
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The command knows nothing of the test plug-in's own natives: each is a warning, printed once
// however often it is called, and the run goes on to its end.
TEST(Command, WrongNativesAreWarnedOnceEachAndTheRunGoesOn) {
    TempFolder folder;
    RunResult result = runCommand(folder.path(), {"--plugin", TEST_PLUGIN_PATH, "--simulated", "--seconds", "1", "--world"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(occurrences(result.output, "gamehost: warning: frame 1: unknown native 0x7E57000000000001 called with 1 arguments\n"),
              1u)
        << result.output;
    // The bare number is counted as well as the full warning, so the closing summary must not name
    // the native again.
    EXPECT_EQ(occurrences(result.output, "0x7E57000000000001"), 1u) << result.output;
    EXPECT_NE(result.output.find("more calls broke their natives as above"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[world] world clock 12:00:00 "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("[world] ped 1001 model 0x0D7114C9 at 0.00 0.00 72.00 heading 0.0 health 200"),
              std::string::npos)
        << result.output;
}

TEST(CommandLine, ReadsTheWorldOption) {
    EXPECT_TRUE(parseCommandLine({"--world"}).options->world);
    // An empty command line also parses, with the option off.
    EXPECT_FALSE(parseCommandLine({}).options->world);
}

}  // namespace
}  // namespace gamehost_test
