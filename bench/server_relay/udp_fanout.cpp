/*
 * Measures UDP fan-out with one sending thread and one receiving thread per receiver. RunUdpFanOut
 * opens the receivers' sockets first, so their addresses are known before the sender starts. The
 * sender then works off what is due and stamps each datagram with the start of its burst, which
 * Receive turns into a latency. Each Receiver's tallies are written by its own thread and read
 * after that thread is joined, so they need no lock.
 */
#include "udp_fanout.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr size_t kUpdateBytes = 106 + 1;  // a state and its length in the batch
constexpr size_t kUpdatesPerDatagram = 12;
// ENet's header and the batch's command header; here the burst's start in them.
constexpr size_t kHeaderBytes = 4 + 8;
// The stamp goes to offset 4 and takes 8 bytes, so it must end within the 12 header bytes, before
// the first update.
static_assert(kHeaderBytes >= 4 + sizeof(int64_t));
constexpr auto kPause = 15ms;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int LoopbackSocket(sockaddr_in* bound) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, so bind lets the kernel pick a free one and getsockname has to read it
    // back afterwards.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    if (bound != nullptr) *bound = local;
    return fd;
}

struct Receiver {
    int fd = -1;
    sockaddr_in address{};
    uint64_t updates = 0;
    std::vector<std::pair<int32_t, uint32_t>> latencies;  // µs, updates of the datagram
    std::thread thread;
};

// Waits as ENet's service does, a millisecond at a time, and takes all that is there.
void Receive(Receiver& r, const std::atomic<bool>& running) {
    uint8_t buffer[2048];
    pollfd wait{r.fd, POLLIN, 0};
    while (running) {
        // The 1 ms timeout lets the thread notice that running turned false even when nothing
        // arrives.
        if (poll(&wait, 1, 1) <= 0) continue;
        ssize_t length;
        while ((length = recv(r.fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            int64_t burstStart = 0;
            std::memcpy(&burstStart, buffer + 4, sizeof burstStart);
            // A full datagram has 12 + 12 * 107 = 1296 bytes, and (1296 - 12) / 107 gives back its
            // 12 updates.
            const auto updates = static_cast<uint32_t>((static_cast<size_t>(length) - kHeaderBytes) / kUpdateBytes);
            r.updates += updates;
            r.latencies.emplace_back(static_cast<int32_t>(NowUs() - burstStart), updates);
        }
    }
}

}  // namespace

FanOutOutcome RunUdpFanOut(int receiverCount, int rateHz, int seconds) {
    FanOutOutcome outcome;
    // Sized once: the threads hold references to the elements, which a later resize could move.
    std::vector<Receiver> receivers(static_cast<size_t>(receiverCount));
    std::atomic<bool> running{true};
    for (Receiver& r : receivers) r.fd = LoopbackSocket(&r.address);
    for (Receiver& r : receivers) r.thread = std::thread([&r, &running] { Receive(r, running); });
    const int sender = LoopbackSocket(nullptr);

    std::thread sending([&] {
        std::vector<uint64_t> sentTo(receivers.size(), 0);
        uint8_t datagram[kHeaderBytes + kUpdatesPerDatagram * kUpdateBytes] = {};
        const double perReceiverRate = static_cast<double>(rateHz) * (receiverCount - 1);
        const double cpuStart = ThreadCpuSeconds();
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            const int64_t burstStart = NowUs();
            std::memcpy(datagram + 4, &burstStart, sizeof burstStart);
            // Counted from the start, not per burst, so fractions and late wake-ups carry over.
            // With 100 receivers at 30 Hz each is owed 2970 updates a second: 15 ms in, 44 are due
            // and leave as 12, 12, 12 and 8.
            const auto due = static_cast<uint64_t>(std::chrono::duration<double>(Clock::now() - start).count() *
                                                   perReceiverRate);
            for (size_t i = 0; i < receivers.size(); ++i) {
                while (sentTo[i] < due) {
                    const uint64_t updates = std::min<uint64_t>(kUpdatesPerDatagram, due - sentTo[i]);
                    const size_t length = kHeaderBytes + updates * kUpdateBytes;
                    // After a failed send sentTo is unchanged, so the remainder is still due in
                    // the next burst.
                    if (sendto(sender, datagram, length, 0, reinterpret_cast<const sockaddr*>(&receivers[i].address),
                               sizeof receivers[i].address) < 0)
                        break;
                    sentTo[i] += updates;
                    outcome.sent += updates;
                    ++outcome.datagrams;
                }
            }
            std::this_thread::sleep_for(kPause);
        }
        outcome.window = std::chrono::duration<double>(Clock::now() - start).count();
        outcome.senderCpu = ThreadCpuSeconds() - cpuStart;
    });
    sending.join();
    std::this_thread::sleep_for(200ms);  // the last burst on its way
    running = false;
    for (Receiver& r : receivers) {
        r.thread.join();
        close(r.fd);
        outcome.delivered += r.updates;
        // A latency counts once per update, so a datagram of 12 weighs twelve times one with a
        // single update.
        for (const auto& [latency, updates] : r.latencies)
            for (uint32_t u = 0; u < updates; ++u) outcome.latency.Add(latency);
    }
    close(sender);
    return outcome;
}

}  // namespace bench
