// N bots join the real server on loopback and each sends its on-foot state at a fixed rate;
// the server relays every state to the other bots. Reports relayed updates per second, lost
// updates, relay latency (median and 99th percentile), the server's CPU (all threads and the
// busiest one) and memory, and the CPU of the bots themselves, which share the machine.
//
//   server_relay_bench [BOTS [RATE_HZ [SECONDS]]]      defaults: 100 60 10
//
// Each bot carries a sequence number in its aim point and its send time (steady clock, µs) in
// sentAt, which the server passes on unchanged. Linux only: it starts the server with fork and
// reads its figures from /proc.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_client.h"
#include "bench_server.h"
#include "bit_stream.h"
#include "net/peer.h"
#include "protocol.h"
#include "rpc_catalogue.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr int kDriverThreads = 8;
constexpr auto kDrainPause = 1ms;

struct Bot {
    BenchClient client;
    uint32_t sent = 0;
    std::vector<uint32_t> lastSequence;  // per sender, to count each update once
};

struct Tally {
    uint64_t received = 0;
    uint64_t duplicates = 0;
    LatencyHistogram latency;
};

void Drain(Bot& bot, Tally* tally) {
    net::Peer& peer = bot.client.Peer();
    while (net::Packet* packet = peer.Receive()) {
        if (tally != nullptr && GetPacketIdentifier(packet) == ID_PLAYER_SYNC) {
            PlayerSyncData sync;
            BitStream in = PayloadReader(packet->data, packet->length);
            if (sync.Read(in) && sync.playerId >= 0 && sync.playerId < static_cast<int32_t>(bot.lastSequence.size())) {
                const uint32_t sequence = static_cast<uint32_t>(sync.aimX);
                uint32_t& last = bot.lastSequence[static_cast<size_t>(sync.playerId)];
                if (sequence > last) {
                    last = sequence;
                    ++tally->received;
                    tally->latency.Add(NowUs() - sync.sentAt);
                } else {
                    ++tally->duplicates;
                }
            }
        }
        peer.DeallocatePacket(packet);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int botCount = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rateHz = argc > 2 ? std::atoi(argv[2]) : 60;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    if (botCount < 2 || botCount > 100 || rateHz < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: server_relay_bench [BOTS 2..100 [RATE_HZ [SECONDS]]]\n");
        return 2;
    }

    const uint16_t port = FreeUdpPort();
    ServerRun run(port, botCount, "", "-- relays only\n");
    if (!run.Started()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const pid_t server = run.Pid();

    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < botCount; ++i) {
        bots.push_back(std::make_unique<Bot>());
        bots.back()->lastSequence.assign(static_cast<size_t>(botCount) + 1, 0);
    }
    std::atomic<int> joined{0};
    {
        std::vector<std::thread> joiners;
        for (int t = 0; t < kDriverThreads; ++t) {
            joiners.emplace_back([&, t] {
                for (int i = t; i < botCount; i += kDriverThreads) {
                    if (bots[static_cast<size_t>(i)]->client.Join(port, "bot" + std::to_string(i))) ++joined;
                }
            });
        }
        for (std::thread& joiner : joiners) joiner.join();
    }
    if (joined != botCount) {
        std::fprintf(stderr, "only %d of %d bots joined\n", joined.load(), botCount);
        return 1;
    }
    // Let the joins' named calls settle before measuring.
    for (int round = 0; round < 50; ++round) {
        for (auto& bot : bots) Drain(*bot, nullptr);
        std::this_thread::sleep_for(20ms);
    }

    const ProcessFigures before = ReadProcessFigures(server);
    const double botsCpuBefore = CpuSecondsOf("/proc/self/stat");
    std::atomic<bool> sending{true};
    std::atomic<bool> draining{true};
    std::vector<Tally> tallies(kDriverThreads);
    const auto interval = std::chrono::microseconds(1000000 / rateHz);
    const auto start = Clock::now();
    std::vector<std::thread> drivers;
    for (int t = 0; t < kDriverThreads; ++t) {
        drivers.emplace_back([&, t] {
            // Relays are taken every millisecond, so a bot's own pace adds little to the latency.
            auto nextSend = Clock::now();
            while (draining) {
                if (sending && Clock::now() >= nextSend) {
                    nextSend += interval;
                    for (int i = t; i < botCount; i += kDriverThreads) {
                        Bot& bot = *bots[static_cast<size_t>(i)];
                        PlayerSyncData sync;
                        sync.playerId = bot.client.PlayerId();
                        sync.health = 200;
                        sync.aimX = static_cast<float>(++bot.sent);
                        sync.sentAt = NowUs();
                        bot.client.SendState(sync);
                    }
                }
                for (int i = t; i < botCount; i += kDriverThreads) Drain(*bots[static_cast<size_t>(i)], &tallies[t]);
                std::this_thread::sleep_for(kDrainPause);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    sending = false;
    const auto sendEnd = Clock::now();
    const ProcessFigures after = ReadProcessFigures(server);
    const double botsCpu = CpuSecondsOf("/proc/self/stat") - botsCpuBefore;
    std::this_thread::sleep_for(1s);  // relays still on their way
    draining = false;
    for (std::thread& driver : drivers) driver.join();

    uint64_t sent = 0;
    for (const auto& bot : bots) sent += bot->sent;
    Tally total;
    for (const Tally& tally : tallies) {
        total.received += tally.received;
        total.duplicates += tally.duplicates;
        total.latency.Merge(tally.latency);
    }
    const uint64_t expected = sent * static_cast<uint64_t>(botCount - 1);
    const double window = std::chrono::duration<double>(sendEnd - start).count();
    std::printf("bots %d, rate %d Hz, %d s\n", botCount, rateHz, seconds);
    std::printf("states sent          %llu (%.0f/s)\n", static_cast<unsigned long long>(sent),
                static_cast<double>(sent) / window);
    std::printf("relays expected      %llu\n", static_cast<unsigned long long>(expected));
    std::printf("relays received      %llu (%.0f/s)\n", static_cast<unsigned long long>(total.received),
                static_cast<double>(total.received) / window);
    std::printf("lost                 %llu (%.2f%%)\n",
                static_cast<unsigned long long>(expected > total.received ? expected - total.received : 0),
                expected > 0 ? 100.0 * static_cast<double>(expected - std::min(expected, total.received)) /
                                   static_cast<double>(expected)
                             : 0.0);
    std::printf("relay latency        median %.2f ms, p99 %.2f ms\n", total.latency.PercentileMs(0.5),
                total.latency.PercentileMs(0.99));
    std::printf("server CPU           %.0f%% of one core, busiest thread %.0f%%\n",
                100.0 * (after.cpuSeconds - before.cpuSeconds) / window, 100.0 * BusiestThread(before, after) / window);
    std::printf("bots CPU             %.1f cores\n", botsCpu / window);
    std::printf("server memory        %ld KiB resident, %ld KiB peak\n", after.rssKb, after.peakRssKb);

    bots.clear();
    return 0;
}
