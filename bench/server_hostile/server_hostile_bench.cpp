// The real server under hostile and heavy load, on loopback; each client binds a loopback
// address of its own (127.x.y.z), as players on their own machines would.
//
//   server_hostile_bench churn [SECONDS [CLIENTS [ROUND_SECONDS]]]   defaults: 300 100 6
//       Each round CLIENTS clients connect, join, send three states and leave, half with a
//       notification and half by going silent. Reports how each attempt was answered and how
//       fast, the server's memory before, at its peak and after, and whether the slots and
//       the connection count (as the master list hears it) are clean at the end.
//   server_hostile_bench flood [RATE [SECONDS]]                      defaults: 200000 10
//       Two joined clients flood the server with RATE states a second between them while two
//       others send theirs at 60 Hz. Reports the gamemode's 1 s timer, the honest clients'
//       relay rate and latency, and the server's memory.
//   server_hostile_bench silent [CONNECTIONS [ADDRESSES [SECONDS]]]  defaults: 140 1 10
//       CONNECTIONS connections from ADDRESSES addresses that never send their hello, each
//       opened again once the server closes it, while a real client joins once a second.
//       Reports how long each real join took.
//   server_hostile_bench bulkflood [RATE [SECONDS [chat|state]]]     defaults: 10000 10 chat
//       Two joined clients send RATE chat lines (or states) a second between them on the bulk
//       channel while an honest one sends its states at 60 Hz and 40 chat lines a second on the
//       game channels. Reports what reached the gamemode, when the flooders were kicked, the
//       honest relays and chat lines, and the server's memory.
//   server_hostile_bench downloadflood [REQUESTS [MEGABYTES [ATTACKERS]]]  defaults: 1000 4 1
//       With one file of MEGABYTES offered, ATTACKERS joined clients each send REQUESTS
//       download requests and acknowledge nothing, while an honest client downloads the file.
//       Reports the server's memory, what the attackers got, and the honest download's time
//       and rate of acknowledgements (what the bulk limit must stay above).
//
// Linux only: the server runs as a child process and its figures come from /proc.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_client.h"
#include "bench_server.h"
#include "net/file_transfer.h"
#include "raw_client.h"

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr int kDriverThreads = 8;
const net::AddressOrGuid kServerTarget(net::UNASSIGNED_GUID, net::UNASSIGNED_SYSTEM_ADDRESS);
constexpr auto kAnswerLimit = 2s;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Client i of a group, on an address of its own.
std::string LoopbackAddress(int group, int i) {
    return "127." + std::to_string(group) + "." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
}

// A master list that answers every announcement at once and keeps the last player count.
class FakeMaster {
public:
    FakeMaster() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address was zeroed, so bind asks for port 0 and the kernel picks a free one.
        // getsockname then tells which, for the server's configuration.
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket_, 64) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::exit(1);
        port_ = ntohs(address.sin_port);
        // Started in the constructor's body, when all members are initialised, including the two
        // counters that are declared after the thread.
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeMaster() {
        // On Linux this wakes the accept that Serve is blocked in. It then fails, Serve returns
        // and the join below can finish.
        shutdown(socket_, SHUT_RDWR);
        close(socket_);
        thread_.join();
    }
    uint16_t Port() const { return port_; }
    int LastPlayers() const { return lastPlayers_; }
    int Announcements() const { return announcements_; }

