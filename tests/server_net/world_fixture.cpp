#include "world_fixture.h"

#include "clock.h"

net::Guid TestGuid(int32_t slot) { return net::Guid{1000u + static_cast<uint64_t>(slot)}; }

void WorldFixture::SetUp() {
    ResetServerWorld();
    serverConfig = &config_;
    recorder_ = std::make_unique<CallRecorder>(sent_);
    CreateScriptState();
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

Player& WorldFixture::AddJoinedPlayer(int32_t slot, const std::string& name) {
    Player& player = playerPool[slot];
    player.id = slot;
    player.name = name;
    player.guid = TestGuid(slot);
    player.used = true;
    player.joined = true;
    return player;
}
