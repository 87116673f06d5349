#include "ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, so parallel runs never share a file.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() /
                  ("drovak_ini_" + std::to_string(random()) + "_" + std::to_string(random()));
        fs::create_directories(folder_);
        // Only the folder is created. Until a test writes it, test.ini does not exist, which the
        // missing-file and creation tests depend on.
        path_ = (folder_ / "test.ini").string();
    }
    void TearDown() override {
        // With an error code remove_all reports instead of throwing, so a folder that cannot be
        // cleaned up does not fail the test.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void WriteFile(const std::string& content) const {
        // Replaces any earlier content. The stream is a temporary, so it is closed by the end of
        // the statement and the text is on disk before the next call reads it.
        std::ofstream(path_, std::ios::binary) << content;
    }
    std::string ReadFile() const {
        std::ifstream file(path_, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }
    // Fills the buffer with X first, so the check for a zero at the returned length shows that
    // GetString ended the text itself. The size includes room for that zero, so it must be at
    // least 1.
    std::string Get(const char* section, const char* key, const char* fallback = "DEF",
                    size_t size = 255) const {
        std::string buffer(size, 'X');
        size_t length = ini::GetString(section, key, fallback, buffer.data(), size, path_.c_str());
        EXPECT_EQ(buffer[length], '\0');
        return buffer.substr(0, length);
    }

    fs::path folder_;
    std::string path_;
};

struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

// DEF is the fallback Get passes, so it means "not found", while an empty string means the key is
// there without a value. In the row with the section S given twice, k stands only in the second
// one and is not found: the search ends with the first section that matches.
const ReadCase kReadCases[] = {
    {"plain", "[Connection]\nip=127.0.0.1\n", "Connection", "ip", "127.0.0.1"},
    {"section case", "[Connection]\nip=a\n", "CONNECTION", "ip", "a"},
    {"key case", "[Connection]\nIP=a\n", "connection", "Ip", "a"},
    {"blanks around key and value", "[S]\n  key \t=  some value \t\n", "S", "key", "some value"},
    {"blanks in the header", "  [ S ]  \nk=v\n", "S", "k", "v"},
    {"crlf line ends", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
    {"cr before the end of file", "[S]\r\nk=v\r", "S", "k", "v"},
    {"double quotes stripped", "[S]\nk=\" padded \"\n", "S", "k", " padded "},
    {"single quotes stripped", "[S]\nk='x'\n", "S", "k", "x"},
    {"only one pair stripped", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
    {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
    {"lone quote kept", "[S]\nk=\"\n", "S", "k", "\""},
    {"inner equals kept", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"empty value", "[S]\nk=\n", "S", "k", ""},
    {"comment is no key", "[S]\n;k=commented\n", "S", "k", "DEF"},
    {"indented comment", "[S]\n  ;k=commented\nk=real\n", "S", "k", "real"},
    {"first duplicate wins", "[S]\nk=first\nk=second\n", "S", "k", "first"},
    {"first duplicate section wins", "[S]\na=1\n[S]\nk=later\n", "S", "k", "DEF"},
    {"key of another section", "[A]\nk=a\n[B]\nj=b\n", "B", "k", "DEF"},
    {"missing section", "[A]\nk=a\n", "B", "k", "DEF"},
    {"missing key", "[A]\nk=a\n", "A", "j", "DEF"},
    {"line without equals", "[A]\nk\n", "A", "k", "DEF"},
    {"unclosed header is no section", "[A\nk=a\n", "A", "k", "DEF"},
    {"keys above the first section", "k=top\n[A]\nk=a\n", "", "k", "top"},
    {"no line end at the end", "[A]\nk=last", "A", "k", "last"},
    {"utf-8 mark before the first section", "\xEF\xBB\xBF[A]\nk=a\n", "A", "k", "a"},
};

TEST_F(IniFileTest, ReadsValuesWithPrivateProfileRules) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // Each row overwrites the same path, so a value remembered from an earlier read would fail
        // the next row.
        WriteFile(c.file);
        EXPECT_EQ(Get(c.section, c.key), c.expected);
    }
}

TEST_F(IniFileTest, MissingFileOrNullArgumentsGiveTheDefault) {
    // Nothing has been written yet, so these first three reads meet a missing file. A null default
    // counts as an empty one.
    EXPECT_EQ(Get("S", "k"), "DEF");
    EXPECT_EQ(Get("S", "k", nullptr), "");
    EXPECT_EQ(ini::GetInt("S", "k", 32, path_.c_str()), 32);
    WriteFile("[S]\nk=v\n");
    // The file now holds k, so the default can only come from the null argument.
    EXPECT_EQ(Get(nullptr, "k"), "DEF");
    EXPECT_EQ(Get("S", nullptr), "DEF");
}

TEST_F(IniFileTest, ValuesAndDefaultsAreCutToTheBuffer) {
    WriteFile("[S]\nk=" + std::string(300, 'a') + "\n");
    // One place goes to the closing zero: 255 leaves 254 characters of the 300, a size of 1 leaves
    // none, and a default of six letters in a buffer of 4 becomes "abc".
    EXPECT_EQ(Get("S", "k", "", 255), std::string(254, 'a'));
    EXPECT_EQ(Get("S", "k", "", 1), "");
    EXPECT_EQ(Get("S", "missing", "abcdef", 4), "abc");

    // A size of 0 leaves no room even for the closing zero, so the byte must stay as it was.
    char untouched = 'X';
    EXPECT_EQ(ini::GetString("S", "k", "", &untouched, 0, path_.c_str()), 0u);
    EXPECT_EQ(untouched, 'X');
}

struct IntCase {
    const char* value;
    int expected;
};

TEST_F(IniFileTest, ReadsIntegersUpToTheFirstOtherCharacter) {
    // An empty value gives the default, but text without leading digits gives 0. Quotes are
    // stripped before the number is read. 4294967297 is 2^32 + 1 and wraps to 1. The smallest int
    // is written as a subtraction because 2147483648 does not fit in an int.
    const IntCase cases[] = {
        {"42", 42},        {"-17", -17},   {"+8", 8},         {"12abc", 12},
        {"abc", 0},        {"", 99},       {"-", 0},          {"0x10", 0},
        {"1.9", 1},        {"\"77\"", 77}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},  {"4294967297", 1},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value);
        WriteFile(std::string("[S]\nk = ") + c.value + "\n");
        EXPECT_EQ(ini::GetInt("s", "K", 99, path_.c_str()), c.expected);
    }
    EXPECT_EQ(ini::GetInt("S", "missing", 99, path_.c_str()), 99);
}

