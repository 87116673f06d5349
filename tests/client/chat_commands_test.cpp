// How a typed command line is cut into its word and arguments.
#include "chat_commands.h"

#include <gtest/gtest.h>

namespace {

// A separator ends a piece, as a newline ends a line: one trailing space adds nothing, a second
// adds an empty piece. So " " gives one empty piece, while empty text gives none.
TEST(SplitString, GivesThePiecesAsReadingLinesWithTheSeparatorWould) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        Pieces pieces;
    };
    for (const Case& c : {Case{"/connect 1.2.3.4 7777", {"/connect", "1.2.3.4", "7777"}},
                          Case{"/connect  1.2.3.4", {"/connect", "", "1.2.3.4"}},
                          Case{"/connect 1.2.3.4  ", {"/connect", "1.2.3.4", ""}},
                          Case{"/connect 1.2.3.4 ", {"/connect", "1.2.3.4"}}, Case{" x", {"", "x"}},
                          Case{"/quit", {"/quit"}}, Case{"", {}}, Case{" ", {""}}}) {
        EXPECT_EQ(SplitString(c.text, ' '), c.pieces) << '"' << c.text << '"';
    }
    // The pieces are appended, so what the list already held stays in front.
    Pieces list{"kept"};
    SplitStringInto("a,b", ',', list);
    EXPECT_EQ(list, (Pieces{"kept", "a", "b"}));
}

}  // namespace
