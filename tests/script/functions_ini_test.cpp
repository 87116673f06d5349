// The INI script functions over a real file tree: the test's working folder with its own
// "scriptfiles", read back from disk after every write.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "script_fixture.h"

namespace {

namespace fs = std::filesystem;

// Calls the INI functions from Lua and checks the returned value, the text on disk and the record
// in iniFilePool. Open leaves a handle in the Lua global h, so it must come before the scripts
// that use h. A handle stands for a path and not for loaded contents: tests delete or rewrite the
// file beneath an open handle and expect the next call to go by what is on disk. WriteFile and
// ReadFile reach the file without the script functions.
class IniFunctionsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        fs::create_directory("scriptfiles");
    }

    static void WriteFile(const fs::path& path, const std::string& contents) {
        // The temporary stream is closed at the end of the statement, so the text is written out
        // before a script reads it. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << contents;
    }
    // The file's lines end with LF here, whether the platform's text files end them so or with CR LF.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        std::string text = contents.str();
        // Drops every CR, not just those before an LF, so a stray one in a value would go unseen
        // here.
        std::erase(text, '\r');
        return text;
    }
    // Opens scriptfiles/<name> as handle h in the script.
    void Open(const std::string& name) { ASSERT_EQ(RunLua("h = LoadINIFile('" + name + "')"), ""); }
};

TEST_F(IniFunctionsTest, LoadCreatesAMissingFileAndHandsOutTheLowestFreeHandle) {
    WriteFile("scriptfiles/old.ini", "[s]\nk=v\n");
    EXPECT_EQ(EvalLua("LoadINIFile('new.ini')"), "0");
    EXPECT_TRUE(fs::exists("scriptfiles/new.ini"));
    EXPECT_EQ(ReadFile("scriptfiles/new.ini"), "");
    EXPECT_EQ(EvalLua("LoadINIFile('old.ini')"), "1");
    EXPECT_EQ(ReadFile("scriptfiles/old.ini"), "[s]\nk=v\n");
    EXPECT_EQ(EvalLua("LoadINIFile('new.ini')"), "2");  // the same file twice: two handles
    const IniFile& record = iniFilePool[1];
    EXPECT_TRUE(record.open);
    EXPECT_EQ(record.path, ".//scriptfiles//old.ini");
    EXPECT_EQ(record.readPath, record.path);
    EXPECT_EQ(record.writePath, record.path);

    // Handles 0 and 2 stay open, so the freed 1 is the lowest and comes next.
    ASSERT_EQ(RunLua("CloseINIFile(1)"), "");
    fs::create_directory("scriptfiles/players");
    EXPECT_EQ(EvalLua("LoadINIFile('players/Bob.ini')"), "1");
    EXPECT_TRUE(fs::exists("scriptfiles/players/Bob.ini"));
}

TEST_F(IniFunctionsTest, TheHundredAndFirstHandleIsRefusedButItsFileIsCreated) {
    for (int handle = 0; handle < kMaxIniFiles; ++handle) {
        ASSERT_EQ(EvalLua("LoadINIFile('shared.ini')"), std::to_string(handle));
    }
    EXPECT_EQ(EvalLua("LoadINIFile('late.ini')"), "-1");
    // So -1 doesn't mean that nothing was touched on disk.
    EXPECT_TRUE(fs::exists("scriptfiles/late.ini"));
}

TEST_F(IniFunctionsTest, NamesThatLeaveScriptfilesAreRefused) {
    // The prefix is 16 characters: with 239 more the path has 255, one too many, and with 238
    // exactly 254.
    const std::string tooLong(239, 'a');  // ".//scriptfiles//" and 239 characters pass 254
    const std::string longest(238, 'b');
    // Each string is Lua source, so four backslashes here are two there and one in the name, and
    // the escaped 0 becomes a NUL byte. Refusal doesn't depend on the platform: drive letters,
    // backslashes and the device name CON are expected to be turned down wherever the test runs.
    const char* const refused[] = {"'../escape.ini'",     "'sub/../../escape.ini'", "'..\\\\escape.ini'",
                                   "'/tmp/escape.ini'",   "'\\\\escape.ini'",      "'C:escape.ini'",
                                   "'C:\\\\escape.ini'",  "'escape\\0.ini'",       "''",
                                   "nil",                 "'CON'",                 "'..'"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        ClearLog();
        EXPECT_EQ(EvalLua(std::string("LoadINIFile(") + name + ")"), "-1");
        EXPECT_NE(LogText().find("LoadINIFile() refused a file name that does not stay inside scriptfiles"),
                  std::string::npos);
    }
    EXPECT_EQ(EvalLua("LoadINIFile('" + tooLong + "')"), "-1");
    EXPECT_FALSE(fs::exists("scriptfiles/" + tooLong));
    EXPECT_FALSE(fs::exists("escape.ini"));
    // A name cut at its NUL byte would have made this file.
    EXPECT_FALSE(fs::exists("escape"));
    EXPECT_FALSE(fs::exists("/tmp/escape.ini"));
    for (const IniFile& record : iniFilePool) EXPECT_FALSE(record.open);

    EXPECT_EQ(EvalLua("LoadINIFile('" + longest + "')"), "0");
    EXPECT_TRUE(fs::exists("scriptfiles/" + longest));
}

