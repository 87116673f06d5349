/*
 * Stands in for the network during in-process tests. SetUp empties the pools, points serverConfig
 * at the fixture's config_ and installs Record as the RPC sender, so each named call is appended
 * to sent_ in sending order. Record is a plain function without access to the fixture, so the
 * file-level recording pointer leads it to the running test's sent_. That pointer is set only
 * between SetUp and TearDown, and a call may be sent only in that span.
 */
#include "recording_sender.h"

#include "clock.h"

namespace {

std::vector<SentCall>* recording = nullptr;

void Record(std::string_view name, const BitStream& payload, net::PacketPriority priority,
            net::PacketReliability reliability, const SendTarget& target) {
    const uint8_t* data = payload.GetData();
    // The bytes are copied because the stream belongs to the caller. The length is in whole bytes,
    // so up to seven padding bits can follow the last field; SentCall::As allows for them.
    recording->push_back({std::string(name),
                          std::vector<uint8_t>(data, data + payload.GetNumberOfBytesUsed()), priority, reliability,
                          target});
}

template <typename Record, size_t N>
void Clear(std::array<Record, N>& pool) {
    for (Record& record : pool) record = Record{};
}

}  // namespace

// Distinct for each slot, so a recipient can be told from its GUID: slot 5 gives 1005.
net::Guid TestGuid(int32_t slot) { return net::Guid{1000u + static_cast<uint64_t>(slot)}; }

void WorldFixture::SetUp() {
    Clear(playerPool);
    Clear(vehiclePool);
    Clear(objectPool);
    Clear(pickupPool);
    Clear(spawnPointPool);
    Clear(timerPool);
    serverConfig = &config_;
    recording = &sent_;
    SetRpcSender(Record);
    CreateScriptState();
    // All three clocks start at the same present moment, so no interval counts as already run out
    // when a test begins.
    respawnClock = vehicleRespawnClock = worldTimeClock = ClockMilliseconds();
}

void WorldFixture::TearDown() {
    // The script state closes first, while the sender and the config it may still use are in
    // place.
    CloseScriptState();
    SetRpcSender(nullptr);
    recording = nullptr;
    serverConfig = nullptr;
}

void WorldFixture::LoadGamemode(const std::string& source) {
    ASSERT_EQ(luaL_dostring(scriptState, source.c_str()), LUA_OK) << lua_tostring(scriptState, -1);
}

std::string WorldFixture::GamemodeLog() const {
    lua_getglobal(scriptState, "log");
    const char* text = lua_tostring(scriptState, -1);
    // Copied before the pop, since Lua may free the string once it has left the stack. A missing
    // log gives an empty string.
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
