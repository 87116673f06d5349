#pragma once
// A fresh world and script state for each test: the script functions registered, the gamemode
// given as Lua source, named calls recorded instead of sent, and the log written to a file of
// the test's own that the test can read back.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "recorded_calls.h"
#include "script/script_host.h"
#include "server_config.h"

// A named call a script function is expected to send: its name, payload bytes, delivery and
// target (one player's connection, or every client).
struct ExpectedCall {
    std::string name;
    std::vector<uint8_t> payload;
    net::PacketPriority priority;
    net::PacketReliability reliability;
    bool broadcast;
    net::Guid recipient;
};

template <class Call>
ExpectedCall ToOne(int32_t slot, const Call& call, net::PacketReliability reliability = Call::info.reliability,
                   net::PacketPriority priority = Call::info.priority) {
    return {std::string(Call::info.name), PayloadBytes(call), priority, reliability, false, TestGuid(slot)};
}

template <class Call>
ExpectedCall ToAll(const Call& call, net::PacketReliability reliability = Call::info.reliability,
                   net::PacketPriority priority = Call::info.priority) {
    return {std::string(Call::info.name), PayloadBytes(call), priority, reliability, true, net::UNASSIGNED_GUID};
}

// Exactly the expected calls, in order.
void ExpectCalls(const std::vector<SentCall>& sent, const std::vector<ExpectedCall>& expected,
                 const std::string& context);

// A case of a script function's table: Lua source, the calls it must send and, when given, the
// value of a Lua expression afterwards.
struct ScriptCase {
    std::string lua;
    std::vector<ExpectedCall> calls;
    std::string expression = "";
    std::string value = "";
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Lua source in the script state; the error message, or empty on success.
    std::string RunLua(const std::string& source);
    // Runs Lua source that must not fail.
    void Run(const std::string& source);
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
    void ClearSent() { sent_.clear(); }
    // Runs each case on a world of its own made by prepare: no error, exactly its calls, and
    // its expression's value.
    void RunCases(const std::vector<ScriptCase>& cases, const std::function<void()>& prepare);
    // Their names, from the call at `from` on.
    std::vector<std::string> SentNames(size_t from = 0) const;
    // The same, each followed by where it went: the slot of the player (see AddJoinedPlayer),
    // "all" for every client, "?" for any other connection.
    std::vector<std::string> SentNamesAndTargets(size_t from = 0) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    std::filesystem::path logFile_;
    ServerConfig config_;
    std::vector<SentCall> sent_;
    std::unique_ptr<CallRecorder> recorder_;
};