TEST_F(IniFunctionsTest, WrittenValuesAreStoredAsTextAndReadBack) {
    struct Case {
        const char* write;     // the value argument
        const char* function;  // the kind of value
        const char* stored;    // the key's line in the file
        const char* read;      // what the matching read gives, in Lua's text form
    };
    // Floats are stored with six decimals and read back in single precision, so 0.1 returns as
    // 0.10000000149011612. A value beyond about 3.4e38 becomes inf. 2.5 as an integer isn't
    // rounded to 2 but gives 0.
    const Case cases[] = {
        {"42", "Integer", "k=42", "42"},
        {"-7", "Integer", "k=-7", "-7"},
        {"2.5", "Integer", "k=0", "0"},  // a fraction where an integer is read gives 0
        {"'12'", "Integer", "k=12", "12"},
        {"1.5", "Float", "k=1.500000", "1.5"},
        {"0.1", "Float", "k=0.100000", "0.10000000149011612"},
        {"-2", "Float", "k=-2.000000", "-2"},
        {"3.4028234663852886e38", "Float", "k=340282346638528859811704183484516925440.000000",
         "3.4028234663852886e+38"},
        {"1e39", "Float", "k=inf", "inf"},  // beyond the float range
        {"-math.huge", "Float", "k=-inf", "-inf"},
        {"true", "Boolean", "k=True", "true"},
        {"0", "Boolean", "k=True", "true"},  // 0 is true in the script
        {"false", "Boolean", "k=False", "false"},
        {"nil", "Boolean", "k=False", "false"},
        {"'hello world'", "String", "k=hello world", "hello world"},
        {"'K\xC3\xBChn = ; # [x]'", "String", "k=K\xC3\xBChn = ; # [x]", "K\xC3\xBChn = ; # [x]"},
        {"12", "String", "k=12", "12"},
        {"''", "String", "k=", ""},
    };
    Open("values.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.write);
        // The handle outlives its file: the write makes the file anew, holding this one key, so
        // the whole contents can be compared.
        fs::remove("scriptfiles/values.ini");
        ASSERT_EQ(RunLua(std::string("Write") + c.function + "(h, 's', 'k', " + c.write + ")"), "");
        EXPECT_EQ(ReadFile("scriptfiles/values.ini"), std::string("[s]\n") + c.stored + "\n");
        const std::string read = std::string("Read") + c.function + "(h, 's', 'k')";
        // Seventeen digits tell the single-precision value from 0.1, which a shorter form would
        // round it to.
        EXPECT_EQ(EvalLua(std::string(c.function) == "Float" ? "string.format('%.17g', " + read + ")" : read), c.read);
    }
}

TEST_F(IniFunctionsTest, ANotANumberFloatIsWrittenAndReadBack) {
    Open("nan.ini");
    ASSERT_EQ(RunLua("WriteFloat(h, 's', 'k', 0/0)"), "");
    EXPECT_NE(ReadFile("scriptfiles/nan.ini").find("nan"), std::string::npos);
    // Only NaN is unequal to itself, so this can't hold for an ordinary number.
    EXPECT_EQ(EvalLua("ReadFloat(h, 's', 'k') ~= ReadFloat(h, 's', 'k')"), "true");
}

