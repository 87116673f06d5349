#pragma once
// The relay's sending without the server: one thread sends, every 15 ms, each of N receivers
// the updates of the N-1 others that fell due since the last burst, in datagrams of the sizes
// the network layer sends (a batch of twelve 106-byte updates with ENet's headers), from one
// plain UDP socket on loopback; N threads receive, each on a socket of its own, as the bots'
// service threads do. What it costs per delivered update is the floor the server's relay is
// held to.
// Linux only.

#include <cstdint>

#include "bench_server.h"

namespace bench {

struct FanOutOutcome {
    uint64_t sent = 0;       // updates
    uint64_t delivered = 0;  // updates
    uint64_t datagrams = 0;
    double window = 0;       // seconds of sending
    double senderCpu = 0;    // seconds
    LatencyHistogram latency;  // burst start to receipt
};

FanOutOutcome RunUdpFanOut(int receivers, int rateHz, int seconds);

}  // namespace bench
