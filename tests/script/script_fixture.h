#pragma once
// A fresh world and script state for each test: the script functions registered, the gamemode
// given as Lua source, named calls recorded instead of sent, and the log written to a file of
// the test's own that the test can read back.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "recorded_calls.h"
#include "script/script_host.h"
#include "server_config.h"

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Lua source in the script state; the error message, or empty on success.
    std::string RunLua(const std::string& source);
    // Runs a Lua expression and gives its value as Lua's text form ("nil" for nil).
    std::string EvalLua(const std::string& expression);
    // Turns trace lines on or off as the debug setting does.
    void SetDebug(bool on);
    // The log lines written since the test started (or since the last ClearLog), without the
    // date and time in front.
    std::vector<std::string> LogLines();
    std::string LogText();
    void ClearLog();
    // The named calls sent since the test started, in order.
    const std::vector<SentCall>& Sent() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    std::filesystem::path logFile_;
    ServerConfig config_;
    std::vector<SentCall> sent_;
    std::unique_ptr<CallRecorder> recorder_;
};