TEST_F(IniFunctionsTest, ReadsGiveTheirDefaultsForMissingKeysAndTheirNotOpenValuesForClosedHandles) {
    WriteFile("scriptfiles/data.ini", "[s]\nother=1\n");
    Open("data.ini");
    struct Case {
        const char* read;
        const char* value;
    };
    // Handle 5 is in the pool but not open, -1 and 100 lie outside it, and 1e300 is no index at
    // all. Numbers tell a closed handle (-1) from a missing key (0); booleans and strings give the
    // same answer for both.
    const Case cases[] = {
        {"ReadInteger(h, 's', 'k')", "0"},
        {"ReadFloat(h, 's', 'k')", "0.0"},
        {"ReadBoolean(h, 's', 'k')", "false"},
        {"ReadString(h, 's', 'k')", "nullString"},
        {"ReadString(h, 'missing', 'other')", "nullString"},
        {"ReadInteger(h, nil, 'other')", "0"},
        {"ReadString(h, 's', nil)", "nullString"},
        {"math.type(ReadInteger(h, 's', 'other'))", "integer"},
        {"math.type(ReadFloat(h, 's', 'other'))", "float"},
        {"ReadInteger(5, 's', 'other')", "-1"},
        {"ReadInteger(-1, 's', 'other')", "-1"},
        {"ReadInteger(100, 's', 'other')", "-1"},
        {"ReadFloat(5, 's', 'other')", "-1.0"},
        {"ReadBoolean(5, 's', 'other')", "false"},
        {"ReadString(5, 's', 'other')", "nullString"},
        {"ReadString(1e300, 's', 'other')", "nullString"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(EvalLua(c.read), c.value);
    }
}

TEST_F(IniFunctionsTest, ReadsConvertTheStoredText) {
    struct Case {
        const char* stored;
        const char* read;
        const char* value;
    };
    // Of these texts only True and true read as true. Numbers take the leading part that parses:
    // 12abc gives 12, abc gives 0. A value runs on past a second equals sign, so a=b comes back
    // whole.
    const Case cases[] = {
        {"True", "ReadBoolean", "true"},
        {"true", "ReadBoolean", "true"},
        {"TRUE", "ReadBoolean", "false"},
        {"1", "ReadBoolean", "false"},
        {"yes", "ReadBoolean", "false"},
        {"True1", "ReadBoolean", "false"},
        {"", "ReadBoolean", "false"},
        {"2.5xyz", "ReadFloat", "2.5"},
        {"abc", "ReadFloat", "0.0"},
        {"1e39", "ReadFloat", "inf"},
        {"12abc", "ReadInteger", "12"},
        {"-40", "ReadInteger", "-40"},
        {"x", "ReadInteger", "0"},
        {"a=b", "ReadString", "a=b"},
    };
    Open("stored.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " of " + c.stored);
        // Rewritten beneath the open handle; a read that went by contents kept from the load would
        // fail here.
        WriteFile("scriptfiles/stored.ini", std::string("[s]\nk=") + c.stored + "\n");
        EXPECT_EQ(EvalLua(std::string(c.read) + "(h, 's', 'k')"), c.value);
    }
}

TEST_F(IniFunctionsTest, ReadStringGivesAtMost254Characters) {
    WriteFile("scriptfiles/long.ini", "[s]\nk=" + std::string(300, 'x') + "\n");
    Open("long.ini");
    EXPECT_EQ(EvalLua("#ReadString(h, 's', 'k')"), "254");
}

TEST_F(IniFunctionsTest, SectionsAndKeysMatchWithoutRegardToCase) {
    Open("case.ini");
    ASSERT_EQ(RunLua("WriteString(h, 'Player', 'Name', 'Ann')"), "");
    EXPECT_EQ(EvalLua("ReadString(h, 'PLAYER', 'name')"), "Ann");
    ASSERT_EQ(RunLua("WriteString(h, 'player', 'NAME', 'Bob')"), "");
    // The second write finds the existing entry whatever its case, changes the value and keeps the
    // first spelling of both names.
    EXPECT_EQ(ReadFile("scriptfiles/case.ini"), "[Player]\nName=Bob\n");
}

TEST_F(IniFunctionsTest, AWriteWithoutSectionKeyOrStorableValueWritesNothing) {
    const std::string contents = "[s]\nk=v\n[t]\nx=1\n";
    WriteFile("scriptfiles/keep.ini", contents);
    Open("keep.ini");
    // A nil or a table is no section or key, and text with a line break or NUL byte is refused;
    // the break would put b on a line of its own. The arguments left out of the last call count as
    // missing too. None of these raises a script error.
    const char* const writes[] = {
        "WriteString(h, nil, 'k', 'w')",   "WriteString(h, 's', nil, 'w')",   "WriteString(h, 's', 'k', nil)",
        "WriteInteger(h, {}, 'k', 1)",     "WriteBoolean(h, 's', {}, true)",  "WriteFloat(h, nil, nil, 1)",
        "WriteString(h, 's', 'k', 'a\\nb')", "WriteString(h, 's', 'k', 'a\\0b')", "WriteString(h, 's\\0t', 'k', 'w')",
        "WriteString(h, 's')",
    };
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        ASSERT_EQ(RunLua(write), "");
        EXPECT_EQ(ReadFile("scriptfiles/keep.ini"), contents);
    }
}

