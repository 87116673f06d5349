// Time of one script pass of Drovak.so in the headless host while joined, with no remote
// players: the packet drain, the on-foot state sent every frame and the key checks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "game_host.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "protocol.h"
#include "rpc_catalogue.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool playerConnected = false;

void OnPlayerConnect(BitStream*, net::Packet*) { playerConnected = true; }

// Accepts the plug-in, answers its join request and drops its states.
class JoinServer {
public:
    JoinServer() : port_(test_support::FindFreeUdpPort()) {
        net::SocketDescriptor descriptor;
        descriptor.port = port_;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        peer_.Startup(4, &descriptor, 1);
        peer_.SetMaximumIncomingConnections(4);
        peer_.SetIncomingPassword("quilby_rof", 10);
        peer_.AttachPlugin(&rpc_);
        rpc_.RegisterSlot(rpc::PlayerConnect::info.name, OnPlayerConnect);
    }
    ~JoinServer() { peer_.Shutdown(0); }
    uint16_t Port() const { return port_; }

    void Serve() {
        while (net::Packet* packet = peer_.Receive()) {
            if (GetPacketIdentifier(packet) == ID_PLAYER_JOIN) {
                JoinReply reply;
                reply.weather = "CLEAR";
                BitStream out;
                reply.Write(out);
                peer_.Send(&out, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, packet->guid, false);
            }
            peer_.DeallocatePacket(packet);
        }
    }

private:
    uint16_t port_;
    net::Peer peer_;
    net::Rpc rpc_;
};

void JoinedPass(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("drovak-pass-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    JoinServer server;
    std::ofstream(folder / "Drovak.ini") << "[Connection]\nip=127.0.0.1\nport=" << server.Port()
                                         << "\nclientport=0\n[Details]\nusername=Bench\n";
    {
        gamehost::HostOptions options;
        options.workingDirectory = folder.string();
        gamehost::GameHost host(options);
        if (!host.loadPlugin(DROVAK_PLUGIN_PATH)) {
            state.SkipWithError(host.loadError().c_str());
            return;
        }
        host.runFrame();
        host.pressKey(0x77);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!playerConnected && std::chrono::steady_clock::now() < deadline) {
            host.runFrame();
            server.Serve();
            std::this_thread::sleep_for(1ms);
        }
        if (!playerConnected) {
            state.SkipWithError("the plug-in did not join");
            return;
        }
        for (auto _ : state) {
            host.runFrame();
            state.SetIterationTime(host.passMicroseconds().back() / 1e6);
            server.Serve();
        }
    }
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(JoinedPass)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
