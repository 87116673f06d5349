#pragma once
// A client of the server benchmarks: connects from a loopback address of its choice, asks to
// join, says "PlayerConnect" once answered and then sends what it is given. Poll moves the join
// along without waiting, so one thread can drive many; Join waits for one.

#include <chrono>
#include <cstdint>
#include <string>

#include "bench_server.h"
#include "bit_stream.h"
#include "net/peer.h"
#include "protocol.h"

namespace bench {

class BenchClient {
public:
    enum class Stage { kIdle, kConnecting, kJoining, kJoined, kRefused, kClosed };

    // Starts the peer on localAddress and connects to 127.0.0.1:port.
    bool Start(uint16_t port, const std::string& name, const std::string& localAddress = "127.0.0.1");
    // Takes what arrived while the join is under way; once joined the caller reads the peer.
    void Poll();
    // Start, then Poll until joined; false when refused or after the timeout.
    bool Join(uint16_t port, const std::string& name, const std::string& localAddress = "127.0.0.1",
              std::chrono::milliseconds timeout = std::chrono::seconds(30));

    void SendState(const PlayerSyncData& sync);
    void SendMessage(const BitStream& message, SendInfo delivery);
    // With a notification, or gone without a word as a crashed client is.
    void Leave();
    void Vanish();

    Stage GetStage() const { return stage_; }
    bool Answered() const { return stage_ == Stage::kJoined || stage_ == Stage::kRefused || stage_ == Stage::kClosed; }
    int32_t PlayerId() const { return playerId_; }
    uint8_t Refusal() const { return refusal_; }  // the connection message that ended it
    Clock::duration TimeToAnswer() const { return answeredAt_ - startedAt_; }
    // Of it, the connection's acceptance; zero when it was not accepted.
    Clock::duration TimeToAccept() const { return acceptedAt_ == Clock::time_point{} ? Clock::duration{} : acceptedAt_ - startedAt_; }
    net::Peer& Peer() { return peer_; }

private:
    void Answer(Stage stage);

    net::Peer peer_;
    net::SystemAddress server_ = net::UNASSIGNED_SYSTEM_ADDRESS;
    std::string name_;
    Stage stage_ = Stage::kIdle;
    int32_t playerId_ = -1;
    uint8_t refusal_ = 0;
    Clock::time_point startedAt_;
    Clock::time_point acceptedAt_;
    Clock::time_point answeredAt_;
};

}  // namespace bench