private:
    void Serve() {
        for (;;) {
            const int client = accept(socket_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[2048];
            // The form stands twice; the second one ends the request.
            while (std::count(request.begin(), request.end(), '&') < 8) {
                // A request may arrive in several pieces, so they are gathered until eight
                // separators are in. If the sender closes or fails earlier, whatever has come is
                // used.
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            // Takes the last occurrence, as the form stands twice. From "players=37&" the offset
            // of 8 skips the name, and atoi stops at the separator with 37. A request without the
            // field leaves the former count in place.
            const size_t players = request.rfind("players=");
            if (players != std::string::npos) lastPlayers_ = std::atoi(request.c_str() + players + 8);
            // Raised after the player count is stored. Churn waits for this number to change and
            // then reads the count, so the other order could show it an old one.
            ++announcements_;
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
            // Sends the text without its terminating zero. MSG_NOSIGNAL turns a connection the
            // other side has closed into an error return, where SIGPIPE would end the benchmark.
            send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            close(client);
        }
    }

    int socket_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    // -1 stands for no count heard yet. Both counters are atomic because the serving thread writes
    // them while the main thread reads.
    std::atomic<int> lastPlayers_{-1};
    std::atomic<int> announcements_{0};
};

void PrintMemory(const char* when, pid_t server) {
    const ProcessFigures figures = ReadProcessFigures(server);
    std::printf("server memory %-12s %ld KiB resident, %ld KiB peak\n", when, figures.rssKb, figures.peakRssKb);
}

// How one round's attempts came out.
struct Outcomes {
    // Each attempt adds to exactly one of joined, the two refusals, closed and unanswered, so
    // those five sum to the attempts. late overlaps with them and is not a sixth outcome.
    int joined = 0;
    int refusedFull = 0;  // refused with the reason that the server is full
    int refusedOther = 0;
    int closed = 0;       // accepted, then closed before a reply
    int unanswered = 0;
    int late = 0;         // answered, but after the limit
    Clock::duration slowest{};
    std::vector<double> answerMs;
    std::vector<double> acceptMs;  // of the accepted ones

    // Called once the client's part in the round is over. A client that joined has already left by
    // then, so this depends on its stage still reading kJoined after Leave or Vanish.
    void Add(const BenchClient& client) {
        if (!client.Answered()) {
            ++unanswered;
            return;
        }
        switch (client.GetStage()) {
            case BenchClient::Stage::kJoined: ++joined; break;
            case BenchClient::Stage::kClosed: ++closed; break;
            default:
                if (client.Refusal() == net::ID_NO_FREE_INCOMING_CONNECTIONS) ++refusedFull;
                else ++refusedOther;
        }
        slowest = std::max(slowest, client.TimeToAnswer());
        if (client.TimeToAnswer() > kAnswerLimit) ++late;
        answerMs.push_back(Milliseconds(client.TimeToAnswer()));
        // A zero time means the connection was not accepted. Leaving it out keeps refused clients
        // from pulling the median down.
        if (client.TimeToAccept() > Clock::duration{}) acceptMs.push_back(Milliseconds(client.TimeToAccept()));
    }
    // The single times are kept and joined together, since the median of several groups cannot be
    // worked out from their medians.
    void Merge(const Outcomes& o) {
        joined += o.joined;
        refusedFull += o.refusedFull;
        refusedOther += o.refusedOther;
        closed += o.closed;
        unanswered += o.unanswered;
        late += o.late;
        slowest = std::max(slowest, o.slowest);
        answerMs.insert(answerMs.end(), o.answerMs.begin(), o.answerMs.end());
        acceptMs.insert(acceptMs.end(), o.acceptMs.begin(), o.acceptMs.end());
    }
};

double Quantile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

// One round: every client connects at once, joins, sends three states and leaves.
Outcomes RunChurnRound(uint16_t port, int clients, Clock::duration roundTime) {
    std::vector<std::unique_ptr<BenchClient>> round;
    for (int i = 0; i < clients; ++i) round.push_back(std::make_unique<BenchClient>());
    // One tally and one set of clients per driver, so the threads share nothing they write and
    // need no lock. The tallies are merged after all drivers have been joined.
    std::vector<Outcomes> outcomes(kDriverThreads);
    std::vector<std::thread> drivers;
    // With a round of 6 s the drivers stop at 5.5 s at the latest and the function waits until 5.9
    // s, even when all clients were done sooner. The rest is left for taking the clients down.
    const auto end = Clock::now() + roundTime - 500ms;
    for (int t = 0; t < kDriverThreads; ++t) {
        drivers.emplace_back([&, t] {
            std::vector<int> mine;
            for (int i = t; i < clients; i += kDriverThreads) {
                round[static_cast<size_t>(i)]->Start(port, "churn" + std::to_string(i), LoopbackAddress(1, i));
                mine.push_back(i);
            }
            std::set<int> gone;
            while (gone.size() < mine.size() && Clock::now() < end) {
                for (int i : mine) {
                    BenchClient& client = *round[static_cast<size_t>(i)];
                    if (gone.count(i) != 0) continue;
                    client.Poll();
                    // A refusal or a closed connection is an answer too. Such a client is done at
                    // once, while one that joined first sends its states and leaves.
                    if (!client.Answered()) continue;
                    if (client.GetStage() == BenchClient::Stage::kJoined) {
                        PlayerSyncData sync;
                        sync.playerId = client.PlayerId();
                        sync.health = 200;
                        for (int state = 0; state < 3; ++state) client.SendState(sync);
                        if (i % 2 == 0) client.Leave();
                        else client.Vanish();
                    }
                    gone.insert(i);
                }
                std::this_thread::sleep_for(2ms);
            }
            for (int i : mine) outcomes[static_cast<size_t>(t)].Add(*round[static_cast<size_t>(i)]);
        });
    }
    for (std::thread& driver : drivers) driver.join();
    std::this_thread::sleep_until(end + 400ms);  // the graceful leaves get their notifications out
    Outcomes total;
    for (const Outcomes& o : outcomes) total.Merge(o);
    return total;
}

int Churn(int argc, char** argv) {
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 300;
    const int clients = argc > 3 ? std::atoi(argv[3]) : 100;
    const int roundSeconds = argc > 4 ? std::atoi(argv[4]) : 6;
    // Comes before the server because its port goes into the server's configuration. Being
    // declared first, it is also destroyed last and can answer for as long as the server runs.
    FakeMaster master;
    const uint16_t port = FreeUdpPort();
    ServerRun server(port, 100, "announce=True\nmasterip=127.0.0.1\nmasterport=" + std::to_string(master.Port()) + "\n",
                     "-- churn\n");
    if (!server.Started()) return 1;
    std::this_thread::sleep_for(1s);
    PrintMemory("before", server.Pid());

    Outcomes all;
    const auto start = Clock::now();
    int rounds = 0;
    // Checked between rounds only, so a round that has begun runs to its end. Asking for 10 s with
    // rounds of 6 s gives two full rounds.
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        const Outcomes round = RunChurnRound(port, clients, std::chrono::seconds(roundSeconds));
        ++rounds;
        std::printf("round %3d: %3d joined, %3d refused (full), %d refused (other), %d closed, %d unanswered, "
                    "%d late, slowest %.0f ms, accepted after median %.0f ms, slowest %.0f ms\n",
                    rounds, round.joined, round.refusedFull, round.refusedOther, round.closed, round.unanswered,
                    round.late, Milliseconds(round.slowest), Quantile(round.acceptMs, 0.5),
                    Quantile(round.acceptMs, 1.0));
        std::fflush(stdout);
        all.Merge(round);
    }
    PrintMemory("after churn", server.Pid());
    const int attempts = rounds * clients;
    std::printf("attempts %d in %d rounds: %d joined, %d refused as full, %d refused otherwise, %d closed, "
                "%d unanswered, %d answered after %.0f s\n",
                attempts, rounds, all.joined, all.refusedFull, all.refusedOther, all.closed, all.unanswered, all.late,
                Seconds(kAnswerLimit));
    std::printf("time to answer: median %.0f ms, p99 %.0f ms, slowest %.0f ms\n", Quantile(all.answerMs, 0.5),
                Quantile(all.answerMs, 0.99), Milliseconds(all.slowest));

    // The silent ones time out after 15 s; then every slot must take a newcomer.
    std::this_thread::sleep_for(17s);
    // The newcomers stay connected until all have tried, so each needs a slot of its own. Their
    // number matches the 100 given to ServerRun, and the set of ids would show a slot handed out
    // twice as a missing entry.
    std::vector<std::unique_ptr<BenchClient>> fresh;
    std::set<int32_t> ids;
    for (int i = 0; i < 100; ++i) {
        fresh.push_back(std::make_unique<BenchClient>());
        if (fresh.back()->Join(port, "fresh" + std::to_string(i), LoopbackAddress(2, i), 5s))
            ids.insert(fresh.back()->PlayerId());
    }
    std::printf("afterwards: %zu of 100 newcomers joined, on %zu distinct slots\n", ids.size(), ids.size());
    for (auto& client : fresh) client->Leave();
    std::this_thread::sleep_for(2s);
    fresh.clear();
    // Remembered before the command is sent, so that the wait below ends with an announcement made
    // after it. The wait is limited to 200 steps of 10 ms, about 2 s.
    const int before = master.Announcements();
    server.SendLine("pingmaster");
    for (int i = 0; i < 200 && master.Announcements() == before; ++i) std::this_thread::sleep_for(10ms);
    std::printf("connection count heard by the master list at the end: %d\n", master.LastPlayers());
    std::this_thread::sleep_for(6s);  // the network gives freed memory back at most every 5 s
    PrintMemory("at the end", server.Pid());
    return 0;
}

