#pragma once
// A UDP relay for one client on loopback that drops and reorders datagrams in both directions:
// the client talks to the relay's front port, the server sees the relay's back socket.

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace net::test {

class LossyRelay {
public:
    // Shares in percent of the datagrams, each way.
    LossyRelay(uint16_t serverPort, int dropPercent, int reorderPercent, uint32_t seed = 1);
    ~LossyRelay();
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    uint16_t FrontPort() const { return frontPort_; }
    void SetDropPercent(int percent) { dropPercent_ = percent; }
    uint64_t Dropped() const { return dropped_; }
    uint64_t Reordered() const { return reordered_; }

private:
    void Run(uint32_t seed);

    ENetSocket front_ = ENET_SOCKET_NULL;
    ENetSocket back_ = ENET_SOCKET_NULL;
    ENetAddress server_{};
    uint16_t frontPort_ = 0;
    std::atomic<int> dropPercent_;
    int reorderPercent_;
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> reordered_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace net::test
