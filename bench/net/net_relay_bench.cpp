// Rate and CPU of 106-byte sequenced updates on loopback: one peer to one other, and one peer
// broadcasting to 99 others (the server's relay at full load). The receivers run in a child
// process of this program, so each side's CPU time is its own.
//
//   drovak_net_bench                               all scenarios
//   drovak_net_bench RECEIVERS RATE                one scenario
//   drovak_net_bench --receivers COUNT PORT        child: connects COUNT peers and counts
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peer.h"

#ifdef _WIN32
// The Windows C runtime has these two under a leading underscore, so the mapping lets RunScenario
// start and close its child with the same calls on both platforms.
#define popen _popen
#define pclose _pclose
#endif

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Ten characters long, and that length is passed as a literal 10 both to Connect in the child and
// to SetIncomingPassword in the parent, so a password of another length means changing both calls.
constexpr char kPassword[] = "quilby_rof";
constexpr uint8_t kUpdateId = 136;
constexpr uint8_t kEndId = 200;
constexpr size_t kUpdateBytes = 106;
constexpr auto kRunTime = 3s;
constexpr auto kPassTime = 15ms;

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The child's side of a scenario. It talks to RunScenario through two lines on stdout, "ready" and
// then "received ...". A return before "ready" closes the pipe, so the parent's first fgets gets
// nothing and the scenario ends there.
int RunReceivers(int count, uint16_t port) {
    std::vector<std::unique_ptr<net::Peer>> peers;
    for (int i = 0; i < count; ++i) {
        auto peer = std::make_unique<net::Peer>();
        net::SocketDescriptor descriptor;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        if (peer->Startup(8, &descriptor, 1) != net::RAKNET_STARTED ||
            peer->Connect("127.0.0.1", port, kPassword, 10) != net::CONNECTION_ATTEMPT_STARTED)
            return 1;
        peers.push_back(std::move(peer));
    }
    int accepted = 0;
    auto giveUp = Clock::now() + 20s;
    while (accepted < count && Clock::now() < giveUp)
        for (auto& peer : peers)
            while (net::Packet* packet = peer->Receive()) {
                if (packet->data[0] == net::ID_CONNECTION_REQUEST_ACCEPTED) ++accepted;
                peer->DeallocatePacket(packet);
            }
    if (accepted < count) return 1;
    std::printf("ready\n");
    // Stdout is a pipe here and therefore buffered. Without the flush the parent would stay in
    // fgets waiting for "ready" while this process waits for its updates.
    std::fflush(stdout);

    uint64_t received = 0;
    int ended = 0;
    bool started = false;
    Clock::time_point first;
    double cpuAtFirst = 0;
    giveUp = Clock::now() + 60s;
    // The parent broadcasts one end marker, and each peer gets its own copy, so the run is over
    // when as many markers as peers have come in. The 60 s limit covers a peer whose marker does
    // not arrive.
    while (ended < count && Clock::now() < giveUp) {
        bool any = false;
        for (auto& peer : peers)
            while (net::Packet* packet = peer->Receive()) {
                any = true;
                if (packet->data[0] == kUpdateId) {
                    // Wall and CPU time both count from the first update on any peer, which keeps
                    // connecting and waiting for the parent out of the figures.
                    if (!started) {
                        started = true;
                        first = Clock::now();
                        cpuAtFirst = CpuSeconds();
                    }
                    ++received;
                } else if (packet->data[0] == kEndId) {
                    ++ended;
                }
                peer->DeallocatePacket(packet);
            }
        // Sleeps only after a sweep in which no peer had a packet, so a backlog is drained at full
        // speed and idle polling adds little to the receivers' CPU time.
        if (!any) std::this_thread::sleep_for(100us);
    }
    double wall = started ? Seconds(Clock::now() - first) : 0;
    std::printf("received %llu wall %.3f cpu %.3f\n", static_cast<unsigned long long>(received), wall,
                CpuSeconds() - cpuAtFirst);
    return 0;
}

struct Outcome {
    uint64_t sent = 0;
    uint64_t received = 0;
    double sendWall = 0, receiveWall = 0;
    double senderCpu = 0, receiverCpu = 0;
    double sendCallNs = 0;
};

