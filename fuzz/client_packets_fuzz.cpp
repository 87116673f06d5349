// The plug-in's packet loop fed any packets from its server while joined, in the headless host:
// named calls to their handlers, the own messages to the drain, with passes of the script
// between them. Whatever arrives, no native call breaks its signature, and leaving the server
// takes everything it made out of the game again.

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <vector>

#include "chat_box.h"
#include "entity_tables.h"
#include "fuzz_check.h"
#include "fuzz_frames.h"
#include "game_host.h"
#include "native_checks.h"
#include "scratch_folder.h"
#include "script_hook.h"
#include "script_main.h"

namespace {

// Packet flag: run one pass of the script before the packet.
constexpr uint8_t kPassFirst = 1;
constexpr int32_t kLocalPlayerId = 7;
// Enough for a handler that waits for its model to give it up.
constexpr int kMostFramesPerInput = 2000;

struct Script {
    ClientSession* session = nullptr;
    std::deque<fuzz_frames::Frame> frames;
    bool leave = false;
};

Script script;
std::unique_ptr<gamehost::GameHost> host;

void HandlePacket(std::vector<uint8_t> bytes) {
    net::Packet packet;
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.data = bytes.data();
    ClientSession& session = *script.session;
    if (!session.network.rpc.OnReceive(packet)) session.network.HandlePacket(packet, *session.player);
}

void RunFuzzScript() {
    ClientSession session;
    PrepareSession(session);
    script.session = &session;
    for (;;) {
        // A connection that ended took its peer down, and with it every packet still waiting.
        if (!session.network.active) script.frames.clear();
        while (!script.frames.empty() && session.network.active) {
            fuzz_frames::Frame& next = script.frames.front();
            if ((next.flags & kPassFirst) != 0) {
                next.flags &= static_cast<uint8_t>(~kPassFirst);
                break;
            }
            HandlePacket(std::move(next.bytes));
            script.frames.pop_front();
        }
        if (script.leave && script.frames.empty()) {
            // F9, unless the connection has ended (and cleared the session) already.
            session.network.Disconnect(*session.player);
            script.leave = false;
        }
        RunScriptPass(session);
        scriptWait(0);
    }
}

void Join(ClientSession& session) {
    ClientNetwork& network = session.network;
    network.active = network.connected = network.joined = true;
    network.localPlayerId = kLocalPlayerId;
    session.player->localPlayerId = kLocalPlayerId;
    ClientPlayers[kLocalPlayerId].active = true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path folder = fuzz_support::ScratchFolder();
    std::ofstream(folder / "Drovak.ini") << "[Connection]\nip=127.0.0.1\nport=1\nclientport=0\n[Details]\nusername=Fuzzer\n";
    gamehost::HostOptions options;
    options.workingDirectory = folder.string();
    options.nativeChecks = gamehost::NativeChecks::Warn;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    host = std::make_unique<gamehost::GameHost>(options);
    host->world().modelsKnownByDefault = true;
    host->natives().recording = false;
    scriptRegister(nullptr, RunFuzzScript);
    host->runFrame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Join(*script.session);
    for (fuzz_frames::Frame& frame : fuzz_frames::SplitFrames(data, size)) script.frames.push_back(std::move(frame));
    script.leave = true;
    int frames = 0;
    while (script.leave && frames++ < kMostFramesPerInput) host->runFrame();
    FUZZ_CHECK(!script.leave);

    for (const gamehost::NativeViolation& violation : host->natives().takeViolations()) {
        std::fprintf(stderr, "%s\n", gamehost::describeViolation(violation).c_str());
        FUZZ_CHECK(!"a native call broke its signature");
    }
    const gamehost::World& world = host->world();
    for (const auto& [handle, entity] : world.entities()) {
        if (handle == world.localPed()) continue;
        std::fprintf(stderr, "left in the game after leaving: entity %d of kind %d\n", handle, static_cast<int>(entity.kind));
        FUZZ_CHECK(!"leaving left something the server made");
    }
    return 0;
}