TEST_F(IniFileTest, BackslashPathsWorkFromTheWorkingDirectory) {
    WriteFile("[S]\nk=v\n");
    // The working directory belongs to the whole process. It is put back before the checks and
    // before TearDown deletes the folder.
    fs::path previous = fs::current_path();
    fs::current_path(folder_);
    std::string value(16, '\0');
    size_t length = ini::GetString("S", "k", "", value.data(), value.size(), ".\\test.ini");
    // The folder has to be there first, since WriteString creates none.
    fs::create_directory("sub");
    bool written = ini::WriteString("S", "k", "w", ".\\sub\\new.ini");
    fs::current_path(previous);

    EXPECT_EQ(value.substr(0, length), "v");
    EXPECT_TRUE(written);
    // Looks for the file by its full path, which proves that the backslashes separated folders and
    // did not become part of a file name.
    EXPECT_TRUE(fs::exists(folder_ / "sub" / "new.ini"));
}

TEST_F(IniFileTest, WriteCreatesFileSectionAndKey) {
    ASSERT_TRUE(ini::WriteString("Details", "username", "bob", path_.c_str()));
    EXPECT_EQ(Get("details", "USERNAME"), "bob");

    ASSERT_TRUE(ini::WriteString("Details", "steam", "true", path_.c_str()));
    ASSERT_TRUE(ini::WriteString("Connection", "port", "7777", path_.c_str()));
    // A new file's lines end as the platform's text files do: CR LF on Windows.
    std::string text = ReadFile();
    std::erase(text, '\r');
    EXPECT_EQ(text, "[Details]\nusername=bob\nsteam=true\n[Connection]\nport=7777\n");
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
    const std::string original =
        "; server settings\r\n"
        "[Connection]\r\n"
        "  Port = 7777 \r\n"
        "port=second\r\n"
        "; keep me\r\n"
        "\r\n"
        "[Details]\r\n"
        "name = \"x\"\r\n";
    WriteFile(original);
    // Only the first match changes. It keeps the file's spelling "Port" and its \r\n, but loses
    // the indent, the blanks around the equals sign and the trailing one. The second port line
    // stays.
    ASSERT_TRUE(ini::WriteString("connection", "PORT", "8888", path_.c_str()));
    EXPECT_EQ(ReadFile(),
              "; server settings\r\n"
              "[Connection]\r\n"
              "Port=8888\r\n"
              "port=second\r\n"
              "; keep me\r\n"
              "\r\n"
              "[Details]\r\n"
              "name = \"x\"\r\n");
}

