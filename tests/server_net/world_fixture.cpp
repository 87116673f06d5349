/*
 * Builds a fresh in-process world around each test and takes it down again. A CallRecorder over
 * sent_ gathers what the server code sends, and SentNames reads it back. TearDown closes the
 * script state first, while recorder and config still stand.
 */
#include "world_fixture.h"

#include "clock.h"

void WorldFixture::SetUp() {
    ResetServerWorld();
    serverConfig = &config_;
    recorder_ = std::make_unique<CallRecorder>(sent_);
    CreateScriptState();
    // A common start at the present moment keeps time from before the test out of the intervals.
    respawnClock = vehicleRespawnClock = worldTimeClock = ClockMilliseconds();
}

void WorldFixture::TearDown() {
    CloseScriptState();
    recorder_.reset();
    serverConfig = nullptr;
}

void WorldFixture::LoadGamemode(const std::string& source) {
    ASSERT_EQ(luaL_dostring(scriptState, source.c_str()), LUA_OK) << lua_tostring(scriptState, -1);
}

std::string WorldFixture::GamemodeLog() const {
    lua_getglobal(scriptState, "log");
    const char* text = lua_tostring(scriptState, -1);
    std::string log = text != nullptr ? text : "";
    lua_pop(scriptState, 1);
    return log;
}

std::vector<std::string> WorldFixture::SentNames() const {
    std::vector<std::string> names;
    for (const SentCall& call : sent_) names.push_back(call.name);
    return names;
}
