// The reference for gamemode authors against the server itself: each script function and each
// callback the server publishes has its entry "### `Name(arguments)`" in docs/, no entry names
// something the server does not publish, and every piece of Lua in docs/ compiles.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <easylogging++.h>

#include "ped_model_table.h"
#include "script/callbacks.h"
#include "script/registration.h"
#include "script/script_host.h"
#include "server_config.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDocsFolder = DROVAK_DOCS_DIR;

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every entry heading of the Markdown files: name -> its argument list as written.
std::multimap<std::string, std::string> EntryHeadings() {
    static const std::regex heading(R"(^#{2,4} `([A-Za-z_]+)\(([^)`]*)\)`)");
    std::multimap<std::string, std::string> entries;
    for (const fs::path& file : FilesIn(kDocsFolder, ".md")) {
        std::istringstream lines(ReadWhole(file));
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, heading)) entries.emplace(match[1], match[2]);
        }
    }
    return entries;
}

// The names registration publishes, in its order: globals set while the script state's table
// of globals is swapped for one that notes every new name.
std::vector<std::string> PublishedFunctionNames() {
    lua_State* L = CreateScriptState();
    EXPECT_NE(L, nullptr);
    if (L == nullptr) return {};
    luaL_dostring(L, "published = {}\n"
                     "noting = setmetatable({}, {__newindex = function(t, k, v)\n"
                     "  published[#published + 1] = k rawset(t, k, v) end})");
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_getglobal(L, "noting");
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    RegisterScriptFunctions();
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    std::vector<std::string> names;
    lua_getglobal(L, "published");
    for (lua_Integer i = 1; lua_rawgeti(L, -1, i) == LUA_TSTRING; ++i) {
        names.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    CloseScriptState();
    return names;
}

std::vector<std::string> CallbackNameList() {
    const std::span<const char* const> names = CallbackNames();
    return {names.begin(), names.end()};
}

// An argument list as the entries write it: empty, or names separated by ", ", an optional
// "..." last.
bool IsArgumentList(const std::string& arguments) {
    static const std::regex list(R"(^$|^[a-z][A-Za-z0-9]*(, [a-z][A-Za-z0-9]*)*(, \.\.\.)?$|^\.\.\.$)");
    return std::regex_match(arguments, list);
}

void ExpectEachDescribedOnce(const std::vector<std::string>& names, const char* what) {
    const std::multimap<std::string, std::string> entries = EntryHeadings();
    for (const std::string& name : names) {
        SCOPED_TRACE(std::string(what) + " " + name);
        const auto [first, last] = entries.equal_range(name);
        ASSERT_NE(first, last) << "docs/ has no entry \"### `" << name << "(arguments)`\"";
        EXPECT_EQ(std::distance(first, last), 1) << "more than one entry";
        EXPECT_TRUE(IsArgumentList(first->second)) << "argument list \"" << first->second << "\"";
    }
}

TEST(Reference, DescribesEveryPublishedScriptFunctionWithItsArguments) {
    const std::vector<std::string> names = PublishedFunctionNames();
    ASSERT_FALSE(names.empty());
    ExpectEachDescribedOnce(names, "script function");
}

TEST(Reference, DescribesEveryCallbackWithItsArguments) {
    const std::vector<std::string> names = CallbackNameList();
    ASSERT_FALSE(names.empty());
    ExpectEachDescribedOnce(names, "callback");
}

TEST(Reference, DescribesNothingTheServerDoesNotPublish) {
    std::set<std::string> known;
    for (const std::string& name : PublishedFunctionNames()) known.insert(name);
    for (const std::string& name : CallbackNameList()) known.insert(name);
    for (const auto& [name, arguments] : EntryHeadings()) {
        EXPECT_TRUE(known.contains(name)) << "docs/ describes " << name << "(" << arguments
                                          << "), which the server does not publish";
    }
}

// The ```lua blocks of a Markdown text, each with the line it starts on.
std::vector<std::pair<int, std::string>> LuaBlocks(const std::string& markdown) {
    std::vector<std::pair<int, std::string>> blocks;
    std::istringstream lines(markdown);
    bool inBlock = false;
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        if (!inBlock && line == "```lua") {
            inBlock = true;
            blocks.emplace_back(lineNumber + 1, "");
        } else if (inBlock && line == "```") {
            inBlock = false;
        } else if (inBlock) {
            blocks.back().second += line + "\n";
        }
    }
    EXPECT_FALSE(inBlock) << "a ```lua block is never closed";
    return blocks;
}

// Lua's message when the chunk does not compile; empty when it does.
std::string CompileError(const std::string& source, const std::string& chunkName) {
    lua_State* L = luaL_newstate();
    std::string error;
    if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != LUA_OK) error = lua_tostring(L, -1);
    lua_close(L);
    return error;
}

TEST(Reference, EveryLuaBlockInTheDocsCompiles) {
    size_t blocks = 0;
    for (const fs::path& file : FilesIn(kDocsFolder, ".md")) {
        for (const auto& [line, source] : LuaBlocks(ReadWhole(file))) {
            ++blocks;
            const std::string name = "@" + file.filename().string() + ":" + std::to_string(line);
            EXPECT_EQ(CompileError(source, name), "") << "the block at " << name;
        }
    }
    EXPECT_GT(blocks, 0u);
}