TEST_F(IniFileTest, NewKeyGoesToTheEndOfItsSection) {
    // Section A ends in a comment and an empty line: the new key goes after the comment but before
    // the empty line. The last line of B has no line end, so one must be added before another key
    // can follow.
    WriteFile("[A]\na=1\n; note\n\n[B]\nb=2");
    ASSERT_TRUE(ini::WriteString("A", "new", "x", path_.c_str()));
    ASSERT_TRUE(ini::WriteString("B", "other", "y", path_.c_str()));
    ASSERT_TRUE(ini::WriteString("C", "k", "z", path_.c_str()));
    EXPECT_EQ(ReadFile(), "[A]\na=1\n; note\nnew=x\n\n[B]\nb=2\nother=y\n[C]\nk=z\n");
}

TEST_F(IniFileTest, WriteKeepsTheUtf8Mark) {
    WriteFile("\xEF\xBB\xBFk=1\n[A]\n");
    // The empty section name means the keys above the first header. The mark must not hide k, or a
    // second k would be added instead of replacing this one.
    ASSERT_TRUE(ini::WriteString("", "k", "2", path_.c_str()));
    EXPECT_EQ(ReadFile(), "\xEF\xBB\xBFk=2\n[A]\n");
}

// The bytes of a UTF-8 mark at the start of a first key are part of the key, not a mark.
TEST_F(IniFileTest, AKeyBeginningWithTheMarkBytesReadsBackAsWritten) {
    const std::string key = "\xEF\xBB\xBFkey";
    ASSERT_TRUE(ini::WriteString("", key.c_str(), "v", path_.c_str()));
    EXPECT_EQ(Get("", key.c_str()), "v");
    // The second write has to carry the first key over unchanged, although its opening bytes look
    // like a mark.
    ASSERT_TRUE(ini::WriteString("", "second", "w", path_.c_str()));
    EXPECT_EQ(Get("", key.c_str()), "v");
    EXPECT_EQ(Get("", "second"), "w");
    EXPECT_EQ(Get("", "key"), "DEF") << "the mark's bytes belong to the key";
}

TEST_F(IniFileTest, WrittenValuesReadBack) {
    ASSERT_TRUE(ini::WriteString("S", "float", "1.500000", path_.c_str()));
    ASSERT_TRUE(ini::WriteString("S", "int", "-12", path_.c_str()));
    // Writes the same key again. As the first duplicate wins on reading, a line merely added at
    // the end would still read back as 1.500000.
    ASSERT_TRUE(ini::WriteString("S", "float", "0.100000", path_.c_str()));
    EXPECT_EQ(Get("S", "float"), "0.100000");
    EXPECT_EQ(ini::GetInt("S", "int", 0, path_.c_str()), -12);
}

TEST_F(IniFileTest, WriteFailsWithoutItsFolderAndCreatesNone) {
    fs::path missing = folder_ / "missing" / "x.ini";
    EXPECT_FALSE(ini::WriteString("S", "k", "v", missing.string().c_str()));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileAndNoTemporaryFile) {
    // A folder in the file's place cannot be replaced; nothing of the attempt may stay behind.
    fs::create_directory(path_);
    EXPECT_FALSE(ini::WriteString("S", "k", "v", path_.c_str()));
    EXPECT_TRUE(fs::is_directory(path_));
    // Counts what is in the test's folder: the one entry is the directory standing in for the
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, WriteRefusesLineBreaksThatWouldAddLines) {
    WriteFile("[S]\nk=v\n");
    // Written as it stands, this value would start a section of its own with a key in it. A lone
    // \r in the key and a \n in the section name are refused for the same reason.
    EXPECT_FALSE(ini::WriteString("S", "k", "x\n[Admin]\npass=1", path_.c_str()));
    EXPECT_FALSE(ini::WriteString("S", "k\r", "x", path_.c_str()));
    EXPECT_FALSE(ini::WriteString("S\nT", "k", "x", path_.c_str()));
    EXPECT_EQ(ReadFile(), "[S]\nk=v\n");
}

TEST_F(IniFileTest, WriteRefusesNullArguments) {
    WriteFile("[S]\nk=v\n");
    EXPECT_FALSE(ini::WriteString(nullptr, "k", "x", path_.c_str()));
    EXPECT_FALSE(ini::WriteString("S", nullptr, "x", path_.c_str()));
    // A null value is refused as well. It does not delete the key, as it would in the Windows
    // profile functions.
    EXPECT_FALSE(ini::WriteString("S", "k", nullptr, path_.c_str()));
    EXPECT_EQ(ReadFile(), "[S]\nk=v\n");
}

}  // namespace
