// N bots join the real server on loopback and each sends its on-foot state at a fixed rate;
// the server relays every state to the other bots. Reports relayed updates per second, lost
// updates, relay latency (median and 99th percentile), the server's CPU (all threads and the
// busiest one) and memory, and the CPU of the bots themselves, which share the machine.
// Each round first runs a bare UDP fan-out of the same updates (udp_fanout.h) for as long,
// so that the server's CPU per delivered update is compared with the floor measured minutes
// apart at most, on a machine whose speed changes with its load; the ratio is printed.
//
//   server_relay_bench [BOTS [RATE_HZ [SECONDS [ROUNDS]]]]      defaults: 100 60 10 1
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
#include "udp_fanout.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

// Bot i belongs to driver i % 8 both while joining and while measuring, so no two drivers share a
// bot. With 100 bots, drivers 0 to 3 hold 13 bots each and drivers 4 to 7 hold 12.
constexpr int kDriverThreads = 8;
constexpr auto kDrainPause = 1ms;

struct Bot {
    BenchClient client;
    uint32_t sent = 0;
    // Indexed by the sender's player id. Zero means nothing has been seen yet, which works because
    // sequences start at 1.
    std::vector<uint32_t> lastSequence;  // per sender, to count each update once
};

// Each driver thread fills its own tally without a lock. RunRelay merges them once the drivers are
// joined.
struct Tally {
    uint64_t received = 0;
    uint64_t duplicates = 0;
    LatencyHistogram latency;
};

// Takes every packet waiting at the bot's peer without blocking. With a null tally the packets are
// only thrown away, which is how the joins' traffic is cleared before measuring.
void Drain(Bot& bot, Tally* tally) {
    net::Peer& peer = bot.client.Peer();
    while (net::Packet* packet = peer.Receive()) {
        if (tally != nullptr && GetPacketIdentifier(packet) == ID_PLAYER_SYNC) {
            PlayerSyncData sync;
            BitStream in = PayloadReader(packet->data, packet->length);
            if (sync.Read(in) && sync.playerId >= 0 && sync.playerId < static_cast<int32_t>(bot.lastSequence.size())) {
                // A float holds whole numbers exactly up to 16,777,216, far more than a bot sends
                // in a run of ordinary length.
                const uint32_t sequence = static_cast<uint32_t>(sync.aimX);
                uint32_t& last = bot.lastSequence[static_cast<size_t>(sync.playerId)];
                // Only a sequence newer than the last one counts. If 5, 7 and 6 arrive in that
                // order, 5 and 7 are received, while 6 goes to duplicates and so appears as lost
                // in the report.
                if (sequence > last) {
                    last = sequence;
                    ++tally->received;
                    // Sender and receiver live in this process and read the same clock, so the
                    // difference needs no clock correction.
                    tally->latency.Add(NowUs() - sync.sentAt);
                } else {
                    ++tally->duplicates;
                }
            }
        }
        // The packet belongs to the peer and goes back to it on every path, counted or not.
        peer.DeallocatePacket(packet);
    }
}

// CPU figures are in seconds over the whole window and are divided by it only when printed. While
// ran is false the other fields mean nothing, and main stops.
struct RelayOutcome {
    bool ran = false;
    uint64_t sent = 0;
    uint64_t expected = 0;
    uint64_t received = 0;
    double window = 0;
    double serverCpu = 0;
    double busiestThread = 0;
    double botsCpu = 0;
    long rssKb = 0;
    long peakRssKb = 0;
    LatencyHistogram latency;
};