TEST(Reference, EveryExampleGamemodeCompiles) {
    const std::vector<fs::path> examples = FilesIn(kDocsFolder / "examples", ".lua");
    EXPECT_GE(examples.size(), 3u);
    for (const fs::path& example : examples) {
        EXPECT_EQ(CompileError(ReadWhole(example), "@" + example.filename().string()), "") << example;
    }
}

// Each example gamemode is explained in the reference under its file name.
TEST(Reference, ExplainsEveryExampleGamemode) {
    std::string markdown;
    for (const fs::path& file : FilesIn(kDocsFolder, ".md")) markdown += ReadWhole(file);
    for (const fs::path& example : FilesIn(kDocsFolder / "examples", ".lua")) {
        EXPECT_NE(markdown.find("examples/" + example.filename().string()), std::string::npos) << example;
    }
}

// The ped model numbers the reference gives are the table's.
TEST(Reference, PedModelNumbersAreTheTables) {
    static const std::regex row(R"(^\| `([a-z0-9_]+)` \| ([0-9]+) \|$)");
    size_t rows = 0;
    std::istringstream lines(ReadWhole(kDocsFolder / "gamemodes.md"));
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        ++rows;
        EXPECT_EQ(FindPedModelId(match[1].str()), std::stoi(match[2].str())) << line;
    }
    EXPECT_GT(rows, 0u);
}

// Each entry's text below its heading, up to the next heading.
std::map<std::string, std::string> EntryTexts() {
    static const std::regex heading(R"(^#{2,4} `([A-Za-z_]+)\()");
    std::map<std::string, std::string> texts;
    for (const fs::path& file : FilesIn(kDocsFolder, ".md")) {
        std::string current;
        std::istringstream lines(ReadWhole(file));
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, heading)) {
                current = match[1];
                texts[current];
            } else if (line.starts_with("#")) {
                current.clear();
            } else if (!current.empty()) {
                texts[current] += line + "\n";
            }
        }
    }
    return texts;
}

// What a published function did when called with one argument.
struct CallOutcome {
    bool raised = false;
    std::string error;
    int results = 0;
};

// Calls every published function with the single argument that push() leaves, on a fresh world
// where no player has joined, inside a folder of the test's own, with the log off.
std::map<std::string, CallOutcome> CallEachWith(void (*push)(lua_State*)) {
    const fs::path folder = fs::temp_directory_path() / ("drovak-docs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    ServerConfig config;
    serverConfig = &config;
    // The calls' own lines would only fill the test's output.
    el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "false");
    std::map<std::string, CallOutcome> outcomes;
    const std::vector<std::string> names = PublishedFunctionNames();
    lua_State* L = CreateScriptState();
    RegisterScriptFunctions();
    for (const std::string& name : names) {
        // Any text would be taken for a database host to connect to.
        if (name == "ConnectToMySQL") continue;
        CallOutcome& outcome = outcomes[name];
        lua_getglobal(L, name.c_str());
        push(L);
        outcome.raised = lua_pcall(L, 1, LUA_MULTRET, 0) != LUA_OK;
        if (outcome.raised && lua_isstring(L, -1)) outcome.error = lua_tostring(L, -1);
        outcome.results = outcome.raised ? 0 : lua_gettop(L);
        lua_settop(L, 0);
    }
    CloseScriptState();
    el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "true");
    serverConfig = nullptr;
    fs::current_path(previous);
    fs::remove_all(folder);
    return outcomes;
}

// The entries marked "*Checked.*" (argument 1 must be a Lua integer) are exactly the functions
// that raise "Incorrect argument to 'playerid'" for the float 1.0 as argument 1.
TEST(Reference, MarksExactlyTheFunctionsThatCheckTheirFirstArgument) {
    const std::map<std::string, std::string> texts = EntryTexts();
    size_t checked = 0;
    for (const auto& [name, outcome] : CallEachWith([](lua_State* L) { lua_pushnumber(L, 1.0); })) {
        EXPECT_TRUE(!outcome.raised || outcome.error == "Incorrect argument to 'playerid'")
            << name << ": " << outcome.error;
        checked += outcome.raised;
        const auto text = texts.find(name);
        const bool marked = text != texts.end() && text->second.starts_with("\n*Checked.*");
        EXPECT_EQ(marked, outcome.raised) << name << (outcome.raised ? " checks its first argument but is not marked"
                                                                     : " is marked but does not check its first "
                                                                       "argument");
    }
    EXPECT_GT(checked, 0u);
}

// A function that gives no result for an id that names nothing says so in its entry.
TEST(Reference, SaysWhereAFunctionGivesNoResult) {
    const std::map<std::string, std::string> texts = EntryTexts();
    for (const auto& [name, outcome] : CallEachWith([](lua_State* L) { lua_pushinteger(L, 1); })) {
        ASSERT_FALSE(outcome.raised) << name << ": " << outcome.error;
        if (outcome.results > 0) continue;
        // Lower case, each run of blanks and line breaks one blank.
        std::string text;
        for (char c : texts.contains(name) ? texts.at(name) : "") {
            const bool blank = c == ' ' || c == '\n';
            if (blank && (text.empty() || text.back() == ' ')) continue;
            text += blank ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_NE(text.find("no result"), std::string::npos) << name << " gave no result, and its entry does not say so";
    }
}

}  // namespace
