/*
 * Runs TrimConsoleLine over lines as they could be typed and compares what is left in the buffer
 * with the command expected from each; the table at the end is what pins down the trimming rules.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TrimCase {
    const char* typed;
    const char* command;
};

class TrimConsoleLineTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimConsoleLineTest, RemovesLineBreaksAsTheConsoleDoes) {
    char line[kConsoleLineSize];
    // The line is trimmed in place, so each text is first copied into a writable buffer.
    std::snprintf(line, sizeof line, "%s", GetParam().typed);
    TrimConsoleLine(line);
    EXPECT_EQ(std::string(line), GetParam().command);
}

// "\nquit" comes out empty: text behind a removed break is lost with it.
INSTANTIATE_TEST_SUITE_P(Lines, TrimConsoleLineTest,
                         ::testing::Values(TrimCase{"quit\n", "quit"}, TrimCase{"quit\r\n", "quit"},
                                           TrimCase{"quit", "quit"}, TrimCase{"\n", ""}, TrimCase{"\r\n", ""},
                                           // Only two line-break characters go; a blank stays.
                                           TrimCase{"quit\n\r\n", "quit\n"}, TrimCase{"quit \n", "quit "},
                                           TrimCase{"\nquit", ""}, TrimCase{"", ""}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

}  // namespace
