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
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bit_stream.h"
#include "net/peer.h"
#include "protocol.h"
#include "rpc_catalogue.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kPassword[] = "quilby_rof";
constexpr int kDriverThreads = 8;
constexpr int64_t kHistogramBucketUs = 10;
constexpr size_t kHistogramBuckets = 200000;  // up to 2 s
constexpr auto kDrainPause = 1ms;

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

const net::AddressOrGuid kServer(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS);

struct Bot {
    net::Peer peer;
    int32_t playerId = -1;
    bool joined = false;
    uint32_t sent = 0;
    std::vector<uint32_t> lastSequence;  // per sender, to count each update once
};

struct Tally {
    uint64_t received = 0;
    uint64_t duplicates = 0;
    std::vector<uint32_t> histogram = std::vector<uint32_t>(kHistogramBuckets, 0);
};

void SendOwn(net::Peer& peer, const BitStream& message, SendInfo delivery) {
    peer.Send(&message, delivery.priority, delivery.reliability, kOrderingChannel, kServer, true);
}

// Connected, joined and "PlayerConnect" sent.
bool JoinBot(Bot& bot, uint16_t port, int index) {
    net::SocketDescriptor local;
    std::strcpy(local.hostAddress, "127.0.0.1");
    if (bot.peer.Startup(8, &local, 1) != net::RAKNET_STARTED) return false;
    if (bot.peer.Connect("127.0.0.1", port, kPassword, 10) != net::CONNECTION_ATTEMPT_STARTED) return false;
    const auto deadline = Clock::now() + 30s;
    bool requested = false;
    while (Clock::now() < deadline) {
        while (net::Packet* packet = bot.peer.Receive()) {
            const uint8_t id = GetPacketIdentifier(packet);
            if (id == net::ID_CONNECTION_REQUEST_ACCEPTED && !requested) {
                BitStream request;
                JoinRequest{"bot" + std::to_string(index), kProtocolVersion}.Write(request);
                SendOwn(bot.peer, request, JoinRequest::kSend);
                requested = true;
            } else if (id == ID_PLAYER_JOIN) {
                JoinReply reply;
                BitStream in = PayloadReader(packet->data, packet->length);
                if (reply.Read(in)) bot.playerId = reply.playerId;
            }
            bot.peer.DeallocatePacket(packet);
        }
        if (bot.playerId >= 0) {
            BitStream payload;
            WriteRpcPayload(payload, rpc::PlayerConnect{bot.playerId});
            BitStream frame;
            WriteRpcFrame(frame, rpc::PlayerConnect::info.name, payload);
            SendOwn(bot.peer, frame, {net::HIGH_PRIORITY, net::RELIABLE_ORDERED});
            bot.joined = true;
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

void Drain(Bot& bot, Tally* tally) {
    while (net::Packet* packet = bot.peer.Receive()) {
        if (tally != nullptr && GetPacketIdentifier(packet) == ID_PLAYER_SYNC) {
            PlayerSyncData sync;
            BitStream in = PayloadReader(packet->data, packet->length);
            if (sync.Read(in) && sync.playerId >= 0 && sync.playerId < static_cast<int32_t>(bot.lastSequence.size())) {
                const uint32_t sequence = static_cast<uint32_t>(sync.aimX);
                uint32_t& last = bot.lastSequence[static_cast<size_t>(sync.playerId)];
                if (sequence > last) {
                    last = sequence;
                    ++tally->received;
                    const int64_t latency = NowUs() - sync.sentAt;
                    const size_t bucket = static_cast<size_t>(std::clamp<int64_t>(latency / kHistogramBucketUs, 0,
                                                                                   kHistogramBuckets - 1));
                    ++tally->histogram[bucket];
                } else {
                    ++tally->duplicates;
                }
            }
        }
        bot.peer.DeallocatePacket(packet);
    }
}

double Percentile(const std::vector<uint32_t>& histogram, uint64_t total, double fraction) {
    const uint64_t wanted = static_cast<uint64_t>(static_cast<double>(total) * fraction);
    uint64_t seen = 0;
    for (size_t i = 0; i < histogram.size(); ++i) {
        seen += histogram[i];
        if (seen > wanted) return static_cast<double>(i * kHistogramBucketUs) / 1000.0;
    }
    return static_cast<double>(histogram.size() * kHistogramBucketUs) / 1000.0;
}

struct ServerFigures {
    double cpuSeconds = 0;
    std::map<std::string, double> threadCpuSeconds;
    long rssKb = 0;
    long peakRssKb = 0;
};

// User and system time of a /proc stat line, in seconds.
double CpuSecondsOf(const std::string& statPath) {
    std::ifstream stat(statPath);
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = content.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoul(field);
        if (index == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ServerFigures ReadServerFigures(pid_t pid) {
    ServerFigures figures;
    const std::string proc = "/proc/" + std::to_string(pid);
    figures.cpuSeconds = CpuSecondsOf(proc + "/stat");
    for (const auto& task : fs::directory_iterator(proc + "/task"))
        figures.threadCpuSeconds[task.path().filename().string()] = CpuSecondsOf(task.path() / "stat");
    std::ifstream status(proc + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) figures.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) figures.peakRssKb = std::atol(line.c_str() + 6);
    }
    return figures;
}

// CPU seconds of the thread that used most between the two readings.
double BusiestThread(const ServerFigures& before, const ServerFigures& after) {
    double busiest = 0;
    for (const auto& [thread, seconds] : after.threadCpuSeconds) {
        auto earlier = before.threadCpuSeconds.find(thread);
        busiest = std::max(busiest, seconds - (earlier != before.threadCpuSeconds.end() ? earlier->second : 0.0));
    }
    return busiest;
}

uint16_t FreeUdpPort() {
    net::Peer probe;
    for (uint16_t port = 20000 + static_cast<uint16_t>(getpid() % 20000);; ++port) {
        net::SocketDescriptor descriptor;
        descriptor.port = port;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        if (probe.Startup(1, &descriptor, 1) == net::RAKNET_STARTED) {
            probe.Shutdown(0);
            return port;
        }
    }
}

pid_t StartServer(const fs::path& folder, uint16_t port, int bots) {
    fs::create_directories(folder / "gamemodes");
    std::ofstream(folder / "Drovak.ini") << "[Connection]\nport=" << port << "\nbindip=127.0.0.1\n[Scripts]\n"
                                         << "gamemode=bench\n[Details]\nservername=bench\nannounce=False\n"
                                         << "maxplayers=" << bots << "\n";
    std::ofstream(folder / "gamemodes" / "bench.lua") << "-- relays only\n";
    const std::string binary = std::string(DROVAK_BIN_DIR) + "/server";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int out = open("server.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        dup2(in, STDIN_FILENO);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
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

    char pattern[] = "/tmp/drovak-relay-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const uint16_t port = FreeUdpPort();
    const pid_t server = StartServer(folder, port, botCount);
    std::this_thread::sleep_for(500ms);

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
                    if (JoinBot(*bots[static_cast<size_t>(i)], port, i)) ++joined;
                }
            });
        }
        for (std::thread& joiner : joiners) joiner.join();
    }
    if (joined != botCount) {
        std::fprintf(stderr, "only %d of %d bots joined\n", joined.load(), botCount);
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        return 1;
    }
    // Let the joins' named calls settle before measuring.
    for (int round = 0; round < 50; ++round) {
        for (auto& bot : bots) Drain(*bot, nullptr);
        std::this_thread::sleep_for(20ms);
    }

    const ServerFigures before = ReadServerFigures(server);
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
                        sync.playerId = bot.playerId;
                        sync.health = 200;
                        sync.aimX = static_cast<float>(++bot.sent);
                        sync.sentAt = NowUs();
                        BitStream message;
                        sync.Write(message);
                        SendOwn(bot.peer, message, PlayerSyncData::kSend);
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
    const ServerFigures after = ReadServerFigures(server);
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
        for (size_t i = 0; i < kHistogramBuckets; ++i) total.histogram[i] += tally.histogram[i];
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
    std::printf("relay latency        median %.2f ms, p99 %.2f ms\n", Percentile(total.histogram, total.received, 0.5),
                Percentile(total.histogram, total.received, 0.99));
    std::printf("server CPU           %.0f%% of one core, busiest thread %.0f%%\n",
                100.0 * (after.cpuSeconds - before.cpuSeconds) / window, 100.0 * BusiestThread(before, after) / window);
    std::printf("bots CPU             %.1f cores\n", botsCpu / window);
    std::printf("server memory        %ld KiB resident, %ld KiB peak\n", after.rssKb, after.peakRssKb);

    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    bots.clear();
    fs::remove_all(folder);
    return 0;
}
