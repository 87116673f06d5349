// A newcomer's join into a full world (99 players, 100 vehicles, 400 objects and their
// attachments), sent through the server's real network object to a client on loopback: the
// named calls it sends, the heap allocations of the sending thread (a counting operator new),
// and its time. A second case sends one ordinary named call.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "join.h"
#include "pools.h"
#include "protocol.h"
#include "server_config.h"
#include "server_network.h"

namespace {

// Only the thread that sends is counted: the network layer's own threads allocate as they like.
thread_local uint64_t allocations = 0;
// Per thread like the allocation count, so the two can be divided by each other: both cover what
// the benchmark's own thread did.
thread_local uint64_t namedCalls = 0;

// Counts the request before trying it. A size of 0 becomes 1 because operator new must return a
// non-null pointer even then, while malloc(0) may return null.
void* Allocate(size_t size) {
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
// The nothrow forms count in the same way but hand a failed malloc back as null, since an
// exception may not leave them.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
// Every replaced form of new takes its block from malloc, so all the matching forms of delete have
// to give it back with free. The sized ones have no use for the size.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace {

using Clock = std::chrono::steady_clock;

// The last player slot. FillWorld occupies all the slots below it, which leaves this one for the
// client that joins.
constexpr int32_t kNewcomer = kMaxPlayers - 1;

// Installed with SetRpcSender in place of the default sender. It counts the call and then passes
// it on to the real network object, so the cost and the allocations of sending remain part of the
// measurement.
void CountNamedCall(std::string_view name, const BitStream& payload, net::PacketPriority priority,
                    net::PacketReliability reliability, const SendTarget& target) {
    ++namedCalls;
    serverNetwork->rpc.Signal(name, &payload, priority, reliability, 0, target.recipient, target.broadcast);
}

// The server on a free loopback port and one client connected to it, which a thread of its own
// keeps drained.
struct LoopbackServer {
    ServerConfig config;
    net::Peer client;
    net::Packet newcomer;  // the client's connection as the server sees it
    std::thread drain;
    std::atomic<bool> stop{false};
    bool ready = false;

    // Each failed step returns early and leaves ready false, which the benchmarks must check
    // before they use the server. The object still counts as constructed then, so the destructor
    // runs and cleans up in that case too.
    LoopbackServer() {
        config.port = "0";
        config.bindip = "127.0.0.1";
        // Four places are enough because a single real client connects. The other players in the
        // full world are just entries in the pool.
        config.maxplayers = 4;
        serverConfig = &config;
        serverNetwork = new ServerNetwork();
        net::SocketDescriptor socket;
        std::snprintf(socket.hostAddress, sizeof socket.hostAddress, "127.0.0.1");
        if (serverNetwork->peer.Startup(4, &socket, 1) != net::RAKNET_STARTED) return;
        serverNetwork->peer.SetMaximumIncomingConnections(4);
        serverNetwork->peer.AttachPlugin(&serverNetwork->rpc);
        serverNetwork->started = true;

        net::SocketDescriptor clientSocket;
        std::snprintf(clientSocket.hostAddress, sizeof clientSocket.hostAddress, "127.0.0.1");
        if (client.Startup(1, &clientSocket, 1) != net::RAKNET_STARTED) return;
        const uint16_t port = serverNetwork->peer.GetMyBoundAddress().port;
        if (client.Connect("127.0.0.1", port, nullptr, 0) != net::CONNECTION_ATTEMPT_STARTED) return;
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end && !ready) {
            net::Packet* packet = serverNetwork->peer.Receive();
            if (packet == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The guid and address are copied out before the packet is freed below. They let a
            // benchmark address the real connection, or pose as a message from it.
            if (packet->length > 0 && packet->data[0] == net::ID_NEW_INCOMING_CONNECTION) {
                newcomer.guid = packet->guid;
                newcomer.systemAddress = packet->systemAddress;
                ready = true;
            }
            serverNetwork->peer.DeallocatePacket(packet);
        }
        // Keeps the client's received packets from piling up during a run. What this thread
        // allocates goes to its own thread-local counter and stays out of the results.
        drain = std::thread([this] {
            while (!stop) {
                net::Packet* packet = client.Receive();
                if (packet == nullptr) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                client.DeallocatePacket(packet);
            }
        });
        SetRpcSender(CountNamedCall);
    }

    // The order matters. CountNamedCall uses serverNetwork, so it is unhooked first, and the drain
    // thread uses client, so it is joined before the client shuts down. The global pointers are
    // cleared last, since config goes away with this object.
    ~LoopbackServer() {
        SetRpcSender(nullptr);
        stop = true;
        if (drain.joinable()) drain.join();
        client.Shutdown(0);
        serverNetwork->peer.Shutdown(0);
        delete serverNetwork;
        serverNetwork = nullptr;
        serverConfig = nullptr;
    }
};

void FillWorld() {
    for (int32_t id = 0; id < kNewcomer; ++id) {
        Player& player = playerPool[id];
        player = Player{};
        player.id = id;
        player.name = "Player" + std::to_string(id);
        // Made-up guids, different for each player: player 7 gets 5007. No connection stands
        // behind them.
        player.guid = net::Guid{5000u + static_cast<uint64_t>(id)};
        player.used = player.joined = true;
        player.components[3].drawable = 4;
        player.attachment.targetKind = ENTITY_VEHICLE;
        player.attachment.targetId = id % kMaxVehicles;
    }
    for (int32_t id = 0; id < kMaxVehicles; ++id) {
        // The lines below reach the new vehicle as vehiclePool[id]. That holds while the pool
        // starts out empty and AddVehicle takes the first free slot, so that call number id lands
        // in slot id. The objects further down rely on the same.
        AddVehicle("adder", 10.0f * id, 5.0f, 70.0f, 90.0f, 1, 2, true, 10000);
        vehiclePool[id].mods[11] = 3;
        vehiclePool[id].extras[1] = {true, true};
        vehiclePool[id].livery = 2;
    }
    for (int32_t id = 0; id < kMaxObjects; ++id) {
        AddObject("prop_bench_01a", 1.0f * id, 2.0f, 3.0f);
        objectPool[id].quaternion = {0.0f, 0.0f, 0.0f, 1.0f};
        // Each even object hangs on the odd one after it: 0 on 1, 2 on 3, up to 398 on 399 with
        // 400 objects. Half of them are attached, and an even pool size keeps id + 1 in range.
        if (id % 2 == 0) {
            objectPool[id].attachment.targetKind = ENTITY_OBJECT;
            objectPool[id].attachment.targetId = id + 1;
        }
    }
}

std::vector<uint8_t> JoinRequestBytes() {
    BitStream message;
    JoinRequest{"Newcomer", kProtocolVersion}.Write(message);
    return {message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()};
}

void ReportPerCall(benchmark::State& state, uint64_t totalAllocations, uint64_t totalCalls) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["calls"] = static_cast<double>(totalCalls) / iterations;
    state.counters["allocs"] = static_cast<double>(totalAllocations) / iterations;
    state.counters["allocs_per_call"] =
        totalCalls == 0 ? 0.0 : static_cast<double>(totalAllocations) / static_cast<double>(totalCalls);
}

void BM_JoinIntoFullWorld(benchmark::State& state) {
    LoopbackServer server;
    if (!server.ready) {
        state.SkipWithError("no loopback connection");
        return;
    }
    FillWorld();
    std::vector<uint8_t> request = JoinRequestBytes();
    // The copy carries the guid and address of the real connection, so the replies go out to the
    // client. Its data points into request, which therefore has to outlive the loop.
    net::Packet packet = server.newcomer;
    packet.data = request.data();
    packet.length = static_cast<uint32_t>(request.size());

    uint64_t totalAllocations = 0, totalCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the slot the previous join took. The counters are read after this and the pause,
        // so the reset does not count towards the join.
        playerPool[kNewcomer] = Player{};
        // Let the client take in the previous join before the next one queues behind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint64_t allocationsBefore = allocations, callsBefore = namedCalls;
        state.ResumeTiming();
        HandlePlayerJoin(packet);
        state.PauseTiming();
        totalAllocations += allocations - allocationsBefore;
        totalCalls += namedCalls - callsBefore;
        // The library expects the timer to be running when an iteration ends, and the PauseTiming
        // at the top of the next one needs it running as well.
        state.ResumeTiming();
    }
    ReportPerCall(state, totalAllocations, totalCalls);
    // The pools are global and shared by all benchmarks in this process, so the full world is
    // cleared away again.
    playerPool.fill(Player{});
    vehiclePool.fill(Vehicle{});
    objectPool.fill(Object{});
}
// A fixed count, because the library would otherwise choose one from the measured time, which
// leaves out the 20 ms pause in each iteration.
BENCHMARK(BM_JoinIntoFullWorld)->Unit(benchmark::kMillisecond)->Iterations(30);

// The baseline for the join: one small call to one recipient, with no world filled. The counters
// are read inside the timed part here, which costs only a few loads and additions.
void BM_OneNamedCall(benchmark::State& state) {
    LoopbackServer server;
    if (!server.ready) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const SendTarget target{net::AddressOrGuid(server.newcomer.guid), false};
    uint64_t totalAllocations = 0, totalCalls = 0;
    for (auto _ : state) {
        const uint64_t allocationsBefore = allocations, callsBefore = namedCalls;
        SendCall(rpc::SetPlayerHealth{0, 150}, target);
        totalAllocations += allocations - allocationsBefore;
        totalCalls += namedCalls - callsBefore;
    }
    ReportPerCall(state, totalAllocations, totalCalls);
}
BENCHMARK(BM_OneNamedCall)->Iterations(20000);

}  // namespace
