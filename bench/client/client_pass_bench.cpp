// Time of one script pass of the client in the headless host while joined to a server peer of
// the benchmark's own.
//  - JoinedPass: Drovak.so with no remote players: the packet drain, the on-foot state sent
//    every frame and the key checks.
//  - CrowdedPass: the client's code in this process, with 99 remote players walking and 100
//    remote vehicles driving, a relay of each arriving before every pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "entity_tables.h"
#include "game_host.h"
#include "key_table.h"
#include "relay_server.h"
#include "rpc_catalogue.h"
#include "script_main.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kF8 = 0x77;
constexpr int32_t kRemotePlayers = 99;
constexpr int32_t kRemoteVehicles = 100;
constexpr int32_t kLocalPlayerId = kRemotePlayers;  // the remote players take 0 to 98

// A working folder whose Drovak.ini names the server peer.
class BenchFolder {
public:
    explicit BenchFolder(uint16_t port)
        : path_(fs::temp_directory_path() / ("drovak-pass-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
        std::ofstream(path_ / "Drovak.ini") << "[Connection]\nip=127.0.0.1\nport=" << port
                                            << "\nclientport=0\n[Details]\nusername=Bench\n";
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

// Frames with a little real time between them until the condition holds or 10 s have passed.
bool RunUntil(gamehost::GameHost& host, test_support::RelayServer& server, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        host.runFrame();
        server.Serve();
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

void JoinedPass(benchmark::State& state) {
    test_support::RelayServer server(0);
    BenchFolder folder(server.Port());
    gamehost::HostOptions options;
    options.workingDirectory = folder.Path();
    gamehost::GameHost host(options);
    if (!host.loadPlugin(DROVAK_PLUGIN_PATH)) {
        state.SkipWithError(host.loadError().c_str());
        return;
    }
    host.runFrame();
    host.pressKey(kF8);
    if (!RunUntil(host, server, [&] { return !server.CallsOf<rpc::PlayerConnect>().empty(); })) {
        state.SkipWithError("the plug-in did not join");
        return;
    }
    for (auto _ : state) {
        host.runFrame();
        state.SetIterationTime(host.passMicroseconds().back() / 1e6);
        server.Serve();
    }
}

ClientSession* crowdSession = nullptr;
// Processor time of the script's thread in its last pass: the wall time less the waits for the
// thread to be woken, which a busy machine stretches.
double crowdPassCpuMicroseconds = 0;

double ThreadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void RunCrowdScript() {
    ClientSession session;
    PrepareSession(session);
    crowdSession = &session;
    for (;;) {
        const double start = ThreadCpuMicroseconds();
        RunScriptPass(session);
        crowdPassCpuMicroseconds = ThreadCpuMicroseconds() - start;
        scriptWait(0);
    }
}

PlayerSyncData Walker(int32_t id, float step) {
    PlayerSyncData sync;
    sync.playerId = id;
    sync.pedType = 4;
    sync.model = static_cast<int32_t>(gamehost::hashText("mp_m_freemode_01"));
    sync.health = 200;
    sync.weapon = static_cast<int32_t>(gamehost::UNARMED_WEAPON);
    sync.parachuteState = -1;
    sync.x = static_cast<float>(id) * 3.0f + step * 0.05f;
    sync.y = 100.0f;
    sync.z = 30.0f;
    sync.quaternionW = 1.0f;
    sync.speed = 3.0f;
    sync.velocityX = 3.0f;
    sync.vehicleId = -1;
    return sync;
}

VehicleSyncData Driven(int32_t id, float step) {
    VehicleSyncData sync;
    sync.vehicleId = id;
    sync.model = static_cast<int32_t>(gamehost::hashText("dilettante"));
    sync.engineHealth = 1000;
    sync.fuelTankHealth = 1000;
    sync.x = static_cast<float>(id) * 5.0f;
    sync.y = -100.0f + step * 0.2f;
    sync.z = 30.0f;
    sync.quaternionW = 1.0f;
    sync.velocityY = 12.0f;
    sync.engineOn = true;
    sync.doors[0] = static_cast<int>(step) % 2 == 0;
    sync.driverId = id % kRemotePlayers;
    return sync;
}

void CrowdedPass(benchmark::State& state) {
    test_support::RelayServer server(kLocalPlayerId);
    BenchFolder folder(server.Port());
    gamehost::HostOptions options;
    options.workingDirectory = folder.Path();
    gamehost::GameHost host(options);
    host.world().modelsKnownByDefault = true;
    host.natives().recording = false;
    host.world().requestAnimationDictionary("move_m@generic");
    scriptRegister(nullptr, RunCrowdScript);
    keyboardHandlerRegister(OnKeyboardMessage);
    host.runFrame();
    host.pressKey(kF8);
    if (!RunUntil(host, server, [&] { return crowdSession->network.joined; })) {
        state.SkipWithError("the client did not join");
        return;
    }
    for (int32_t id = 0; id < kRemoteVehicles; ++id) {
        ClientVehicle& record = ClientVehicles[id];
        record.id = id;
        record.handle = host.world().createEntity(gamehost::EntityKind::Vehicle, gamehost::hashText("dilettante"),
                                                  {static_cast<float>(id) * 5.0f, -100.0f, 30.0f});
        record.created = true;
    }
    crowdSession->network.bounds.vehicleMark = kRemoteVehicles;

    float step = 0;
    const auto sendRelays = [&] {
        for (int32_t id = 0; id < kRemotePlayers; ++id) server.SendPlayerSync(Walker(id, step));
        for (int32_t id = 0; id < kRemoteVehicles; ++id) server.SendVehicleSync(Driven(id, step));
        ++step;
        std::this_thread::sleep_for(2ms);  // for them to arrive before the pass, outside its time
    };
    const auto allPeds = [&] {
        return static_cast<int32_t>(host.world().entitiesOfKind(gamehost::EntityKind::Ped).size()) ==
               kRemotePlayers + 1;
    };
    if (!RunUntil(host, server, [&] {
            sendRelays();
            return allPeds();
        })) {
        state.SkipWithError("the remote peds were not all made");
        return;
    }

    double playersRead = 0;
    double vehiclesApplied = 0;
    double scriptCpu = 0;
    for (auto _ : state) {
        sendRelays();
        const int32_t passClock = static_cast<int32_t>(host.clock().milliseconds());
        host.runFrame();
        state.SetIterationTime(host.passMicroseconds().back() / 1e6);
        scriptCpu += crowdPassCpuMicroseconds;
        for (int32_t id = 0; id < kRemotePlayers; ++id) playersRead += ClientPlayers[id].lastSyncClock == passClock;
        for (int32_t id = 0; id < kRemoteVehicles; ++id) {
            vehiclesApplied += ClientVehicles[id].lastSyncClock == passClock && ClientVehicles[id].applied;
        }
        server.Serve();
    }
    // How many of the relays each pass read and applied: all of them, when the loopback kept up.
    state.counters["players"] = benchmark::Counter(playersRead, benchmark::Counter::kAvgIterations);
    state.counters["vehicles"] = benchmark::Counter(vehiclesApplied, benchmark::Counter::kAvgIterations);
    state.counters["script_cpu_us"] = benchmark::Counter(scriptCpu, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(JoinedPass)->UseManualTime()->Unit(benchmark::kMicrosecond);
// One run only: the client's tables live in this process and are made for one game.
BENCHMARK(CrowdedPass)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
