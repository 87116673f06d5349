/*
 * Gives each script test a fresh server world and Lua state, runs Lua source in it, and lets the
 * test check the calls and log lines that result. SetUp enters a temporary folder and installs the
 * config, recorder and script state; TearDown takes them down and returns to the old folder.
 * Source text reaches Lua through RunLua, on which Run, EvalLua and RunCases build. Calls are read
 * from sent_, which the recorder was given, and log lines from logFile_, flushed before each read.
 */
#include "script_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "logging.h"
#include "script/registration.h"
#include "temporary_folder.h"

namespace {

// SetDebug redirects each of these levels to the test's log file; one left out would keep what
// ConfigureLogging gave it.
constexpr el::Level kLevels[] = {el::Level::Trace, el::Level::Debug,   el::Level::Fatal, el::Level::Error,
                                 el::Level::Warning, el::Level::Verbose, el::Level::Info};

}  // namespace

void ScriptTest::SetUp() {
    folder_ = test_support::MakeTemporaryFolder("drovak-script-");
    // The logger opens its own file relative to the working folder before it is pointed at ours.
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    logFile_ = folder_ / "server.log";
    ResetServerWorld();
    recorder_ = std::make_unique<CallRecorder>(sent_);
    serverConfig = &config_;
    // Needs logFile_ to be set already, since its path goes into the logger's configuration.
    SetDebug(true);
    CreateScriptState();
    RegisterScriptFunctions();
}

void ScriptTest::TearDown() {
    CloseScriptState();
    recorder_.reset();
    ResetServerWorld();
    el::Loggers::flushAll();
    // The working folder belongs to the whole process, so it is restored for later tests, and
    // before the folder is deleted.
    std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    // With an error code a failed deletion is dropped instead of throwing out of TearDown.
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScriptTest::RunLua(const std::string& source) {
    lua_State* L = scriptState;
    const int base = lua_gettop(L);
    std::string error;
    // Mode "t" accepts source text only. The call runs only if loading succeeded, and either
    // failure leaves its message on top of the stack.
    if (luaL_loadbufferx(L, source.data(), source.size(), "=test", "t") != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK) {
        error = lua_tostring(L, -1);
    }
    lua_settop(L, base);
    return error;
}

void ScriptTest::Run(const std::string& source) { EXPECT_EQ(RunLua(source), "") << source; }

std::string ScriptTest::EvalLua(const std::string& expression) {
    // RunLua drops what a chunk returns, so the value travels through a global: "1 + 1" runs as
    // evaluated = tostring(1 + 1) and gives "2".
    const std::string error = RunLua("evaluated = tostring(" + expression + ")");
    if (!error.empty()) return "error: " + error;
    lua_getglobal(scriptState, "evaluated");
    std::string value = lua_tostring(scriptState, -1);
    lua_pop(scriptState, 1);
    return value;
}

void ScriptTest::SetDebug(bool on) {
    config_.debug = on;
    ConfigureLogging();
    el::Configurations configuration = *el::Loggers::getLogger("default")->configurations();
    for (el::Level level : kLevels) {
        configuration.set(level, el::ConfigurationType::Filename, logFile_.string());
        configuration.set(level, el::ConfigurationType::Format, "[%level] %msg");
        configuration.set(level, el::ConfigurationType::ToStandardOutput, "false");
    }
    // Must follow the loop, which gives Trace the common format too.
    configuration.set(el::Level::Trace, el::ConfigurationType::Format, "[Debug] %msg");
    el::Loggers::reconfigureLogger("default", configuration);
}

std::vector<std::string> ScriptTest::LogLines() {
    el::Loggers::flushAll();
    std::ifstream in(logFile_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ScriptTest::LogText() {
    el::Loggers::flushAll();
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ScriptTest::ClearLog() {
    el::Loggers::flushAll();
    std::ofstream truncate(logFile_, std::ios::trunc);
}

const std::vector<SentCall>& ScriptTest::Sent() const { return sent_; }

void ExpectCalls(const std::vector<SentCall>& sent, const std::vector<ExpectedCall>& expected,
                 const std::string& context) {
    // Stops here on a length mismatch, so the loop can index both lists; the caller still carries
    // on.
    ASSERT_EQ(sent.size(), expected.size()) << context;
    for (size_t i = 0; i < sent.size(); ++i) {
        const SentCall& call = sent[i];
        const ExpectedCall& want = expected[i];
        EXPECT_EQ(call.name, want.name) << context;
        EXPECT_EQ(call.payload, want.payload) << context << ": " << call.name;
        EXPECT_EQ(call.priority, want.priority) << context << ": " << call.name;
        EXPECT_EQ(call.reliability, want.reliability) << context << ": " << call.name;
        EXPECT_EQ(call.target.broadcast, want.broadcast) << context << ": " << call.name;
        EXPECT_EQ(call.target.recipient.guid, want.recipient) << context << ": " << call.name;
    }
}

void ScriptTest::RunCases(const std::vector<ScriptCase>& cases, const std::function<void()>& prepare) {
    for (const ScriptCase& c : cases) {
        ResetServerWorld();
        prepare();
        // Cleared after prepare, so calls made while building the world don't count.
        sent_.clear();
        EXPECT_EQ(RunLua(c.lua), "") << c.lua;
        ExpectCalls(sent_, c.calls, c.lua);
        if (!c.expression.empty()) {
            EXPECT_EQ(EvalLua(c.expression), c.value) << c.lua;
        }
    }
}

std::vector<std::string> ScriptTest::SentNames(size_t from) const {
    std::vector<std::string> names;
    for (size_t i = from; i < sent_.size(); ++i) names.push_back(sent_[i].name);
    return names;
}

std::vector<std::string> ScriptTest::SentNamesAndTargets(size_t from) const {
    std::vector<std::string> calls;
    for (size_t i = from; i < sent_.size(); ++i) {
        const SentCall& call = sent_[i];
        std::string to = call.target.broadcast ? "all" : "?";
        // A recipient that matches no slot leaves "?"; a broadcast skips the search.
        for (int32_t slot = 0; slot < kMaxPlayers && !call.target.broadcast; ++slot) {
            if (call.target.recipient.guid == TestGuid(slot)) to = std::to_string(slot);
        }
        calls.push_back(call.name + " " + to);
    }
    return calls;
}