struct HonestTally {
    uint64_t sent = 0;
    uint64_t received = 0;
    LatencyHistogram latency;
};

// Takes what reached the reader; counts the relays of the sender's numbered states (each
// numbered in aimX), the newest only.
void CountRelays(BenchClient& reader, int32_t sender, uint32_t& lastSequence, HonestTally& tally) {
    while (net::Packet* packet = reader.Peer().Receive()) {
        PlayerSyncData sync;
        BitStream in = PayloadReader(packet->data, packet->length);
        if (GetPacketIdentifier(packet) == ID_PLAYER_SYNC && sync.Read(in) && sync.playerId == sender &&
            static_cast<uint32_t>(sync.aimX) > lastSequence) {
            lastSequence = static_cast<uint32_t>(sync.aimX);
            ++tally.received;
            tally.latency.Add(NowUs() - sync.sentAt);
        }
        reader.Peer().DeallocatePacket(packet);
    }
}

// Keeps the server's largest resident memory in maxRssKb while running holds.
std::thread SampleMemory(pid_t server, const std::atomic<bool>& running, std::atomic<long>& maxRssKb,
                         std::chrono::milliseconds period) {
    return std::thread([server, &running, &maxRssKb, period] {
        while (running) {
            maxRssKb = std::max(maxRssKb.load(), ReadProcessFigures(server).rssKb);
            std::this_thread::sleep_for(period);
        }
    });
}

