// The pools are scanned linearly on every allocation and lookup; these measure the worst
// cases, a pool with only its last slot free and a lookup that finds nothing.

#include <benchmark/benchmark.h>

#include "pools.h"

namespace {

void BM_AddObjectIntoLastFreeSlot(benchmark::State& state) {
    for (Object& object : objectPool) object.used = true;
    for (auto _ : state) {
        objectPool[kMaxObjects - 1].used = false;
        benchmark::DoNotOptimize(AddObject("prop_bench_01a", 1.0f, 2.0f, 3.0f));
    }
    objectPool.fill(Object{});
}
BENCHMARK(BM_AddObjectIntoLastFreeSlot);

void BM_AddVehicleIntoFullPool(benchmark::State& state) {
    for (int32_t slot = 0; slot < kMaxVehicles; ++slot) vehiclePool[slot].used = true;
    for (auto _ : state) benchmark::DoNotOptimize(AddVehicle("adder", 0, 0, 0, 0, 0, 0, false, 0));
    vehiclePool.fill(Vehicle{});
}
BENCHMARK(BM_AddVehicleIntoFullPool);

void BM_GetPlayerNameByUnknownGuid(benchmark::State& state) {
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) playerPool[slot].guid = net::Guid{static_cast<uint64_t>(slot)};
    for (auto _ : state) benchmark::DoNotOptimize(GetPlayerNameByGuid(net::Guid{1000}));
    playerPool.fill(Player{});
}
BENCHMARK(BM_GetPlayerNameByUnknownGuid);

}  // namespace
