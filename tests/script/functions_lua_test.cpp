// The server's own print.

#include "script_fixture.h"

namespace {

using PrintTest = ScriptTest;

// print takes one value, not all of them: it looks from the end for a string or number and passes
// over nil, booleans and tables. With none found, the line is empty.
TEST_F(PrintTest, LogsTheLastStringOrNumberAtInfoLevel) {
    struct Case {
        const char* arguments;
        std::string line;
    };
    const Case cases[] = {
        {"'first', 5, 'second'", "[INFO] second"},
        {"'text', 5, nil", "[INFO] 5"},
        {"3.5", "[INFO] 3.5"},
        {"2.0", "[INFO] 2.0"},
        {"'a', {}, true", "[INFO] a"},
        {"string.rep('z', 2000)", "[INFO] " + std::string(1023, 'z')},
        {"", "[INFO] "},
        {"nil, false", "[INFO] "},
    };
    // The line must be the same with debugging on or off, and print adds no trace of its call.
    for (bool debug : {true, false}) {
        SetDebug(debug);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.arguments);
            ClearLog();
            EXPECT_EQ(EvalLua(std::string("select('#', print(") + c.arguments + "))"), "0");
            EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
        }
    }
}

TEST_F(PrintTest, ReplacesTheBaseLibrarysPrint) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunLua("print('one', 'two')"), "");
    // The base library would write both values with a tab between them.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("one\ttwo"), std::string::npos);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"[INFO] two"});
}

}  // namespace