TEST_F(IniFunctionsTest, CloseFreesTheHandleAndWritesThroughItStop) {
    Open("closed.ini");
    ASSERT_EQ(RunLua("WriteInteger(h, 's', 'k', 1)"), "");
    ASSERT_EQ(RunLua("CloseINIFile(h)"), "");
    EXPECT_FALSE(iniFilePool[0].open);
    EXPECT_EQ(iniFilePool[0].path, "");
    EXPECT_EQ(iniFilePool[0].readPath, "");
    EXPECT_EQ(iniFilePool[0].writePath, "");
    ASSERT_EQ(RunLua("CloseINIFile(h)"), "");  // a second close does nothing
    // The handle number is still in h, but its record is closed, so the 1 written earlier must
    // stay.
    ASSERT_EQ(RunLua("WriteInteger(h, 's', 'k', 2)"), "");
    EXPECT_EQ(ReadFile("scriptfiles/closed.ini"), "[s]\nk=1\n");
    EXPECT_EQ(EvalLua("ReadInteger(h, 's', 'k')"), "-1");
    EXPECT_EQ(EvalLua("LoadINIFile('other.ini')"), "0");
}

TEST_F(IniFunctionsTest, WithoutTheScriptfilesFolderAHandleHasNoFileToWorkOn) {
    // fs::remove takes away a folder only while it is empty, so this must come before a file is
    // made in it.
    fs::remove("scriptfiles");
    Open("x.ini");
    // A file that can't be made doesn't refuse the load: the script gets a valid handle, and later
    // calls find nothing to work on.
    EXPECT_EQ(EvalLua("h"), "0");
    ASSERT_EQ(RunLua("WriteString(h, 's', 'k', 'v')"), "");
    EXPECT_FALSE(fs::exists("scriptfiles"));
    EXPECT_EQ(EvalLua("ReadString(h, 's', 'k')"), "nullString");
}

TEST_F(IniFunctionsTest, EachFunctionTracesItsCallAndGivesItsResultsOnly) {
    Open("trace.ini");
    struct Case {
        const char* call;
        const char* trace;
        int results;
    };
    // The count is of arguments passed, unused ones included: 'extra' makes two. CloseINIFile(5)
    // is traced though that handle isn't open.
    const Case cases[] = {
        {"LoadINIFile('trace.ini', 'extra')", "LoadINIFile() was called with 2 arguments ", 1},
        {"CloseINIFile(5)", "CloseINIFile() was called with 1 arguments ", 0},
        {"ReadInteger(h, 's', 'k')", "ReadInteger() was called with 3 arguments ", 1},
        {"ReadFloat(h, 's', 'k')", "ReadFloat() was called with 3 arguments ", 1},
        {"ReadBoolean(h, 's', 'k')", "ReadBoolean() was called with 3 arguments ", 1},
        {"ReadString(h, 's', 'k')", "ReadString() was called with 3 arguments ", 1},
        {"WriteInteger(h, 's', 'k', 1)", "WriteInteger() was called with 4 arguments ", 0},
        {"WriteFloat(h, 's', 'k', 1)", "WriteFloat() was called with 4 arguments ", 0},
        {"WriteBoolean(h, 's', 'k', true)", "WriteBoolean() was called with 4 arguments ", 0},
        {"WriteString(h, 's', 'k', 'v')", "WriteString() was called with 4 arguments ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Clears what Open or the previous case logged, as the log must hold this one line.
        ClearLog();
        // select('#') counts the results, so a function that returned nil would give 1 where 0 is
        // expected.
        EXPECT_EQ(EvalLua(std::string("select('#', ") + c.call + ")"), std::to_string(c.results));
        EXPECT_EQ(LogLines(), std::vector<std::string>{std::string("[Debug] ") + c.trace});
    }
}

}  // namespace