// Updates at `rate` per second (0: as fast as Send returns), each to every receiver.
Outcome RunScenario(const char* program, int receivers, double rate) {
    Outcome outcome;
    net::Peer server;
    net::SocketDescriptor descriptor;
    std::strcpy(descriptor.hostAddress, "127.0.0.1");
    if (server.Startup(static_cast<unsigned>(receivers) + 1, &descriptor, 1) != net::RAKNET_STARTED) return outcome;
    server.SetMaximumIncomingConnections(static_cast<unsigned>(receivers) + 1);
    server.SetIncomingPassword(kPassword, 10);
    // The child is this same program. It gets the port the server's socket was really bound to,
    // read back after Startup.
    std::string command = std::string(program) + " --receivers " + std::to_string(receivers) + " " +
                          std::to_string(server.GetMyBoundAddress().port);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return outcome;
    char line[256] = {};
    if (std::fgets(line, sizeof line, child) == nullptr || std::strncmp(line, "ready", 5) != 0) {
        pclose(child);
        return outcome;
    }
    while (net::Packet* packet = server.Receive()) server.DeallocatePacket(packet);

    uint8_t update[kUpdateBytes] = {kUpdateId};
    double cpuStart = CpuSeconds();
    Clock::time_point start = Clock::now(), end = start + kRunTime;
    Clock::duration inSend{};
    while (Clock::now() < end) {
        // What is due follows from the time elapsed, not from a fixed share per pass, so a late
        // wake-up is made up in the next burst. At 6000 updates/s, 15 ms make 90 due and 30 ms
        // make 180. With rate 0 each pass sends another 64.
        uint64_t due = rate > 0 ? static_cast<uint64_t>(Seconds(Clock::now() - start) * rate) : outcome.sent + 64;
        auto before = Clock::now();
        for (; outcome.sent < due; ++outcome.sent) {
            std::memcpy(update + 1, &outcome.sent, sizeof outcome.sent);
            server.Send(reinterpret_cast<const char*>(update), sizeof update, net::MEDIUM_PRIORITY,
                        net::UNRELIABLE_SEQUENCED, 0, net::UNASSIGNED_SYSTEM_ADDRESS, true);
        }
        // The clock is read around the whole burst and not around each Send, so its own cost
        // hardly shows in the average time per call.
        inSend += Clock::now() - before;
        while (net::Packet* packet = server.Receive()) server.DeallocatePacket(packet);
        // The server's main loop relays in bursts, one pass every 15 ms.
        if (rate > 0) std::this_thread::sleep_for(kPassTime);
    }
    outcome.sendWall = Seconds(Clock::now() - start);
    double senderCpu = CpuSeconds() - cpuStart;
    uint8_t endMarker = kEndId;
    // Sent reliably, unlike the updates, because the receivers count these markers to know when to
    // stop. The sender's wall and CPU time are already taken, so waiting for the child does not
    // enter them.
    server.Send(reinterpret_cast<const char*>(&endMarker), 1, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                net::UNASSIGNED_SYSTEM_ADDRESS, true);
    if (std::fgets(line, sizeof line, child) != nullptr) {
        unsigned long long received = 0;
        std::sscanf(line, "received %llu wall %lf cpu %lf", &received, &outcome.receiveWall, &outcome.receiverCpu);
        outcome.received = received;
    }
    outcome.senderCpu = senderCpu;
    outcome.sendCallNs = outcome.sent ? std::chrono::duration<double, std::nano>(inSend).count() / outcome.sent : 0;
    // pclose waits for the child to exit. The server is shut down only after that, so it is still
    // there to deliver the end markers while the receivers need them.
    pclose(child);
    server.Shutdown(100);
    return outcome;
}

void Report(const char* name, int receivers, double rate, const Outcome& o) {
    // One broadcast counts as one message per receiver. 18000 updates to 99 receivers make
    // 1,782,000 messages, and the delivered percentage is measured against that number.
    double messages = static_cast<double>(o.sent) * receivers;
    std::printf("%-11s rate %-9s sent %8.0f msg/s  delivered %8.0f msg/s (%5.1f%%)  sender CPU %4.2f cores"
                "  receivers CPU %4.2f cores  Send %4.0f ns\n",
                name, rate > 0 ? std::to_string(static_cast<long>(rate)).c_str() : "max", messages / o.sendWall,
                o.receiveWall > 0 ? static_cast<double>(o.received) / o.receiveWall : 0.0,
                messages > 0 ? 100.0 * static_cast<double>(o.received) / messages : 0.0, o.senderCpu / o.sendWall,
                o.receiveWall > 0 ? o.receiverCpu / o.receiveWall : 0.0, o.sendCallNs);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the other forms, since RunScenario starts the child with exactly these four
    // arguments and the child must not begin scenarios of its own.
    if (argc == 4 && std::strcmp(argv[1], "--receivers") == 0)
        return RunReceivers(std::atoi(argv[2]), static_cast<uint16_t>(std::atoi(argv[3])));

    if (argc == 3) {
        int receivers = std::atoi(argv[1]);
        double rate = std::atof(argv[2]);
        Report(receivers == 1 ? "1 to 1" : "1 to many", receivers, rate, RunScenario(argv[0], receivers, rate));
        return 0;
    }
    std::printf("106-byte UNRELIABLE_SEQUENCED updates on loopback, %lld s per line, sent in bursts every %lld ms;"
                " rate = updates/s, each to every receiver\n",
                static_cast<long long>(kRunTime.count()), static_cast<long long>(kPassTime.count()));
    for (double rate : {10000.0, 100000.0, 200000.0, 400000.0})
        Report("1 to 1", 1, rate, RunScenario(argv[0], 1, rate));
    // 100 players at 60 updates/s each make 6000 relayed updates/s, each to 99 others.
    for (double rate : {6000.0, 9000.0, 12000.0}) Report("1 to 99", 99, rate, RunScenario(argv[0], 99, rate));
    return 0;
}