// Starts a server, joins all bots, measures over the sending window, then waits for late relays
// before adding up. An early return leaves ran false.
RelayOutcome RunRelay(int botCount, int rateHz, int seconds) {
    RelayOutcome outcome;
    const uint16_t port = FreeUdpPort();
    ServerRun run(port, botCount, "", "-- relays only\n");
    if (!run.Started()) {
        std::fprintf(stderr, "the server did not start\n");
        return outcome;
    }
    const pid_t server = run.Pid();

    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < botCount; ++i) {
        bots.push_back(std::make_unique<Bot>());
        // One slot more than there are bots, so ids 0 to botCount all fit, whether they count from
        // 0 or 1. Drain skips an id outside that range.
        bots.back()->lastSequence.assign(static_cast<size_t>(botCount) + 1, 0);
    }
    std::atomic<int> joined{0};
    {
        std::vector<std::thread> joiners;
        for (int t = 0; t < kDriverThreads; ++t) {
            // Join blocks until its bot is answered or times out, so the bots are shared out over
            // threads. Thread 0 takes bots 0, 8, 16 and so on.
            joiners.emplace_back([&, t] {
                for (int i = t; i < botCount; i += kDriverThreads) {
                    if (bots[static_cast<size_t>(i)]->client.Join(port, "bot" + std::to_string(i))) ++joined;
                }
            });
        }
        for (std::thread& joiner : joiners) joiner.join();
    }
    // The expected count assumes that each state reaches botCount - 1 others, so a round with a
    // bot missing is given up.
    if (joined != botCount) {
        std::fprintf(stderr, "only %d of %d bots joined\n", joined.load(), botCount);
        return outcome;
    }
    // Let the joins' named calls settle before measuring.
    for (int round = 0; round < 50; ++round) {
        // Fifty passes with a 20 ms sleep last at least a second. The joiners have ended, so this
        // thread alone touches the bots.
        for (auto& bot : bots) Drain(*bot, nullptr);
        std::this_thread::sleep_for(20ms);
    }

    // Read after the joins have settled, so that their cost stays out of the CPU figures.
    const ProcessFigures before = ReadProcessFigures(server);
    const double botsCpuBefore = CpuSecondsOf("/proc/self/stat");
    // Two flags because the drivers stop in two steps: sending ends first, and receiving goes on
    // until the last relays are in.
    std::atomic<bool> sending{true};
    std::atomic<bool> draining{true};
    std::vector<Tally> tallies(kDriverThreads);
    // Whole microseconds, rounded down: 60 Hz gives 16,666 µs, or about 600 states per bot in 10
    // s.
    const auto interval = std::chrono::microseconds(1000000 / rateHz);
    const auto start = Clock::now();
    std::vector<std::thread> drivers;
    for (int t = 0; t < kDriverThreads; ++t) {
        drivers.emplace_back([&, t] {
            // Relays are taken every millisecond, so a bot's own pace adds little to the latency.
            auto nextSend = Clock::now();
            while (draining) {
                if (sending && Clock::now() >= nextSend) {
                    // Stepping from the planned time, not from now, keeps the average rate: a
                    // driver that woke late catches up on its next passes. Each pass sends at most
                    // one state per bot and then sleeps a millisecond, so rates near 1000 Hz and
                    // above are not reached.
                    nextSend += interval;
                    for (int i = t; i < botCount; i += kDriverThreads) {
                        Bot& bot = *bots[static_cast<size_t>(i)];
                        PlayerSyncData sync;
                        sync.playerId = bot.client.PlayerId();
                        sync.health = 200;
                        // Incremented before use, so the first state carries 1. A 0 would not
                        // exceed the initial lastSequence and would count as a duplicate.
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
    // Read before the drain second below, so that the idle wait is in neither the CPU figures nor
    // the window.
    const ProcessFigures after = ReadProcessFigures(server);
    outcome.botsCpu = CpuSecondsOf("/proc/self/stat") - botsCpuBefore;
    std::this_thread::sleep_for(1s);  // relays still on their way
    draining = false;
    // The sent counters and tallies are plain integers, so they may be read only after the drivers
    // have ended.
    for (std::thread& driver : drivers) driver.join();

    for (const auto& bot : bots) outcome.sent += bot->sent;
    for (const Tally& tally : tallies) {
        outcome.received += tally.received;
        outcome.latency.Merge(tally.latency);
    }
    // With 100 bots at 60 Hz for 10 s, about 60,000 states are sent and 5,940,000 relays expected.
    outcome.expected = outcome.sent * static_cast<uint64_t>(botCount - 1);
    outcome.window = std::chrono::duration<double>(sendEnd - start).count();
    outcome.serverCpu = after.cpuSeconds - before.cpuSeconds;
    outcome.busiestThread = BusiestThread(before, after);
    outcome.rssKb = after.rssKb;
    outcome.peakRssKb = after.peakRssKb;
    outcome.ran = true;
    // The clients are destroyed while run is still in scope. Early returns keep the same order,
    // since bots is declared after run.
    bots.clear();
    return outcome;
}

std::string LoadAverage() {
    char text[64] = {};
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        // Reads only the first field, the one-minute average. The width of 63 leaves room for the
        // terminator, and a failed read yields an empty string.
        if (std::fscanf(file, "%63s", text) != 1) text[0] = '\0';
        std::fclose(file);
    }
    return text;
}

double Percent(uint64_t part, uint64_t whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// CPU seconds over the window give the share of a core: 2.5 s in a 10 s window is 25%.
void ReportFanOut(const FanOutOutcome& f) {
    std::printf("  bare fan-out        %llu of %llu updates (%.0f/s) in %llu datagrams, lost %.2f%%; "
                "latency median %.2f ms, p99 %.2f ms; sender CPU %.0f%% of a core, %.2f µs per update\n",
                static_cast<unsigned long long>(f.delivered), static_cast<unsigned long long>(f.sent),
                static_cast<double>(f.delivered) / f.window, static_cast<unsigned long long>(f.datagrams),
                Percent(f.sent - std::min(f.sent, f.delivered), f.sent), f.latency.PercentileMs(0.5),
                f.latency.PercentileMs(0.99), 100.0 * f.senderCpu / f.window,
                1e6 * f.senderCpu / static_cast<double>(std::max<uint64_t>(f.delivered, 1)));
}

void ReportRelay(const RelayOutcome& r) {
    // The counts are unsigned, so the min keeps the loss at zero instead of wrapping should more
    // arrive than expected.
    const uint64_t lost = r.expected - std::min(r.expected, r.received);
    std::printf("  relay               states sent %llu (%.0f/s); relays %llu of %llu (%.0f/s), lost %llu (%.2f%%)\n",
                static_cast<unsigned long long>(r.sent), static_cast<double>(r.sent) / r.window,
                static_cast<unsigned long long>(r.received), static_cast<unsigned long long>(r.expected),
                static_cast<double>(r.received) / r.window, static_cast<unsigned long long>(lost),
                Percent(lost, r.expected));
    std::printf("                      latency median %.2f ms, p99 %.2f ms, slowest %.2f ms\n",
                r.latency.PercentileMs(0.5), r.latency.PercentileMs(0.99), r.latency.MaxMs());
    // The first figure sums all server threads and can pass 100%. The busiest thread's figure
    // shows how near one thread is to filling its core.
    std::printf("                      server CPU %.0f%% of one core (busiest thread %.0f%%), %.2f µs per "
                "delivered update; bots CPU %.1f cores; server memory %ld KiB resident, %ld KiB peak\n",
                100.0 * r.serverCpu / r.window, 100.0 * r.busiestThread / r.window,
                1e6 * r.serverCpu / static_cast<double>(std::max<uint64_t>(r.received, 1)), r.botsCpu / r.window,
                r.rssKb, r.peakRssKb);
}

}  // namespace

int main(int argc, char** argv) {
    const int botCount = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rateHz = argc > 2 ? std::atoi(argv[2]) : 60;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 1;
    // atoi turns text that is no number into 0, which these bounds refuse. At least two bots are
    // needed, since a single one has nobody to be relayed to.
    if (botCount < 2 || botCount > 100 || rateHz < 1 || seconds < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: server_relay_bench [BOTS 2..100 [RATE_HZ [SECONDS [ROUNDS]]]]\n");
        return 2;
    }
    std::printf("bots %d, rate %d Hz, %d s, %d rounds, each a bare fan-out then the relay\n", botCount, rateHz,
                seconds, rounds);
    std::vector<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d (load %s)\n", round, LoadAverage().c_str());
        const FanOutOutcome fanOut = RunUdpFanOut(botCount, rateHz, seconds);
        ReportFanOut(fanOut);
        // Shows the fan-out's figures before the long relay run, and leaves no buffered text for
        // the forked server process to inherit.
        std::fflush(stdout);
        const RelayOutcome relay = RunRelay(botCount, rateHz, seconds);
        if (!relay.ran) return 1;
        ReportRelay(relay);
        const double floor = fanOut.senderCpu / static_cast<double>(std::max<uint64_t>(fanOut.delivered, 1));
        const double cost = relay.serverCpu / static_cast<double>(std::max<uint64_t>(relay.received, 1));
        // With a floor of 2 µs and a server cost of 7 µs per update the ratio is 3.5. If the
        // fan-out measured no CPU time, 0 is recorded instead of dividing by zero.
        ratios.push_back(floor > 0 ? cost / floor : 0.0);
        std::printf("  server CPU per delivered update: %.2f times the bare fan-out's (load %s)\n", ratios.back(),
                    LoadAverage().c_str());
        std::fflush(stdout);
    }
    // Sorting puts the extremes at the ends and the median at size / 2. For an even count that is
    // the upper of the middle two: of 4 rounds, the third smallest.
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio over %d rounds: median %.2f, from %.2f to %.2f\n", rounds, ratios[ratios.size() / 2],
                ratios.front(), ratios.back());
    return 0;
}
