/*
 * Decides, message by message, whether a connection keeps within its limits. Each arrival first
 * rolls the one-second window, is then counted, and then needs a token. The window moves only on
 * an arrival, so a silent connection is not judged. Game and bulk messages share the run of
 * far-above seconds, the kick flag and the drop count.
 */
#include "flood_guard.h"

#include <algorithm>

namespace net {

namespace {
constexpr uint64_t kSecondMs = 1000;

bool FarAbove(uint32_t count, uint32_t limit) {
    // The 64-bit product cannot wrap; at a limit of 20, 200 messages are still tolerated and 201
    // are far above.
    return limit != 0 && static_cast<uint64_t>(count) > static_cast<uint64_t>(limit) * kFloodFactor;
}
}  // namespace

bool TokenBucket::HasToken(uint32_t ratePerSecond, uint64_t nowMs) {
    if (ratePerSecond == 0) {
        started_ = false;  // a limit set later starts full
        return true;
    }
    const double capacity = ratePerSecond;
    if (!started_) {
        tokens_ = capacity;
        started_ = true;
    } else if (nowMs > lastMs_) {
        // At a rate of 20, 250 ms add 5 tokens; fractions are kept, so closely spaced calls lose
        // no refill.
        tokens_ = std::min(capacity, tokens_ + static_cast<double>(nowMs - lastMs_) * capacity / kSecondMs);
    }
    lastMs_ = std::max(lastMs_, nowMs);
    return tokens_ >= 1.0;
}

void FloodGuard::RollSecond(uint64_t nowMs, const IncomingLimits& limits) {
    if (!secondStarted_) {
        secondStarted_ = true;
        secondStartMs_ = nowMs;
    } else if (nowMs >= secondStartMs_ + kSecondMs) {
        const bool farAbove = FarAbove(messagesInSecond_, limits.messagesPerSecond) ||
                              FarAbove(reliableInSecond_, limits.reliablePerSecond) ||
                              FarAbove(bulkInSecond_, limits.bulkPerSecond);
        secondsFarAbove_ = farAbove ? secondsFarAbove_ + 1 : 0;
        if (limits.kickAfterSeconds != 0 && secondsFarAbove_ >= limits.kickAfterSeconds) named_ = true;
        // A quiet second since breaks the run.
        if (nowMs >= secondStartMs_ + 2 * kSecondMs) secondsFarAbove_ = 0;
        secondStartMs_ = nowMs;
        messagesInSecond_ = 0;
        reliableInSecond_ = 0;
        bulkInSecond_ = 0;
    }
}

bool FloodGuard::Drop() {
    ++dropped_;
    return false;
}

bool FloodGuard::Admit(bool reliable, uint64_t nowMs, const IncomingLimits& limits) {
    RollSecond(nowMs, limits);
    // Counted before the decision, because the buckets admit too few messages for those alone to
    // show a flood.
    ++messagesInSecond_;
    if (reliable) ++reliableInSecond_;
    // A dropped message spends nothing: it does not count against the other limit.
    const bool admitted = !ShouldKick(limits) && messages_.HasToken(limits.messagesPerSecond, nowMs) &&
                          (!reliable || reliable_.HasToken(limits.reliablePerSecond, nowMs));
    if (!admitted) return Drop();
    messages_.Spend();
    if (reliable) reliable_.Spend();
    return true;
}

bool FloodGuard::AdmitBulk(uint64_t nowMs, const IncomingLimits& limits) {
    RollSecond(nowMs, limits);
    ++bulkInSecond_;
    if (ShouldKick(limits) || !bulk_.HasToken(limits.bulkPerSecond, nowMs)) return Drop();
    bulk_.Spend();
    return true;
}

uint64_t FloodGuard::TakeDropped() {
    const uint64_t dropped = dropped_;
    dropped_ = 0;
    return dropped;
}

// With kickAfterSeconds at 0 an earlier naming has no effect, but it is kept and applies again
// once the setting is nonzero.
bool FloodGuard::ShouldKick(const IncomingLimits& limits) const { return limits.kickAfterSeconds != 0 && named_; }

}  // namespace net
