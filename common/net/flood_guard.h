#pragma once
// What one connection may send: a bucket per limit that refills at the limit's rate and holds
// one second's worth, so a short burst passes and a flood is cut to the limit; and the count
// of seconds in a row the connection sent far more than a limit allows.

#include <cstdint>

namespace net {

// 0 in a field: no limit.
struct IncomingLimits {
    uint32_t messagesPerSecond = 0;  // game messages of every kind
    uint32_t reliablePerSecond = 0;  // of them, the reliable ones: chat, named calls, join requests
    uint32_t bulkPerSecond = 0;      // the file transfer's messages on the bulk channel
    uint32_t kickAfterSeconds = 0;   // seconds in a row far above a limit before the connection is named for a kick
    uint32_t pendingPerAddress = 0;  // connections of one address still owing their hello
    uint32_t queuedMessages = 0;     // received messages the application has not taken yet
};

// A connection counts as flooding in a second in which it sends this many times a limit.
inline constexpr uint32_t kFloodFactor = 10;

class TokenBucket {
public:
    // Refills to nowMs; true when a token is there to spend. A rate of 0 never runs dry.
    bool HasToken(uint32_t ratePerSecond, uint64_t nowMs);
    void Spend() { tokens_ -= 1.0; }

private:
    double tokens_ = 0.0;
    uint64_t lastMs_ = 0;
    bool started_ = false;
};

class FloodGuard {
public:
    // A game message arrives at nowMs (a steady clock in milliseconds): true to let it through,
    // false when it is over a limit, and then it is counted as dropped.
    bool Admit(bool reliable, uint64_t nowMs, const IncomingLimits& limits);
    // The same for a file-transfer message on the bulk channel, held to the bulk limit alone.
    bool AdmitBulk(uint64_t nowMs, const IncomingLimits& limits);
    // Dropped since the last call.
    uint64_t TakeDropped();
    // Once named for a kick, a connection stays named and nothing more of it gets through.
    bool ShouldKick(const IncomingLimits& limits) const;

private:
    // Starts a new second when one has passed, judging the one that ended.
    void RollSecond(uint64_t nowMs, const IncomingLimits& limits);
    bool Drop();

    TokenBucket messages_;
    TokenBucket reliable_;
    TokenBucket bulk_;
    uint64_t dropped_ = 0;
    uint64_t secondStartMs_ = 0;
    bool secondStarted_ = false;
    uint32_t messagesInSecond_ = 0;
    uint32_t reliableInSecond_ = 0;
    uint32_t bulkInSecond_ = 0;
    uint32_t secondsFarAbove_ = 0;
    bool named_ = false;
};

}  // namespace net
