#include <gtest/gtest.h>

#include <string>

#include "state_senders.h"

namespace {

TEST(JoinRequestName, FollowsTheNameRules) {
    const struct {
        std::string configured;
        std::string sent;
        std::string configuredAfter;
    } cases[] = {
        {"Bob", "Bob", "Bob"},
        {"", "", ""},
        // Colour-code tildes become blanks in the configured name too.
        {"~r~Bob~w~", " r Bob w ", " r Bob w "},
        {std::string(30, 'a'), std::string(24, 'a'), std::string(30, 'a')},
        {std::string(24, 'b'), std::string(24, 'b'), std::string(24, 'b')},
        // "?", 0xA6 and 0xF7 become blanks in the sent copy only, wherever they stand.
        {"Question?", "Question ", "Question?"},
        {"abcdefghijk?lmn", "abcdefghijk lmn", "abcdefghijk?lmn"},
        {"x\xA6y\xF7z", "x y z", "x\xA6y\xF7z"},
        // A printf directive is plain text.
        {"%s%n%d", "%s%n%d", "%s%n%d"},
        // The cut comes before the replacement: a "?" at byte 25 is simply dropped.
        {std::string(24, 'c') + "?", std::string(24, 'c'), std::string(24, 'c') + "?"},
        {std::string(23, 'd') + "~e", std::string(23, 'd') + " ", std::string(23, 'd') + " e"},
    };
    for (const auto& c : cases) {
        std::string configured = c.configured;
        EXPECT_EQ(JoinRequestName(configured), c.sent) << c.configured;
        EXPECT_EQ(configured, c.configuredAfter) << c.configured;
    }
}

}  // namespace