void PrintCpu(const ProcessFigures& before, const ProcessFigures& after, double window) {
    std::printf("server CPU           %.0f%% of one core, busiest thread %.0f%%\n",
                100.0 * (after.cpuSeconds - before.cpuSeconds) / window, 100.0 * BusiestThread(before, after) / window);
}

int Flood(int argc, char** argv) {
    const int rate = argc > 2 ? std::atoi(argv[2]) : 200000;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    const uint16_t port = FreeUdpPort();
    // The flood is kept up the whole time: no kick ends it early.
    ServerRun server(port, 100, "[Limits]\nfloodkickseconds=0\n",
                     "function OnGameModeInit() CreateTimer(\"Tick\", 1000, \"\") end\n"
                     "function Tick() print(\"tick\") end\n");
    if (!server.Started()) return 1;
    BenchClient flooders[2];
    BenchClient honest[2];
    for (int i = 0; i < 2; ++i) {
        if (!flooders[i].Join(port, "flooder" + std::to_string(i), LoopbackAddress(3, i)) ||
            !honest[i].Join(port, "honest" + std::to_string(i), LoopbackAddress(4, i))) {
            std::fprintf(stderr, "the clients did not join\n");
            return 1;
        }
    }
    std::this_thread::sleep_for(1s);
    const ProcessFigures before = ReadProcessFigures(server.Pid());

    std::atomic<bool> running{true};
    std::atomic<uint64_t> flooded{0};
    std::atomic<long> maxRssKb{0};
    HonestTally tallies[2];
    std::vector<std::thread> threads;
    for (int f = 0; f < 2; ++f) {
        threads.emplace_back([&, f] {
            BenchClient& client = flooders[f];
            PlayerSyncData sync;
            sync.playerId = client.PlayerId();
            sync.health = 200;
            const int perMillisecond = std::max(1, rate / 2 / 1000);
            auto next = Clock::now();
            while (running) {
                for (int i = 0; i < perMillisecond; ++i) client.SendState(sync);
                flooded += static_cast<uint64_t>(perMillisecond);
                while (net::Packet* packet = client.Peer().Receive()) client.Peer().DeallocatePacket(packet);
                next += 1ms;
                std::this_thread::sleep_until(next);
            }
        });
    }
    for (int h = 0; h < 2; ++h) {
        threads.emplace_back([&, h] {
            BenchClient& client = honest[h];
            const int32_t other = honest[1 - h].PlayerId();
            HonestTally& tally = tallies[h];
            auto next = Clock::now();
            uint32_t lastSequence = 0;
            while (running) {
                if (Clock::now() >= next) {
                    next += std::chrono::microseconds(1000000 / 60);
                    PlayerSyncData sync;
                    sync.playerId = client.PlayerId();
                    sync.health = 200;
                    sync.aimX = static_cast<float>(++tally.sent);
                    sync.sentAt = NowUs();
                    client.SendState(sync);
                }
                CountRelays(client, other, lastSequence, tally);
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    threads.push_back(SampleMemory(server.Pid(), running, maxRssKb, 100ms));
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto end = Clock::now();
    const ProcessFigures after = ReadProcessFigures(server.Pid());
    running = false;
    for (std::thread& thread : threads) thread.join();
    // The rest of the flood is told in the report after the first, once its period is over.
    const int first = server.WaitForLine("Flood: dropped", 1s);
    if (first >= 0) server.WaitForLine("Flood: dropped", 12s, static_cast<size_t>(first) + 1);

    const double window = Seconds(end - start);
    std::vector<Clock::time_point> ticks;
    size_t floodLines = 0;
    for (const ConsoleLine& line : server.Lines()) {
        if (line.text.find("tick") != std::string::npos && line.at >= start && line.at <= end) ticks.push_back(line.at);
        if (line.text.find("Flood: dropped") == std::string::npos) continue;
        ++floodLines;
        std::printf("server said          %s\n", line.text.c_str());
    }
    double shortest = 1e9, longest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        shortest = std::min(shortest, Milliseconds(ticks[i] - ticks[i - 1]));
        longest = std::max(longest, Milliseconds(ticks[i] - ticks[i - 1]));
    }
    std::printf("flood                %.0f states/s sent by 2 clients for %.1f s\n",
                static_cast<double>(flooded) / window, window);
    std::printf("timer                %zu ticks, %.0f to %.0f ms apart\n", ticks.size(), shortest, longest);
    HonestTally both;
    for (const HonestTally& tally : tallies) {
        both.sent += tally.sent;
        both.received += tally.received;
        both.latency.Merge(tally.latency);
    }
    std::printf("honest relays        %llu of %llu (%.1f/s each), median %.2f ms, p99 %.2f ms\n",
                static_cast<unsigned long long>(both.received), static_cast<unsigned long long>(both.sent),
                static_cast<double>(both.received) / window / 2, both.latency.PercentileMs(0.5),
                both.latency.PercentileMs(0.99));
    PrintCpu(before, after, window);
    std::printf("server memory        %ld KiB at most while flooded, %ld KiB peak\n", maxRssKb.load(),
                after.peakRssKb);
    std::printf("console              %zu flood reports, at most one in 10 s\n", floodLines);
    return 0;
}

int Silent(int argc, char** argv) {
    const int connections = argc > 2 ? std::atoi(argv[2]) : 140;
    // At least 1, because the client's index is taken modulo this number to pick its address. With
    // 140 connections and 4 addresses, each address holds 35.
    const int addresses = std::max(1, argc > 3 ? std::atoi(argv[3]) : 1);
    const int seconds = argc > 4 ? std::atoi(argv[4]) : 10;
    const uint16_t port = FreeUdpPort();
    ServerRun server(port, 100, "", "-- silent\n");
    if (!server.Started()) return 1;

    std::atomic<bool> running{true};
    std::atomic<uint64_t> opened{0};
    std::thread attacker([&] {
        std::vector<std::unique_ptr<test_support::RawClient>> silent;
        for (int i = 0; i < connections; ++i) {
            silent.push_back(std::make_unique<test_support::RawClient>(LoopbackAddress(5, i % addresses)));
            silent.back()->StartConnect(port);
            ++opened;
        }
        while (running) {
            for (auto& client : silent) {
                client->Serve();
                // A connection the server has closed is opened again at once, which keeps the
                // pressure on its slots steady. opened counts first attempts and repeats alike, so
                // what exceeds the number of connections is the repeats.
                if (!client->WasDisconnected()) continue;
                client->StartConnect(port);
                ++opened;
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    // Gives the silent connections time to take their places before the first real client tries to
    // join.
    std::this_thread::sleep_for(2s);
    std::vector<double> joinMs;
    int failed = 0;
    for (int i = 0; i < seconds; ++i) {
        BenchClient real;
        const auto start = Clock::now();
        // Only successful joins enter the times. An attempt that runs into the 10 s limit counts
        // as failed and would otherwise distort the median.
        if (real.Join(port, "real" + std::to_string(i), LoopbackAddress(6, i), 10s)) {
            joinMs.push_back(Milliseconds(Clock::now() - start));
        } else {
            ++failed;
        }
        real.Leave();
        // Measured from the start of this attempt, so joins begin a second apart. If one took
        // longer, the wait returns at once and the whole test lasts longer than asked.
        std::this_thread::sleep_until(start + 1s);
    }
    // The thread loops until this is false, so it has to be cleared before the join. The silent
    // clients belong to that thread and are destroyed when it ends.
    running = false;
    attacker.join();
    std::printf("silent connections   %d from %d address%s, %llu opened in all\n", connections, addresses,
                addresses == 1 ? "" : "es", static_cast<unsigned long long>(opened.load()));
    std::printf("real joins           %zu of %d, %d failed; median %.0f ms, slowest %.0f ms\n", joinMs.size(), seconds,
                failed, Quantile(joinMs, 0.5), Quantile(joinMs, 1.0));
    PrintMemory("", server.Pid());
    return 0;
}

int BulkFlood(int argc, char** argv) {
    const int rate = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    const bool states = argc > 4 && std::string(argv[4]) == "state";
    const uint16_t port = FreeUdpPort();
    ServerRun server(port, 100, "",
                     "function OnPlayerMessage(id, text) print(\"chat \" .. id .. \" \" .. text) return 1 end\n"
                     "function OnPlayerUpdate(id) end\n");
    if (!server.Started()) return 1;
    BenchClient flooders[2];
    BenchClient honest;
    BenchClient watcher;
    for (int i = 0; i < 2; ++i)
        if (!flooders[i].Join(port, "flooder" + std::to_string(i), LoopbackAddress(7, i))) return 1;
    if (!honest.Join(port, "honest", LoopbackAddress(8, 0)) || !watcher.Join(port, "watcher", LoopbackAddress(8, 1)))
        return 1;
    std::this_thread::sleep_for(1s);
    const ProcessFigures before = ReadProcessFigures(server.Pid());

    std::atomic<bool> running{true};
    std::atomic<uint64_t> flooded{0};
    std::atomic<long> maxRssKb{0};
    Clock::time_point kickedAt[2];
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int f = 0; f < 2; ++f) {
        threads.emplace_back([&, f] {
            BenchClient& client = flooders[f];
            BitStream message;
            if (states) {
                PlayerSyncData sync;
                sync.playerId = client.PlayerId();
                sync.health = 200;
                sync.Write(message);
            } else {
                ChatMessage{"spam"}.Write(message);
            }
            const int perMillisecond = std::max(1, rate / 2 / 1000);
            auto next = Clock::now();
            bool connected = true;
            while (running && connected) {
                for (int i = 0; i < perMillisecond; ++i) client.Peer().SendBulk(&message, kServerTarget, true);
                flooded += static_cast<uint64_t>(perMillisecond);
                while (net::Packet* packet = client.Peer().Receive()) {
                    const uint8_t id = GetPacketIdentifier(packet);
                    if (id == net::ID_DISCONNECTION_NOTIFICATION || id == net::ID_CONNECTION_LOST) {
                        connected = false;
                        kickedAt[f] = Clock::now();
                    }
                    client.Peer().DeallocatePacket(packet);
                }
                next += 1ms;
                std::this_thread::sleep_until(next);
            }
        });
    }
    HonestTally relays;
    uint64_t honestLines = 0;
    threads.emplace_back([&] {
        auto nextState = Clock::now();
        auto nextLine = Clock::now();
        uint32_t lastSequence = 0;
        while (running) {
            const auto now = Clock::now();
            if (now >= nextState) {
                nextState += std::chrono::microseconds(1000000 / 60);
                PlayerSyncData sync;
                sync.playerId = honest.PlayerId();
                sync.health = 200;
                sync.aimX = static_cast<float>(++relays.sent);
                sync.sentAt = NowUs();
                honest.SendState(sync);
            }
            if (now >= nextLine) {
                nextLine += 25ms;
                BitStream line;
                ChatMessage{"honest " + std::to_string(++honestLines)}.Write(line);
                honest.SendMessage(line, ChatMessage::kSend);
            }
            while (net::Packet* packet = honest.Peer().Receive()) honest.Peer().DeallocatePacket(packet);
            CountRelays(watcher, honest.PlayerId(), lastSequence, relays);
            std::this_thread::sleep_for(1ms);
        }
    });
    threads.push_back(SampleMemory(server.Pid(), running, maxRssKb, 100ms));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto end = Clock::now();
    const ProcessFigures after = ReadProcessFigures(server.Pid());
    running = false;
    for (std::thread& thread : threads) thread.join();
    std::this_thread::sleep_for(500ms);  // the honest lines still on their way

    const double window = Seconds(end - start);
    size_t spam = 0, honestSeen = 0;
    for (const ConsoleLine& line : server.Lines()) {
        if (line.text.find("chat ") != std::string::npos) {
            (line.text.find(" honest ") != std::string::npos ? honestSeen : spam) += 1;
            continue;
        }
        if (line.text.find("Flood: ") != std::string::npos || line.text.find("Kicked ") != std::string::npos ||
            line.text.find("unknown packets") != std::string::npos)
            std::printf("server said          %s\n", line.text.c_str());
    }
    std::printf("flood                %d %s/s asked of 2 clients on the bulk channel; %llu sent in %.1f s\n", rate,
                states ? "states" : "chat lines", static_cast<unsigned long long>(flooded.load()), window);
    for (int f = 0; f < 2; ++f) {
        if (kickedAt[f] == Clock::time_point{}) std::printf("flooder %d           not kicked\n", f);
        else std::printf("flooder %d           kicked after %.1f s\n", f, Seconds(kickedAt[f] - start));
    }
    std::printf("gamemode             %zu of the flood's lines, %zu of the %llu honest lines\n", spam, honestSeen,
                static_cast<unsigned long long>(honestLines));
    std::printf("honest relays        %llu of %llu (%.1f/s), median %.2f ms, p99 %.2f ms\n",
                static_cast<unsigned long long>(relays.received), static_cast<unsigned long long>(relays.sent),
                static_cast<double>(relays.received) / window, relays.latency.PercentileMs(0.5),
                relays.latency.PercentileMs(0.99));
    PrintCpu(before, after, window);
    std::printf("server memory        %ld KiB before, at most %ld KiB while flooded\n", before.rssKb, maxRssKb.load());
    return 0;
}

// Counts what arrives; each progress call is one chunk that did not finish its file.
struct DownloadWatch : net::FileListTransferCBInterface {
    std::vector<Clock::time_point> chunks;
    bool complete = false;
    unsigned written = 0;
    bool OnFile(OnFileStruct*) override {
        chunks.push_back(Clock::now());
        return true;
    }
    void OnFileProgress(FileProgressStruct*) override { chunks.push_back(Clock::now()); }
    bool OnDownloadComplete(DownloadCompleteStruct* info) override {
        complete = true;
        written = info->filesWritten;
        return false;
    }
};

int DownloadFlood(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int requests = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int megabytes = argc > 3 ? std::atoi(argv[3]) : 4;
    const int attackerCount = std::max(1, argc > 4 ? std::atoi(argv[4]) : 1);
    std::string offered(static_cast<size_t>(megabytes) * 1024 * 1024, '\0');
    std::mt19937 random(25);
    for (char& c : offered) c = static_cast<char>(random());
    const uint16_t port = FreeUdpPort();
    ServerRun server(port, 100, "", "-- downloads\n", {{"clientplugins/big.bin", offered}});
    if (!server.Started()) return 1;
    std::vector<std::unique_ptr<BenchClient>> attackers;
    for (int a = 0; a < attackerCount; ++a) {
        attackers.push_back(std::make_unique<BenchClient>());
        if (!attackers.back()->Join(port, "attacker" + std::to_string(a), LoopbackAddress(10, a))) return 1;
    }
    std::this_thread::sleep_for(1s);
    const ProcessFigures before = ReadProcessFigures(server.Pid());

    std::atomic<bool> running{true};
    std::atomic<long> maxRssKb{before.rssKb};
    std::thread sampler = SampleMemory(server.Pid(), running, maxRssKb, 20ms);
    for (int i = 0; i < requests; ++i) {
        BitStream request;
        net::file_wire::Write(request, net::file_wire::DownloadRequest{static_cast<uint16_t>(i), "", {}});
        for (auto& attacker : attackers) attacker->Peer().SendBulk(&request, kServerTarget, true);
    }

    // The honest client: the file-transfer plug-ins on a peer of their own, as mimbot has them.
    char pattern[] = "/tmp/drovak-download-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    net::Peer peer;
    net::FileListTransfer files;
    net::DirectoryDeltaTransfer delta;
    peer.AttachPlugin(&files);
    peer.AttachPlugin(&delta);
    delta.SetFileListTransferPlugin(&files);
    net::SocketDescriptor local;
    std::snprintf(local.hostAddress, sizeof local.hostAddress, "%s", LoopbackAddress(9, 1).c_str());
    if (peer.Startup(8, &local, 1) != net::RAKNET_STARTED || peer.Connect("127.0.0.1", port, kPassword, 10) !=
                                                                  net::CONNECTION_ATTEMPT_STARTED)
        return 1;
    DownloadWatch watch;
    net::SystemAddress host = net::UNASSIGNED_SYSTEM_ADDRESS;
    Clock::time_point asked;
    const auto give = Clock::now() + 120s;
    while (!watch.complete && Clock::now() < give) {
        while (net::Packet* packet = peer.Receive()) {
            if (GetPacketIdentifier(packet) == net::ID_CONNECTION_REQUEST_ACCEPTED) {
                host = packet->systemAddress;
                asked = Clock::now();
                delta.DownloadFromSubdirectory("", folder.string(), false, host, &watch, net::HIGH_PRIORITY, 0);
            }
            peer.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(1ms);
    }
    const auto done = Clock::now();
    std::this_thread::sleep_for(2s);  // whatever of the requests is left is handled meanwhile
    running = false;
    sampler.join();
    const ProcessFigures after = ReadProcessFigures(server.Pid());

    size_t lists = 0, chunks = 0;
    for (auto& attacker : attackers) {
        while (net::Packet* packet = attacker->Peer().Receive()) {
            const uint8_t id = GetPacketIdentifier(packet);
            lists += id == net::file_wire::kFileListId ? 1 : 0;
            chunks += id == net::file_wire::kFileChunkId ? 1 : 0;
            attacker->Peer().DeallocatePacket(packet);
        }
    }
    std::ifstream arrived(folder / "clientplugins/big.bin", std::ios::binary);
    std::ostringstream bytes;
    bytes << arrived.rdbuf();
    const bool whole = bytes.str() == offered;
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    // Acknowledgements in the busiest second: one per chunk.
    size_t busiest = 0;
    for (size_t first = 0, last = 0; last < watch.chunks.size(); ++last) {
        while (watch.chunks[last] - watch.chunks[first] >= 1s) ++first;
        busiest = std::max(busiest, last - first + 1);
    }
    const double took = Seconds(done - asked);
    std::printf("attackers            %d with %d requests each, nothing acknowledged; got %zu file list%s and %zu "
                "chunks\n",
                attackerCount, requests, lists, lists == 1 ? "" : "s", chunks);
    std::printf("honest download      %s %d MiB in %.2f s (%.1f MiB/s), %zu chunks, at most %zu acknowledgements in 1 s\n",
                watch.complete && whole ? "whole," : "NOT whole,", megabytes, took, megabytes / took,
                watch.chunks.size(), busiest);
    std::printf("server memory        %ld KiB before, %ld KiB at most, %ld KiB after\n", before.rssKb,
                maxRssKb.load(), after.rssKb);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "churn") return Churn(argc, argv);
    if (mode == "flood") return Flood(argc, argv);
    if (mode == "silent") return Silent(argc, argv);
    if (mode == "bulkflood") return BulkFlood(argc, argv);
    if (mode == "downloadflood") return DownloadFlood(argc, argv);
    std::fprintf(stderr,
                 "usage: server_hostile_bench churn [SECONDS [CLIENTS [ROUND_SECONDS]]]\n"
                 "       server_hostile_bench flood [RATE [SECONDS]]\n"
                 "       server_hostile_bench silent [CONNECTIONS [ADDRESSES [SECONDS]]]\n"
                 "       server_hostile_bench bulkflood [RATE [SECONDS [chat|state]]]\n"
                 "       server_hostile_bench downloadflood [REQUESTS [MEGABYTES [ATTACKERS]]]\n");
    return 2;
}
